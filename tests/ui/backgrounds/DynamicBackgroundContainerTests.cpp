/*
 * Checks when the background container counts as paused and when it may replace its live style by
 * a still image. A small processor supplies the parameter state, and each container is built on
 * that state together with the owner's own pause flag. The snapshot test then follows the owner's
 * order of calls through to painting and looks at the resulting pixel.
 */
#include "ParameterHostProcessor.h"
#include "ui/backgrounds/DynamicBackgroundContainer.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
// A processor with nothing but the two background parameters (or none).
struct BackgroundParameters : public testsupport::ParameterHostProcessor
{
    // The flag leaves out both parameters, the style as well as the pause, so the container meets
    // an empty state.
    explicit BackgroundParameters (bool withPauseParameter)
        : state (*this, nullptr, "STATE",
                 withPauseParameter ? layout() : juce::AudioProcessorValueTreeState::ParameterLayout())
    {
    }

    static juce::AudioProcessorValueTreeState::ParameterLayout layout()
    {
        juce::AudioProcessorValueTreeState::ParameterLayout parameters;
        parameters.add (std::make_unique<juce::AudioParameterChoice> (
            juce::ParameterID { "backgroundStyle", 1 }, "Background", juce::StringArray { "Waves", "Plain" }, 0));
        parameters.add (std::make_unique<juce::AudioParameterBool> (juce::ParameterID { "bgAnimationPaused", 1 },
                                                                    "Pause background", false));
        return parameters;
    }

    void setPaused (bool paused)
    {
        // The parameter must exist, as getParameter gives null for an unknown ID; the test below
        // calls this just for processors built with it. The value is normalised, 1 for on and 0
        // for off.
        state.getParameter ("bgAnimationPaused")->setValueNotifyingHost (paused ? 1.0f : 0.0f);
    }

    const juce::String getName() const override { return "test"; }

    juce::AudioProcessorValueTreeState state;
};
} // namespace

TEST (DynamicBackgroundContainer, StartsWithASquareClipOfRadius15AndNoSnapshot)
{
    BackgroundParameters processor (true);
    DynamicBackgroundContainer container (processor.state, true);
    EXPECT_FALSE (container.roundedClip);
    EXPECT_FLOAT_EQ (container.cornerRadius, 15.0f);
    EXPECT_FALSE (container.isShowingSnapshot());
    EXPECT_FALSE (container.getSnapshot().isValid());
}

TEST (DynamicBackgroundContainer, PausedFollowsTheOwnerAndTheParameter)
{
    struct Case
    {
        const char* what;
        bool withParameter, pausedByOwner, parameterPaused, expected;
    };
    // Any one reason is enough to pause: the owner, the parameter being on, or the parameter not
    // being there at all.
    const Case cases[] {
        { "paused by the owner", true, true, false, true },
        { "parameter off", true, false, false, false },
        { "parameter on", true, false, true, true },
        { "parameter missing", false, false, false, true },
    };
    for (const auto& c : cases)
    {
        BackgroundParameters processor (c.withParameter);
        if (c.withParameter)
            processor.setPaused (c.parameterPaused);
        // Built after the parameter was set, so the container has to pick up the present value by
        // itself rather than wait for a change.
        DynamicBackgroundContainer container (processor.state, c.pausedByOwner);
        EXPECT_EQ (container.isAnimationPaused(), c.expected) << c.what;
    }
}

TEST (DynamicBackgroundContainer, CaptureSnapshotOnlyWhilePausedAndAtLeastOnePixel)
{
    BackgroundParameters processor (true);

    DynamicBackgroundContainer running (processor.state, false);
    // A proper size, so that the missing pause is what prevents the snapshot; the next container
    // is paused but has no width.
    running.setSize (100, 60);
    running.captureSnapshot();
    EXPECT_FALSE (running.isShowingSnapshot());

    DynamicBackgroundContainer empty (processor.state, true);
    empty.setSize (0, 60);
    empty.captureSnapshot();
    EXPECT_FALSE (empty.isShowingSnapshot());

    // The owner's sequence: rounded clip on, apply, capture.
    DynamicBackgroundContainer paused (processor.state, true);
    paused.setSize (100, 60);
    paused.roundedClip = true;
    paused.cornerRadius = 15.0f;
    paused.applyRoundedClip();
    paused.captureSnapshot();
    EXPECT_TRUE (paused.isShowingSnapshot());
    EXPECT_EQ (paused.getSnapshot().getBounds(), juce::Rectangle<int> (0, 0, 100, 60));

    // Painting draws the still image of the style over the backdrop.
    juce::Image image (juce::Image::ARGB, 100, 60, true);
    juce::Graphics g (image);
    // The red backdrop shows whether anything was painted at all. The pixel compared is the
    // centre, well away from the corners rounded by 15.
    g.fillAll (juce::Colours::red);
    paused.paintEntireComponent (g, false);
    EXPECT_EQ (image.getPixelAt (50, 30).getARGB(), paused.getSnapshot().getPixelAt (50, 30).getARGB());
    EXPECT_NE (image.getPixelAt (50, 30).getARGB(), 0xffff0000u);
}
