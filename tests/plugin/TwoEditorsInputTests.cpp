#include "plugin/EmbeddingHost.h"
#include "plugin/HostedEditor.h"
#include "plugin/Vst3TestHost.h"
#include "ui/DesktopTestSupport.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <memory>

// Two instances of the built bundle with both editors open, each attached to a host window of its own as Ardour
// attaches them (the plug-in's window a child of the host's), driven by real pointer and key events through the X test
// extension: a press, a drag or a key in one editor changes that editor's instance only, whatever window the pointer
// or the keyboard focus was in before.

namespace twoeditors
{
constexpr auto feedbackId = "cf_feedback_param_db";

/** Real input through the X test extension, on a display connection of its own. */
class FakeInput
{
public:
    FakeInput()
    {
        if (! x11.open ("libX11.so.6") || ! xtest.open ("libXtst.so.6"))
            return;
        openDisplay = (OpenDisplay) x11.getFunction ("XOpenDisplay");
        closeDisplay = (CloseDisplay) x11.getFunction ("XCloseDisplay");
        sync = (Sync) x11.getFunction ("XSync");
        stringToKeysym = (StringToKeysym) x11.getFunction ("XStringToKeysym");
        keysymToKeycode = (KeysymToKeycode) x11.getFunction ("XKeysymToKeycode");
        motion = (FakeMotion) xtest.getFunction ("XTestFakeMotionEvent");
        button = (FakeButton) xtest.getFunction ("XTestFakeButtonEvent");
        key = (FakeKey) xtest.getFunction ("XTestFakeKeyEvent");
        if (openDisplay != nullptr && closeDisplay != nullptr && sync != nullptr && stringToKeysym != nullptr &&
            keysymToKeycode != nullptr && motion != nullptr && button != nullptr && key != nullptr)
            display = openDisplay (nullptr);
    }

    ~FakeInput()
    {
        if (display != nullptr)
            closeDisplay (display);
    }

    bool isAvailable() const noexcept { return display != nullptr; }

    /** The pointer at the point at once, as a pen, a touch screen or a remote desktop moves it. */
    void jumpTo (juce::Point<int> point)
    {
        motion (display, -1, point.x, point.y, 0);
        settle();
    }

    /** The pointer there in small steps, as a mouse moves it. */
    void moveTo (juce::Point<int> from, juce::Point<int> to)
    {
        constexpr int steps = 12;
        for (int i = 0; i <= steps; ++i)
        {
            const auto at = from + (to - from) * i / steps;
            motion (display, -1, at.x, at.y, 0);
            sync (display, 0);
            testsupport::pumpMessages (8);
        }
        settle();
    }

    /** Press, a drag upwards in steps and release, starting where the pointer is. */
    void dragUp (juce::Point<int> start, int pixels)
    {
        button (display, 1, 1, 0);
        settle();
        constexpr int steps = 10;
        for (int i = 1; i <= steps; ++i)
        {
            motion (display, -1, start.x, start.y - pixels * i / steps, 0);
            sync (display, 0);
            testsupport::pumpMessages (10);
        }
        button (display, 1, 0, 0);
        settle();
    }

    /** A press and release sent together, before the program has seen either (a quick click). */
    void clickAt (juce::Point<int> point)
    {
        motion (display, -1, point.x, point.y, 0);
        button (display, 1, 1, 0);
        button (display, 1, 0, 0);
        settle();
    }

    /** Types the text's characters and then Return, when wanted. */
    void type (const juce::String& text, bool thenReturn)
    {
        for (auto character : text)
            press (juce::String::charToString (character));
        if (thenReturn)
            press ("Return");
    }

private:
    void press (const juce::String& keyName)
    {
        const auto keysym = stringToKeysym (keyName.toRawUTF8());
        const auto keycode = keysymToKeycode (display, keysym);
        key (display, keycode, 1, 0);
        key (display, keycode, 0, 0);
        settle();
    }

    void settle()
    {
        sync (display, 0);
        testsupport::pumpMessages (60);
    }

    using Display = void;
    using OpenDisplay = Display* (*) (const char*);
    using CloseDisplay = int (*) (Display*);
    using Sync = int (*) (Display*, int);
    using StringToKeysym = unsigned long (*) (const char*);
    using KeysymToKeycode = unsigned char (*) (Display*, unsigned long);
    using FakeMotion = int (*) (Display*, int, int, int, unsigned long);
    using FakeButton = int (*) (Display*, unsigned int, int, unsigned long);
    using FakeKey = int (*) (Display*, unsigned int, int, unsigned long);

    juce::DynamicLibrary x11, xtest;
    OpenDisplay openDisplay = nullptr;
    CloseDisplay closeDisplay = nullptr;
    Sync sync = nullptr;
    StringToKeysym stringToKeysym = nullptr;
    KeysymToKeycode keysymToKeycode = nullptr;
    FakeMotion motion = nullptr;
    FakeButton button = nullptr;
    FakeKey key = nullptr;
    Display* display = nullptr;
};

class TwoHostedEditors : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (! hostededitor::hasDisplay())
            GTEST_SKIP() << "needs an X display: run the tests under xvfb-run";
        if (! input.isAvailable())
            GTEST_SKIP() << "needs the X test extension (libXtst)";
        if (! juce::File ("/usr/bin/xvfb-run").existsAsFile())
            GTEST_SKIP() << "needs xvfb-run for a screen of its own";
        // The real pointer and keyboard focus: other programs on a shared display move them too.
        const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
        if (! uitest::onScreenOfItsOwn ("ORVALENT_TWO_EDITORS_OWN_SCREEN",
                                        juce::String (test->test_suite_name()) + "." + test->name(), "2000x1100x24"))
        {
            ranOnAScreenOfItsOwn = true;
            return;
        }
        hostededitor::ignoreXErrorsAsHostsDo();
        ASSERT_TRUE (probe.isAvailable()) << "the bundle exports no editor probe";
        ASSERT_NE (module.getFactory(), nullptr) << "the bundle did not load";

        const std::array<juce::Point<int>, 2> places { { { 20, 20 }, { 1000, 60 } } };
        for (size_t i = 0; i < hosted.size(); ++i)
        {
            hosted[i] = std::make_unique<embeddinghost::Instance> (module, runLoop, places[i]);
            ASSERT_TRUE (hosted[i]->isOpen()) << "editor " << i << " did not open";
        }
        testsupport::pumpMessages (500);

        const auto control = probe.findControl (feedbackId);
        ASSERT_FALSE (control.isVoid()) << "no FEEDBACK knob on the editor";
        knobArea = juce::Rectangle<int>::fromString (control["area"].toString());
        ASSERT_FALSE (knobArea.isEmpty());
        feedbackParameter = hosted[0]->findParameter (control["name"].toString());
        ASSERT_NE (feedbackParameter, (Steinberg::Vst::ParamID) -1);
    }

    void TearDown() override
    {
        for (auto& one : hosted)
            one.reset();
        testsupport::pumpMessages (100);
    }

    double feedbackValue (size_t which) { return hosted[which]->getValue (feedbackParameter); }

    /** The host's position for a value typed into the knob. */
    double positionFor (size_t which, const juce::String& text)
    {
        return hosted[which]->getValueForText (feedbackParameter, text);
    }

    /** Where on the screen a point of the FEEDBACK knob lies in an editor (the editor fills its host window). */
    juce::Point<int> onScreen (size_t which, juce::Point<int> inKnob)
    {
        return hosted[which]->getScreenPosition() + knobArea.getPosition() + inKnob;
    }

    /** The knob's number: a click there opens the field for typing a value. */
    juce::Point<int> number (size_t which) { return onScreen (which, knobArea.withZeroOrigin().getCentre()); }

    /** The knob's ring above the number: a drag there turns the knob. */
    juce::Point<int> ring (size_t which)
    {
        const auto centre = knobArea.withZeroOrigin().getCentre();
        return onScreen (which,
                         { centre.x, centre.y - juce::jmin (knobArea.getWidth(), knobArea.getHeight()) * 2 / 5 });
    }

    /** The bottom bar's language button, which opens the language menu. */
    juce::Point<int> languageButton (size_t which)
    {
        return hosted[which]->getScreenPosition() + juce::Point<int> (109, 760);
    }

    /** A spot of the editor away from every control (the navigation rail's empty lower part). */
    juce::Point<int> quietSpot (size_t which)
    {
        return hosted[which]->getScreenPosition() + juce::Point<int> (70, 450);
    }

    // The case ran in a child process on a display of its own, whose result is this one's.
    bool ranOnAScreenOfItsOwn = false;
    FakeInput input;
    hostededitor::EditorProbe probe;
    embeddinghost::Module module { vst3test::getProbeBundle() };
    embeddinghost::RunLoop runLoop;
    std::array<std::unique_ptr<embeddinghost::Instance>, 2> hosted;
    Steinberg::Vst::ParamID feedbackParameter = 0;
    juce::Rectangle<int> knobArea;
};

constexpr double valueTolerance = 1.0e-3;

TEST_F (TwoHostedEditors, ADragAfterAJumpMovesOnlyTheEditorUnderThePointer)
{
    if (ranOnAScreenOfItsOwn)
        return;
    for (const auto& [from, to] : { std::pair<size_t, size_t> { 0, 1 }, std::pair<size_t, size_t> { 1, 0 } })
    {
        SCOPED_TRACE ("from editor " + juce::String ((int) from) + " to editor " + juce::String ((int) to));
        // The pointer last used in the first editor: moved there as a mouse moves and a knob dragged.
        input.moveTo (quietSpot (from), ring (from));
        input.dragUp (ring (from), 20);
        const auto fromBefore = feedbackValue (from);
        const auto toBefore = feedbackValue (to);

        input.jumpTo (ring (to));
        input.dragUp (ring (to), 30);

        EXPECT_GT (feedbackValue (to), toBefore + 0.01) << "the knob under the pointer did not turn";
        EXPECT_NEAR (feedbackValue (from), fromBefore, valueTolerance) << "the other instance's knob turned";
    }
}

TEST_F (TwoHostedEditors, AFieldLeftOpenInOneEditorTakesNothingFromTheOther)
{
    if (ranOnAScreenOfItsOwn)
        return;
    for (const auto& [open, other] : { std::pair<size_t, size_t> { 0, 1 }, std::pair<size_t, size_t> { 1, 0 } })
    {
        SCOPED_TRACE ("field open in editor " + juce::String ((int) open));
        // A value typed into one editor's field, which is left open.
        input.clickAt (number (open));
        input.type ("8", false);
        const auto otherBefore = feedbackValue (other);

        // A jump to the other editor and a drag there turns that editor's knob only.
        input.jumpTo (ring (other));
        input.dragUp (ring (other), 30);
        EXPECT_GT (feedbackValue (other), otherBefore + 0.01) << "the knob under the pointer did not turn";
        // The open field kept what was typed into it, nothing the drag did.
        EXPECT_NEAR (feedbackValue (open), positionFor (open, "8"), valueTolerance);

        // The keys typed next go to the field the click opens in the other editor.
        input.clickAt (number (other));
        input.type ("9", true);
        EXPECT_NEAR (feedbackValue (other), positionFor (other, "9"), valueTolerance);
        EXPECT_NEAR (feedbackValue (open), positionFor (open, "8"), valueTolerance);
    }
}

TEST_F (TwoHostedEditors, TypedValuesArriveInEveryEditorAfterTheFocusWasElsewhere)
{
    if (ranOnAScreenOfItsOwn)
        return;
    // A host window of its own with a text field, standing for the host's transport or track name.
    juce::TextEditor hostField;
    hostField.setSize (300, 30);
    juce::DocumentWindow hostWindow ("Transport", juce::Colours::grey, 0, true);
    hostWindow.setUsingNativeTitleBar (false);
    hostWindow.setTitleBarHeight (0);
    hostWindow.setContentNonOwned (&hostField, true);
    hostWindow.setTopLeftPosition (400, 900);
    hostWindow.setVisible (true);
    hostededitor::drainMessages();
    const auto hostFieldCentre = hostField.getScreenBounds().getCentre();

    const std::array<const char*, 3> values { { "12", "7", "15" } };
    for (size_t round = 0; round < values.size(); ++round)
    {
        for (size_t which = 0; which < hosted.size(); ++which)
        {
            SCOPED_TRACE ("round " + juce::String ((int) round) + ", editor " + juce::String ((int) which));
            // The keyboard focus last in the host's own window.
            input.clickAt (hostFieldCentre);
            input.type ("x", false);

            const auto otherBefore = feedbackValue (1 - which);
            input.clickAt (number (which));
            input.type (values[round], true);
            EXPECT_NEAR (feedbackValue (which), positionFor (which, values[round]), valueTolerance);
            EXPECT_NEAR (feedbackValue (1 - which), otherBefore, valueTolerance);
        }
    }
    EXPECT_TRUE (hostField.getText().containsOnly ("x")) << "keys meant for an editor reached the host's field";
    hostWindow.clearContentComponent();
}

TEST_F (TwoHostedEditors, ATooltipGoesWhenTheHostHidesItsEditor)
{
    if (ranOnAScreenOfItsOwn)
        return;
    for (size_t which = 0; which < hosted.size(); ++which)
    {
        SCOPED_TRACE ("editor " + juce::String ((int) which));
        // The pointer resting on the knob until its tooltip shows.
        input.moveTo (quietSpot (which), number (which));
        testsupport::pumpMessages (1500);
        ASSERT_EQ ((int) probe.op ("windows")["tooltips"], 1) << "no tooltip after the rest";

        // The host closes its window by hiding it; the editor lives on, the pointer has not moved.
        hosted[which]->setHostWindowVisible (false);
        testsupport::pumpMessages (600);
        EXPECT_EQ ((int) probe.op ("windows")["tooltips"], 0) << "the tooltip stayed on screen";

        hosted[which]->setHostWindowVisible (true);
        testsupport::pumpMessages (300);
    }
}

TEST_F (TwoHostedEditors, AClosedEditorLeavesNoWindowBehind)
{
    if (ranOnAScreenOfItsOwn)
        return;
    ASSERT_EQ ((int) probe.op ("windows")["editors"], 2);
    for (int round = 0; round < 4; ++round)
    {
        SCOPED_TRACE ("round " + juce::String (round));
        const size_t which = (size_t) round % hosted.size();
        // A tooltip showing, a value field open, or the language menu open in the editor when the host closes it.
        input.moveTo (quietSpot (which), number (which));
        testsupport::pumpMessages (1500);
        if (round < 2)
        {
            input.clickAt (number (which));
            input.type ("1", false);
        }
        else
        {
            input.clickAt (languageButton (which));
            testsupport::pumpMessages (300);
            ASSERT_EQ ((int) probe.op ("windows")["modal"], 1) << "the language menu did not open";
        }
        hosted[which].reset();
        testsupport::pumpMessages (200);

        const auto windows = probe.op ("windows");
        EXPECT_EQ ((int) windows["editors"], 1);
        EXPECT_EQ ((int) windows["desktop"], 1) << "a window of the closed editor stayed on the desktop";
        EXPECT_EQ ((int) windows["modal"], 0) << "a menu of the closed editor stayed modal";

        hosted[which] = std::make_unique<embeddinghost::Instance> (
            module, runLoop, which == 0 ? juce::Point<int> (20, 20) : juce::Point<int> (1000, 60));
        ASSERT_TRUE (hosted[which]->isOpen());
        testsupport::pumpMessages (300);
    }
}
} // namespace twoeditors
