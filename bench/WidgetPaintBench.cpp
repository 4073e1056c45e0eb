// Paint time of the common widgets at the sizes the editor uses, in microseconds per paint into a
// software image: the rounded card (plain and with the stacked backing), the look-and-feel's slider,
// knob, scroll bar and toggle, the theme-aware label (paint and text measuring) and the scrolling
// name label while it scrolls.
#include "ui/foundation/InterfaceFonts.h"
#include "ui/foundation/ThemeColours.h"
#include "ui/foundation/ThemeManager.h"
#include "ui/widgets/AppDesLookAndFeel.h"
#include "ui/widgets/LabelComponent.h"
#include "ui/widgets/RoundedPanelBase.h"
#include "ui/widgets/ScrollingNameLabel.h"

#include <benchmark/benchmark.h>
#include <juce_gui_basics/juce_gui_basics.h>

namespace
{
struct Card : RoundedPanelBase
{
    Card() : RoundedPanelBase (15.0f) {}
};

// The three arguments are width, height and the backing flag. card.paint is called directly, so
// the time holds the panel's own drawing and nothing of its children or of a window.
void roundedPanel (benchmark::State& state)
{
    const juce::ScopedJuceInitialiser_GUI juce;
    const auto width = (int) state.range (0), height = (int) state.range (1);
    const bool stacked = state.range (2) != 0;
    // The manager is one shared instance, so the current seeds are read, one flag is changed and
    // the set is written back; the other seeds keep their values.
    auto seeds = Theme::ThemeManager::getInstance().getSeeds();
    seeds.sunlightPanelBacking = stacked;
    Theme::ThemeManager::getInstance().setSeeds (seeds);

    Card outer, card;
    outer.setSize (width + 20, height + 20);
    outer.addAndMakeVisible (card);
    card.setBounds (10, 10, width, height);
    card.setGlassEnabled (stacked);

    juce::Image image (juce::Image::ARGB, width, height, true);
    for (auto _ : state)
    {
        // A new Graphics per pass starts with a fresh clip and colour, and making it is part of
        // the measured time. The image is not cleared between passes, so each one draws over the
        // last.
        juce::Graphics g (image);
        card.paint (g);
    }
    outer.removeChildComponent (&card);
    state.SetLabel (stacked ? "glass, stacked backing" : "default card");
    // Later benchmarks in this process use the same manager, so the flag goes back to false before
    // they run.
    seeds.sunlightPanelBacking = false;
    Theme::ThemeManager::getInstance().setSeeds (seeds);
}

void linearSlider (benchmark::State& state)
{
    const juce::ScopedJuceInitialiser_GUI juce;
    AppDesLookAndFeel lookAndFeel;
    juce::Slider slider (juce::Slider::LinearHorizontal, juce::Slider::NoTextBox);
    slider.setBounds (0, 0, 200, 20);
    juce::Image image (juce::Image::ARGB, 200, 40, true);
    float position = 20.0f;
    for (auto _ : state)
    {
        juce::Graphics g (image);
        lookAndFeel.drawLinearSlider (g, 0, 0, 200, 20, position, 0.0f, 200.0f, juce::Slider::LinearHorizontal, slider);
        // The thumb moves one pixel per pass, so no two passes in a row draw the same picture: 20,
        // 21 and so on up to 181, which is above 180 and returns to 20.
        position = position > 180.0f ? 20.0f : position + 1.0f;
    }
}

void rotarySlider (benchmark::State& state)
{
    const juce::ScopedJuceInitialiser_GUI juce;
    AppDesLookAndFeel lookAndFeel;
    juce::Slider slider (juce::Slider::RotaryHorizontalVerticalDrag, juce::Slider::NoTextBox);
    const auto size = (int) state.range (0);
    juce::Image image (juce::Image::ARGB, size, size, true);
    // Radians clockwise from the top: 225 to 495 degrees, a sweep of 270 degrees that leaves a gap
    // of 90 at the bottom.
    const auto start = juce::MathConstants<float>::pi * 1.25f, end = juce::MathConstants<float>::pi * 2.75f;
    float position = 0.0f;
    for (auto _ : state)
    {
        juce::Graphics g (image);
        lookAndFeel.drawRotarySlider (g, 0, 0, size, size, position, start, end, slider);
        position = position >= 1.0f ? 0.0f : position + 0.01f;
    }
}

void scrollBarAndToggle (benchmark::State& state)
{
    const juce::ScopedJuceInitialiser_GUI juce;
    const ScopedInterfaceFonts fonts;
    AppDesLookAndFeel lookAndFeel;
    juce::ScrollBar bar (true);
    juce::ToggleButton toggle ("Bypass crossfeed");
    toggle.setSize (200, 24);
    toggle.setToggleState (true, juce::dontSendNotification);
    juce::Image image (juce::Image::ARGB, 200, 300, true);
    for (auto _ : state)
    {
        juce::Graphics g (image);
        // A vertical bar with a thumb 120 long that starts at 40 in a track of 300. The toggle is
        // drawn in the same pass, so the result is the sum of both.
        lookAndFeel.drawScrollbar (g, bar, 0, 0, 10, 300, true, 40, 120, false, false);
        lookAndFeel.drawToggleButton (g, toggle, false, false);
    }
}

void labelPaint (benchmark::State& state)
{
    const juce::ScopedJuceInitialiser_GUI juce;
    const ScopedInterfaceFonts fonts;
    LabelComponent label ("Crossfeed level");
    label.setBounds (0, 0, 160, 24);
    label.setBufferedToImage (false);
    juce::Image image (juce::Image::ARGB, 160, 24, true);
    auto* child = label.getChildComponent (0);
    // A buffered child would be copied from its cached image after the first pass, and the text
    // drawing would drop out of the time. The label must have a child at index 0, as the pointer
    // is used unchecked.
    child->setBufferedToImage (false);
    for (auto _ : state)
    {
        juce::Graphics g (image);
        label.paintEntireComponent (g, true);
    }
}

void labelMeasure (benchmark::State& state)
{
    const juce::ScopedJuceInitialiser_GUI juce;
    const ScopedInterfaceFonts fonts;
    LabelComponent label ("x");
    const juce::String texts[2] { "The **crossfeed** blends a part of each channel into the other",
                                  "The crossfeed blends a **part** of each channel into the other" };
    int step = 0;
    for (auto _ : state)
    {
        // step flips before it is used, so the order is texts[1], texts[0], texts[1]. Both hold
        // the same words and only the bold run moves, which keeps the work of the passes alike.
        label.setText (texts[step ^= 1]); // a new text: the layout is built again
        benchmark::DoNotOptimize (label.getPreferredHeight (220));
    }
}

void scrollingNameLabel (benchmark::State& state)
{
    const juce::ScopedJuceInitialiser_GUI juce;
    const ScopedInterfaceFonts fonts;
    ScrollingNameLabel label;
    label.setText ("Harman target 2019 over-ear with a long name that scrolls");
    label.setBounds (0, 0, 180, 24);
    juce::Image image (juce::Image::ARGB, 180, 24, true);
    for (auto _ : state)
    {
        juce::Graphics g (image);
        label.paint (g);
    }
    // Read from the label after the passes, so the report tells which of the two states was really
    // painted.
    state.SetLabel (label.isScrolling() ? "scrolling" : "still");
}
} // namespace

// The first two cases differ only in the backing, the first and third only in size: 80,000 against
// 600,000 pixels.
BENCHMARK (roundedPanel)
    ->Args ({ 400, 200, 0 })
    ->Args ({ 400, 200, 1 })
    ->Args ({ 1000, 600, 0 })
    ->Unit (benchmark::kMicrosecond);
BENCHMARK (linearSlider)->Unit (benchmark::kMicrosecond);
BENCHMARK (rotarySlider)->Arg (80)->Arg (160)->Unit (benchmark::kMicrosecond);
BENCHMARK (scrollBarAndToggle)->Unit (benchmark::kMicrosecond);
BENCHMARK (labelPaint)->Unit (benchmark::kMicrosecond);
BENCHMARK (labelMeasure)->Unit (benchmark::kMicrosecond);
BENCHMARK (scrollingNameLabel)->Unit (benchmark::kMicrosecond);

BENCHMARK_MAIN();
