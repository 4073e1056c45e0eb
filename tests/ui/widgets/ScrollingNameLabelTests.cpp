/*
 * Checks a name label that scrolls its text when the text is wider than the area left by its
 * margins. Most tests leave the label off the desktop, where the timer must stay stopped, and
 * examine the fit, the drawing, the source of the text colour and the reuse of labels as cells.
 * The last test puts a label in a real window and calls timerCallback() by hand to count exact
 * steps, then lets the real timer run. Widths are measured with the interface fonts, so the limits
 * are tested to the pixel.
 */
#include "WidgetTestSupport.h"

#include "TestSupport.h"
#include "ui/DesktopTestSupport.h"
#include "ui/foundation/InterfaceFonts.h"
#include "ui/widgets/ScrollingNameLabel.h"

#include <memory>

using namespace widgettest;

namespace
{
// Whole pixels, rounded up, to match what the label reports as its text width.
int widthOf (const juce::Font& font, const juce::String& text)
{
    return (int) std::ceil (font.getStringWidthFloat (text));
}

/** A font of the interface face whose width for the text rounds up to exactly the target. */
juce::Font fontForWidth (const juce::String& text, int target)
{
    // Tries heights in steps of 0.01 and takes the first match. If none fits, the fallback of 14
    // may have another width, so a caller that relies on the target must check it.
    for (float height = 8.0f; height < 40.0f; height += 0.01f)
        if (widthOf (makeFont (height), text) == target)
            return makeFont (height);
    return makeFont (14.0f);
}

/** A label on the desktop (a real peer, so it is showing). */
struct DesktopLabel
{
    DesktopLabel()
    {
        label.setBounds (0, 0, 60, 20);
        label.addToDesktop (0);
        label.setVisible (true);
    }
    ~DesktopLabel() { label.removeFromDesktop(); }
    ScrollingNameLabel label;
};
} // namespace

TEST (ScrollingNameLabel, ScrollsOnlyWhenWiderThanTheAreaWithAFullPause)
{
    ScopedInterfaceFonts fonts;
    const juce::String text ("Harman target 2019");
    const auto width = widthOf (makeFont (14.0f), text);

    ScrollingNameLabel label;
    label.setText (text);
    EXPECT_EQ (label.getTextWidth(), width);

    // Exactly as wide as the text still counts as fitting; one pixel less, below, starts the
    // scrolling state with a full pause.
    label.setSize (width, 20);
    EXPECT_FALSE (label.isScrolling());
    const auto still = paintOver (label);
    saveScreenshot (enlarged (still, 3), "scrolling_name_fits");

    label.setSize (width - 1, 20);
    EXPECT_TRUE (label.isScrolling());
    EXPECT_EQ (label.getPauseTicks(), 30);
    EXPECT_EQ (label.getScrollOffset(), 0.0f);
    EXPECT_FALSE (label.isMarqueeTimerRunning()); // not showing
    label.timerCallback();                        // not showing: stops, changes nothing
    EXPECT_EQ (label.getPauseTicks(), 30);
    const auto scrolling = paintOver (label);
    saveScreenshot (enlarged (scrolling, 3), "scrolling_name_scrolling");
    // Painting a label that is not showing must not start the timer either.
    EXPECT_FALSE (label.isMarqueeTimerRunning());

    // Margins shrink the area: the same width with 10 + 10 margins needs 20 more pixels.
    label.setSize (width + 19, 20);
    label.setHorizontalMargins (10, 10);
    EXPECT_TRUE (label.isScrolling());
    label.setSize (width + 20, 20);
    EXPECT_FALSE (label.isScrolling());
}

TEST (ScrollingNameLabel, FittingTextIsDrawnWithItsJustificationAndColour)
{
    ScopedInterfaceFonts fonts;
    ScrollingNameLabel label;
    label.setText ("Name");
    label.setTextColour (juce::Colour (0xffffffffu));
    label.setSize (200, 24);
    const auto image = paintOver (label);

    // Centred-left: ink in the first text-width pixels only.
    const auto width = label.getTextWidth();
    // The starting values lie outside the image, so a label that draws nothing fails: firstInk
    // would stay at 1000.
    int lastInk = -1, firstInk = 1000;
    for (int x = 0; x < 200; ++x)
        for (int y = 0; y < 24; ++y)
            if (image.getPixelAt (x, y).getBrightness() > 0.3f)
            {
                lastInk = juce::jmax (lastInk, x);
                firstInk = juce::jmin (firstInk, x);
            }
    EXPECT_LE (firstInk, 3);
    EXPECT_LE (lastInk, width + 1);

    // A right margin larger than the width leaves no text area: nothing drawn.
    label.setHorizontalMargins (0, 300);
    const auto empty = paintOver (label);
    for (int x = 0; x < 200; x += 2)
        for (int y = 0; y < 24; y += 2)
            ASSERT_EQ (empty.getPixelAt (x, y), juce::Colour (0xff000000u));
}

TEST (ScrollingNameLabel, ProviderDecidesTheColourAndHidesItFromTheRemap)
{
    ScrollingNameLabel label;
    // The tests reach the remap functions through the interface, as code that knows only this type
    // would.
    Theme::LiveTextColourTarget& target = label;
    ASSERT_TRUE (target.getRemappableTextColour().has_value());
    EXPECT_EQ (*target.getRemappableTextColour(), ThemeColours::textOnTheme);
    target.applyRemappedTextColour (juce::Colour (0xff111827u));
    EXPECT_EQ (label.getTextColour(), juce::Colour (0xff111827u));

    juce::Colour provided (0xff336699u);
    int calls = 0;
    // The provider is asked as soon as it is set, so the count is already 1 before any theme
    // refresh.
    label.setTextColourProvider (
        [&]
        {
            ++calls;
            return provided;
        });
    EXPECT_EQ (calls, 1);
    EXPECT_EQ (label.getTextColour(), provided);
    // No colour is offered to the remap while a provider is set, so a remap has nothing to
    // replace.
    EXPECT_FALSE (target.getRemappableTextColour().has_value());

    provided = juce::Colour (0xff996633u);
    label.refreshTheme();
    EXPECT_EQ (label.getTextColour(), provided);

    label.setTextColour (juce::Colour (0xff00ff00u)); // drops the provider
    label.refreshTheme();
    // One call when the provider was set and one at the first refresh. The second refresh must not
    // ask it again, and reading the colour does not call it.
    EXPECT_EQ (calls, 2);
    EXPECT_EQ (label.getTextColour(), juce::Colour (0xff00ff00u));
    EXPECT_TRUE (target.getRemappableTextColour().has_value());
}

TEST (ScrollingNameLabel, CellFactoryReusesALabelAndReplacesAnythingElse)
{
    ScopedInterfaceFonts fonts;
    const auto font = makeFont (13.0f);
    auto* created = refreshScrollingNameCell (nullptr, "First", font, nullptr, juce::Justification::centred);
    ASSERT_NE (created, nullptr);
    // The factory returns a raw pointer that the caller owns, so the test wraps it at once.
    std::unique_ptr<juce::Component> owner (created);
    EXPECT_EQ (created->getText(), "First");
    created->setSize (widthOf (font, "First") + 20, 20);
    EXPECT_FALSE (created->isScrolling()); // margins 10 and 10 leave exactly the text width

    // Ownership is handed over with release(), because the factory may delete what it receives.
    // Keeping the old owner would risk a double delete; the returned pointer is taken back in the
    // next line.
    auto* reused = refreshScrollingNameCell (
        owner.release(), "Second", font, [] { return juce::Colour (0xff445566u); }, juce::Justification::centred);
    owner.reset (reused);
    EXPECT_EQ (reused, created);
    EXPECT_EQ (reused->getText(), "Second");
    EXPECT_EQ (reused->getTextColour(), juce::Colour (0xff445566u));

    // Another component is deleted (a leak would show under the sanitizer) and a new label made.
    auto* replaced = refreshScrollingNameCell (new juce::Label(), "Third", font, nullptr, juce::Justification::centred);
    std::unique_ptr<juce::Component> replacedOwner (replaced);
    EXPECT_EQ (replaced->getText(), "Third");
}

TEST (ScrollingNameLabel, DesktopMarqueeTicksPausesWrapsAndSurvivesHiding)
{
    if (! uitest::prepareDesktopForWindows())
        GTEST_SKIP() << "no display";

    ScopedInterfaceFonts fonts;
    const juce::String text ("Marquee name");
    const auto font = fontForWidth (text, 100);
    // Guards against the helper's fallback font: the tick counts below hold only for a width of
    // exactly 100.
    ASSERT_EQ (widthOf (font, text), 100);

    DesktopLabel desktop;
    auto& label = desktop.label;
    label.setFont (font);
    label.setText (text);
    ASSERT_TRUE (label.isShowing());
    ASSERT_TRUE (label.isScrolling());
    EXPECT_TRUE (label.isMarqueeTimerRunning());
    EXPECT_EQ (label.getMarqueeTimerInterval(), 33);

    // No message loop runs until pumpUntil() below, so the real timer adds no ticks and the calls
    // made by hand can be counted exactly. The first 30 use up the pause and the next one moves
    // the text by 1 px.
    for (int tick = 0; tick < 30; ++tick)
        label.timerCallback();
    EXPECT_EQ (label.getScrollOffset(), 0.0f);
    label.timerCallback();
    EXPECT_EQ (label.getScrollOffset(), 1.0f);

    // 1 + 158 = 159, the last offset before the wrap.
    for (int tick = 0; tick < 158; ++tick)
        label.timerCallback();
    EXPECT_EQ (label.getScrollOffset(), 159.0f);
    label.timerCallback(); // reaches 160 = 100 + 60: back to the start and a new pause
    EXPECT_EQ (label.getScrollOffset(), 0.0f);
    EXPECT_EQ (label.getPauseTicks(), 30);

    // 30 ticks of the new pause, then 10 steps of 1 px.
    for (int tick = 0; tick < 40; ++tick)
        label.timerCallback();
    EXPECT_EQ (label.getScrollOffset(), 10.0f);
    const auto image = paintOver (label);
    saveScreenshot (enlarged (image, 3), "scrolling_name_offset_10");

    // Hiding stops the timer but keeps the position, so the text goes on from offset 10 when shown
    // again instead of jumping to the start.
    label.setVisible (false);
    EXPECT_FALSE (label.isMarqueeTimerRunning());
    EXPECT_EQ (label.getScrollOffset(), 10.0f);
    label.setVisible (true);
    EXPECT_TRUE (label.isMarqueeTimerRunning());
    EXPECT_EQ (label.getScrollOffset(), 10.0f);

    // The real timer moves it too, once the pause is over.
    const auto before = label.getScrollOffset();
    // Waits for a change, not for a particular offset, because the number of timer ticks in real
    // time cannot be predicted.
    EXPECT_TRUE (testsupport::pumpUntil ([&] { return label.getScrollOffset() != before; }, 3000));

    // Text that fits stops the timer.
    label.setText ("A");
    EXPECT_FALSE (label.isScrolling());
    EXPECT_FALSE (label.isMarqueeTimerRunning());
}
