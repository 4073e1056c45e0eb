/*
 * Checks the preset pill, a toggle button that carries a chevron, two switches and a row of slot
 * and action buttons beside its caption. Painting is what lays these out, so most tests set the
 * visible parts, paint once, and then ask for rectangles, send mouse events to them or compare
 * images. A small fixture logs each callback as text, which lets a test check which ones ran and
 * in what order. The last test puts a pill on the desktop and steps its scrolling caption by hand.
 */
#include "ButtonTestSupport.h"
#include "ScreenshotSupport.h"

#include "ui/DesktopTestSupport.h"
#include "ui/foundation/CaptionCase.h"
#include "ui/foundation/InterfaceFonts.h"
#include "ui/foundation/ThemeColours.h"
#include "ui/foundation/ThemeTestSupport.h"
#include "ui/widgets/HorizontalButtonWDualToggle.h"

using namespace widgettest;
using Pill = HorizontalButtonWDualToggle;

namespace
{
// The expected coordinates below are worked out for this size; changing it moves the hit
// rectangles and the points that are clicked.
constexpr int pillWidth = 400, pillHeight = 40;

// A pill with its callbacks wired to a log. Each entry is a name and a number, such as "first 1"
// for the first switch turned on or "action 5" for undo.
struct PresetPill
{
    PresetPill()
    {
        pill.setSize (pillWidth, pillHeight);
        pill.setVisible (true);
        // The callbacks capture this, so the fixture has to stay where it was built for as long as
        // the pill can call them.
        pill.onFirstSwitchChanged = [this] (bool s) { calls.add ("first " + juce::String ((int) s)); };
        pill.onSecondSwitchChanged = [this] (bool s) { calls.add ("second " + juce::String ((int) s)); };
        pill.onChevronChanged = [this] (bool s) { calls.add ("chevron " + juce::String ((int) s)); };
        pill.onProductStateAction = [this] (Pill::ProductStateActionButton a)
        { calls.add ("action " + juce::String ((int) a)); };
    }
    // The extra controls start hidden, and this turns on all of them. They get their rectangles at
    // the next paint.
    void showEverything()
    {
        pill.chevronVisible = pill.firstSwitchVisible = pill.secondSwitchVisible = true;
        pill.showActionRow();
    }
    // More than a picture: painting also places the controls and measures the caption, so many
    // tests call it and drop the image.
    juce::Image paint (bool highlighted = false, bool down = false)
    {
        return paintButtonOver (pill, highlighted, down);
    }
    Pill pill { "Preset" };
    juce::StringArray calls;
};
} // namespace

TEST (PresetPill, ActionRowHitRectangles)
{
    ScopedInterfaceFonts fonts;
    PresetPill p;
    p.showEverything();
    EXPECT_TRUE (p.pill.getActionBounds (Pill::redo).isEmpty()); // nothing is placed before the first paint
    p.paint();

    const auto W = (float) pillWidth;
    struct Case
    {
        int action;
        float x;
    };
    // Redo starts at 379 and ends at 395, 5 pixels from the right edge. Undo, copy and slot D
    // follow to the left in steps of 19, a 16-pixel button and a gap of 3, while the four slots
    // touch each other in steps of 16. A height of 24 centred in 40 gives the top of 8.
    const Case cases[] { { Pill::redo, W - 21 },  { Pill::undo, W - 40 },  { Pill::copy, W - 59 },
                         { Pill::slotD, W - 78 }, { Pill::slotC, W - 94 }, { Pill::slotB, W - 110 },
                         { Pill::slotA, W - 126 } };
    for (const auto& c : cases)
        EXPECT_EQ (p.pill.getActionBounds (c.action), juce::Rectangle<float> (c.x, 8.0f, 16.0f, 24.0f))
            << "action " << c.action;

    EXPECT_EQ (p.pill.getChevronBounds(), juce::Rectangle<float> (4.0f, 10.0f, 20.0f, 20.0f));
    EXPECT_EQ (p.pill.getFirstSwitchBounds(), juce::Rectangle<float> (24.0f, 8.0f, 16.0f, 24.0f));
    EXPECT_EQ (p.pill.getSecondSwitchBounds(), juce::Rectangle<float> (40.0f, 8.0f, 16.0f, 24.0f));
    // The caption begins 5 pixels after the second switch, which ends at 56, and stops where slot
    // A begins at 274, so it is 213 wide.
    EXPECT_EQ (p.pill.getCaptionArea(), juce::Rectangle<int> (61, 0, pillWidth - 126 - 61, pillHeight));
    // The actions run from 0 to 6, so 7 and -1 are the first indices past either end; they give an
    // empty rectangle.
    EXPECT_TRUE (p.pill.getActionBounds (7).isEmpty());
    EXPECT_TRUE (p.pill.getActionBounds (-1).isEmpty());
}

TEST (PresetPill, CaptionAreaFollowsTheVisibleControls)
{
    ScopedInterfaceFonts fonts;
    struct Case
    {
        bool chevron, first, second;
        int left;
    };
    // The start is 4, plus 20 for the chevron, plus 16 for each visible switch, plus a gap of 5 if
    // there is any switch. Chevron and one switch give 4 + 20 + 16 + 5 = 45; the chevron alone
    // adds no gap and gives 24.
    const Case cases[] { { false, false, false, 4 }, { true, false, false, 24 }, { false, true, false, 25 },
                         { false, false, true, 25 }, { true, true, false, 45 },  { true, true, true, 61 } };
    for (const auto& c : cases)
    {
        PresetPill p;
        p.pill.chevronVisible = c.chevron;
        p.pill.firstSwitchVisible = c.first;
        p.pill.secondSwitchVisible = c.second;
        p.paint();
        // Without the action row the caption runs to 5 pixels before the right edge.
        EXPECT_EQ (p.pill.getCaptionArea(), juce::Rectangle<int> (c.left, 0, pillWidth - 5 - c.left, pillHeight))
            << c.chevron << c.first << c.second;
    }
    // A single switch sits where the pair would start.
    PresetPill single;
    single.pill.chevronVisible = true;
    single.pill.secondSwitchVisible = true;
    single.paint();
    EXPECT_EQ (single.pill.getSecondSwitchBounds(), juce::Rectangle<float> (24.0f, 8.0f, 16.0f, 24.0f));
}

TEST (PresetPill, PressesOnControlsAndActionsNeverTogglethePill)
{
    ScopedInterfaceFonts fonts;
    PresetPill p;
    p.showEverything();
    p.paint();
    // The paint before this one placed the controls; this second one is the reference image for
    // the comparison after the presses.
    const auto before = p.paint();

    struct Case
    {
        juce::Rectangle<float> area;
        const char* call;
    };
    // The chevron and the switches start off, so their first press reports 1. The actions report
    // their own index instead of a state.
    const Case cases[] {
        { p.pill.getChevronBounds(), "chevron 1" },           { p.pill.getFirstSwitchBounds(), "first 1" },
        { p.pill.getSecondSwitchBounds(), "second 1" },       { p.pill.getActionBounds (Pill::slotA), "action 0" },
        { p.pill.getActionBounds (Pill::slotD), "action 3" }, { p.pill.getActionBounds (Pill::copy), "action 4" },
        { p.pill.getActionBounds (Pill::undo), "action 5" },  { p.pill.getActionBounds (Pill::redo), "action 6" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.call);
        p.calls.clear();
        const auto centre = c.area.getCentre();
        clickAt (p.pill, centre.x, centre.y);
        // Comparing the whole log shows that a press caused exactly this one callback and no
        // other.
        EXPECT_EQ (p.calls, juce::StringArray (c.call));
        // The press must be used up by the control: the pill neither toggles nor stays in its
        // pressed look.
        EXPECT_FALSE (p.pill.getToggleState());
        EXPECT_EQ (p.pill.getState(), juce::Button::buttonNormal);
    }

    // Actions change no drawing by themselves.
    p.pill.setChevronState (false, false);
    p.pill.setFirstSwitchState (false, false);
    p.pill.setSecondSwitchState (false, false);
    EXPECT_TRUE (sameImage (p.paint(), before));

    // The rest of the pill is an ordinary toggle.
    p.calls.clear();
    // This point lies in the caption, between 61 and 274, clear of every control.
    clickAt (p.pill, 150.0f, 20.0f);
    EXPECT_TRUE (p.pill.getToggleState());
    EXPECT_TRUE (p.calls.isEmpty());

    // Hidden controls take no presses.
    PresetPill hidden;
    hidden.paint();
    // With the chevron visible this point would be inside its rectangle, from 4 to 24 across.
    // Hidden, it leaves the press to the pill.
    clickAt (hidden.pill, 10.0f, 20.0f);
    EXPECT_TRUE (hidden.pill.getToggleState());
    EXPECT_TRUE (hidden.calls.isEmpty());
}

TEST (PresetPill, SettersIgnoreIndicesOutOfRangeAndCallBackOnlyOnChange)
{
    PresetPill p;
    // Counts the repaint requests, which shows whether a setter took its call for a change.
    auto& repaints = RepaintCounter::installOn (p.pill);

    for (const auto index : { 7, -1 })
    {
        p.pill.setActionTooltip (index, "no");
        EXPECT_EQ (p.pill.getActionTooltip (index), "");
    }
    for (const auto slot : { 4, -1 })
        p.pill.setSlotFilled (slot, true);
    // An index out of range must not cause a repaint either, let alone mark another slot as
    // filled.
    EXPECT_EQ (repaints.count, 0);
    for (int slot = 0; slot < 4; ++slot)
        EXPECT_FALSE (p.pill.isSlotFilled (slot));

    p.pill.setSlotFilled (2, true);
    EXPECT_TRUE (p.pill.isSlotFilled (2));
    EXPECT_EQ (repaints.count, 1);

    // The switch is already off, so there is no callback, although one is asked for, and no
    // repaint.
    p.pill.setFirstSwitchState (false, true);
    EXPECT_EQ (repaints.count, 1);
    p.pill.setFirstSwitchState (true, true);
    p.pill.setSecondSwitchState (true, false);
    p.pill.setChevronState (true, true);
    // The second switch changed with its notification off, so it is missing from the log but still
    // counts as a repaint below.
    EXPECT_EQ (p.calls, juce::StringArray ({ "first 1", "chevron 1" }));
    // One repaint for the slot and one for each of the three changes since; the call that changed
    // nothing added none.
    EXPECT_EQ (repaints.count, 4);
}

TEST (PresetPill, SlotLettersSizeAndAlpha)
{
    ScopedInterfaceFonts fonts;
    using namespace ThemeColours;

    // Each slot letter is compared with one drawn from outside on the same pill without its action row.
    struct Case
    {
        const char* name;
        bool filled, active, hovered;
        float height;
        juce::Colour colour;
    };
    // The active slot is filled as well, which shows that the active look wins over the filled
    // one. Hovering changes the colour but keeps the height of 15.
    const Case cases[] {
        { "empty", false, false, false, 15.0f, textOnTheme.withAlpha (0.55f) },
        { "filled", true, false, false, 15.0f, textOnTheme.withAlpha (0.92f) },
        { "active", true, true, false, 19.0f, accentPrimaryV17 },
        { "hovered", false, false, true, 15.0f, accentPrimaryV17 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        PresetPill p;
        // A short caption stays out of slot B's area, so the comparison there sees nothing but the
        // letter.
        p.pill.setButtonText ("X");
        p.paint();
        auto expected = p.paint(); // over a control the pill itself shows no hover

        p.pill.showActionRow();
        p.pill.setSlotFilled (Pill::slotB, c.filled);
        p.pill.activeSlot = c.active ? Pill::slotB : -1;
        // Places the action row; before this paint slot B has no rectangle to aim at.
        p.paint();
        const auto slot = p.pill.getActionBounds (Pill::slotB);
        // The pill finds the hovered slot from the mouse position, while the flag passed to paint
        // below tells it that the button as a whole is hovered.
        if (c.hovered)
            p.pill.mouseMove (mouseAt (p.pill, slot.getCentreX(), slot.getCentreY()));
        const auto actual = p.paint (c.hovered);

        {
            juce::Graphics g (expected);
            g.setFont (makeFont (c.height, true));
            g.setColour (c.colour);
            // The reference letter uses the slot's own rectangle, rounded in the same way as the
            // clipped area, so a shift by one pixel would fail the comparison.
            g.drawText ("B", slot.toNearestInt(), juce::Justification::centred, false);
        }
        const auto area = slot.toNearestInt();
        EXPECT_TRUE (sameImage (actual.getClippedImage (area), expected.getClippedImage (area)));
        // Guards the check above, which would also pass if the font drew nothing in either image.
        EXPECT_GT (countDifferentFrom (actual, ThemeColours::backgroundTintedV5, area), 10);
    }
}

namespace presetpillcontrast
{
/** The strongest contrast between a pixel of the mark's middle rows and the face just above the mark: the letter
    fills rows 6 to 18 of its 24-pixel box and leaves rows 2 to 4 to what lies behind it. */
double markContrast (const juce::Image& image, juce::Rectangle<int> box)
{
    // Row 3 is the middle of the free rows 2 to 4, so soft edges of the mark do not reach the
    // reference colour.
    const auto behind = image.getPixelAt (box.getCentreX(), box.getY() + 3);
    // Two equal colours have a contrast of 1, so a box without a visible mark returns 1 and misses
    // the limit of 3 used below.
    double best = 1.0;
    for (int y = box.getY() + 6; y <= box.getY() + 18; ++y)
        for (int x = box.getX(); x < box.getRight(); ++x)
            best = std::max (best, contrastRatio (image.getPixelAt (x, y), behind));
    return best;
}
} // namespace presetpillcontrast

TEST (PresetPill, ActiveSlotLetterStandsOutOnEveryFaceInBothThemes)
{
    ScopedInterfaceFonts fonts;
    DefaultThemeAfterTest restoreTheme;

    struct Face
    {
        const char* name;
        bool on, hovered, pictured;
    };
    // All three faces are measured in both themes; the hovered one is not saved, which leaves four
    // pictures.
    const Face faces[] { { "off", false, false, true },
                         { "on", true, false, true },
                         { "hovered", false, true, false } };
    for (const bool light : { false, true })
    {
        // The theme is set before the pill is built and before any ThemeColours value is read, so
        // both use the same palette.
        themetest::setDarkOrLightTheme (light);
        for (const auto& face : faces)
        {
            SCOPED_TRACE (juce::String (light ? "light " : "dark ") + face.name);
            PresetPill p;
            p.pill.setButtonText ("Night Mix");
            p.showEverything();
            p.pill.setSlotFilled (Pill::slotA, true);
            p.pill.setSlotFilled (Pill::slotB, true);
            p.pill.activeSlot = Pill::slotB;
            p.pill.setToggleState (face.on, juce::dontSendNotification);
            p.paint();
            // The point is in the caption, so the pill's face is hovered and none of its controls.
            if (face.hovered)
                p.pill.mouseMove (mouseAt (p.pill, 150.0f, 20.0f));

            // Over the theme's deep background, which the top bar shows through the pill.
            const auto image = paintButtonOver (p.pill, face.hovered, false, ThemeColours::backgroundDeep);
            const auto active = p.pill.getActionBounds (Pill::slotB).toNearestInt();
            EXPECT_GE (presetpillcontrast::markContrast (image, active), 3.0);

            // The other letters keep their look.
            p.pill.activeSlot = -1;
            // The same pill without an active slot. Slot A is filled in both images and sits right
            // beside slot B, so a mark that spilled over its own box would show up as a
            // difference.
            const auto without = paintButtonOver (p.pill, face.hovered, false, ThemeColours::backgroundDeep);
            const auto other = p.pill.getActionBounds (Pill::slotA).toNearestInt();
            EXPECT_TRUE (sameImage (image.getClippedImage (other), without.getClippedImage (other)));

            if (face.pictured)
                testsupport::saveScreenshot (enlarged (image, 3), "finish",
                                             juce::String ("preset_pill_active_slot_") + face.name +
                                                 (light ? "_light" : "_dark"));
        }
    }
}

TEST (PresetPill, TooltipsFallThroughToTheButtonsOwn)
{
    ScopedInterfaceFonts fonts;
    PresetPill p;
    p.showEverything();
    p.pill.setTooltip ("Preset name");
    p.pill.chevronTooltip = ""; // empty: falls through
    p.pill.firstSwitchTooltip = "Previous preset";
    p.pill.setActionTooltip (Pill::undo, "Undo");
    p.paint();

    // The pill answers for the control last under the mouse, so each question has to move the
    // mouse first.
    const auto tooltipAt = [&] (juce::Rectangle<float> r)
    {
        p.pill.mouseMove (mouseAt (p.pill, r.getCentreX(), r.getCentreY()));
        return p.pill.getTooltip();
    };
    EXPECT_EQ (tooltipAt (p.pill.getFirstSwitchBounds()), "Previous preset");
    EXPECT_EQ (tooltipAt (p.pill.getActionBounds (Pill::undo)), "Undo");
    EXPECT_EQ (tooltipAt (p.pill.getChevronBounds()), "Preset name");
    // This switch was given no tooltip, so the button's own text shows, as it does for redo below.
    EXPECT_EQ (tooltipAt (p.pill.getSecondSwitchBounds()), "Preset name");
    EXPECT_EQ (tooltipAt (p.pill.getActionBounds (Pill::redo)), "Preset name");
    // The centre of this rectangle is (155, 15), inside the caption.
    EXPECT_EQ (tooltipAt ({ 150.0f, 10.0f, 10.0f, 10.0f }), "Preset name");

    // A hidden control gives no tooltip.
    p.pill.firstSwitchVisible = false;
    // Just the flag was changed, with no new paint in between.
    EXPECT_EQ (tooltipAt (p.pill.getFirstSwitchBounds()), "Preset name");
}

TEST (PresetPill, CaptionIsUpperCaseAndScrollsWhenTooWide)
{
    ScopedInterfaceFonts fonts;
    PresetPill p;
    // A mixed-case name, so that the upper-casing shows, and too long for the caption area, so
    // that it scrolls.
    const juce::String russian (
        juce::CharPointer_UTF8 ("\xd0\x9c\xd0\xbe\xd0\xb9 \xd0\xbb\xd1\x8e\xd0\xb1\xd0\xb8\xd0\xbc"
                                "\xd1\x8b\xd0\xb9 \xd0\xbf\xd1\x80\xd0\xb5\xd1\x81\xd0\xb5\xd1\x82 "
                                "\xd0\xb4\xd0\xbb\xd1\x8f \xd0\xbd\xd0\xb0\xd1\x83\xd1\x88\xd0\xbd"
                                "\xd0\xb8\xd0\xba\xd0\xbe\xd0\xb2 \xd1\x81 \xd0\xbe\xd1\x87\xd0\xb5"
                                "\xd0\xbd\xd1\x8c \xd0\xb4\xd0\xbb\xd0\xb8\xd0\xbd\xd0\xbd\xd1\x8b"
                                "\xd0\xbc \xd0\xb8\xd0\xbc\xd0\xb5\xd0\xbd\xd0\xb5\xd0\xbc"));
    p.pill.setButtonText (russian);
    p.pill.setFontHeight (16.0f);
    p.showEverything();
    // Puts a filled slot, an active slot and an active copy button into the same picture.
    p.pill.setSlotFilled (0, true);
    p.pill.activeSlot = 1;
    p.pill.copyActive = true;
    const auto image = p.paint();
    saveScreenshot (enlarged (image, 2), "preset_pill_russian");

    EXPECT_EQ (p.pill.getCaptionText(), toUpperCaseCaption (russian));
    EXPECT_NE (p.pill.getCaptionText(), russian);
    // The width is that of the upper-case text at the chosen height, rounded up to whole pixels;
    // measuring the text as it was set would give a different length.
    EXPECT_EQ (p.pill.getCaptionWidth(),
               (int) std::ceil (makeFont (16.0f, true).getStringWidthFloat (toUpperCaseCaption (russian))));
    EXPECT_TRUE (p.pill.isCaptionScrolling());
    // A new scrolling caption starts at offset 0 with a full pause of 30 ticks ahead of it.
    EXPECT_EQ (p.pill.getPauseTicks(), 30);
    EXPECT_EQ (p.pill.getScrollOffset(), 0.0f);
    EXPECT_FALSE (p.pill.isMarqueeTimerRunning()); // not showing

    // A short caption is still.
    p.pill.setButtonText ("Flat");
    // The caption is measured while painting, so the new text needs a paint before the questions
    // below.
    p.paint();
    EXPECT_FALSE (p.pill.isCaptionScrolling());
    EXPECT_EQ (p.pill.getCaptionText(), "FLAT");

    // Dimmed caption, on, hovered and disabled looks.
    p.pill.setButtonText (russian);
    // From here on pictures are saved without checks. Each look is undone before the next, so that
    // it shows by itself, except that the mouse stays over the caption when the pill is disabled.
    p.pill.captionDimmed = true;
    saveScreenshot (enlarged (p.paint(), 2), "preset_pill_dimmed");
    p.pill.captionDimmed = false;
    p.pill.setToggleState (true, juce::dontSendNotification);
    saveScreenshot (enlarged (p.paint(), 2), "preset_pill_on");
    p.pill.setToggleState (false, juce::dontSendNotification);
    p.pill.mouseMove (mouseAt (p.pill, 200.0f, 20.0f));
    saveScreenshot (enlarged (p.paint (true), 2), "preset_pill_hovered");
    p.pill.setEnabled (false);
    saveScreenshot (enlarged (p.paint(), 2), "preset_pill_disabled");
}

// Follows the scrolling caption through its pause, one full cycle, hiding and leaving the desktop.
// The timer runs for a pill that is showing, which needs a real window, so the test is skipped
// where there is no display.
TEST (PresetPill, MarqueeRunsOnTheDesktopOnly)
{
    if (! uitest::prepareDesktopForWindows())
        GTEST_SKIP() << "no display";

    ScopedInterfaceFonts fonts;
    Pill pill ("A preset name far too long for this small pill");
    pill.setSize (120, 30);
    pill.addToDesktop (0);
    pill.setVisible (true);
    auto image = paintButtonOver (pill, false, false); // measures and places the caption

    ASSERT_TRUE (pill.isCaptionScrolling());
    EXPECT_TRUE (pill.isMarqueeTimerRunning());
    // 33 milliseconds make about 30 ticks a second, so the pause of 30 ticks lasts about one
    // second.
    EXPECT_EQ (pill.getMarqueeTimerInterval(), 33);

    // Calling the callback directly keeps the test independent of real time. These 30 ticks use up
    // the pause, and the 31st moves the caption by its first pixel.
    for (int tick = 0; tick < 30; ++tick)
        pill.timerCallback();
    EXPECT_EQ (pill.getScrollOffset(), 0.0f);
    pill.timerCallback();
    EXPECT_EQ (pill.getScrollOffset(), 1.0f);

    // One cycle: the offset wraps at the caption width plus the 60-px gap.
    const auto wrapAt = (float) pill.getCaptionWidth() + 60.0f;
    // Each tick adds one pixel. With a caption 300 wide the wrap is at 360: starting from offset
    // 1, the loop runs 358 times and stops at 359, one tick before the wrap.
    for (int tick = 1; tick < (int) wrapAt - 1; ++tick)
        pill.timerCallback();
    EXPECT_EQ (pill.getScrollOffset(), wrapAt - 1.0f);
    pill.timerCallback();
    EXPECT_EQ (pill.getScrollOffset(), 0.0f);
    EXPECT_EQ (pill.getPauseTicks(), 30);
    // The wrap starts a new pause, so it again takes 30 ticks of waiting and one more to reach
    // offset 1.
    for (int tick = 0; tick < 31; ++tick)
        pill.timerCallback();
    EXPECT_EQ (pill.getScrollOffset(), 1.0f);

    image = paintButtonOver (pill, false, false);
    saveScreenshot (enlarged (image, 3), "preset_pill_scrolling");

    pill.setVisible (false);
    // Hiding stops the timer at once but keeps the offset, so the caption goes on from the same
    // place when it is shown again.
    EXPECT_FALSE (pill.isMarqueeTimerRunning());
    EXPECT_EQ (pill.getScrollOffset(), 1.0f);
    pill.setVisible (true);
    EXPECT_TRUE (pill.isMarqueeTimerRunning());
    pill.removeFromDesktop();
    pill.timerCallback(); // no longer showing: the next tick stops the timer
    EXPECT_FALSE (pill.isMarqueeTimerRunning());
    // The tick that stopped the timer did not move the caption.
    EXPECT_EQ (pill.getScrollOffset(), 1.0f);
}
