/*
 * Checks that a drag on the slider adds the distance moved to its value, and that a slider bound
 * to a parameter passes those changes on. The helper drag() calls the mouse handlers directly, so
 * the tests need no window or real pointer. The first test uses a bare slider; the fixture adds a
 * parameter host and a binding, so a drag runs from slider through binding to parameter. Timing
 * matters in the bound tests: one checks the parameter before a message loop has run, the other
 * lets queued updates arrive after the drag.
 */
#include "TestSupport.h"
#include "WidgetParameterHost.h"
#include "ui/graphs/GraphPanelTestSupport.h"

#include "ui/foundation/ParameterBinding.h"
#include "ui/widgets/RelativeDragSlider.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace
{
/** Presses at `pressX`, drags in steps to each of `to` and releases at the last. */
void drag (RelativeDragSlider& slider, float pressX, std::initializer_list<float> to, bool shift = false)
{
    const auto y = (float) slider.getHeight() * 0.5f;
    const juce::Point<float> down { pressX, y };
    const auto keys = shift ? juce::ModifierKeys (juce::ModifierKeys::shiftModifier) : juce::ModifierKeys();
    slider.mouseDown (graphpaneltest::mouseEvent (slider, down, down, true, keys));
    auto at = down;
    // `at` is reassigned inside the call, so after the loop it holds the last position for the
    // release. With an empty `to` it stays at the press point, which makes the gesture a plain
    // click.
    for (auto x : to)
        slider.mouseDrag (graphpaneltest::mouseEvent (slider, down, at = { x, y }, true, keys));
    slider.mouseUp (graphpaneltest::mouseEvent (slider, down, at, false, keys));
}

// Keeps value changes and gesture marks in one list, so that a test can check their order as well
// as their presence.
struct GestureRecorder : juce::AudioProcessorParameter::Listener
{
    void parameterValueChanged (int, float value) override { events.push_back ("value " + juce::String (value, 3)); }
    void parameterGestureChanged (int, bool starting) override { events.push_back (starting ? "begin" : "end"); }
    std::vector<juce::String> events;
};

juce::AudioProcessorValueTreeState::ParameterLayout yawLayout()
{
    juce::AudioProcessorValueTreeState::ParameterLayout layout;
    layout.add (std::make_unique<juce::AudioParameterFloat> (
        juce::ParameterID { "yaw", 1 }, "Yaw", juce::NormalisableRange<float> (-180.0f, 180.0f, 0.1f), -60.0f));
    return layout;
}

/** A view slider bound to a yaw parameter, 200 px wide. */
struct BoundRelativeDragSlider : ::testing::Test
{
    BoundRelativeDragSlider() { slider.setBounds (0, 0, 200, 20); }

    widgettest::WidgetParameterHost host { yawLayout() };
    // The ID must match the one in yawLayout(): getParameter() returns null for an unknown ID, and
    // this line dereferences the result.
    juce::RangedAudioParameter& parameter = *host.state.getParameter ("yaw");
    RelativeDragSlider slider;
    // Declared last, so it is destroyed first, while the slider and the host state it was made
    // from still exist.
    std::unique_ptr<SliderParameterBinding> binding = bindParameter (host.state, "yaw", slider);
};
} // namespace

TEST (RelativeDragSlider, MovesByTheDistanceDraggedNotToThePointer)
{
    RelativeDragSlider slider;
    slider.setRange (-180.0, 180.0, 0.1);
    slider.setBounds (0, 0, 200, 20);
    slider.setValue (-60.0, juce::dontSendNotification);

    struct Case
    {
        float pressX;
        std::initializer_list<float> to;
        bool shift;
        double expected;
    };
    // 180 px cover the range (360), Shift makes it 818 px; a press far from the thumb does not jump there.
    const Case cases[] = { { 190.0f, {}, false, -60.0 },
                           { 150.0f, { 160.0f, 195.0f }, false, 30.0 },
                           { 20.0f, { 10.0f }, false, -80.0 },
                           { 100.0f, { 122.0f }, true, -50.3 },
                           { 10.0f, { 180.0f, 190.0f }, false, 180.0 } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE ("press at " + juce::String (c.pressX) + (c.shift ? " with Shift" : ""));
        // Starts each row from the same value, since the previous drag has moved it.
        slider.setValue (-60.0, juce::dontSendNotification);
        drag (slider, c.pressX, c.to, c.shift);
        // Half the 0.1 interval plus a little slack for floating point.
        EXPECT_NEAR (slider.getValue(), c.expected, 0.051);
    }
}

TEST_F (BoundRelativeDragSlider, ADragIsOneGestureThatReachesTheParameterAtOnce)
{
    GestureRecorder recorder;
    parameter.addListener (&recorder);

    drag (slider, 100.0f, { 110.0f, 145.0f });
    // The recorder is a local while the parameter belongs to the fixture, so it is removed before
    // the ASSERT below can leave the test early.
    parameter.removeListener (&recorder);

    // No message loop ran: every step reached the parameter inside one gesture.
    EXPECT_NEAR (parameter.convertFrom0to1 (parameter.getValue()), 30.0f, 0.051f);
    // One begin, at least one value and one end. It also keeps front() and back() away from an
    // empty list.
    ASSERT_GE (recorder.events.size(), 3u);
    EXPECT_EQ (recorder.events.front(), "begin");
    EXPECT_EQ (recorder.events.back(), "end");
    for (size_t i = 1; i + 1 < recorder.events.size(); ++i)
        EXPECT_TRUE (recorder.events[i].startsWith ("value")) << recorder.events[i];
}

TEST_F (BoundRelativeDragSlider, AHostValueQueuedBeforeTheDragDoesNotUndoIt)
{

    // A host thread sets 108 degrees; the binding shows it through the loop, which has not run yet.
    std::thread hostThread ([&] { parameter.setValueNotifyingHost (parameter.convertTo0to1 (108.0f)); });
    // Joined before the drag, so the host's change is certain to come first.
    hostThread.join();
    slider.setValue (108.0, juce::dontSendNotification);

    drag (slider, 100.0f, { 80.0f, 60.0f });
    // The condition is never true, so the loop is pumped up to the limit and a stale 108 would
    // have its chance to arrive. The drag is 40 px to the left: 108 - 80 = 28.
    testsupport::pumpUntil ([] { return false; }, 100);

    EXPECT_NEAR (parameter.convertFrom0to1 (parameter.getValue()), 28.0f, 0.051f);
    EXPECT_NEAR (slider.getValue(), 28.0, 0.051);
}
