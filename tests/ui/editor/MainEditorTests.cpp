/*
 * Drives the plug-in editor without a host: it builds a processor, puts an editor on it, and
 * compares bounds, flags, stored properties and parameter values with worked-out numbers. Much of
 * what is checked passes through the processor: properties and parameters set before construction
 * shape the new editor, and later actions write back to the same state, where a recorder can count
 * the writes. Some effects are immediate and others wait for a posted message or a timer tick, so
 * the place of the message pumping is part of what a test proves. The divider and the navigation
 * column are also tested on their own, the tooltip in a real window, and editor lifetime with
 * audio running alongside.
 */
#include "EditorTestSupport.h"
#include "core/AnalysisTaps.h"
#include "platform/MessageLoop.h"
#include "ui/DesktopTestSupport.h"
#include "ui/editor/BottomBarPanel.h"
#include "ui/backgrounds/DynamicBackgroundContainer.h"
#include "ui/foundation/InterfaceFonts.h"
#include "ui/foundation/LocaleManager.h"
#include "ui/graphs/GraphInspectorPanel.h"
#include "ui/panels/CrossfeedPanel.h"
#include "ui/panels/HelpPanel.h"
#include "ui/panels/OptimizationPanel.h"
#include "ui/widgets/EventDrivenTooltip.h"

#include <thread>

// The main editor: construction, layout, right-column resize, routes, tooltip and lifetime.

using editortest::makeProcessorWith;
using Editor = NEVOLimiterAudioProcessorEditorV2;
using Route = Editor::MainRoute;

namespace
{
/** The main editor on its own, as MasterEditor builds it. */
struct MainEditorFixture
{
    // The given properties go to makeProcessorWith before the editor exists, so the editor's
    // constructor can find them. The initialisers run in member order, which is why the processor
    // is ready when the editor takes its parameters.
    explicit MainEditorFixture (std::initializer_list<std::pair<const char*, juce::var>> properties = {})
        : processor (makeProcessorWith (properties)),
          editor (std::make_unique<Editor> (*processor, processor->getMainParameters()))
    {
    }

    // Declared first so that the fonts exist before the editor is built and are released after it
    // is gone.
    ScopedInterfaceFonts fonts;
    std::unique_ptr<NEVOLimiterAudioProcessor> processor;
    // Declared last, hence destroyed first: it holds references into the processor. Tests that
    // look at the processor after closing reset this pointer themselves.
    std::unique_ptr<Editor> editor;
};

// Builds an event with c as both target and originator, so positions are in c's own coordinates
// and nothing is converted. No button modifiers are set, and press and event share one time; a
// drag is recognisable by the distance between position and downPosition alone.
juce::MouseEvent mouseAt (juce::Component& c, juce::Point<float> position, juce::Point<float> downPosition)
{
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), position, {},
                             juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                             juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
                             juce::MouseInputSource::defaultTiltY, &c, &c, now, downPosition, now, 1, false);
}

/** Drags the divider by dx pixels from a press in its middle, as the mouse would. */
void dragDivider (ColumnResizeDividerComponent& divider, int dx, bool release = true)
{
    // With dx = -50 the press is at x = 3 and the drag at x = -47. Press and drag use the same
    // local coordinates even though the layout may move the divider in between. Passing release =
    // false leaves the drag in progress, and the caller must send the mouseUp.
    const juce::Point<float> down { 3.0f, 50.0f };
    divider.mouseDown (mouseAt (divider, down, down));
    divider.mouseDrag (mouseAt (divider, down + juce::Point<float> ((float) dx, 0.0f), down));
    if (release)
        divider.mouseUp (mouseAt (divider, down + juce::Point<float> ((float) dx, 0.0f), down));
}
} // namespace

//==============================================================================
TEST (MainEditorConstruction, DefaultSizeLimitsAndTheEmptySlotsOfLaterPanels)
{
    MainEditorFixture f;
    auto& e = *f.editor;
    EXPECT_EQ (e.getWidth(), 960);
    EXPECT_EQ (e.getHeight(), 780);
    // The 180-pixel navigation column + 400 wide, 380 high plus the 80-pixel meter row.
    EXPECT_EQ (e.computeMinimumWidth(), 580);
    EXPECT_EQ (e.computeMinimumHeight(), 460);
    ASSERT_NE (e.getConstrainer(), nullptr);
    EXPECT_EQ (e.getConstrainer()->getMinimumWidth(), 580);
    EXPECT_EQ (e.getConstrainer()->getMinimumHeight(), 460);
    // The same 2550 x 2040 is the largest pair that SavedSizesInAndOutOfTheLimits expects to be
    // restored, so changing this limit affects both tests.
    EXPECT_EQ (e.getConstrainer()->getMaximumWidth(), 2550);
    EXPECT_EQ (e.getConstrainer()->getMaximumHeight(), 2040);
    EXPECT_TRUE (e.isResizable());

    ASSERT_NE (e.getBackground(), nullptr);
    // JUCE draws children in index order, so index 0 lies behind all the others. A component
    // inserted at 0 later would end up under the background.
    EXPECT_EQ (e.getChildComponent (0), e.getBackground()) << "the background is the back-most child";
    EXPECT_EQ (e.getBackground()->getBounds(), e.getLocalBounds());
    // Compares addresses: the background must read the processor's own ring, not a copy of it.
    EXPECT_EQ (e.getBackground()->getSampleRing(), &f.processor->getAnalysisTaps().getSpectrumRing());
    // The crossfeed panel holds the main slot; the inspector, the help row and the optimisation strip start
    // hidden.
    ASSERT_NE (e.getCrossfeedPanel(), nullptr);
    EXPECT_EQ (e.getPrimaryMainComponent(), e.getCrossfeedPanel());
    EXPECT_TRUE (e.getCrossfeedPanel()->isVisible());
    EXPECT_FALSE (e.getCrossfeedPanel()->isDashboardModeEnabled());
    // Right of the 190-pixel navigation column, below the top bar, above the meter row; the end-to-end check of
    // the standalone looks for the three curves at these places.
    EXPECT_EQ (e.getCrossfeedPanel()->getBounds(), juce::Rectangle<int> (190, 44, 766, 604));
    // The graphs repeat every 185 pixels, 155 of graph and 30 of gap. The third ends at 27 + 370 +
    // 155 = 552, inside the panel's 604, and the right edge at 315 + 441 = 756 leaves 10 pixels of
    // the 766.
    for (int i = 0; i < CrossfeedPanel::numGraphs; ++i)
    {
        EXPECT_TRUE (e.getCrossfeedPanel()->getGraph (i).isVisible());
        EXPECT_EQ (e.getCrossfeedPanel()->getGraph (i).getBounds(), juce::Rectangle<int> (315, 27 + 185 * i, 441, 155));
    }
    ASSERT_NE (e.getGraphInspector(), nullptr);
    EXPECT_FALSE (e.getGraphInspector()->isVisible());
    ASSERT_NE (e.getHelpPanel(), nullptr);
    EXPECT_FALSE (e.getHelpPanel()->isVisible());
    // A text editor keeps the framework asking the display for the pointer: the hidden help row has none yet.
    EXPECT_FALSE (e.getHelpPanel()->hasTextArea());
    ASSERT_NE (e.getOptimisationPanel(), nullptr);
    EXPECT_FALSE (e.getOptimisationPanel()->isVisible());
    ASSERT_NE (e.getNavigationMaster(), nullptr);
    EXPECT_EQ (e.getNavigationMaster()->getPreferredWidth(), 180);
    ASSERT_NE (e.getBottomBar(), nullptr);
    // The bar covers the full width and the last 40 pixels: 780 - 40 = 740.
    EXPECT_EQ (e.getBottomBar()->getBounds(), juce::Rectangle<int> (0, 740, 960, 40));
    ASSERT_NE (e.getDivider(), nullptr);
    EXPECT_FALSE (e.getDivider()->isVisible());
    ASSERT_NE (e.getTooltip(), nullptr);
    EXPECT_EQ (e.getTooltip()->getDelay(), 900);
    EXPECT_TRUE (e.isConstructionComplete());
    // The cast gives null for any other look-and-feel class, so equality proves that the editor
    // has an AppDesLookAndFeel and not the JUCE default.
    EXPECT_EQ (&e.getLookAndFeel(), dynamic_cast<AppDesLookAndFeel*> (&e.getLookAndFeel()));
    // The rail's graphs card, bound to "nav1_button" (on by default), asked for the graph panel first; then the
    // crossfeed panel was shown, which takes the crossfeed route with the meters shown.
    EXPECT_EQ (e.getActiveMainRoute(), Route::crossfeed);
    EXPECT_FALSE (e.isGraphPanelVisible());
    EXPECT_TRUE (e.areMetersVisible());
    EXPECT_TRUE (e.isMeterRowMode());
    EXPECT_TRUE (e.isCrossfeedPanelVisible());
}

TEST (MainEditorConstruction, TheHelpRowMakesItsTextAreaWhenFirstShown)
{
    MainEditorFixture f;
    auto& e = *f.editor;
    // Showing the editor does not create the text area; the assertion below still finds none.
    // Showing the help row is what makes it.
    e.setVisible (true);
    auto& help = *e.getHelpPanel();
    ASSERT_FALSE (help.hasTextArea());

    e.setHelpPanelVisible (true);
    ASSERT_TRUE (help.hasTextArea());
    EXPECT_TRUE (help.getTextArea().isVisible());
    EXPECT_EQ (help.getTextArea().getText(), help.getDefaultText());
    EXPECT_FALSE (help.getTextArea().getBounds().isEmpty());
}

// A saved size is taken or dropped as a pair. The width 2000 is restored with 850, but 2000 x 800
// gives the default 960 x 780 rather than keeping the width, and a stored 0 x 0 ends at the
// default too.
TEST (MainEditorConstruction, SavedSizesInAndOutOfTheLimits)
{
    struct Case
    {
        int w, h, expectedW, expectedH;
    };
    const Case cases[] = { { 2000, 850, 2000, 850 }, { 2000, 800, 960, 780 },    { 899, 600, 960, 780 },
                           { 1200, 1201, 960, 780 }, { 2550, 2040, 2550, 2040 }, { 0, 0, 960, 780 } };
    for (const auto& c : cases)
    {
        MainEditorFixture f ({ { "ui_editor_main_w", c.w }, { "ui_editor_main_h", c.h } });
        EXPECT_EQ (f.editor->getWidth(), c.expectedW) << c.w << " x " << c.h;
        EXPECT_EQ (f.editor->getHeight(), c.expectedH) << c.w << " x " << c.h;
    }
}

TEST (MainEditorConstruction, ClosingWithNav4OnTurnsItOff)
{
    MainEditorFixture f;
    editortest::setParameter (*f.processor, "nav4_button", 1.0f);
    // Destroys the editor alone. The processor stays in the fixture, so the value the editor left
    // behind can still be read.
    f.editor.reset();
    EXPECT_EQ (editortest::parameterValue (*f.processor, "nav4_button"), 0.0f);
}

TEST (MainEditorConstruction, RegistersWithTheLocaleManagerForItsLifetime)
{
    auto& locale = LocaleManager::getInstance();
    // The manager is shared by the whole process and may already have listeners, so the counts are
    // taken relative to this one. Adding or removing a listening component in the editor changes
    // the 28 below.
    const auto before = locale.getNumListeners();
    {
        MainEditorFixture f;
        EXPECT_EQ (locale.getNumListeners(), before + 28)
            << "the editor, its top bar, meter container, meter row, window-button panel and that panel's popup, "
               "the library drawer and its preset browser, the two graph panels with their selector bars, "
               "the navigation rail, the bottom bar, its menu and the menu's popup; the crossfeed panel with its "
               "three response graphs, their selector bars and its analysis host, the help panel and the "
               "optimisation panel";
        // A language change repaints through a posted message; nothing else happens to the layout.
        locale.loadEmbeddedLanguage ("de");
        // Lets the repaint posted for "de" run while the editor is alive. The switch back to "en"
        // is not pumped inside the block, so what it posts is left for the last pump of the test,
        // when the editor has gone.
        testsupport::pumpMessages (30);
        locale.loadEmbeddedLanguage ("en");
    }
    EXPECT_EQ (locale.getNumListeners(), before);
    testsupport::pumpMessages (30);
}

//==============================================================================
TEST (MainEditorLayout, RightColumnDividerAndMainAreaFromTheContentWidth)
{
    // The content is the editor less the 40-pixel top and bottom bars, the 190-pixel navigation column
    // (180 and its gap) and 4 pixels right, top and bottom.
    struct Case
    {
        // contentWidth is what remains beside the navigation column and the margins; storedWidth
        // is the column width put in the properties. When the column shows, main area + 6 for the
        // divider + column add up to contentWidth: 715 + 6 + 300 = 1021.
        int contentWidth, storedWidth;
        int expectedColumn, expectedMainArea;
        bool dividerShown;
        int mainAreaHeight; // less the meter row and its gap when the row sits under the main area (no column)
    };
    // The 321 is made of 315 pixels kept for the main area and 6 for the divider, so 600 leaves
    // 279 for the column. The heights come from an editor 600 high: 600 - 80 - 8 = 512, and 512 -
    // 88 = 424 when the meter row and its gap sit below the main area.
    const Case cases[] = {
        { 600, 600, 279, 315, true, 512 },   // max = 600 - 321
        { 321, 600, 0, 321, false, 424 },    // no room: closed in effect
        { 322, 600, 1, 315, true, 512 },     // the smallest column there is
        { 1021, 300, 300, 715, true, 512 },  // within [240, 700]
        { 1500, 700, 700, 794, true, 512 },  // never above 700
        { 1500, 240, 240, 1254, true, 512 }, // the stored minimum
    };
    // The layout keeps the width it used: a column narrowed by a small editor stays narrow when it grows.
    for (const auto& c : cases)
    {
        MainEditorFixture f ({ { "ui_editor_right_column_width", c.storedWidth } });
        auto& e = *f.editor;
        // The 194 is 190 on the left plus 4 on the right. The size is set before the column opens
        // because opening it at the default width would narrow it for good: a stored 700 would
        // already have shrunk to 445 when the editor grew.
        e.setSize (c.contentWidth + 194, 600);
        e.setRightColumnOpen (true);

        const auto where = "content " + std::to_string (c.contentWidth);
        EXPECT_EQ (e.getMainAreaBounds(), juce::Rectangle<int> (190, 44, c.expectedMainArea, c.mainAreaHeight))
            << where;
        EXPECT_EQ (e.getRightColumnBounds().getWidth(), c.expectedColumn) << where;
        EXPECT_EQ (e.getRightColumnAvailableWidth(), c.contentWidth) << where;
        EXPECT_EQ (e.getDivider()->isVisible(), c.dividerShown) << where;
        if (c.dividerShown)
        {
            EXPECT_EQ (e.getDivider()->getBounds(), juce::Rectangle<int> (190 + c.expectedMainArea, 44, 6, 512))
                << where;
            EXPECT_EQ (e.getRightColumnBounds(),
                       juce::Rectangle<int> (190 + c.expectedMainArea + 6, 44, c.expectedColumn, 512))
                << where;
        }
        else
        {
            EXPECT_TRUE (e.getDivider()->getBounds().isEmpty()) << where;
        }
    }
}

// Layout writes the narrowed width back into the working value. At 960 the content is 766, and 766
// - 321 = 445. At 1514 there would be room for 700 (1320 - 321 = 999), yet 445 stays.
TEST (MainEditorLayout, TheColumnKeepsTheWidthItWasLaidOutWith)
{
    MainEditorFixture f ({ { "ui_editor_right_column_width", 700 } });
    auto& e = *f.editor;
    e.setRightColumnOpen (true); // 960 wide: content 766, at most 445
    EXPECT_EQ (e.getRightColumnWidth(), 445);
    e.setSize (1514, 780);
    EXPECT_EQ (e.getRightColumnWidth(), 445);
    EXPECT_EQ (e.getRightColumnBounds().getWidth(), 445);
    // Closing the column leaves the width alone.
    e.setRightColumnOpen (false);
    EXPECT_EQ (e.getRightColumnWidth(), 445);
    EXPECT_FALSE (e.getDivider()->isVisible());
}

TEST (MainEditorLayout, ClosedColumnAndTinyEditors)
{
    MainEditorFixture f;
    auto& e = *f.editor;
    EXPECT_FALSE (e.isRightColumnOpen());
    e.setSize (1000, 700);
    // From 1000 x 700: the width is 1000 - 194 = 806, and the height is 700 - 88 for bars and
    // margins - 88 for the meter row and its gap = 524.
    EXPECT_EQ (e.getMainAreaBounds(), juce::Rectangle<int> (190, 44, 806, 524));
    EXPECT_TRUE (e.getRightColumnBounds().isEmpty());
    // With the column closed the available width reads 0, not the content width, so this getter
    // cannot be used to ask how much room opening would give.
    EXPECT_EQ (e.getRightColumnAvailableWidth(), 0);
    EXPECT_FALSE (e.getDivider()->isVisible());

    // Smaller than the margins: nothing is left, nothing breaks (the navigation column keeps what 12 pixels
    // leave after its margins).
    e.setSize (12, 6);
    EXPECT_TRUE (e.getMainAreaBounds().isEmpty());
    EXPECT_EQ (e.getNavigationMaster()->getWidth(), 2);
    EXPECT_EQ (e.getNavigationMaster()->getHeight(), 0);
}

// Restoring applies the fixed range 240 to 700, and 600 when nothing is stored. The column is
// closed here, so the room in the window plays no part: 700 and 600 survive although a 960-pixel
// editor could show 445 at most.
TEST (MainEditorLayout, TheStoredRightColumnWidthIsClampedOnRestore)
{
    const std::pair<int, int> cases[] = { { 100, 240 }, { 900, 700 }, { 450, 450 } };
    for (const auto& [stored, expected] : cases)
    {
        MainEditorFixture f ({ { "ui_editor_right_column_width", stored } });
        EXPECT_EQ (f.editor->getRightColumnWidth(), expected) << stored;
    }
    MainEditorFixture absent;
    EXPECT_EQ (absent.editor->getRightColumnWidth(), 600);
}

TEST (MainEditorLayout, DraggingTheDividerResizesTheColumnAndSavesOnlyOnRelease)
{
    MainEditorFixture f ({ { "ui_editor_right_column_width", 300 } });
    auto& e = *f.editor;
    // The content is 1035 - 194 = 841, so the column may reach 520. Neither drag below meets that
    // upper limit, which leaves the 240 minimum as the sole clamp in play.
    e.setSize (1021 + 14, 700);
    e.setRightColumnOpen (true);
    ASSERT_EQ (e.getRightColumnWidth(), 300);
    auto& divider = *e.getDivider();
    ASSERT_TRUE (divider.isVisible());

    // Attached after the column is opened, so the count covers the drag and nothing from the
    // setup.
    editortest::PropertyRecorder recorder (f.processor->getMainParameters().state);
    // The column lies right of the divider, so moving left widens it: 300 - (-50) = 350. The
    // layout follows at once, while the saved property waits for the release.
    dragDivider (divider, -50, false);
    EXPECT_TRUE (divider.isDragging());
    EXPECT_EQ (e.getRightColumnWidth(), 350);
    EXPECT_EQ (e.getRightColumnBounds().getWidth(), 350);
    EXPECT_EQ (recorder.count ("ui_editor_right_column_width"), 0) << "nothing is written while dragging";
    // The same point the unfinished drag stopped at (3 - 50 = -47), so the release adds no
    // movement and the saved value must equal the width already shown.
    divider.mouseUp (mouseAt (divider, { -47.0f, 50.0f }, { 3.0f, 50.0f }));
    EXPECT_FALSE (divider.isDragging());
    EXPECT_EQ (recorder.count ("ui_editor_right_column_width"), 1);
    EXPECT_EQ ((int) f.processor->getMainParameters().state.getProperty ("ui_editor_right_column_width"), 350);

    // From 350, 500 pixels to the right: clamped to the 240 minimum.
    dragDivider (*e.getDivider(), 500);
    EXPECT_EQ (e.getRightColumnWidth(), 240);
    EXPECT_EQ ((int) f.processor->getMainParameters().state.getProperty ("ui_editor_right_column_width"), 240);
}

// When less than 240 fits, the lower bound gives way: 500 leaves 179, so the result is 179 and not
// 240. The calls share one editor, and 500 still comes back after earlier results of 0 and 1, so
// clamping a width does not overwrite the stored one.
TEST (MainEditorLayout, ClampRightColumnWidthRules)
{
    MainEditorFixture f ({ { "ui_editor_right_column_width", 500 } });
    auto& e = *f.editor;
    // available -> max(min(available - 321, 700), 0); 0 when no room; else the width within [min(240, max), max].
    const std::pair<int, int> cases[] = { { 0, 0 },     { 321, 0 },   { 322, 1 },    { 500, 179 },
                                          { 561, 240 }, { 821, 500 }, { 1021, 500 }, { 5000, 500 } };
    for (const auto& [available, expected] : cases)
        EXPECT_EQ (e.clampRightColumnWidth (available), expected) << available;
}

TEST (MainEditorLayout, ASaveOfTheEditorsOwnSizeFollowsABurstOfResizes)
{
    MainEditorFixture f;
    // Gives a save still outstanding from construction time to finish before the recorder is
    // attached; it would otherwise be counted with the burst.
    testsupport::pumpMessages (350);
    editortest::PropertyRecorder recorder (f.processor->getMainParameters().state);
    for (int i = 0; i < 10; ++i)
        f.editor->setSize (1000 + i, 800);
    // No message is pumped during the loop, so the ten sizes collapse into a single write per
    // property, and that write carries the last size, 1009 x 800.
    testsupport::pumpMessages (300);
    EXPECT_EQ (recorder.count ("ui_editor_main_w"), 1);
    EXPECT_EQ (recorder.count ("ui_editor_main_h"), 1);
    EXPECT_EQ ((int) f.processor->getMainParameters().state.getProperty ("ui_editor_main_w"), 1009);
    EXPECT_EQ ((int) f.processor->getMainParameters().state.getProperty ("ui_editor_main_h"), 800);
}

//==============================================================================
TEST (ColumnResizeDivider, PaintsATwoPixelBarWhoseAlphaFollowsTheDrag)
{
    ColumnResizeDividerComponent divider;
    divider.setSize (10, 200);

    const auto paint = [&]
    {
        // The image starts fully transparent, so a pixel's alpha is exactly what the divider
        // painted there.
        juce::Image image (juce::Image::ARGB, 10, 200, true);
        juce::Graphics g (image);
        // Paints straight into the image, so the divider needs neither a parent nor a window.
        divider.paintEntireComponent (g, true);
        return image;
    };

    // The bar covers x 4 to 5 and y 14 to 185. The samples stay within that, and the outside
    // points sit one column to either side and just beyond both ends. Red has a tolerance because
    // JUCE stores ARGB pixels premultiplied, which makes a colour read back at low alpha
    // approximate.
    const auto checkBar = [] (const juce::Image& image, int alpha, const char* state)
    {
        for (int y = 16; y < 185; y += 12)
            for (int x = 4; x <= 5; ++x)
            {
                const auto p = image.getPixelAt (x, y);
                EXPECT_EQ (p.getAlpha(), alpha) << state << " at " << x << ", " << y;
                EXPECT_GE (p.getRed(), 245) << state;
            }
        for (const auto& outside : { juce::Point<int> (3, 100), juce::Point<int> (6, 100), juce::Point<int> (4, 12),
                                     juce::Point<int> (4, 187) })
            EXPECT_EQ (image.getPixelAt (outside.x, outside.y).getAlpha(), 0) << state << " " << outside.toString();
    };

    const auto idle = paint();
    editortest::savePng (idle.rescaled (40, 200), "divider-idle");
    checkBar (idle, 41, "idle");
    // The bar is centred across the width, (10 - 2) / 2 = 4, and inset by 14 at both ends: 200 -
    // 28 = 172.
    EXPECT_EQ (ColumnResizeDividerComponent::getBarBounds (10, 200, false), juce::Rectangle<int> (4, 14, 2, 172));

    int starts = 0, ends = 0;
    std::vector<int> offsets;
    divider.onDragStart = [&] { ++starts; };
    divider.onDrag = [&] (int d) { offsets.push_back (d); };
    divider.onDragEnd = [&] { ++ends; };
    const juce::Point<float> down { 5.0f, 100.0f };
    divider.mouseDown (mouseAt (divider, down, down));
    // The press alone doubles the alpha from 41 to 82; no movement is needed. The release takes it
    // back.
    checkBar (paint(), 82, "dragging");
    // The offset is measured from the press and rounded: 12.6 - 5 = 7.6 gives 8. The 40 pixels of
    // vertical movement do not count for a vertical bar, and the release at the same point reports
    // no second offset.
    divider.mouseDrag (mouseAt (divider, { 12.6f, 140.0f }, down));
    divider.mouseUp (mouseAt (divider, { 12.6f, 140.0f }, down));
    EXPECT_EQ (starts, 1);
    EXPECT_EQ (ends, 1);
    EXPECT_EQ (offsets, std::vector<int> { 8 });
    checkBar (paint(), 41, "released");

    // A release without a press, and a drag without a press, report nothing.
    divider.mouseUp (mouseAt (divider, down, down));
    divider.mouseDrag (mouseAt (divider, { 30.0f, 100.0f }, down));
    EXPECT_EQ (ends, 1);
    EXPECT_EQ (offsets.size(), 1u);
}

TEST (ColumnResizeDivider, TheHorizontalBarDragsAlongYAndShortSizesDrawNothing)
{
    ColumnResizeDividerComponent divider;
    EXPECT_EQ (divider.getMouseCursor(), juce::MouseCursor (juce::MouseCursor::LeftRightResizeCursor));
    // One class serves both directions. The flag swaps the cursor here, and further down it also
    // decides which axis the drag offset is taken from.
    divider.horizontal = true;
    divider.updateMouseCursor();
    EXPECT_EQ (divider.getMouseCursor(), juce::MouseCursor (juce::MouseCursor::UpDownResizeCursor));
    EXPECT_EQ (ColumnResizeDividerComponent::getBarBounds (200, 10, true), juce::Rectangle<int> (14, 4, 172, 2));
    // A length of 20 is less than the two insets of 14 together. The result is held at 0 instead
    // of becoming -8.
    EXPECT_EQ (ColumnResizeDividerComponent::getBarBounds (10, 20, false).getHeight(), 0);

    std::vector<int> offsets;
    divider.onDrag = [&] (int d) { offsets.push_back (d); };
    divider.setSize (200, 10);
    const juce::Point<float> down { 100.0f, 5.0f };
    divider.mouseDown (mouseAt (divider, down, down));
    // Only y matters now: -7.4 - 5 = -12.4 rounds to -12, and the 200 pixels along x are ignored.
    divider.mouseDrag (mouseAt (divider, { 300.0f, -7.4f }, down));
    EXPECT_EQ (offsets, std::vector<int> { -12 });

    // No mouseUp was sent, so this paints in the middle of a drag. Even then a divider too short
    // for its insets leaves the image untouched.
    divider.setSize (10, 20);
    juce::Image image (juce::Image::ARGB, 10, 20, true);
    juce::Graphics g (image);
    divider.horizontal = false;
    divider.paintEntireComponent (g, true);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 10; ++x)
            ASSERT_EQ (image.getPixelAt (x, y).getAlpha(), 0);
}

//==============================================================================
TEST (NavigationMaster, HoldsTheNavigationPanelOnceAndFillsItself)
{
    NavigationMasterPanel master;
    // Without a navigation panel the column asks for no width; once one is installed it asks for
    // 180.
    EXPECT_EQ (master.getPreferredWidth(), 0);
    master.hideWindowButtons(); // nothing installed: nothing happens

    juce::Component navigation;
    master.setPanels (&navigation, nullptr);
    // Installing the same panel again must not add a second child, so the call can be repeated.
    master.setPanels (&navigation, nullptr);
    EXPECT_EQ (master.getNumChildComponents(), 1);
    EXPECT_EQ (navigation.getParentComponent(), &master);
    EXPECT_EQ (master.getPreferredWidth(), 180);

    // Laying out the column also makes the panel visible, so hiding the panel directly lasts no
    // longer than the next resize.
    navigation.setVisible (false);
    master.setSize (180, 500);
    EXPECT_EQ (navigation.getBounds(), juce::Rectangle<int> (0, 0, 180, 500));
    EXPECT_TRUE (navigation.isVisible());
    // The panel is a local of this test, so it is detached from the column before either of them
    // is destroyed.
    master.removeChildComponent (&navigation);
}

//==============================================================================
TEST (MainEditorRoutes, TextFormsMapBothWaysAndOnlyExactly)
{
    // These texts are what "ui_editor_last_main_route" stores, so renaming one makes sessions
    // saved with the old text lose their route.
    const std::pair<Route, const char*> forms[] = {
        { Route::input, "input" },
        { Route::hearingCorrection, "hearing_correction" },
        { Route::limiter, "limiter" },
        { Route::crossfeed, "crossfeed" },
        { Route::correctiveEq, "corrective_eq" },
        { Route::macro, "macro" },
        { Route::graphs, "graphs" },
        { Route::essentials, "essentials" },
    };
    for (const auto& [route, text] : forms)
    {
        EXPECT_EQ (Editor::mainRouteToString (route), text);
        EXPECT_EQ (Editor::mainRouteFromString (text), route);
    }
    // The two directions treat bad input differently: an unknown enum value turns into "graphs",
    // while an unknown text gives an empty optional, which the caller has to handle.
    EXPECT_EQ (Editor::mainRouteToString ((Route) 42), "graphs");
    for (const auto* wrong : { "Graphs", "graphs ", "", "CROSSFEED", "hearing-correction" })
        EXPECT_FALSE (Editor::mainRouteFromString (wrong).has_value()) << wrong;
}

TEST (MainEditorRoutes, AStoredGraphsRouteOpensOnTheGraphPanelWithTheMetersHidden)
{
    auto processor = makeProcessorWith ({ { "ui_editor_last_main_route", "graphs" } });
    // Turned off so that the stored route is the one thing that can open the graph panel. The
    // fixture cannot be used here, as the parameter must change between building the processor and
    // building the editor.
    editortest::setParameter (*processor, "nav1_button", 0.0f);
    // Attached before the editor is built, so writes made by its constructor are counted as well.
    editortest::PropertyRecorder recorder (processor->getMainParameters().state);
    ScopedInterfaceFonts fonts;
    Editor editor (*processor, processor->getMainParameters());

    EXPECT_TRUE (editor.isGraphPanelVisible());
    EXPECT_EQ (editor.getActiveMainRoute(), Route::graphs);
    EXPECT_FALSE (editor.areMetersVisible());
    // Opening the panel from the stored route switches the parameter on, which keeps it in step
    // with the panel; closing the panel below switches it off again.
    EXPECT_EQ (editortest::parameterValue (*processor, "nav1_button"), 1.0f);
    EXPECT_EQ (recorder.count ("ui_editor_last_main_route"), 0);
    EXPECT_EQ (recorder.count ("ui_editor_crossfeed_visuals"), 0);

    // Closing the graph panel brings the meters back and stores the input route.
    editor.setGraphPanelVisible (false);
    EXPECT_TRUE (editor.areMetersVisible());
    EXPECT_EQ (editor.getActiveMainRoute(), Route::input);
    EXPECT_EQ (processor->getMainParameters().state.getProperty ("ui_editor_last_main_route").toString(), "input");
    EXPECT_FALSE ((bool) processor->getMainParameters().state.getProperty ("ui_editor_crossfeed_visuals"));
    EXPECT_EQ (editortest::parameterValue (*processor, "nav1_button"), 0.0f);
}

// Text that does not match a route is neither applied nor corrected: the editor opens with the
// meters shown, and the stored property keeps its value.
TEST (MainEditorRoutes, AWronglyCasedRouteIsIgnoredAndConstructionWritesNoRoute)
{
    for (const auto* stored : { "Graphs", "nonsense", "" })
    {
        auto processor = makeProcessorWith ({ { "ui_editor_last_main_route", stored } });
        editortest::setParameter (*processor, "nav1_button", 0.0f); // else the rail opens the graph panel
        editortest::PropertyRecorder recorder (processor->getMainParameters().state);
        ScopedInterfaceFonts fonts;
        Editor editor (*processor, processor->getMainParameters());
        EXPECT_TRUE (editor.areMetersVisible()) << stored;
        EXPECT_FALSE (editor.isGraphPanelVisible()) << stored;
        EXPECT_EQ (recorder.count ("ui_editor_last_main_route"), 0) << stored;
        EXPECT_EQ (recorder.count ("ui_editor_crossfeed_visuals"), 0) << stored;
        EXPECT_EQ (processor->getMainParameters().state.getProperty ("ui_editor_last_main_route").toString(),
                   juce::String (stored));
    }
}

// Opening the graph panel hides the meters and remembers whether they were shown; closing it
// restores that state. The two rounds start from off and from on, so a version that simply shows
// the meters on closing would fail the first.
TEST (MainEditorRoutes, MetersComeBackAsTheyWereBeforeTheGraphPanel)
{
    MainEditorFixture f;
    auto& e = *f.editor;
    e.setGraphPanelVisible (false); // the rail opened it at construction ("nav1_button" is on)
    e.setMetersVisible (false);
    e.setGraphPanelVisible (true);
    EXPECT_FALSE (e.areMetersVisible());
    e.setGraphPanelVisible (false);
    EXPECT_FALSE (e.areMetersVisible()) << "they were off before the graph panel opened";

    e.setMetersVisible (true);
    e.setGraphPanelVisible (true);
    EXPECT_FALSE (e.areMetersVisible());
    e.setGraphPanelVisible (false);
    EXPECT_TRUE (e.areMetersVisible());

    // Toggling the meter form while hidden changes only the form.
    e.setMetersVisible (false);
    e.toggleMeterLayout();
    EXPECT_FALSE (e.isMeterRowMode());
    EXPECT_FALSE (e.areMetersVisible());
}

TEST (MainEditorRoutes, TheCrossfeedOperationsReachThePanel)
{
    MainEditorFixture f;
    auto& e = *f.editor;
    auto* panel = e.getCrossfeedPanel();
    ASSERT_NE (panel, nullptr);
    // Leaves the crossfeed route that construction ends on, so the route checked below must come
    // from the calls that follow.
    e.setActiveMainRoute (Route::graphs);
    e.setCrossfeedPanelVisible (true);
    EXPECT_TRUE (e.isCrossfeedPanelVisible());
    e.setCrossfeedVisualsVisible (true);
    EXPECT_EQ (e.getActiveMainRoute(), Route::crossfeed);
    EXPECT_TRUE (panel->isDashboardModeEnabled());
    EXPECT_TRUE (e.areCrossfeedVisualsShown());
    EXPECT_EQ (f.processor->getMainParameters().state.getProperty ("ui_editor_last_main_route").toString(),
               "crossfeed");

    // Hiding the panel ends dashboard mode first.
    e.setCrossfeedPanelVisible (false);
    EXPECT_FALSE (panel->isDashboardModeEnabled());
    EXPECT_FALSE (e.isCrossfeedPanelVisible());
}

TEST (MainEditorRoutes, OnTheGraphsPageTheTimerLeavesTheHiddenCrossfeedPanelAlone)
{
    MainEditorFixture f;
    auto& e = *f.editor;
    auto* panel = e.getCrossfeedPanel();
    ASSERT_NE (panel, nullptr);
    e.setGraphPanelVisible (true);
    ASSERT_FALSE (panel->isVisible());

    // Counts changes instead of comparing the state before and after, because a tick that showed
    // the panel and hid it again would end in the same state.
    struct VisibilityCount : juce::ComponentListener
    {
        void componentVisibilityChanged (juce::Component&) override { ++changes; }
        int changes = 0;
    } count;
    panel->addComponentListener (&count);
    platform::runMessageLoopFor (400); // the editor's timer ticks on
    // The listener is a local destroyed before the fixture, so it must be removed while the panel
    // still exists; otherwise the panel would keep a dangling pointer.
    panel->removeComponentListener (&count);

    EXPECT_EQ (count.changes, 0);
    EXPECT_FALSE (panel->isVisible());
    EXPECT_EQ (e.getActiveMainRoute(), Route::graphs);

    // Back on the crossfeed page the panel shows again.
    e.setCrossfeedPanelVisible (true);
    platform::runMessageLoopFor (150);
    EXPECT_TRUE (panel->isVisible());
}

TEST (MainEditorRoutes, TheCrossfeedPanelRefreshesOnTheTicksOfTheEditor)
{
    MainEditorFixture f;
    auto* panel = f.editor->getCrossfeedPanel();
    ASSERT_NE (panel, nullptr);
    EXPECT_FALSE (panel->isRefreshTimerRunning()) << "no timer of its own";
    // Lets ticks due after construction pass, so that the refresh count read next is a steady
    // baseline.
    platform::runMessageLoopFor (100);

    const auto refreshes = panel->getRefreshCount();
    auto* cutoff = f.processor->getCrossfeedParameters().getParameter ("cf_cutoff");
    ASSERT_NE (cutoff, nullptr);
    // Picks a value in the other half of the range, so the parameter really changes whatever its
    // default is: above 0.5 it goes to 0.2, otherwise to 0.8.
    cutoff->setValueNotifyingHost (cutoff->getValue() > 0.5f ? 0.2f : 0.8f);
    // The change just marks the panel. The refresh happens on a later tick of the editor, and the
    // count may rise by exactly one for it.
    EXPECT_TRUE (panel->isRefreshPending());
    ASSERT_TRUE (testsupport::pumpUntil ([panel] { return ! panel->isRefreshPending(); }, 1000));
    EXPECT_EQ (panel->getRefreshCount(), refreshes + 1);
    EXPECT_EQ (panel->currentResponseSettings().cutoffHz, cutoff->convertFrom0to1 (cutoff->getValue()));
    platform::runMessageLoopFor (100);
    EXPECT_EQ (panel->getRefreshCount(), refreshes + 1) << "nothing changed: no refresh";
}

TEST (MainEditorRoutes, ARouteSetFromAWorkerThreadActsOnlyOnceThePostedCallRuns)
{
    MainEditorFixture f;
    auto& e = *f.editor;
    editortest::PropertyRecorder recorder (f.processor->getMainParameters().state);

    std::thread worker ([&] { e.setActiveMainRoute (Route::limiter); });
    // After the join the call has returned on the worker, yet the route is unchanged: nothing has
    // pumped messages since, so the posted part cannot have run.
    worker.join();
    EXPECT_EQ (e.getActiveMainRoute(), Route::crossfeed);
    EXPECT_EQ (recorder.count ("ui_editor_last_main_route"), 0);

    ASSERT_TRUE (testsupport::pumpUntil ([&] { return e.getActiveMainRoute() == Route::limiter; }));
    EXPECT_EQ (f.processor->getMainParameters().state.getProperty ("ui_editor_last_main_route").toString(), "limiter");
    EXPECT_EQ (editortest::parameterValue (*f.processor, "nav1_button"), 0.0f);

    // Posted calls for an editor that is gone do nothing.
    std::thread late ([&] { e.setRightColumnOpen (true); });
    late.join();
    // The editor goes while the call from the second thread is still queued. The pump after this
    // runs that call without an editor, so it must not use a plain pointer to one.
    f.editor.reset();
    testsupport::pumpMessages (30);
}

TEST (MainEditorRoutes, TheGraphInspectorParameterMirrorsTheMissingInspector)
{
    MainEditorFixture f;
    editortest::setParameter (*f.processor, "graph_inspector_active", 1.0f);
    f.editor->setGraphInspectorPanelVisible (true);
    EXPECT_EQ (editortest::parameterValue (*f.processor, "graph_inspector_active"), 0.0f);
}

TEST (MainEditorRoutes, RightColumnOpenIsReadOnceAtConstruction)
{
    auto processor = makeProcessorWith();
    // Set before the editor exists, so the open column comes from the constructor reading the
    // parameter and not from a change notification.
    editortest::setParameter (*processor, "right_column_open", 1.0f);
    ScopedInterfaceFonts fonts;
    Editor editor (*processor, processor->getMainParameters());
    EXPECT_TRUE (editor.isRightColumnOpen());
    EXPECT_TRUE (editor.getDivider()->isVisible());
    // Later changes reach the editor through the rail's split card, which is bound to the parameter.
    editortest::setParameter (*processor, "right_column_open", 0.0f);
    // No messages are pumped after the change, so on the message thread the column closes within
    // the parameter call itself.
    EXPECT_FALSE (editor.isRightColumnOpen());
}

//==============================================================================
namespace
{
// Gives its text through the JUCE tooltip client interface, which is how the tooltip can get the
// words from the component under the pointer.
struct Tipped : juce::Component, juce::SettableTooltipClient
{
    explicit Tipped (const juce::String& text) { setTooltip (text); }
};

// The main editor in a real window on the X display, with one control that has a tooltip.
class MainEditorTooltip : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Skipping here keeps the test body from running, but googletest still calls TearDown,
        // which is why that checks for a null editor.
        if (! uitest::prepareDesktopForWindows())
            GTEST_SKIP() << "needs an X display";
    }

    void open (std::unique_ptr<NEVOLimiterAudioProcessor> p)
    {
        // The processor moves into the fixture first because the editor keeps references to it and
        // must not outlive it.
        processor = std::move (p);
        editor = std::make_unique<Editor> (*processor, processor->getMainParameters());
        editor->addAndMakeVisible (control);
        control.setBounds (100, 100, 80, 30);
        editor->setTopLeftPosition (50, 50);
        // Creates the native window, and with it the peer that moveOverControl sends its events
        // through.
        editor->addToDesktop (juce::ComponentPeer::windowIsTemporary);
        editor->setVisible (true);
        testsupport::pumpMessages (30);
    }

    void TearDown() override
    {
        if (editor != nullptr)
        {
            // The control belongs to the fixture, not to the editor, so it is taken out before the
            // editor is destroyed. The window is closed next, while the processor is still alive.
            editor->removeChildComponent (&control);
            editor->removeFromDesktop();
        }
        editor.reset();
    }

    void moveOverControl()
    {
        auto* peer = editor->getPeer();
        // A failed assertion leaves this helper but not the test that called it, so the checks
        // after the call still run.
        ASSERT_NE (peer, nullptr);
        // The first point lies off the control and the second inside it (x 100 to 180, y 100 to
        // 130). Passing through the first makes the pointer enter the control afresh on repeated
        // calls, instead of merely moving within it.
        for (const auto& position : { juce::Point<float> (10.0f, 10.0f), juce::Point<float> (120.0f, 110.0f) })
            peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, position, {},
                                    juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                                    juce::Time::currentTimeMillis());
    }

    ScopedInterfaceFonts fonts;
    std::unique_ptr<NEVOLimiterAudioProcessor> processor;
    Tipped control { "Crossfeed amount" };
    std::unique_ptr<Editor> editor;
};
} // namespace

TEST_F (MainEditorTooltip, DisabledAtConstructionItNeverShowsAndEnabledFromAnotherThreadItWorks)
{
    auto p = makeProcessorWith();
    editortest::setParameter (*p, "tooltip_enabled", 0.0f);
    open (std::move (p));
    auto& tooltip = *editor->getTooltip();
    EXPECT_FALSE (editor->isTooltipWatching());

    moveOverControl();
    EXPECT_FALSE (tooltip.isWaiting());
    // Longer than the 900 delay, so a tooltip that had started waiting in spite of the parameter
    // would have appeared by now.
    testsupport::pumpMessages (1000);
    EXPECT_FALSE (tooltip.isTooltipShown());

    std::thread host ([&] { editortest::setParameter (*processor, "tooltip_enabled", 1.0f); });
    host.join();
    EXPECT_FALSE (editor->isTooltipWatching()) << "the change waits for the message thread";
    ASSERT_TRUE (testsupport::pumpUntil ([&] { return editor->isTooltipWatching(); }));

    moveOverControl();
    EXPECT_TRUE (tooltip.isWaiting());
    EXPECT_EQ (tooltip.getWaitInterval(), 900);
    EXPECT_EQ (tooltip.getTarget(), &control);
    // Fires the timer by hand, so the test does not have to wait out the 900 delay just checked.
    tooltip.timerCallback();
    EXPECT_TRUE (tooltip.isTooltipShown());

    // Off again (message thread): hidden at once, and hovering starts nothing.
    editortest::setParameter (*processor, "tooltip_enabled", 0.0f);
    // Checked without pumping: a change made on the message thread acts at once, unlike the one
    // from the host thread above.
    EXPECT_FALSE (tooltip.isTooltipShown());
    moveOverControl();
    EXPECT_FALSE (tooltip.isWaiting());
}

TEST_F (MainEditorTooltip, EnabledByDefaultItShowsAfterTheDelay)
{
    open (makeProcessorWith());
    EXPECT_TRUE (editor->isTooltipWatching());
    // The events are handled before the call returns, so the waiting state and the text picked up
    // from the control can be read straight away, without letting the delay run out.
    moveOverControl();
    ASSERT_TRUE (editor->getTooltip()->isWaiting());
    EXPECT_EQ (editor->getTooltip()->getPendingText(), "Crossfeed amount");
}

//==============================================================================
TEST (MainEditorLifetime, AHundredEditorsWhileAudioRunsOnAnotherThread)
{
    auto processor = testsupport::makePreparedProcessor (48000.0, 256);
    // A painted style instead of the default picture, whose first build per process costs a recolour: the
    // editors' own lifetime is what this is about.
    auto* style = processor->getMainParameters().getParameter ("backgroundStyle");
    ASSERT_NE (style, nullptr);
    // setValueNotifyingHost expects a value from 0 to 1, so the style number has to be converted
    // first.
    style->setValueNotifyingHost (style->convertTo0to1 (1.0f));
    // Declared after the processor it runs on, so it is destroyed first.
    editortest::AudioThread audio (*processor);
    auto& locale = LocaleManager::getInstance();
    const auto listeners = locale.getNumListeners();

#if defined(__SANITIZE_THREAD__)
    const int editors = 20; // each instrumented editor costs seconds; the races show in the first few
#else
    const int editors = 100;
#endif
    for (int i = 0; i < editors; ++i)
    {
        auto editor = std::make_unique<MasterEditor> (*processor);
        // Every tenth editor is also resized, switched to blackout and back, and pumped; with 100
        // editors that makes ten. The others are destroyed straight after construction, so
        // anything they posted is still queued when they are gone.
        if (i % 10 == 0)
        {
            editor->setSize (1000 + i, 800);
            editor->switchToBlackout();
            editor->switchToMain();
            testsupport::pumpMessages (5);
        }
    }
    // Runs what the destroyed editors left in the queue. The listener count must then be back at
    // the baseline, so no editor stayed registered.
    testsupport::pumpMessages (300);
    EXPECT_EQ (locale.getNumListeners(), listeners);
    // Without at least one processed block the editors would not have been built alongside running
    // audio, and the test would prove nothing.
    EXPECT_GT (audio.blocks.load(), 0);
}

TEST (MainEditorRoutes, TheHubHasAConsumerOnlyWhileMetersOrTheBackgroundReadIt)
{
    MainEditorFixture f;
    auto& e = *f.editor;
    auto& hub = *f.processor->getAnalysisTaps().getVisualizationEngine();
    // Brings the editor to a known state first, so that the single consumer counted next is the
    // meters.
    e.setGraphPanelVisible (false);
    e.setMetersVisible (true);
    EXPECT_EQ (hub.getNumConsumers(), 1) << "the shown meters; the default background reads nothing";

    e.setGraphPanelVisible (true); // hides the meters
    EXPECT_EQ (hub.getNumConsumers(), 0);
    e.setGraphPanelVisible (false);
    EXPECT_EQ (hub.getNumConsumers(), 1);
    e.toggleMeterLayout(); // the row takes over from the column
    // The form that takes over must register and the other must let go: 2 would mean both are
    // reading, 0 that neither is.
    EXPECT_EQ (hub.getNumConsumers(), 1);
    e.setMetersVisible (false);
    // With the meters hidden the count is zero, so any consumer counted from here on is the
    // background.
    EXPECT_EQ (hub.getNumConsumers(), 0);

    // A style that shows the metering, running: the background reads for as long as it stays.
    const auto set = [&f] (const char* id, float value)
    {
        auto* parameter = f.processor->getMainParameters().getParameter (id);
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
    };
    set ("bgAnimationPaused", 0.0f);
    set ("backgroundStyle", 18.0f);
    // The background follows its parameters through the message loop, so the count is read after a
    // pump.
    testsupport::pumpMessages (50);
    EXPECT_EQ (hub.getNumConsumers(), 1);
    set ("bgAnimationPaused", 1.0f); // paused into a still picture
    testsupport::pumpMessages (50);
    EXPECT_EQ (hub.getNumConsumers(), 0);
    set ("bgAnimationPaused", 0.0f);
    testsupport::pumpMessages (50);
    EXPECT_EQ (hub.getNumConsumers(), 1);
    // Leaving the style releases the hub even though the animation is running, so both the style
    // and the pause state decide whether the background reads.
    set ("backgroundStyle", 1.0f);
    testsupport::pumpMessages (50);
    EXPECT_EQ (hub.getNumConsumers(), 0);
}
