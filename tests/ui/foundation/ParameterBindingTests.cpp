/*
 * Checks that controls tied to parameters by bindParameter stay in step with them in both
 * directions, including when a change or the binding itself comes from another thread. The fixture
 * owns a small parameter tree; a test binds controls to it, changes one side, runs the message
 * loop and looks at the other side. Where a test checks before pumping, it separates what must
 * happen at once from what may arrive later through the loop.
 */
#include "ParameterHostProcessor.h"
#include "TestSupport.h"
#include "ui/graphs/GraphPanelTestSupport.h"
#include "ui/foundation/ParameterBinding.h"

#include <gtest/gtest.h>

#include <functional>
#include <thread>
#include <vector>

namespace bindingtest
{
/** Records what a host would see of a parameter: values and gesture edges, in order. */
struct HostView : juce::AudioProcessorParameter::Listener
{
    // The "value " prefix is what the gesture test looks for between the two edges.
    void parameterValueChanged (int, float value) override { events.push_back ("value " + juce::String (value, 4)); }
    void parameterGestureChanged (int, bool starting) override { events.push_back (starting ? "begin" : "end"); }
    std::vector<juce::String> events;
};

struct ParameterBindingFixture : ::testing::Test
{
    // Static because it runs inside the initialiser of the tree member, while the fixture is still
    // being built.
    static juce::AudioProcessorValueTreeState::ParameterLayout layout()
    {
        juce::AudioProcessorValueTreeState::ParameterLayout parameters;
        // The default lies slightly off the 0.001 grid, so a control that snaps it and writes it
        // back changes the stored number, and an exact comparison notices.
        parameters.add (std::make_unique<juce::AudioParameterFloat> (
            juce::ParameterID { "smoother", 1 }, "Smoother", juce::NormalisableRange<float> (0.001f, 1.0f, 0.001f),
            0.90000004f));
        // The skew of 0.5 makes the normalised scale nonlinear: 0.5 gives 20 + 0.25 * 7980 = 2015,
        // not the midpoint 4010. Tests therefore go through convertTo0to1 instead of scaling by
        // hand.
        parameters.add (std::make_unique<juce::AudioParameterFloat> (
            juce::ParameterID { "cutoff", 1 }, "Cutoff", juce::NormalisableRange<float> (20.0f, 8000.0f, 1.0f, 0.5f),
            700.0f));
        parameters.add (
            std::make_unique<juce::AudioParameterBool> (juce::ParameterID { "regulate", 1 }, "Regulate", true));
        // Three choices normalise to 0.0, 0.5 and 1.0 for indices 0, 1 and 2. The tests below pass
        // these numbers directly; adding a choice would shift them.
        parameters.add (std::make_unique<juce::AudioParameterChoice> (
            juce::ParameterID { "rate", 1 }, "Rate", juce::StringArray { "OFF", "176/192", "352/384" }, 2));
        return parameters;
    }

    juce::RangedAudioParameter& parameter (const char* id) { return *tree.getParameter (id); }
    // getValue is normalised to 0..1; this turns it back into the parameter's own units, such as
    // 700 for cutoff or 2 for the third rate.
    float plain (const char* id) { return parameter (id).convertFrom0to1 (parameter (id).getValue()); }

    /** Runs the function on another thread holding the message manager's lock, as a VST3 host on Linux builds
        an editor, while this (the message) thread keeps its loop running. */
    static void runOnAnotherThreadUnderTheLock (const std::function<void()>& function)
    {
        std::atomic<bool> done { false };
        std::thread thread (
            [&]
            {
                {
                    // The lock is granted only when the message thread gives way, which it does
                    // while dispatching messages. The inner scope releases it before done is set.
                    const juce::MessageManagerLock lock;
                    function();
                }
                done = true;
            });
        // Must come before join: joining first would stop the loop, the lock would never be
        // granted and both threads would wait for ever.
        testsupport::pumpUntil ([&] { return done.load(); }, 10000);
        thread.join();
    }

    static void addMenuItems (juce::ComboBox& comboBox)
    {
        // Item ids start at 1 because a ComboBox uses 0 for no selection. The order matches the
        // choices of "rate", so item index and choice index are equal.
        comboBox.addItem ("OS: OFF", 1);
        comboBox.addItem ("OS: 176/192", 2);
        comboBox.addItem ("OS: 352/384", 3);
    }

    testsupport::ParameterHostProcessor processor;
    juce::UndoManager undoManager;
    // Declared last because it refers to processor and undoManager, which must be built before it
    // and destroyed after it.
    juce::AudioProcessorValueTreeState tree { processor, &undoManager, "Test", layout() };
};

} // namespace bindingtest

using bindingtest::ParameterBindingFixture;

TEST_F (ParameterBindingFixture, BuiltOnAnotherThreadUnderTheLockShowsValuesAtOnceAndWritesNothing)
{
    // The controls are declared before the bindings, so at the end of the test the bindings are
    // destroyed first, while their controls still exist.
    std::unique_ptr<juce::Slider> knob;
    std::unique_ptr<juce::ToggleButton> toggle;
    std::unique_ptr<juce::ComboBox> menu;
    std::vector<std::unique_ptr<SliderParameterBinding>> sliderBindings;
    std::unique_ptr<ButtonParameterBinding> buttonBinding;
    std::unique_ptr<ComboBoxParameterBinding> menuBinding;
    double knobShown = 0.0;
    bool toggleShown = false;
    int menuShown = -1;

    runOnAnotherThreadUnderTheLock (
        [&]
        {
            // Placeholders with queued notifications, as controls set them before they are bound.
            knob = std::make_unique<juce::Slider>();
            knob->setRange (0.0, 1.0, 0.01);
            // Both placeholders, 0.5 here and index 0 in the menu, differ from the defaults 700
            // and 2, so one that leaks into a parameter is visible.
            knob->setValue (0.5, juce::sendNotificationAsync);
            toggle = std::make_unique<juce::ToggleButton>();
            menu = std::make_unique<juce::ComboBox>();
            addMenuItems (*menu);
            menu->setSelectedItemIndex (0, juce::sendNotificationAsync);

            sliderBindings.push_back (bindParameter (tree, "cutoff", *knob));
            buttonBinding = bindParameter (tree, "regulate", *toggle);
            menuBinding = bindParameter (tree, "rate", *menu);
            // Read while the lock is still held, before the loop can deliver anything: the binding
            // itself must have set these values.
            knobShown = knob->getValue();
            toggleShown = toggle->getToggleState();
            menuShown = menu->getSelectedItemIndex();
        });

    EXPECT_DOUBLE_EQ (knobShown, 700.0);
    EXPECT_TRUE (toggleShown);
    EXPECT_EQ (menuShown, 2);

    // Now the loop delivers the notifications queued before binding; neither the parameters nor
    // the controls may move.
    testsupport::pumpMessages (50);
    EXPECT_FLOAT_EQ (plain ("cutoff"), 700.0f) << "a queued placeholder reached the parameter";
    EXPECT_EQ (plain ("rate"), 2.0f);
    EXPECT_TRUE (parameter ("regulate").getValue() > 0.5f);
    EXPECT_EQ (knob->getValue(), 700.0);
    EXPECT_EQ (menu->getSelectedItemIndex(), 2);
}

TEST_F (ParameterBindingFixture, AValueBetweenStepsIsShownAndNotWrittenBack)
{
    const auto before = parameter ("smoother").getValue();
    juce::Slider knob;
    // A step of 0.01 alone would print two decimals. The expected "0.900" shows that binding
    // replaces the formatting set here.
    knob.setRange (0.0, 1.0, 0.01);
    knob.setValue (0.5, juce::sendNotificationAsync);
    auto binding = bindParameter (tree, "smoother", knob);
    EXPECT_NEAR (knob.getValue(), 0.9, 1.0e-6);
    EXPECT_EQ (knob.getTextFromValue (knob.getValue()), "0.900");

    testsupport::pumpMessages (50);
    // Compared exactly, since a write-back after snapping to 0.001 would differ only in the last
    // bits.
    EXPECT_EQ (parameter ("smoother").getValue(), before) << "the shown value was sent back";
}

TEST_F (ParameterBindingFixture, ChangesFromAnotherThreadArriveThroughTheLoop)
{
    juce::Slider knob;
    auto binding = bindParameter (tree, "cutoff", knob);

    // The thread is joined without running the loop, so the knob must still show 700 right
    // afterwards.
    std::thread ([&] { parameter ("cutoff").setValueNotifyingHost (parameter ("cutoff").convertTo0to1 (1234.0f)); })
        .join();
    EXPECT_EQ (knob.getValue(), 700.0) << "a control was touched outside the message thread";
    EXPECT_TRUE (testsupport::pumpUntil ([&] { return knob.getValue() == 1234.0; }));

    parameter ("cutoff").setValueNotifyingHost (parameter ("cutoff").convertTo0to1 (2000.0f));
    EXPECT_EQ (knob.getValue(), 2000.0) << "on the message thread a change shows at once";
}

TEST_F (ParameterBindingFixture, ALateNotificationFromAnotherThreadShowsTheValueNow)
{
    // A host thread reports an older value after a newer one was set and shown here.
    juce::Slider knob;
    auto binding = bindParameter (tree, "cutoff", knob);
    parameter ("cutoff").setValueNotifyingHost (parameter ("cutoff").convertTo0to1 (2000.0f));
    // This call tells the listeners 300 but leaves the stored value at 2000. The binding must
    // therefore read the parameter when the message arrives instead of trusting the reported
    // number.
    std::thread (
        [&] { parameter ("cutoff").sendValueChangedMessageToListeners (parameter ("cutoff").convertTo0to1 (300.0f)); })
        .join();
    testsupport::pumpMessages (50);
    EXPECT_EQ (knob.getValue(), 2000.0);
}

TEST_F (ParameterBindingFixture, ALateNotificationOfTheShownValueLeavesAQueuedChoiceAlone)
{
    // A host thread repeats the value shown; the user picks another item, whose change arrives through the
    // loop as a popup menu's does. The late repeat must not put the old item back before the choice lands.
    juce::ComboBox menu;
    addMenuItems (menu);
    auto binding = bindParameter (tree, "rate", menu);
    ASSERT_EQ (menu.getSelectedItemIndex(), 2);
    // Clears messages left from binding, so that what follows is queued in a known order.
    testsupport::pumpMessages (20);

    // 1.0 is index 2, the item already shown. This repeat is sent before the user's choice is
    // queued.
    std::thread ([&] { parameter ("rate").setValueNotifyingHost (1.0f); }).join();
    menu.setSelectedItemIndex (0, juce::sendNotificationAsync);
    testsupport::pumpMessages (50);

    EXPECT_EQ (menu.getSelectedItemIndex(), 0);
    EXPECT_EQ (parameter ("rate").getValue(), 0.0f);

    // A new value from a host thread still replaces what the control shows.
    std::thread ([&] { parameter ("rate").setValueNotifyingHost (0.5f); }).join();
    // 0.5 is index 1, the middle of the three choices.
    EXPECT_TRUE (testsupport::pumpUntil ([&] { return menu.getSelectedItemIndex() == 1; }));
}

TEST_F (ParameterBindingFixture, DragsClicksAndMenuChoicesReachTheParameterAsGestures)
{
    bindingtest::HostView host;
    juce::Slider knob (juce::Slider::LinearVertical, juce::Slider::NoTextBox);
    knob.setBounds (0, 0, 40, 200);
    juce::ToggleButton toggle;
    juce::ComboBox menu;
    addMenuItems (menu);
    auto knobBinding = bindParameter (tree, "smoother", knob);
    auto toggleBinding = bindParameter (tree, "regulate", toggle);
    auto menuBinding = bindParameter (tree, "rate", menu);

    struct Case
    {
        const char* id;
        std::function<void()> move;
    };
    // Each move leads away from the default: the toggle starts on and the menu starts at index 2,
    // so the value is bound to differ afterwards.
    const Case cases[] = {
        { "smoother",
          [&]
          {
              const juce::Point<float> from { 20.0f, 100.0f };
              knob.mouseDown (graphpaneltest::mouseEvent (knob, from, from, true));
              knob.mouseDrag (graphpaneltest::mouseEvent (knob, from, from.translated (0.0f, 30.0f), true));
              knob.mouseDrag (graphpaneltest::mouseEvent (knob, from, from.translated (0.0f, 60.0f), true));
              knob.mouseUp (graphpaneltest::mouseEvent (knob, from, from.translated (0.0f, 60.0f), false));
          } },
        { "regulate", [&] { toggle.triggerClick(); } },
        { "rate", [&] { menu.setSelectedItemIndex (0, juce::sendNotificationAsync); } },
    };

    for (const auto& testCase : cases)
    {
        SCOPED_TRACE (testCase.id);
        host.events.clear();
        parameter (testCase.id).addListener (&host);
        const auto before = parameter (testCase.id).getValue();
        testCase.move();
        // The click and the menu choice are delivered asynchronously and reach the parameter only
        // once the loop runs.
        testsupport::pumpMessages (30);
        // Removed before the checks because a failed ASSERT leaves the test at once, and the tree
        // outlives the local host.
        parameter (testCase.id).removeListener (&host);

        EXPECT_NE (parameter (testCase.id).getValue(), before);
        // Three is the least a gesture can produce: begin, one value, end. It also guards front
        // and back against an empty list.
        ASSERT_GE (host.events.size(), 3u);
        EXPECT_EQ (host.events.front(), "begin");
        EXPECT_EQ (host.events.back(), "end");
        for (size_t i = 1; i + 1 < host.events.size(); ++i)
            EXPECT_TRUE (host.events[i].startsWith ("value")) << host.events[i];
    }
    EXPECT_EQ (menu.getSelectedItemIndex(), 0);
    EXPECT_FALSE (toggle.getToggleState());
}

TEST_F (ParameterBindingFixture, ABoundControlCarriesItsParameterIdForAsLongAsTheBindingLives)
{
    juce::ToggleButton toggle;
    auto binding = bindParameter (tree, "regulate", toggle);
    EXPECT_EQ (toggle.getProperties()[ParameterBinding::boundParameterId].toString(), "regulate");
    // The control outlives its binding here, so the id has to be removed by the binding's
    // destructor.
    binding.reset();
    EXPECT_FALSE (toggle.getProperties().contains (ParameterBinding::boundParameterId));
}
