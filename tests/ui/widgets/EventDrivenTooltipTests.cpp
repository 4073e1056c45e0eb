#include "WidgetTestSupport.h"
#include "TestSupport.h"
#include "platform/NativeWindowState.h"
#include "ui/DesktopTestSupport.h"
#include "ui/TooltipTestSupport.h"
#include "ui/foundation/BuiltInResources.h"
#include "ui/foundation/InterfaceFonts.h"
#include "ui/foundation/LocaleManager.h"
#include "ui/foundation/ThemeColours.h"
#include "ui/widgets/EventDrivenTooltip.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <dlfcn.h>
#include <memory>
#include <optional>
#include <vector>

namespace
{
struct Tipped : juce::Component, juce::SettableTooltipClient
{
    explicit Tipped (const juce::String& text = {}) { setTooltip (text); }
};

juce::MouseEvent eventFor (juce::Component& c, juce::Point<float> position = { 1.0f, 1.0f })
{
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), position, {},
                             juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                             juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
                             juce::MouseInputSource::defaultTiltY, &c, &c, now, position, now, 1, false);
}

// A top-level window at (100, 100), 500 by 400, watched by one tooltip.
class EventDrivenTooltipTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (! uitest::prepareDesktopForWindows())
            GTEST_SKIP() << "needs an X display";

        window.setBounds (100, 100, 500, 400);
        window.addToDesktop (0);
        window.setVisible (true);
        for (auto* c : { &middle, &nearBottom, &nearRight, &plain })
            window.addAndMakeVisible (c);
        middle.setBounds (50, 50, 100, 30);
        nearBottom.setBounds (50, 370, 100, 25);
        nearRight.setBounds (450, 50, 50, 20);
        plain.setBounds (200, 200, 40, 40);
        middle.addAndMakeVisible (middleChild);
        middleChild.setBounds (5, 5, 20, 20);

        tooltip = makeEventDrivenTooltip();
        tooltip->startWatching (&window);
    }

    void TearDown() override
    {
        if (tooltip != nullptr)
            tooltip->stopWatching (&window);
        tooltip.reset();
        window.removeFromDesktop();
    }

    /** A move of the mouse as the window's peer receives it from the system. */
    static void moveThroughPeer (juce::ComponentPeer& peer, juce::Point<float> position)
    {
        peer.handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, position, {},
                               juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                               juce::Time::currentTimeMillis());
    }

    void enter (juce::Component& c) { tooltip->getMouseListener().mouseEnter (eventFor (c)); }
    void move (juce::Component& c) { tooltip->getMouseListener().mouseMove (eventFor (c)); }

    void showAfterRest (juce::Component& c)
    {
        enter (c);
        ASSERT_TRUE (tooltip->isWaiting());
        tooltip->timerCallback();
        ASSERT_TRUE (tooltip->isTooltipShown());
    }

    ScopedInterfaceFonts fonts;
    juce::Component window;
    Tipped middle { "Volume" };
    Tipped middleChild;
    Tipped nearBottom { "Bottom" };
    Tipped nearRight { "Right" };
    Tipped plain;
    std::unique_ptr<EventDrivenTooltip> tooltip;
};
} // namespace

TEST_F (EventDrivenTooltipTest, EnteringStartsTheDelayAndTheTimerShowsItCentredBelow)
{
    EXPECT_EQ (tooltip->getDelay(), 800);
    enter (middle);
    EXPECT_TRUE (tooltip->isWaiting());
    EXPECT_EQ (tooltip->getWaitInterval(), 800);
    EXPECT_FALSE (tooltip->isTooltipShown());
    EXPECT_FALSE (tooltip->isOnDesktop());

    tooltip->timerCallback();
    EXPECT_FALSE (tooltip->isWaiting());
    ASSERT_TRUE (tooltip->isTooltipShown());
    EXPECT_TRUE (tooltip->isOnDesktop());
    EXPECT_TRUE (tooltip->isVisible());

    const auto s = middle.getScreenBounds(); // (150, 150, 100, 30)
    ASSERT_EQ (s, juce::Rectangle<int> (150, 150, 100, 30));
    const auto b = tooltip->getBounds();
    EXPECT_EQ (b.getX(), s.getX() + (s.getWidth() - b.getWidth()) / 2);
    EXPECT_EQ (b.getY(), s.getBottom() + 5);
}

TEST_F (EventDrivenTooltipTest, TheEditorsDelayOf900IsUsed)
{
    tooltip->setDelay (900);
    enter (middle);
    EXPECT_EQ (tooltip->getWaitInterval(), 900);
    EXPECT_FALSE (tooltip->isTooltipShown());
}

TEST_F (EventDrivenTooltipTest, AChildWithoutTextShowsItsParentsText)
{
    EXPECT_EQ (EventDrivenTooltip::getTooltipTextFor (&middleChild), "Volume");
    EXPECT_EQ (EventDrivenTooltip::getTooltipTextFor (&plain), "");
    EXPECT_EQ (EventDrivenTooltip::getTooltipTextFor (nullptr), "");

    showAfterRest (middleChild);
    EXPECT_EQ (tooltip->getPendingText(), "Volume");
    EXPECT_EQ (tooltip->getTarget(), &middleChild);
}

TEST_F (EventDrivenTooltipTest, OneWordIs100WideAndOneLineHigh)
{
    showAfterRest (middle);
    EXPECT_EQ (tooltip->getWidth(), 100);
    // One line is the font's height (ascent plus descent) plus 12 above and below.
    EXPECT_EQ (tooltip->getHeight(), juce::jmax ((int) makeFont (14.0f).getHeight() + 24, 30));
    EXPECT_GE (tooltip->getHeight(), 30);

    auto image = widgettest::backdropImage (tooltip->getWidth(), tooltip->getHeight(), juce::Colour (0xff808080));
    {
        juce::Graphics g (image);
        tooltip->paintEntireComponent (g, false);
    }
    widgettest::saveScreenshot (image, "tooltip-one-word");
    const auto backdrop = juce::Colour (0xff808080);
    // Right of the short text: the body over the shadow over the backdrop.
    const auto shadowed = widgettest::over (backdrop, ThemeColours::bg000000V2.withAlpha ((juce::uint8) 0x4c));
    EXPECT_TRUE (widgettest::pixelNear (image, tooltip->getWidth() - 6, tooltip->getHeight() / 2,
                                        widgettest::over (shadowed, juce::Colour (0xd0000000))));
    // The top edge is the accent border.
    EXPECT_TRUE (widgettest::pixelNear (image, tooltip->getWidth() / 2, 0, ThemeColours::accentPrimaryV11, 4));
    // The text is drawn in white on the dark body: some pixel of the left half is bright.
    bool bright = false;
    for (int x = 8; x < 60 && ! bright; ++x)
        for (int y = 8; y < tooltip->getHeight() - 8 && ! bright; ++y)
            bright = image.getPixelAt (x, y).getBrightness() > 0.8f;
    EXPECT_TRUE (bright);
}

TEST_F (EventDrivenTooltipTest, LongTextWrapsAt376AndStaysAtMost400Wide)
{
    const juce::String text =
        "Blends a little of each channel into the other with a short delay and a gentle "
        "low-pass, so that speakers in a room are imitated on headphones, and the stereo image moves from "
        "inside the head to a place in front of the listener.";
    const auto oneLine = makeFont (14.0f).getStringWidthFloat (text);
    ASSERT_GT (oneLine, 2.0f * 376.0f) << "the text must need three lines";

    tooltip->showTooltip (text, &middle);
    ASSERT_TRUE (tooltip->isTooltipShown());
    EXPECT_LE (tooltip->getWidth(), 400);
    EXPECT_GT (tooltip->getWidth(), 300);
    EXPECT_GE (tooltip->getHeight(), (int) (3 * makeFont (14.0f).getHeight()) + 24);

    auto image = widgettest::backdropImage (tooltip->getWidth(), tooltip->getHeight(), juce::Colour (0xff808080));
    {
        juce::Graphics g (image);
        tooltip->paintEntireComponent (g, false);
    }
    widgettest::saveScreenshot (image, "tooltip-long-text");
}

namespace
{
/** Puts the English table back when a test that loads other languages ends. */
struct EnglishAfterTest
{
    ~EnglishAfterTest() { LocaleManager::getInstance().loadEmbeddedLanguage ("en"); }
};

/** Channels off by more than the tolerance, counted over two images of the same size. */
int pixelsOff (const juce::Image& a, const juce::Image& b, int tolerance)
{
    int off = 0;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            off += widgettest::near (a.getPixelAt (x, y), b.getPixelAt (x, y), tolerance) ? 0 : 1;
    return off;
}
} // namespace

// The texts of all seven tables that name a tooltip, shown one after another: each is drawn whole. A Japanese
// sentence has no spaces for the framework's wrap, so the long ones come out in lines of the tooltip's own;
// English keeps the framework's wrap at its spaces.
TEST_F (EventDrivenTooltipTest, EveryTooltipTextOfTheLocaleTablesIsDrawnWhole)
{
    EnglishAfterTest english;
    auto& locale = LocaleManager::getInstance();
    for (const auto* code : { "en", "ru", "jp", "pt", "de", "es", "fr" })
    {
        SCOPED_TRACE (code);
        ASSERT_TRUE (locale.loadEmbeddedLanguage (code));
        LocaleManager::Table table;
        ASSERT_TRUE (LocaleManager::parseTable (getBuiltInLocaleTable (code).toString(), table));

        int texts = 0, brokenHere = 0;
        for (const auto& entry : table)
        {
            const auto text = locale.translate (entry.first);
            if (! entry.first.contains ("tooltip") || text.isEmpty())
                continue;
            ++texts;
            tooltip->showTooltip (text, &middle);
            EXPECT_TRUE (tooltiptest::showsWhole (*tooltip)) << entry.first;
            EXPECT_LE (tooltip->getWidth(), 400) << entry.first;
            if (tooltip->getShownText() != text)
                ++brokenHere;
            if (juce::String (code) == "en")
                EXPECT_EQ (tooltip->getShownText(), text) << entry.first << ": the framework wraps English";
        }
        EXPECT_GT (texts, 100);
        if (juce::String (code) == "jp")
            EXPECT_GT (brokenHere, 0) << "a long Japanese sentence gets lines of its own";
        tooltip->hideTooltip();
    }
}

// Pictures of English tooltips as the framework wrapped them before the tooltip broke lines of its own
// (tests/ui/data/tooltips): the same texts are drawn the same.
TEST_F (EventDrivenTooltipTest, EnglishWrapsAtItsSpacesAsInThePictures)
{
    struct Case
    {
        const char* name;
        const char* text;
    };
    const Case cases[] {
        { "one-word", "Volume" },
        { "graph-lock", "Lock this graph's place and size; the other graphs lay out around it. Locked graphs cannot "
                        "be dragged and the dividers around them stay put." },
        { "meter-layout", "Change metering panel between row and column layout. Toggle between horizontal and "
                          "vertical meter arrangements." },
        { "bypass", "Bypass all processing to compare processed vs unprocessed signal in real‑time." },
        { "copy", "Copy the current product state. After copying, select A-D to paste into a slot." },
        { "slot", "Comparison slot. Empty slots capture the current state; filled slots apply that state. When copy "
                  "is armed, this pastes into the selected slot." },
        { "three-lines", "Blends a little of each channel into the other with a short delay and a gentle low-pass, "
                         "so that speakers in a room are imitated on headphones, and the stereo image moves from "
                         "inside the head to a place in front of the listener." },
    };
    const auto folder = juce::File (testpaths::dataDir).getChildFile ("tooltips");
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto text = juce::String::fromUTF8 (c.text);
        tooltip->showTooltip (text, &middle);
        EXPECT_EQ (tooltip->getShownText(), text);
        EXPECT_TRUE (tooltiptest::showsWhole (*tooltip));

        const auto reference =
            juce::ImageFileFormat::loadFrom (folder.getChildFile (juce::String ("en-") + c.name + ".png"));
        ASSERT_TRUE (reference.isValid());
        ASSERT_EQ (tooltip->getWidth(), reference.getWidth());
        ASSERT_EQ (tooltip->getHeight(), reference.getHeight());
        auto image = widgettest::backdropImage (tooltip->getWidth(), tooltip->getHeight(), juce::Colour (0xff808080));
        {
            juce::Graphics g (image);
            tooltip->paintEntireComponent (g, false);
        }
        EXPECT_LE (pixelsOff (image, reference, 24), image.getWidth() * image.getHeight() / 500);
    }
}

// Japanese tooltips of one and two lines, for looking at: build/screenshots/widgets/tooltip-jp-*.png.
TEST_F (EventDrivenTooltipTest, JapaneseTooltipPictures)
{
    const std::pair<const char*, const char*> cases[] {
        { "one-line", "プリセットを選択します。" },
        { "two-lines", "比較スロット。空のスロットは現在の状態を保存し、保存済みのスロットはその状態を適用します。" },
    };
    EnglishAfterTest english;
    auto& locale = LocaleManager::getInstance();
    ASSERT_TRUE (locale.loadEmbeddedLanguage ("jp"));
    std::vector<std::pair<juce::String, juce::String>> shown;
    for (const auto& [name, text] : cases)
        shown.emplace_back (name, juce::String::fromUTF8 (text));
    shown.emplace_back ("sentences", locale.translate ("graphpanel_lock_tooltip"));

    for (const auto& [name, text] : shown)
    {
        SCOPED_TRACE (name.toStdString());
        tooltip->showTooltip (text, &middle);
        EXPECT_TRUE (tooltiptest::showsWhole (*tooltip));
        auto image = widgettest::backdropImage (tooltip->getWidth(), tooltip->getHeight(), juce::Colour (0xff808080));
        {
            juce::Graphics g (image);
            tooltip->paintEntireComponent (g, false);
        }
        widgettest::saveScreenshot (widgettest::enlarged (image, 2), "tooltip-jp-" + name);
    }
}

TEST_F (EventDrivenTooltipTest, NearTheWindowsEdgesItGoesAboveOrShiftsLeft)
{
    showAfterRest (nearBottom);
    const auto s = nearBottom.getScreenBounds();
    EXPECT_EQ (tooltip->getY(), s.getY() - tooltip->getHeight() - 5);

    tooltip->hideTooltip();
    showAfterRest (nearRight);
    EXPECT_EQ (tooltip->getRight(), window.getScreenBounds().getRight() - 5);
    EXPECT_EQ (tooltip->getY(), nearRight.getScreenBounds().getBottom() + 5);
}

TEST_F (EventDrivenTooltipTest, MovingWhileShownFollowsAtOnceAndATextlessComponentHides)
{
    showAfterRest (middle);
    move (nearRight);
    EXPECT_TRUE (tooltip->isTooltipShown());
    EXPECT_FALSE (tooltip->isWaiting());
    EXPECT_EQ (tooltip->getPendingText(), "Right");
    EXPECT_EQ (tooltip->getRight(), window.getScreenBounds().getRight() - 5);

    // A move that changes nothing keeps it as it is.
    const auto bounds = tooltip->getBounds();
    move (nearRight);
    EXPECT_EQ (tooltip->getBounds(), bounds);

    enter (plain);
    EXPECT_FALSE (tooltip->isTooltipShown());
    EXPECT_FALSE (tooltip->isOnDesktop());
    EXPECT_EQ (tooltip->getPendingText(), "");
}

TEST_F (EventDrivenTooltipTest, AMouseDownOrExitHides)
{
    showAfterRest (middle);
    tooltip->getMouseListener().mouseDown (eventFor (middle));
    EXPECT_FALSE (tooltip->isTooltipShown());
    EXPECT_FALSE (tooltip->isOnDesktop());
    EXPECT_FALSE (tooltip->isWaiting());

    enter (middle);
    EXPECT_TRUE (tooltip->isWaiting());
    tooltip->getMouseListener().mouseExit (eventFor (middle));
    EXPECT_FALSE (tooltip->isWaiting());
    EXPECT_EQ (tooltip->getTarget(), nullptr);
    tooltip->timerCallback(); // nothing pending: nothing shown
    EXPECT_FALSE (tooltip->isTooltipShown());
}

TEST_F (EventDrivenTooltipTest, AfterAMouseDownOnlyAMoveThatMovesStartsTheRestAgain)
{
    showAfterRest (middle);
    tooltip->getMouseListener().mouseDown (eventFor (middle));
    // What a drawer the click opened sends as it slides under the still pointer: its place again.
    move (middle);
    EXPECT_FALSE (tooltip->isWaiting());
    EXPECT_FALSE (tooltip->isTooltipShown());

    tooltip->getMouseListener().mouseMove (eventFor (middle, { 6.0f, 3.0f }));
    EXPECT_TRUE (tooltip->isWaiting());
    EXPECT_EQ (tooltip->getPendingText(), "Volume");
}

TEST_F (EventDrivenTooltipTest, TheWatchedTreeDeliversItsMouseEventsUntilStopWatching)
{
    auto* peer = window.getPeer();
    ASSERT_NE (peer, nullptr);
    const auto sendMove = [peer] (juce::Point<float> position) { moveThroughPeer (*peer, position); };

    sendMove ({ 130.0f, 70.0f }); // over middle, outside its child
    EXPECT_TRUE (tooltip->isWaiting());
    EXPECT_EQ (tooltip->getTarget(), &middle);

    sendMove ({ 210.0f, 210.0f }); // over the component without a text
    EXPECT_FALSE (tooltip->isWaiting());

    tooltip->stopWatching (&window);
    sendMove ({ 130.0f, 70.0f });
    sendMove ({ 460.0f, 55.0f });
    EXPECT_FALSE (tooltip->isWaiting());
    EXPECT_EQ (tooltip->getTarget(), nullptr);
}

TEST_F (EventDrivenTooltipTest, DeletingTheTooltipLeavesNoListenerBehind)
{
    showAfterRest (middle);
    tooltip.reset();
    // Events in the tree after the tooltip is gone reach no dangling listener.
    if (auto* peer = window.getPeer())
        peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, { 60.0f, 60.0f }, {},
                                juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                                juce::Time::currentTimeMillis());
    SUCCEED();
}

TEST_F (EventDrivenTooltipTest, WhileShownItAsksWhetherItsWindowIsOnScreenAndHidesWhenNot)
{
    struct Answers
    {
        bool onScreen = true;
        std::vector<juce::Component*> asked;
    };
    auto answers = std::make_shared<Answers>();
    tooltip->setWindowOnScreenCheck (
        [answers] (juce::Component& window)
        {
            answers->asked.push_back (&window);
            return answers->onScreen;
        });
    // Watching a component inside the window: the question is about the window it lies in.
    tooltip->stopWatching (&window);
    tooltip->startWatching (&middle);
    EXPECT_FALSE (tooltip->isCheckingWindow()) << "nothing shown, nothing to check";

    showAfterRest (middle);
    EXPECT_TRUE (tooltip->isCheckingWindow());
    tooltip->checkWatchedWindow();
    EXPECT_TRUE (tooltip->isTooltipShown());
    EXPECT_TRUE (tooltip->isCheckingWindow());
    ASSERT_EQ (answers->asked.size(), 1u);
    EXPECT_EQ (answers->asked[0], &window);

    answers->onScreen = false;
    tooltip->checkWatchedWindow();
    EXPECT_FALSE (tooltip->isTooltipShown());
    EXPECT_FALSE (tooltip->isOnDesktop());
    EXPECT_FALSE (tooltip->isCheckingWindow());

    tooltip->checkWatchedWindow();
    EXPECT_EQ (answers->asked.size(), 2u) << "hidden, it asks no more";
    tooltip->stopWatching (&middle);
}

TEST (EventDrivenTooltipInAHost, HidingTheHostsWindowHidesTheTooltipWhileTheEditorStillCountsAsShown)
{
    if (! uitest::prepareDesktopForWindows())
        GTEST_SKIP() << "needs an X display";

    ScopedInterfaceFonts fonts;
    // The host's window, and the editor's window inside it as a host embeds a plug-in's.
    juce::Component host;
    host.setBounds (100, 100, 400, 300);
    host.addToDesktop (0);
    host.setVisible (true);
    Tipped editor { "Crossfeed" };
    editor.setBounds (0, 0, 400, 300);
    editor.addToDesktop (0, host.getPeer()->getNativeHandle());
    editor.setVisible (true);
    auto* editorWindow = editor.getPeer()->getNativeHandle();
    ASSERT_TRUE (testsupport::pumpUntil ([&] { return platform::isNativeWindowOnScreen (editorWindow); }, 2000));

    auto tooltip = makeEventDrivenTooltip();
    tooltip->startWatching (&editor);
    tooltip->showTooltip ("Crossfeed", &editor);
    ASSERT_TRUE (tooltip->isTooltipShown());
    tooltip->checkWatchedWindow();
    EXPECT_TRUE (tooltip->isTooltipShown()) << "the editor's window is on screen";

    host.setVisible (false);
    // A request whose answer the framework's connection waits for: the host's unmapping has reached the server.
    juce::Desktop::getMousePosition();
    EXPECT_TRUE (editor.isShowing()) << "the framework should still count the editor shown";
    tooltip->checkWatchedWindow();
    EXPECT_FALSE (tooltip->isTooltipShown());
    EXPECT_FALSE (tooltip->isOnDesktop());
    EXPECT_FALSE (tooltip->isCheckingWindow());

    tooltip->stopWatching (&editor);
    editor.removeFromDesktop();
    host.removeFromDesktop();
}

namespace
{
/** Xlib's default error handler, which ends the process, while it lives (as a host's handler may). */
class ScopedFatalXErrors
{
public:
    ScopedFatalXErrors()
    {
        x11 = dlopen ("libX11.so.6", RTLD_NOW | RTLD_GLOBAL);
        setHandler = x11 != nullptr ? reinterpret_cast<SetHandler> (dlsym (x11, "XSetErrorHandler")) : nullptr;
        if (setHandler != nullptr)
            previous = setHandler (nullptr);
    }

    ~ScopedFatalXErrors()
    {
        if (setHandler != nullptr)
            setHandler (previous);
        if (x11 != nullptr)
            dlclose (x11);
    }

    bool isActive() const noexcept { return setHandler != nullptr; }

private:
    using Handler = int (*) (void*, void*);
    using SetHandler = Handler (*) (Handler);

    void* x11 = nullptr;
    SetHandler setHandler = nullptr;
    Handler previous = nullptr;
};
} // namespace

TEST (EventDrivenTooltipWindowCheck, AWindowThatDoesNotExistIsOffScreenAndTheErrorEndsNothing)
{
    if (! uitest::prepareDesktopForWindows())
        GTEST_SKIP() << "needs an X display";

    juce::Component gone;
    gone.setBounds (100, 100, 50, 50);
    gone.addToDesktop (0);
    gone.setVisible (true);
    auto* goneWindow = gone.getPeer()->getNativeHandle();
    gone.removeFromDesktop(); // destroys the window and waits for the server to have done it

    struct Case
    {
        const char* name;
        void* handle;
    };
    const Case cases[] {
        { "a destroyed window", goneWindow },
        { "an id no client was given", reinterpret_cast<void*> (std::uintptr_t { 0x1ffffff0 }) },
    };
    // Should the question's error reach the process's X error handler, Xlib's own ends this program here.
    ScopedFatalXErrors fatal;
    ASSERT_TRUE (fatal.isActive());
    for (const auto& c : cases)
        EXPECT_FALSE (platform::isNativeWindowOnScreen (c.handle)) << c.name;
}

TEST (EventDrivenTooltipColour, TheThemeTextWhenItStandsOutElsePlainWithItsAlpha)
{
    struct Case
    {
        juce::uint32 body, theme, expected;
    };
    const Case cases[] {
        { 0xd0000000, 0xffffffff, 0xffffffff }, // dark theme: white text kept
        { 0xd0000000, 0xff111827, 0xffffffff }, // light theme text on the dark body: white
        { 0xd0000000, 0x80ff0000, 0x80ff0000 }, // one full channel is as bright as white
        { 0xd0000000, 0x80111827, 0x80ffffff }, // white with the theme text's alpha
        { 0xffeeeeee, 0xffffffff, 0xff000000 }, // light body: black
        { 0xffeeeeee, 0xff111827, 0xff000000 }, // dark text on a light body stands out less than black
        { 0xffeeeeee, 0x80000000, 0x80000000 }, // black text kept
    };
    for (const auto& c : cases)
        EXPECT_EQ (EventDrivenTooltip::chooseTextColour (juce::Colour (c.body), juce::Colour (c.theme)).getARGB(),
                   c.expected)
            << std::hex << c.body << " " << c.theme;
}

namespace
{
/** Tells which half of it the pointer was last seen moving over, as a control that learns its parts from moves. */
struct HalvesTipped : juce::Component, juce::TooltipClient
{
    juce::String getTooltip() override
    {
        if (! lastMove.has_value())
            return "Whole";
        return lastMove->x < (float) getWidth() / 2.0f ? "Left half" : "Right half";
    }
    void mouseMove (const juce::MouseEvent& e) override { lastMove = e.position; }
    void mouseExit (const juce::MouseEvent&) override { lastMove.reset(); }

    std::optional<juce::Point<float>> lastMove;
};
} // namespace

// A pointer that jumps onto a component: the framework sends the enter and a move at the same point. The move
// starts no second rest, but the rest under way takes the text the component gives once it has seen the move.
TEST_F (EventDrivenTooltipTest, TheMoveThatComesWithAnEnterGivesTheRestTheComponentsTextThere)
{
    HalvesTipped halves;
    window.addAndMakeVisible (halves);
    halves.setBounds (300, 300, 100, 40);
    auto* peer = window.getPeer();
    ASSERT_NE (peer, nullptr);
    const auto sendMove = [peer] (juce::Point<float> position) { moveThroughPeer (*peer, position); };

    sendMove ({ 10.0f, 10.0f }); // the window itself: no text
    EXPECT_FALSE (tooltip->isWaiting());
    sendMove ({ 380.0f, 320.0f }); // a jump onto the right half
    EXPECT_TRUE (tooltip->isWaiting());
    EXPECT_EQ (tooltip->getTarget(), &halves);
    EXPECT_EQ (tooltip->getPendingText(), "Right half");

    tooltip->timerCallback();
    ASSERT_TRUE (tooltip->isTooltipShown());
    EXPECT_EQ (tooltip->getShownText(), "Right half");

    // A press hides it; the same place repeated after the press (a drawer sliding under the pointer) starts
    // nothing, whatever the component says there.
    tooltip->getMouseListener().mouseDown (eventFor (halves, { 80.0f, 20.0f }));
    sendMove ({ 380.0f, 320.0f });
    EXPECT_FALSE (tooltip->isWaiting());
    EXPECT_FALSE (tooltip->isTooltipShown());
    window.removeChildComponent (&halves);
}

// The tooltip's own lines, for texts the framework's wrap cannot break: each line within the wrap width, no
// character lost, the line breaks a text brings kept, no line starting with a closing mark or a combining mark.
TEST (EventDrivenTooltipLines, TextsWithoutSpacesAreBrokenWithinTheWrapWidth)
{
    ScopedInterfaceFonts fonts;
    const auto font = makeFont (EventDrivenTooltip::fontHeight);
    const auto repeated = [] (const juce::String& piece, int times)
    {
        juce::String text;
        for (int i = 0; i < times; ++i)
            text << piece;
        return text;
    };

    struct Case
    {
        const char* name;
        juce::String text;
        int minimumLines;
        juce::String firstLine; // empty: any
    };
    const Case cases[] {
        { "Japanese sentences",
          juce::String::fromUTF8 (
              "このグラフの位置とサイズを固定します。ほかのグラフはその周りに配置されます。固定したグラフは"
              "ドラッグできず、周囲の仕切りも動きません。"),
          2,
          {} },
        { "Japanese with a line break of its own",
          juce::String::fromUTF8 (
              "比較スロット\n空のスロットは現在の状態を保存し、保存済みのスロットはその状態を適用します。コ"
              "ピーが有効なときは、選んだスロットに貼り付けます。"),
          3, juce::String::fromUTF8 ("比較スロット") },
        { "Japanese with Latin words",
          repeated (juce::String::fromUTF8 ("JACK サーバーの音量は JACK で設定します。"), 4),
          2,
          {} },
        { "one long katakana word", repeated (juce::String::fromUTF8 ("プリセットマネージャー"), 6), 2, {} },
        { "a word with no break at all", repeated ("Crossfeed", 12), 2, {} },
        { "letters with combining accents", repeated (juce::String::fromUTF8 ("e\xcc\x81"), 90), 2, {} },
    };

    const juce::String noLineStart = juce::String::fromUTF8 ("。、」』）！？ー") + juce::String::charToString (0x0301);
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto broken = EventDrivenTooltip::breakIntoLines (c.text);
        const auto lines = juce::StringArray::fromLines (broken);
        EXPECT_GE (lines.size(), c.minimumLines) << broken;
        EXPECT_EQ (tooltiptest::inkOf (broken), tooltiptest::inkOf (c.text));
        if (c.firstLine.isNotEmpty())
            EXPECT_EQ (lines[0], c.firstLine);
        for (const auto& line : lines)
        {
            EXPECT_LE (font.getStringWidthFloat (line), (float) EventDrivenTooltip::wrapWidth) << line;
            EXPECT_FALSE (line.isNotEmpty() && noLineStart.containsChar (line[0])) << line;
        }
    }
}
