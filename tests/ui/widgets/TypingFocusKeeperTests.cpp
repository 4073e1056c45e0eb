#include "PeerInput.h"
#include "TestSupport.h"
#include "ui/DesktopTestSupport.h"
#include "ui/foundation/InterfaceFonts.h"
#include "ui/widgets/RotaryKnobContainer.h"
#include "ui/widgets/TypingFocusKeeper.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace
{
/** A focusable control that counts how often it is given the keyboard focus. */
struct FocusCounter : juce::TextButton
{
    FocusCounter() : juce::TextButton ("earlier") {}
    void focusGained (FocusChangeType cause) override
    {
        juce::TextButton::focusGained (cause);
        ++gains;
    }
    int gains = 0;
};

/**
    A window and its content (the editor the keeper watches) filling it:

        [ earlier ][ field ]     80 by 24 each at y 20, x 20 / 120

    "earlier" stands for the component that held the focus when the window last lost it.
*/
struct KeeperWindow
{
    KeeperWindow()
    {
        window.setBounds (60, 300, 320, 64);
        window.addAndMakeVisible (content);
        content.setBounds (window.getLocalBounds());
        content.addAndMakeVisible (earlier);
        content.addAndMakeVisible (field);
        earlier.setBounds (20, 20, 80, 24);
        field.setBounds (120, 20, 80, 24);
        window.addToDesktop (0);
        window.setVisible (true);
    }

    ~KeeperWindow() { window.removeFromDesktop(); }

    juce::ComponentPeer& peer() const { return *window.getPeer(); }

    static constexpr juce::Point<float> earlierCentre { 60.0f, 32.0f };
    static constexpr juce::Point<float> fieldCentre { 160.0f, 32.0f };

    juce::Component window, content;
    FocusCounter earlier;
    juce::TextEditor field;
    TypingFocusKeeper keeper { content };
};

/** The window loses the keyboard focus while "earlier" holds it; then a click in the field focuses the field. */
void clickFieldAfterTheWindowLostTheFocus (KeeperWindow& w)
{
    w.earlier.grabKeyboardFocus();
    ASSERT_TRUE (w.earlier.hasKeyboardFocus (false));
    w.peer().handleFocusLoss();
    ASSERT_EQ (juce::Component::getCurrentlyFocusedComponent(), nullptr);

    peerinput::click (w.window, KeeperWindow::fieldCentre);
    ASSERT_TRUE (w.field.hasKeyboardFocus (false));
    EXPECT_EQ (w.keeper.getField(), &w.field);
}

/** The window system's focus arrives after the click: the framework hands the focus back to "earlier". */
void windowSystemFocusesTheWindow (KeeperWindow& w)
{
    w.peer().handleFocusGain();
    ASSERT_TRUE (w.earlier.hasKeyboardFocus (false)) << "the framework no longer hands the focus back";
}

class TypingFocusKeeperWindow : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (! uitest::prepareDesktopForWindows())
            GTEST_SKIP() << "needs an X display";
    }
};
} // namespace

TEST_F (TypingFocusKeeperWindow, AfterTheHandBackItGivesTheFocusBackToTheClickedFieldAndTheKeysGoThere)
{
    KeeperWindow w;
    clickFieldAfterTheWindowLostTheFocus (w);
    EXPECT_FALSE (w.keeper.check()) << "the field holds the focus: nothing to give back";

    windowSystemFocusesTheWindow (w);
    EXPECT_FALSE (w.field.hasKeyboardFocus (false));
    EXPECT_EQ (w.peer().getLastFocusedSubcomponent(), &w.earlier);

    EXPECT_TRUE (w.keeper.check());
    EXPECT_TRUE (w.field.hasKeyboardFocus (false));
    peerinput::type (w.window, "7");
    EXPECT_EQ (w.field.getText(), "7");
    EXPECT_FALSE (w.keeper.check());
    EXPECT_TRUE (w.field.hasKeyboardFocus (false));
}

TEST_F (TypingFocusKeeperWindow, WhatTheUserDoesNextEndsTheWatchAndTheFocusStaysWhereItIs)
{
    // Each case ends where a hand-back would leave the focus ("earlier" focused, and the peer's last focused
    // component): a keeper still watching would move the focus to the field.
    struct Case
    {
        const char* name;
        std::function<void (KeeperWindow&)> moveOn, restore;
    };
    const Case cases[] {
        { "a click on the earlier component",
          [] (KeeperWindow& w) { peerinput::click (w.window, KeeperWindow::earlierCentre); }, nullptr },
        { "the field hidden",
          [] (KeeperWindow& w)
          {
              windowSystemFocusesTheWindow (w);
              w.field.setVisible (false);
          },
          [] (KeeperWindow& w) { w.field.setVisible (true); } },
        { "the window losing the focus",
          [] (KeeperWindow& w)
          {
              windowSystemFocusesTheWindow (w);
              w.peer().handleFocusLoss();
          },
          [] (KeeperWindow& w) { windowSystemFocusesTheWindow (w); } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        KeeperWindow w;
        clickFieldAfterTheWindowLostTheFocus (w);
        c.moveOn (w);
        EXPECT_FALSE (w.keeper.check());
        if (c.restore)
            c.restore (w);

        ASSERT_TRUE (w.earlier.hasKeyboardFocus (false));
        ASSERT_EQ (w.peer().getLastFocusedSubcomponent(), &w.earlier);
        EXPECT_FALSE (w.keeper.check());
        EXPECT_EQ (w.keeper.getField(), nullptr);
        EXPECT_TRUE (w.earlier.hasKeyboardFocus (false));
    }
}

TEST_F (TypingFocusKeeperWindow, AKnobsValueFieldKeepsTheTypedValueForTheKnob)
{
    ScopedInterfaceFonts fonts;
    KeeperWindow w;
    RotaryKnobContainer knob ("Cutoff");
    knob.setRange (300.0, 1200.0, 1.0);
    knob.setNumDecimalPlaces (0);
    knob.slider.setValue (700.0, juce::sendNotificationSync);
    w.content.addAndMakeVisible (knob);
    knob.setBounds (220, 0, 70, 64);

    auto& label = knob.getValueLabel();
    const auto labelCentre = w.window.getLocalArea (&label, label.getLocalBounds()).getCentre().toFloat();

    w.earlier.grabKeyboardFocus();
    ASSERT_TRUE (w.earlier.hasKeyboardFocus (false));
    w.peer().handleFocusLoss();
    peerinput::click (w.window, labelCentre);
    auto* field = label.getCurrentTextEditor();
    ASSERT_NE (field, nullptr) << "the click opened no field";
    ASSERT_TRUE (field->hasKeyboardFocus (false));
    EXPECT_EQ (w.keeper.getField(), field);

    windowSystemFocusesTheWindow (w);
    EXPECT_TRUE (w.keeper.check());
    ASSERT_TRUE (field->hasKeyboardFocus (false));

    peerinput::type (w.window, "950");
    EXPECT_EQ (field->getText(), "950");
    // The field passes Return on in a posted message.
    peerinput::press (w.window, juce::KeyPress::returnKey);
    testsupport::deliverPostedCalls();
    EXPECT_EQ (label.getCurrentTextEditor(), nullptr);
    EXPECT_DOUBLE_EQ (knob.slider.getValue(), 950.0);
    EXPECT_EQ (label.getText(), "950");
}

// The whole path through the window system: the keeper's own checks (after the pending events, then on its timer)
// undo the hand-back that the window's focus event makes, with no call from the test. The focus events of other
// programs' windows would interfere, so this runs on a screen of its own.
TEST (TypingFocusKeeperOnScreen, TheWindowSystemsFocusAfterAClickLeavesTheKeysWithTheField)
{
    if (! juce::File ("/usr/bin/xvfb-run").existsAsFile())
        GTEST_SKIP() << "needs xvfb-run for a screen of its own";
    if (! uitest::onScreenOfItsOwn ("ORVALENT_TYPING_FOCUS_OWN_SCREEN", "TypingFocusKeeperOnScreen.*"))
        return;
    ASSERT_TRUE (uitest::prepareDesktopForWindows());

    // The framework reads the window system's events when its connection has data; events that came in with the
    // answer to a request wait in Xlib's queue until then. A window painting brings the server's answer, and the
    // queue with it.
    const auto handleWindowEventsUntil =
        [] (juce::Component& window, const std::function<bool()>& condition, int limitMs = 2000)
    {
        return testsupport::pumpUntil (
            [&]
            {
                window.repaint();
                return condition();
            },
            limitMs);
    };

    // The host's window, where the user was before clicking the editor; it takes no keyboard focus.
    juce::Component host;
    host.setBounds (420, 300, 200, 64);
    host.addToDesktop (0);
    host.setVisible (true);
    KeeperWindow w;

    w.earlier.grabKeyboardFocus();
    ASSERT_TRUE (w.earlier.hasKeyboardFocus (false));
    // The window's own focus event, from that grab, handled first.
    handleWindowEventsUntil (
        w.window, [] { return false; }, 200);
    // The window system moves the focus to the host's window; the editor's window learns of it by its event.
    host.getPeer()->grabFocus();
    ASSERT_TRUE (host.getPeer()->isFocused());
    ASSERT_TRUE (handleWindowEventsUntil (w.window, [&] { return ! w.earlier.hasKeyboardFocus (false); }));
    ASSERT_EQ (w.peer().getLastFocusedSubcomponent(), &w.earlier);

    const auto gainsBefore = w.earlier.gains;
    peerinput::click (w.window, KeeperWindow::fieldCentre);
    ASSERT_TRUE (w.field.hasKeyboardFocus (false));
    EXPECT_TRUE (handleWindowEventsUntil (w.window, [&] { return w.earlier.gains > gainsBefore; }))
        << "the window's focus event should hand the focus back to the earlier component";
    testsupport::pumpMessages (TypingFocusKeeper::checkIntervalMs * 3);
    EXPECT_TRUE (w.field.hasKeyboardFocus (false));
    peerinput::type (w.window, "42");
    EXPECT_EQ (w.field.getText(), "42");
    host.removeFromDesktop();
}
