/*
 * Checks the size limits of the standalone window on three levels. The first tests call the
 * constrainer alone with fixed numbers. The window tests then open the product's window and ask
 * for sizes from inside the program, and a second X connection plays the window manager that
 * resizes the window and reads its hints. The fixture gives the window's size keeper a clock that
 * the test moves, because the keeper treats requests close together differently from single ones.
 * Where the largest size matters, the expected values are derived from the limits the editor
 * reports on the current display.
 */
#include "ScreenshotSupport.h"
#include "StandaloneTestSupport.h"
#include "TestSupport.h"

#include "standalone/CustomStandaloneFilterWindow.h"
#include "standalone/WindowSizeConstrainer.h"
#include "ui/editor/MasterEditor.h"
#include "ui/editor/NEVOLimiterAudioProcessorEditorV2.h"
#include "ui/foundation/InterfaceFonts.h"
#include "ui/foundation/LocaleManager.h"

#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <array>
#include <cstdlib>
#include <optional>

// The standalone window holds its content to the editor's resize limits: whoever asks for a size (code, a drag, the
// window manager, a restored state) gets the nearest size inside them, and the window manager learns the smallest
// and largest size from the window's size hints.

using namespace standalonetest;

namespace windowlimits
{
using Limits = WindowSizeConstrainer::Limits;
using Yield = WindowSizeConstrainer::Yield;

/** The editor's main view (900 x 560 to 2550 x 2040, ratio 1.0 to 2.4) and its blackout view. */
Limits mainLimits() { return { 900, 560, 2550, 2040, 1.0, 2.4 }; }
// Down to a single pixel, with a ratio between 0.1 and 10; the maximum is the same as the main
// view's.
Limits blackoutLimits() { return { 1, 1, 2550, 2040, 0.1, 10.0 }; }

// Makes the failure messages readable.
juce::String describe (juce::Point<int> size) { return juce::String (size.x) + " x " + juce::String (size.y); }

//==============================================================================
/** The window as a window manager sees it and moves it: through an X connection of the test's own. */
class OutsideView
{
public:
    // Null arguments take the display from the environment, the same one the program uses.
    // xcb_connect reports a failure through the connection's error state and not by returning
    // null, hence the check in isConnected.
    OutsideView() : connection (xcb_connect (nullptr, nullptr)) {}
    ~OutsideView()
    {
        if (connection != nullptr)
            xcb_disconnect (connection);
    }

    // Has to be true before the other methods are used.
    bool isConnected() const { return connection != nullptr && xcb_connection_has_error (connection) == 0; }

    /** The WM_NORMAL_HINTS property's smallest and largest size (ICCCM's flags PMinSize and PMaxSize), if set. */
    struct SizeHints
    {
        std::optional<juce::Point<int>> minimum, maximum;
    };

    SizeHints readSizeHints (void* nativeWindow) const
    {
        constexpr uint32_t minSizeFlag = 1u << 4, maxSizeFlag = 1u << 5;
        // Asks for 18 words of 32 bits. The first holds the flags, words 5 and 6 the smallest
        // size, words 7 and 8 the largest.
        const auto cookie = xcb_get_property (connection, 0, toWindow (nativeWindow), XCB_ATOM_WM_NORMAL_HINTS,
                                              XCB_ATOM_WM_SIZE_HINTS, 0, 18);
        auto* reply = xcb_get_property_reply (connection, cookie, nullptr);
        SizeHints hints;
        // The length is in bytes. Nine words are the least that reach the largest height; a window
        // without the property gives a length of zero, and both sizes stay empty.
        if (reply != nullptr && xcb_get_property_value_length (reply) >= (int) (9 * sizeof (uint32_t)))
        {
            const auto* fields = static_cast<const uint32_t*> (xcb_get_property_value (reply));
            // A size counts only if its flag is set; without it the fields may hold anything.
            if ((fields[0] & minSizeFlag) != 0)
                hints.minimum = juce::Point<int> ((int) fields[5], (int) fields[6]);
            if ((fields[0] & maxSizeFlag) != 0)
                hints.maximum = juce::Point<int> ((int) fields[7], (int) fields[8]);
        }
        // XCB hands the reply over to the caller, who has to free it. A null reply is fine here.
        std::free (reply);
        return hints;
    }

    /** Resizes the window as a window manager that ignores its hints would. */
    void resize (void* nativeWindow, juce::Point<int> size) const
    {
        // X reads these values in the order of the mask's bits, so the width must come before the
        // height.
        const uint32_t values[] { (uint32_t) size.x, (uint32_t) size.y };
        xcb_configure_window (connection, toWindow (nativeWindow), XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT,
                              values);
        // Requests are buffered, and no reply is awaited here. Without the flush the resize could
        // stay in this connection while the test waits for its effect.
        xcb_flush (connection);
    }

    juce::Point<int> readSize (void* nativeWindow) const
    {
        auto* reply =
            xcb_get_geometry_reply (connection, xcb_get_geometry (connection, toWindow (nativeWindow)), nullptr);
        // Stays 0 x 0 when the server gives no geometry, which equals none of the sizes waited
        // for.
        juce::Point<int> size;
        if (reply != nullptr)
            size = { reply->width, reply->height };
        std::free (reply);
        return size;
    }

private:
    // JUCE hands out the X window's number in the form of a pointer; it must be turned back into
    // the number and not be followed.
    static xcb_window_t toWindow (void* nativeWindow) { return (xcb_window_t) (std::uintptr_t) nativeWindow; }

    xcb_connection_t* connection;
};

//==============================================================================
/** The product's window on the "Test" device, its state files in a scratch folder. */
struct ProductWindowFixture : ::testing::Test
{
    void SetUp() override
    {
        SKIP_WITHOUT_DISPLAY();
        LocaleManager::getInstance().loadEmbeddedLanguage ("en");
    }

    // Runs after a skipped SetUp too, when there is no window yet; resetting the empty pointer
    // does nothing. Otherwise the window goes first, and the messages it left are run while the
    // fixture still exists.
    void TearDown() override
    {
        window.reset();
        testsupport::pumpMessages (20);
    }

    // May be called again once the previous window has been reset. Tests put state files into the
    // scratch folder before the call, as the window restores from there.
    void openWindow()
    {
        auto options = makeTestOptions (scratch.folder);
        // Replaces the processor of the common test options with the product's own, so that its
        // real editor sets the limits.
        options.createProcessor = [] { return std::make_unique<NEVOLimiterAudioProcessor>(); };
        window = std::make_unique<CustomStandaloneFilterWindow> ("Orvalent Crossfeed 2", juce::Colours::black,
                                                                 std::move (options), [] {});
        // Lets the messages of the opening run before the keeper's clock is replaced, so that the
        // start is over when a test begins.
        testsupport::pumpMessages (50);
        // The test's clock moves only when the test moves it.
        window->getSizeKeeper().setClock ([this] { return nowMs; });
    }

    // Null when the content is not the product's editor. The methods from here down need an open
    // window.
    MasterEditor* editor() const { return dynamic_cast<MasterEditor*> (window->getContentComponent()); }
    // Gives 0 x 0 for a window without content.
    juce::Point<int> contentSize() const
    {
        auto* content = window->getContentComponent();
        return content != nullptr ? juce::Point<int> (content->getWidth(), content->getHeight()) : juce::Point<int>();
    }
    juce::Point<int> windowSize() const { return { window->getWidth(), window->getHeight() }; }

    /** The largest size the editor takes on this display (its 2550 x 2040 held to the display less 40 pixels). */
    juce::Point<int> editorMaximum() const
    {
        auto* constrainer = editor()->getConstrainer();
        return { constrainer->getMaximumWidth(), constrainer->getMaximumHeight() };
    }

    /** Limits as the editor holds them on this display. */
    Limits limitsOnThisDisplay (const Limits& view) const
    {
        // The maximum alone is replaced; the smallest size and the ratios are the same on any
        // display.
        auto limits = view;
        limits.maxWidth = editorMaximum().x;
        limits.maxHeight = editorMaximum().y;
        return limits;
    }

    ScopedInterfaceFonts fonts;
    ScratchFolder scratch;
    std::unique_ptr<CustomStandaloneFilterWindow> window;
    // Tests add to this value and use the distances, so where it starts has no meaning.
    double nowMs = 1.0e6;
};
} // namespace windowlimits

using namespace windowlimits;

//==============================================================================
TEST (WindowSizeLimits, ARequestComesOutAtTheNearestSizeInsideTheLimits)
{
    struct Case
    {
        const char* name;
        // In the order smallest width and height, largest width and height, smallest and largest
        // ratio of width to height.
        Limits limits;
        juce::Point<int> request;
        // The side that gives way first when the ratio is broken. The other side moves only if
        // that one cannot mend it within its limits.
        Yield yield;
        juce::Point<int> expected;
        // False for limits that contradict each other, where no size could pass isWithinLimits.
        bool reachable = true;
    };

    // 2000 x 700 has a ratio of 2.86. If the height yields it becomes 2000 / 2.4 = 833.3, rounded
    // up to 834 because 833 would still be too wide; if the width yields it becomes 700 x 2.4 =
    // 1680. With a largest ratio of 1.2, 2550 would need a height of 2125, above 2040, and 560 a
    // width of 672, below 900, so the height goes to 2040 and the width to 2448. In the
    // contradicting case even 950 / 560 = 1.7 stays below the required 2.0.
    const Case cases[] {
        { "inside stays", mainLimits(), { 960, 780 }, Yield::height, { 960, 780 } },
        { "the smallest size exactly", mainLimits(), { 900, 560 }, Yield::height, { 900, 560 } },
        { "the widest ratio exactly (2400 / 1000)", mainLimits(), { 2400, 1000 }, Yield::height, { 2400, 1000 } },
        { "below the minimum gives the minimum", mainLimits(), { 200, 200 }, Yield::height, { 900, 560 } },
        { "a tiny one too", mainLimits(), { 1, 1 }, Yield::width, { 900, 560 } },
        { "above the maximum gives the maximum", mainLimits(), { 4000, 3000 }, Yield::height, { 2550, 2040 } },
        { "too narrow in width alone", mainLimits(), { 800, 700 }, Yield::height, { 900, 700 } },
        { "too wide: the height grows to 2.4", mainLimits(), { 2000, 700 }, Yield::height, { 2000, 834 } },
        { "too wide: the width stops at 2.4", mainLimits(), { 2000, 700 }, Yield::width, { 1680, 700 } },
        { "too tall: the height stops at 1.0", mainLimits(), { 1000, 1500 }, Yield::height, { 1000, 1000 } },
        { "too tall: the width grows to 1.0", mainLimits(), { 1000, 1500 }, Yield::width, { 1500, 1500 } },
        { "at the smallest height too wide", mainLimits(), { 2550, 560 }, Yield::height, { 2550, 1063 } },
        { "the height cannot reach the ratio, so the width gives",
          { 900, 560, 2550, 984, 1.0, 2.4 },
          { 2550, 560 },
          Yield::height,
          { 1344, 560 } },
        { "the width cannot reach the ratio, so the height gives",
          { 900, 560, 1000, 2040, 1.0, 2.4 },
          { 900, 1500 },
          Yield::width,
          { 900, 900 } },
        { "neither side alone can: both move",
          { 900, 560, 2550, 2040, 1.0, 1.2 },
          { 2550, 560 },
          Yield::height,
          { 2448, 2040 } },
        { "limits that cannot all hold keep the sizes",
          { 900, 560, 950, 600, 2.0, 2.4 },
          { 100, 100 },
          Yield::height,
          { 900, 560 },
          false },
        { "blackout: far smaller is fine", blackoutLimits(), { 400, 300 }, Yield::height, { 400, 300 } },
        { "blackout: its own ratios", blackoutLimits(), { 200, 5 }, Yield::height, { 200, 20 } },
        { "no ratio limits", { 100, 100, 500, 500, 0.0, 0.0 }, { 500, 100 }, Yield::height, { 500, 100 } },
    };

    for (const auto& c : cases)
    {
        const auto size = WindowSizeConstrainer::constrainSize (c.limits, c.request, c.yield);
        EXPECT_EQ (size, c.expected) << c.name << ": " << describe (size);
        // Checks the result itself as well, so that a rounding that ends just outside the ratio
        // would fail.
        EXPECT_EQ (WindowSizeConstrainer::isWithinLimits (c.limits, size), c.reachable) << c.name;
    }
}

TEST (WindowSizeLimits, ADragStopsTheEdgeItMovesAndTheFrameIsAddedToTheLimits)
{
    // A frame of 5 pixels at the sides and the bottom and a 30-pixel title bar around the content.
    WindowSizeConstrainer constrainer;
    // In the order top, left, bottom, right: the width grows by 5 + 5 = 10 and the height by 30 +
    // 5 = 35. So 900 x 560 becomes 910 x 595.
    const juce::BorderSize<int> frame { 30, 5, 5, 5 };
    constrainer.setLimits (mainLimits(), frame);
    EXPECT_EQ (constrainer.getMinimumWidth(), 910);
    EXPECT_EQ (constrainer.getMinimumHeight(), 595);
    EXPECT_EQ (constrainer.getMaximumWidth(), 2560);
    EXPECT_EQ (constrainer.getMaximumHeight(), 2075);

    // The window before the drag: content 1000 x 600 at (105, 130).
    const juce::Rectangle<int> before { 100, 100, 1010, 635 };
    // Much larger than the sizes expected below, so that it is the limits and not the screen that
    // decide.
    const juce::Rectangle<int> screen { 0, 0, 4000, 4000 };

    struct Case
    {
        const char* name;
        juce::Rectangle<int> request;
        // Which edges the drag moves, in the order checkBounds takes them. With none set, the
        // request comes from elsewhere and keeps its top-left corner.
        bool top, left, bottom, right;
        juce::Rectangle<int> expected;
    };

    // The ratio is that of the content, without the frame. For the left edge the content of 2100 x
    // 600 may be 600 x 2.4 = 1440 wide, 1450 with the frame; the right edge stays at 1110, so x =
    // 1110 - 1450 = -340. For the top edge the height stops at 1000 + 35 = 1035, and with the
    // bottom held at 735, y = -300. The corner has a content of 2000 x 700, whose height grows to
    // 834, or 869 with the frame.
    const Case cases[] {
        { "the left edge past 2.4 stops there, the right edge stays",
          { -1000, 100, 2110, 635 },
          false,
          true,
          false,
          false,
          { -340, 100, 1450, 635 } },
        { "the right edge past 2.4 stops there",
          { 100, 100, 2110, 635 },
          false,
          false,
          false,
          true,
          { 100, 100, 1450, 635 } },
        { "the bottom edge past 1.0 stops there",
          { 100, 100, 1010, 2035 },
          false,
          false,
          true,
          false,
          { 100, 100, 1010, 1035 } },
        { "the top edge past 1.0 stops there, the bottom stays",
          { 100, -1000, 1010, 1735 },
          true,
          false,
          false,
          false,
          { 100, -300, 1010, 1035 } },
        { "a corner past 2.4: the height follows",
          { 100, 100, 2010, 735 },
          false,
          false,
          true,
          true,
          { 100, 100, 2010, 869 } },
        { "a request below the minimum gives the minimum",
          { 100, 100, 200, 200 },
          false,
          false,
          false,
          false,
          { 100, 100, 910, 595 } },
        { "one above the maximum gives the maximum",
          { 100, 100, 3000, 3000 },
          false,
          false,
          false,
          false,
          { 100, 100, 2560, 2075 } },
        { "inside stays as it is", { 100, 100, 1210, 835 }, false, false, true, true, { 100, 100, 1210, 835 } },
    };

    for (const auto& c : cases)
    {
        // A copy, because checkBounds corrects the rectangle in place.
        auto bounds = c.request;
        constrainer.checkBounds (bounds, before, screen, c.top, c.left, c.bottom, c.right);
        EXPECT_EQ (bounds, c.expected) << c.name << ": " << bounds.toString();
    }
}

//==============================================================================
using StandaloneWindowLimits = ProductWindowFixture;

TEST_F (StandaloneWindowLimits, EverySizeAskedForComesOutInsideTheEditorsLimits)
{
    openWindow();
    ASSERT_NE (editor(), nullptr);
    // Read once the window is open, as the largest size comes from the editor's own constrainer.
    const auto limits = limitsOnThisDisplay (mainLimits());

    struct Case
    {
        const char* name;
        juce::Point<int> request;
        // The way in which the size is asked for. Plain setSize and setBounds calls have to end
        // inside the limits just as the constrained route does.
        std::function<void (CustomStandaloneFilterWindow&, juce::Point<int>)> ask;
    };

    const auto bySetSize = [] (CustomStandaloneFilterWindow& w, juce::Point<int> size) { w.setSize (size.x, size.y); };
    const auto bySetBounds = [] (CustomStandaloneFilterWindow& w, juce::Point<int> size)
    { w.setBounds (w.getX(), w.getY(), size.x, size.y); };
    const auto throughTheConstrainer = [] (CustomStandaloneFilterWindow& w, juce::Point<int> size)
    { w.setBoundsConstrained (w.getBounds().withSize (size.x, size.y)); };

    const Case cases[] {
        { "setSize below the minimum", { 200, 200 }, bySetSize },
        { "setBounds below the minimum", { 126, 103 }, bySetBounds },
        { "the constrainer below the minimum", { 800, 500 }, throughTheConstrainer },
        { "setSize above the maximum", { 4000, 3000 }, bySetSize },
        { "the constrainer above the maximum", { 3000, 2500 }, throughTheConstrainer },
        { "setSize taller than wide", { 900, 980 }, bySetSize },
        { "the constrainer taller than wide", { 950, 984 }, throughTheConstrainer },
        { "setSize inside", { 1100, 700 }, bySetSize },
    };

    for (const auto& c : cases)
    {
        nowMs += 1000.0; // each request on its own, not as a window manager's answer to the last correction
        c.ask (*window, c.request);
        // Computed rather than written down, because the largest size depends on the display the
        // test runs on.
        const auto expected = WindowSizeConstrainer::constrainSize (limits, c.request, Yield::height);
        EXPECT_EQ (windowSize(), expected) << c.name << ": " << describe (windowSize());
        EXPECT_EQ (contentSize(), expected) << c.name << ": the editor fills the window";
        // Each correction is finished when the call returns; none is left for the keeper to make
        // later.
        EXPECT_FALSE (window->getSizeKeeper().isSettlePending()) << c.name;
    }

    nowMs += 1000.0;
    window->setSize (200, 200);
    // The same request with fixed numbers, so that the check does not rest on constrainSize alone.
    EXPECT_EQ (windowSize(), juce::Point<int> (900, 560)) << "a request below the minimum gives the minimum";
    auto* mainView = editor()->getMainView();
    ASSERT_NE (mainView, nullptr);
    // The view inside the editor must have followed the corrected size, not the 200 x 200 asked
    // for.
    EXPECT_EQ (mainView->getBounds(), juce::Rectangle<int> (0, 0, 900, 560));
}

TEST_F (StandaloneWindowLimits, TheWindowManagerLearnsTheSmallestAndLargestSizeFromTheSizeHints)
{
    openWindow();
    OutsideView outside;
    ASSERT_TRUE (outside.isConnected());
    auto* handle = window->getWindowHandle();
    ASSERT_NE (handle, nullptr);

    // Read before the polling starts, since it is the value waited for.
    const auto expectedMaximum = editorMaximum();
    OutsideView::SizeHints hints;
    // The hints may reach the X server a little later, so they are read again until both sizes
    // match in a single reading. The last reading is kept outside the lambda for the failure
    // message.
    EXPECT_TRUE (testsupport::pumpUntil (
        [&]
        {
            hints = outside.readSizeHints (handle);
            return hints.minimum == juce::Point<int> (900, 560) && hints.maximum == expectedMaximum;
        }))
        << "published: " << (hints.minimum ? describe (*hints.minimum) : juce::String ("no minimum")) << ", "
        << (hints.maximum ? describe (*hints.maximum) : juce::String ("no maximum"));
}

TEST_F (StandaloneWindowLimits, AWindowManagersSizeOutsideTheLimitsIsPutBackWithoutAFight)
{
    openWindow();
    OutsideView outside;
    ASSERT_TRUE (outside.isConnected());
    auto* handle = window->getWindowHandle();
    auto& keeper = window->getSizeKeeper();
    const juce::Point<int> tooSmall { 300, 200 }, minimum { 900, 560 };

    // The window manager resizes the window and waits for the program's answer before it resizes again.
    const auto resizeFromOutside = [&] (juce::Point<int> size, double atMs)
    {
        nowMs = atMs;
        const auto before = windowSize();
        outside.resize (handle, size);
        return testsupport::pumpUntil ([&] { return windowSize() != before; }, 2000);
    };
    // Calls the keeper's delayed work directly at a chosen moment instead of waiting for it in
    // real time.
    const auto settledAt = [&] (double atMs)
    {
        nowMs = atMs;
        keeper.settle();
    };
    // Ten seconds on, so that nothing from opening the window counts as recent.
    const auto start = nowMs + 10000.0;

    // Far smaller than the editor allows: put back at once, on the screen too.
    ASSERT_TRUE (resizeFromOutside (tooSmall, start));
    // The program's idea of its size; the line below asks the X server, which has to agree.
    EXPECT_EQ (windowSize(), minimum);
    EXPECT_TRUE (testsupport::pumpUntil ([&] { return outside.readSize (handle) == minimum; }, 2000))
        << describe (outside.readSize (handle));

    // The window manager answers with its size again (as in a drag): the program waits until that settles.
    ASSERT_TRUE (resizeFromOutside (tooSmall, start + 100.0));
    EXPECT_EQ (windowSize(), tooSmall) << "no correction while the window manager resizes";
    // The outside size is left standing for now, with the correction put off instead of given up.
    EXPECT_TRUE (keeper.isSettlePending());
    settledAt (start + 500.0);
    EXPECT_EQ (windowSize(), minimum);

    // Undone twice more right after the correction: the program stops trying.
    ASSERT_TRUE (resizeFromOutside (tooSmall, start + 600.0));
    // The second correction came at 500 ms and was undone at 600. This third one, at 1000 ms, is
    // undone at 1100, and after that the keeper leaves the size to the window manager.
    settledAt (start + 1000.0);
    EXPECT_EQ (windowSize(), minimum);
    ASSERT_TRUE (resizeFromOutside (tooSmall, start + 1100.0));
    EXPECT_FALSE (keeper.isSettlePending()) << "three corrections undone in a row";
    // Even when its work is run, the keeper must now leave 300 x 200 as it is.
    settledAt (start + 1500.0);
    EXPECT_EQ (windowSize(), tooSmall);

    // A size within the limits from the window manager starts afresh: the next one outside is put back at once.
    ASSERT_TRUE (resizeFromOutside ({ 1000, 700 }, start + 3000.0));
    EXPECT_EQ (windowSize(), juce::Point<int> (1000, 700));
    ASSERT_TRUE (resizeFromOutside ({ 900, 1000 }, start + 4000.0));
    // 900 / 1000 = 0.9 is below the smallest ratio of 1.0, so the height comes down to 900 while
    // the width stays.
    EXPECT_EQ (windowSize(), juce::Point<int> (900, 900)) << "taller than wide";
}

TEST_F (StandaloneWindowLimits, ASavedSizeOutsideTheLimitsOpensInsideThem)
{
    struct Case
    {
        const char* name;
        int savedWidth, savedHeight;
        juce::Point<int> expected;
    };

    // The editor keeps its size in the processor's state; sizes outside its limits give its 960 x 780.
    const Case cases[] {
        { "smaller than the minimum", 500, 300, { 960, 780 } },
        { "wider than 2.4", 1300, 500, { 960, 780 } },
        { "taller than wide", 900, 1000, { 960, 780 } },
        { "larger than the maximum", 3000, 2500, { 960, 780 } },
        { "inside", 1100, 700, { 1100, 700 } },
    };

    for (const auto& c : cases)
    {
        // Names the case in failures inside the loop, including those without a message of their
        // own.
        SCOPED_TRACE (c.name);
        {
            // Lives in a block of its own, so that this processor is gone before the window
            // creates another.
            NEVOLimiterAudioProcessor saved;
            saved.getMainParameters().state.setProperty ("ui_editor_main_w", c.savedWidth, nullptr);
            saved.getMainParameters().state.setProperty ("ui_editor_main_h", c.savedHeight, nullptr);
            juce::MemoryBlock chunk;
            saved.getStateInformation (chunk);
            // Stands in for an earlier run: the product's real state, written where the window
            // looks for it at the start.
            ASSERT_TRUE (
                scratch.folder.getChildFile ("plugin_state.bin").replaceWithData (chunk.getData(), chunk.getSize()));
        }
        // Saved far off the screen, too.
        scratch.folder.getChildFile ("window_state.xml")
            .replaceWithText ("<WindowState windowX=\"-5000\" windowY=\"9000\"/>");

        openWindow();
        EXPECT_EQ (windowSize(), c.expected) << describe (windowSize());
        EXPECT_TRUE (WindowSizeConstrainer::isWithinLimits (limitsOnThisDisplay (mainLimits()), contentSize()));
        // The saved position of -5000, 9000 lies on no display, so the window has to be brought
        // back completely into the area left free by panels.
        const auto area = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()->userArea;
        EXPECT_TRUE (area.contains (window->getBounds())) << window->getBounds().toString();
        // Closed before the next round writes its files, so that the old window has no part in
        // them.
        window.reset();
        testsupport::pumpMessages (20);
    }
}

TEST_F (StandaloneWindowLimits, TheBlackoutViewTakesItsOwnLimitsAndWakingTakesTheEditorsAgain)
{
    openWindow();
    editor()->switchToBlackout();
    testsupport::pumpMessages (20);
    // Ends the test if the switch did not happen, since the small sizes below would then be
    // checked against the wrong limits.
    ASSERT_EQ (editor()->getActiveView(), MasterEditor::ActiveView::Blackout);

    nowMs += 1000.0;
    window->setSize (400, 300);
    EXPECT_EQ (windowSize(), juce::Point<int> (400, 300)) << "the blackout view may be far smaller";
    nowMs += 1000.0;
    // 400 / 20 is a ratio of 20, twice what is allowed, so the height grows to 400 / 10 = 40.
    window->setSize (400, 20);
    EXPECT_EQ (windowSize(), juce::Point<int> (400, 40)) << "but keeps its ratios (0.1 to 10)";

    nowMs += 1000.0;
    // The window is 400 x 40 at this point, so the switch itself has to enlarge it; nobody asks
    // for a size.
    editor()->switchToMain();
    testsupport::pumpMessages (20);
    EXPECT_TRUE (WindowSizeConstrainer::isWithinLimits (limitsOnThisDisplay (mainLimits()), contentSize()))
        << describe (contentSize());
    nowMs += 1000.0;
    // The size that was accepted in the blackout view now comes out as the main view's minimum.
    window->setSize (400, 300);
    EXPECT_EQ (windowSize(), juce::Point<int> (900, 560));
}

TEST_F (StandaloneWindowLimits, AtItsSmallestSizeTheWindowShowsTheWholeEditor)
{
    openWindow();
    nowMs += 1000.0;
    window->setSize (200, 200);
    // Gives the editor time to finish its layout and painting before the picture is taken.
    testsupport::pumpMessages (100);
    ASSERT_EQ (windowSize(), juce::Point<int> (900, 560));

    auto* content = window->getContentComponent();
    // The picture is saved for looking at; the test itself judges by the bounds below.
    const auto picture = content->createComponentSnapshot (content->getLocalBounds());
    testsupport::saveScreenshot (picture, "standalone", "window-at-minimum");

    // Every child of the editor lies inside the window at that size.
    auto* mainView = editor()->getMainView();
    ASSERT_NE (mainView, nullptr);
    // Goes through the direct children and leaves out hidden ones and those without an area. Their
    // bounds are relative to the main view, as is its local rectangle, so the two can be compared
    // directly.
    for (auto* child : mainView->getChildren())
        if (child->isVisible() && ! child->getBounds().isEmpty())
            EXPECT_TRUE (mainView->getLocalBounds().contains (child->getBounds()))
                << child->getName() << " " << child->getBounds().toString();
}
