// Paint time and heap allocations per paint of the buttons and selectors in steady state (painted once
// before timing): the round icon button (frame styles 0 and 1, with its per-draw icon copy), the pill
// button, the pill with a switch, the top bar's preset pill with all controls and a scrolling caption,
// the arrow toggle, the drop-down (closed box and one popup item) and the segmented pill. Each paint goes
// into a software image, as the buffered buttons do when they repaint.
#include "AllocationCounter.h"
#include "ui/foundation/InterfaceFonts.h"
#include "ui/widgets/ArrowButtonComponent.h"
#include "ui/widgets/HorizontalButton.h"
#include "ui/widgets/HorizontalButtonWDualToggle.h"
#include "ui/widgets/HorizontalButtonWToggle.h"
#include "ui/widgets/RoundedDropDownContainer.h"
#include "ui/widgets/SegmentedPillControl.h"
#include "ui/widgets/ToggleIconButtonComponent.h"

#include <benchmark/benchmark.h>
#include <juce_gui_basics/juce_gui_basics.h>

namespace
{
/** Times the paint call and reports the allocations of one paint. */
template <typename Paint>
void timePaints (benchmark::State& state, juce::Image& image, Paint&& paint)
{
    {
        // This Graphics has its own scope, so it is gone before the timed ones draw into the same
        // image.
        juce::Graphics g (image);
        paint (g); // first paint: caches, fonts and layouts are built here
    }
    long long allocations = 0;
    for (auto _ : state)
    {
        juce::Graphics g (image);
        // Created after the Graphics and read before the scope ends, so the count covers the paint
        // alone. The time, in contrast, also includes making the Graphics and the counter.
        const testsupport::ScopedAllocationCounter counter;
        paint (g);
        allocations += counter.getCount();
    }
    // Where allocations cannot be counted, the counter is left out of the report, since a zero
    // would look like a paint without allocations. Otherwise it is a mean: 10,000 allocations over
    // 5,000 passes give 2 per paint.
    if (testsupport::ScopedAllocationCounter::isAvailable())
        state.counters["allocs_per_paint"] = (double) allocations / (double) state.iterations();
}

void toggleIconButton (benchmark::State& state)
{
    const juce::ScopedJuceInitialiser_GUI juce;
    ToggleIconButtonComponent button;
    button.setButtonStyle ((int) state.range (0));
    button.setSize (48, 48);
    button.setPulseEnabled (state.range (1) != 0);
    // Timer callbacks need a running message loop, and none runs here, so 20 ticks are made by
    // hand, in the still case too. No tick follows during the timing, so the passes all paint the
    // state these leave.
    for (int tick = 0; tick < 20; ++tick)
        button.timerCallback();
    juce::Image image (juce::Image::ARGB, 48, 48, true);
    // paintButton is called directly, neither highlighted nor pressed. This goes past the
    // component's image buffer, so each pass really draws.
    timePaints (state, image, [&] (juce::Graphics& g) { button.paintButton (g, false, false); });
    button.setPulseEnabled (false);
    state.SetLabel (state.range (1) != 0 ? "pulsing" : "still");
}

void horizontalButton (benchmark::State& state)
{
    const juce::ScopedJuceInitialiser_GUI juce;
    const ScopedInterfaceFonts fonts;
    HorizontalButton button ("Frequency");
    button.setSize (120, 30);
    button.setSelectedSilently (state.range (0) != 0);
    juce::Image image (juce::Image::ARGB, 120, 30, true);
    timePaints (state, image, [&] (juce::Graphics& g) { button.paintButton (g, false, false); });
    state.SetLabel (state.range (0) != 0 ? "on" : "off");
}

void switchButton (benchmark::State& state)
{
    const juce::ScopedJuceInitialiser_GUI juce;
    const ScopedInterfaceFonts fonts;
    HorizontalButtonWToggle button ("Post-processing equaliser");
    button.switchVisible = true;
    button.setSize (200, 40);
    juce::Image image (juce::Image::ARGB, 200, 40, true);
    timePaints (state, image, [&] (juce::Graphics& g) { button.paintButton (g, false, false); });
}

void presetPill (benchmark::State& state)
{
    const juce::ScopedJuceInitialiser_GUI juce;
    const ScopedInterfaceFonts fonts;
    HorizontalButtonWDualToggle pill ("Harman over-ear 2018 with a bass shelf and a long name");
    pill.setFontHeight (16.0f);
    // The optional parts are all switched on, so the result stands for the fullest pill and not
    // for a typical one.
    pill.chevronVisible = pill.firstSwitchVisible = pill.secondSwitchVisible = true;
    pill.showActionRow();
    pill.setSlotFilled (0, true);
    pill.activeSlot = 0;
    pill.setSize (480, 40);
    juce::Image image (juce::Image::ARGB, 480, 40, true);
    timePaints (state, image, [&] (juce::Graphics& g) { pill.paintButton (g, false, false); });
    // Whether the caption scrolls is the pill's own decision, so the label is taken from it after
    // the paints; a change of font height, width or text can change it.
    state.SetLabel (pill.isCaptionScrolling() ? "scrolling caption" : "still caption");
}

void arrowButton (benchmark::State& state)
{
    const juce::ScopedJuceInitialiser_GUI juce;
    ArrowButtonComponent arrow;
    arrow.setSize (24, 24);
    juce::Image image (juce::Image::ARGB, 24, 24, true);
    // The drawing is done by the look-and-feel on the inner toggle button, so that is what is
    // timed; the paint method of the surrounding component is not part of it.
    timePaints (state, image,
                [&] (juce::Graphics& g)
                { arrow.getArrowLookAndFeel().drawToggleButton (g, arrow.toggleButton, false, false); });
}

void dropDownBox (benchmark::State& state)
{
    const juce::ScopedJuceInitialiser_GUI juce;
    const ScopedInterfaceFonts fonts;
    RoundedDropDownContainer dropDown;
    dropDown.setItems ({ "Natural", "Bauer", "Meier", "Custom" });
    dropDown.setBounds (0, 0, 200, 30);
    juce::Image image (juce::Image::ARGB, 200, 30, true);
    // Unlike the direct paint calls above, this paints the component together with its children;
    // true leaves the component's own alpha out.
    timePaints (state, image, [&] (juce::Graphics& g) { dropDown.paintEntireComponent (g, true); });
}

void dropDownItem (benchmark::State& state)
{
    const juce::ScopedJuceInitialiser_GUI juce;
    const ScopedInterfaceFonts fonts;
    RoundedDropDownContainer dropDown;
    auto& lookAndFeel = dropDown.getDropDownLookAndFeel();
    juce::Image image (juce::Image::ARGB, 200, 30, true);
    timePaints (state, image,
                [&] (juce::Graphics& g)
                {
                    // The flags describe an item that is no separator, is active, highlighted and
                    // ticked, and has no submenu; the shortcut text is empty and icon and text
                    // colour are null. Only this one item is drawn, and no popup window is opened.
                    lookAndFeel.drawPopupMenuItem (g, { 0, 0, 200, 30 }, false, true, true, true, false, "Natural", {},
                                                   nullptr, nullptr);
                });
}

void segmentedPill (benchmark::State& state)
{
    const juce::ScopedJuceInitialiser_GUI juce;
    const ScopedInterfaceFonts fonts;
    SegmentedPillControl pill;
    pill.setSegments ({ "Frequency", "Phase", "Group delay", "Impulse" });
    // The selection is an index into the segments, so it is set after them.
    pill.setSelectedIndex (1, false);
    pill.setSize (360, 28);
    juce::Image image (juce::Image::ARGB, 360, 28, true);
    timePaints (state, image, [&] (juce::Graphics& g) { pill.paint (g); });
}
} // namespace

// The pairs are frame style and pulse: style 0 still, style 1 still, then style 0 pulsing.
BENCHMARK (toggleIconButton)->Args ({ 0, 0 })->Args ({ 1, 0 })->Args ({ 0, 1 })->Unit (benchmark::kMicrosecond);
BENCHMARK (horizontalButton)->Arg (0)->Arg (1)->Unit (benchmark::kMicrosecond);
BENCHMARK (switchButton)->Unit (benchmark::kMicrosecond);
BENCHMARK (presetPill)->Unit (benchmark::kMicrosecond);
BENCHMARK (arrowButton)->Unit (benchmark::kMicrosecond);
BENCHMARK (dropDownBox)->Unit (benchmark::kMicrosecond);
BENCHMARK (dropDownItem)->Unit (benchmark::kMicrosecond);
BENCHMARK (segmentedPill)->Unit (benchmark::kMicrosecond);

BENCHMARK_MAIN();
