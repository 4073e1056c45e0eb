/*
 * Builds the editor at several sizes and checks that the crossfeed page's controls can be brought
 * into view and hit by a press. SizedEditor sets up the editor, controlsOf collects the visible
 * rows, and scrollTo moves the viewport for one row at a time. Positions are then compared in the
 * editor's coordinates, so they include whatever the scrolling did. The second test scrolls by
 * wheel and by bar, saves pictures, and checks that the layout returns unchanged.
 */
#include "EditorTestSupport.h"
#include "ScreenshotSupport.h"
#include "ui/SlideTestSupport.h"
#include "ui/foundation/InterfaceFonts.h"
#include "ui/foundation/LanguageTexts.h"
#include "ui/foundation/LocaleManager.h"
#include "ui/foundation/ThemeTestSupport.h"
#include "ui/panels/CrossfeedPanel.h"

// Every control of the crossfeed page can be seen and pressed at every editor size: lower than its columns, the
// page scrolls them.

namespace
{
// Holds an editor inside a plain parent of the wanted size. The language code and the index must
// name the same language, as in "jp" with 2. The clock is declared before the editor, so it
// outlives the editor that uses it.
struct SizedEditor
{
    SizedEditor (int width, int height, const char* language = "en", int languageIndex = 0)
    {
        LocaleManager::getInstance().loadEmbeddedLanguage (language);
        processor = editortest::makeProcessorWith();
        setCurrentLanguageIndex (processor->getMainParameters(), languageIndex);
        editor = std::make_unique<NEVOLimiterAudioProcessorEditorV2> (*processor, processor->getMainParameters());
        editor->setSlideClock (clock.clock());
        parent.setSize (width, height);
        parent.addAndMakeVisible (*editor);
        editor->setBounds (parent.getLocalBounds());
        testsupport::pumpMessages (20);
    }

    ~SizedEditor()
    {
        // The parameter is set back while the processor still exists, and the locale manager is
        // put back to English because it is shared with the tests that follow.
        setCurrentLanguageIndex (processor->getMainParameters(), 0);
        LocaleManager::getInstance().loadEmbeddedLanguage ("en");
        editor.reset();
        processor.reset();
        testsupport::pumpMessages (10);
    }

    ScopedInterfaceFonts fonts;
    slidetest::ManualClock clock;
    juce::Component parent;
    std::unique_ptr<NEVOLimiterAudioProcessor> processor;
    std::unique_ptr<NEVOLimiterAudioProcessorEditorV2> editor;
};

/** The rows of the three columns: titles, knobs, toggles, buttons and the rate list. */
std::vector<juce::Component*> controlsOf (CrossfeedPanel& panel)
{
    // The pointers are borrowed from the panel and are good only while its rows live. Hidden rows
    // are left out, since nobody could see or press them.
    std::vector<juce::Component*> controls;
    for (int i = 0; i < 3; ++i)
        for (auto* row : panel.getColumn (i).getChildren())
            if (row->isVisible())
                controls.push_back (row);
    return controls;
}

/** Scrolls the columns as little as needed to bring the control into view, as the wheel or the bar would. */
void scrollTo (CrossfeedPanel& panel, juce::Component& control)
{
    auto& viewport = panel.getColumnViewport();
    const auto inHolder = viewport.getViewedComponent()->getLocalArea (&control, control.getLocalBounds());
    auto top = viewport.getViewPositionY();
    // With a view 400 high at top 0, a control from 450 to 480 moves the top to 480 - 400 = 80.
    // The check of the upper edge comes second, so a control taller than the view ends up showing
    // its top.
    if (inHolder.getBottom() > top + viewport.getViewHeight())
        top = inHolder.getBottom() - viewport.getViewHeight();
    if (inHolder.getY() < top)
        top = inHolder.getY();
    // The notification is synchronous so that the viewport has moved before the caller measures; a
    // queued one would leave the old positions in place.
    viewport.getVerticalScrollBar().setCurrentRangeStart (top, juce::sendNotificationSync);
}
} // namespace

TEST (CrossfeedPageReach, EveryControlCanBeSeenAndPressedAtEverySize)
{
    struct Case
    {
        int width, height;
        bool scrolls;
    };
    for (const auto& c :
         { Case { 900, 560, true }, Case { 1300, 640, true }, Case { 960, 780, false }, Case { 2550, 2040, false } })
    {
        const auto size = juce::String (c.width) + "x" + juce::String (c.height);
        SizedEditor f (c.width, c.height);
        auto* panel = f.editor->getCrossfeedPanel();
        ASSERT_NE (panel, nullptr);
        ASSERT_TRUE (panel->isVisible()) << size;
        auto& viewport = panel->getColumnViewport();
        // The two lower sizes must show the bar, and the two of 780 and more must not.
        EXPECT_EQ (viewport.getVerticalScrollBar().isVisible(), c.scrolls) << size << ": the bar shows there is more";

        const auto controls = controlsOf (*panel);
        ASSERT_GE (controls.size(), 18u) << size;
        for (auto* control : controls)
        {
            scrollTo (*panel, *control);
            const auto area = f.editor->getLocalArea (control, control->getLocalBounds());
            // Narrowing to the view's width takes off the strip of the scroll bar, and the
            // intersections drop whatever the panel or the editor cuts away. What is left is the
            // part of the columns that can be seen.
            const auto seen = f.editor->getLocalArea (&viewport, viewport.getLocalBounds())
                                  .withWidth (viewport.getViewWidth())
                                  .getIntersection (f.editor->getLocalArea (panel, panel->getLocalBounds()))
                                  .getIntersection (f.editor->getLocalBounds());
            EXPECT_TRUE (seen.contains (area))
                << size << ": " << control->getName() << " " << area.toString() << " outside " << seen.toString();
            // The hit may be a child inside the control, such as a part of a knob, so a descendant
            // counts too. A component lying on top would be returned instead and fail the check.
            auto* hit = f.editor->getComponentAt (area.getCentre());
            EXPECT_TRUE (hit == control || control->isParentOf (hit))
                << size << ": a press on " << control->getName() << " reaches "
                << (hit != nullptr ? hit->getName() : juce::String ("nothing"));
        }
        // Where everything fits, scrolling to each control in turn must not have moved the view.
        if (! c.scrolls)
            EXPECT_EQ (viewport.getViewPositionY(), 0) << size;
    }
}

// The wheel over the columns' free space scrolls them; back at the top, the page is as it was.
TEST (CrossfeedPageReach, TheWheelScrollsTheColumnsAtTheSmallestSize)
{
    // Declared outside the loop, so the theme is restored after the last editor is gone.
    themetest::DefaultThemeAfterTest restoreTheme;
    struct Case
    {
        const char* code;
        int index;
        bool light;
    };
    for (const auto& [code, index, light] :
         { Case { "en", 0, false }, Case { "jp", 2, false }, Case { "en", 0, true } })
    {
        // The theme is chosen before the editor is built, so the editor starts out in it.
        themetest::setDarkOrLightTheme (light);
        SizedEditor f (900, 560, code, index);
        const auto name = juce::String (code) + (light ? "-light" : "");
        auto* panel = f.editor->getCrossfeedPanel();
        ASSERT_NE (panel, nullptr);
        auto& viewport = panel->getColumnViewport();
        const auto controls = controlsOf (*panel);
        // Reads the same controls again on each call, in the editor's coordinates, so any scroll
        // offset shows up as a difference.
        const auto boundsOf = [&]
        {
            std::vector<juce::Rectangle<int>> bounds;
            for (auto* control : controls)
                bounds.push_back (f.editor->getLocalArea (control, control->getLocalBounds()));
            return bounds;
        };
        const auto atTop = boundsOf();
        testsupport::saveScreenshot (f.editor->createComponentSnapshot (f.editor->getLocalBounds(), true, 1.0f),
                                     "crossfeed-page", "smallest-top-" + name);

        // The auto gain column's title: no control of its own takes the wheel.
        auto& title = panel->getColumnTitle (2);
        widgettest::wheelAt (title, title.getLocalBounds().getCentre().toFloat(), -1.0f);
        EXPECT_GT (viewport.getViewPositionY(), 0) << code;

        // The value 1 << 20 is 1048576, far beyond the content; the scroll bar limits it to its
        // range, which puts the view at the very end.
        viewport.getVerticalScrollBar().setCurrentRangeStart (1 << 20, juce::sendNotificationSync);
        testsupport::saveScreenshot (f.editor->createComponentSnapshot (f.editor->getLocalBounds(), true, 1.0f),
                                     "crossfeed-page", "smallest-scrolled-" + name);
        widgettest::wheelAt (title, title.getLocalBounds().getCentre().toFloat(), 1.0f);
        // One wheel step need not cover the whole way back from the end, so the bar finishes the
        // return to 0.
        viewport.getVerticalScrollBar().setCurrentRangeStart (0, juce::sendNotificationSync);
        EXPECT_EQ (boundsOf(), atTop) << code << ": back at the top, every control is where it was";
    }
}
