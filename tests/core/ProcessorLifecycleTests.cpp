#include "core/NEVOLimiterAudioProcessor.h"
#include "services/TaskDispatcherServices.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

namespace
{
std::unique_ptr<NEVOLimiterAudioProcessor> makeProcessor()
{
    return std::unique_ptr<NEVOLimiterAudioProcessor> (
        dynamic_cast<NEVOLimiterAudioProcessor*> (createPluginFilter()));
}
} // namespace

TEST (ProcessorLifecycle, AnswersTheHostWithItsFixedIdentity)
{
    auto processor = makeProcessor();
    ASSERT_NE (processor, nullptr);
    EXPECT_EQ (processor->getName(), "Orvalent Crossfeed 2");
    EXPECT_DOUBLE_EQ (processor->getTailLengthSeconds(), 0.02);
    EXPECT_EQ (processor->getNumPrograms(), 1);
    EXPECT_EQ (processor->getCurrentProgram(), 0);
    EXPECT_TRUE (processor->getProgramName (0).isEmpty());
    EXPECT_FALSE (processor->acceptsMidi());
    EXPECT_FALSE (processor->producesMidi());
    EXPECT_FALSE (processor->isMidiEffect());
    EXPECT_TRUE (processor->hasEditor());
    EXPECT_EQ (processor->getBypassParameter(), nullptr);

    ASSERT_EQ (processor->getBusCount (true), 1);
    ASSERT_EQ (processor->getBusCount (false), 1);
    EXPECT_EQ (processor->getBus (true, 0)->getName(), "Input");
    EXPECT_EQ (processor->getBus (false, 0)->getName(), "Output");
    EXPECT_EQ (processor->getBus (true, 0)->getDefaultLayout(), juce::AudioChannelSet::stereo());
    EXPECT_EQ (processor->getBus (false, 0)->getDefaultLayout(), juce::AudioChannelSet::stereo());
    EXPECT_EQ (processor->getParameters().size(), 285);
}
