#include "DamagedConfiguration.h"
#include "plugin/HostedEditor.h"

#include <gtest/gtest.h>

// The built bundle in a host whose user has a damaged configuration folder: every file the plug-in reads is
// damaged one way (the damage named by ORVALENT_DAMAGE; one CTest entry per damage, each in a process of its
// own, so the module loads fresh). The host loads the plug-in, opens and closes its editor while audio
// runs, and round-trips its state into a second instance; nothing of the user's is lost.

namespace damagedhost
{
TEST (DamagedConfigInHost, TheHostLoadsOpensAndRestoresThePlugInAndNothingIsLost)
{
    const auto damageName = juce::SystemStats::getEnvironmentVariable ("ORVALENT_DAMAGE", {});
    const auto* damage = damagedfiles::find (damageName);
    ASSERT_NE (damage, nullptr) << "ORVALENT_DAMAGE names no damage: \"" << damageName << "\"";
    if (! hostededitor::hasDisplay())
        GTEST_SKIP() << "needs an X display: run the tests under xvfb-run";
    hostededitor::ignoreXErrorsAsHostsDo();

    // Every file of the plug-in's configuration, in the test process's own HOME, before the module loads.
    auto entries = damagedfiles::pluginConfiguration();
    for (auto& entry : entries)
    {
        ASSERT_NE (entry.file, juce::File());
        entry.damage (*damage);
    }

    auto instance = vst3test::createInstance();
    ASSERT_NE (instance, nullptr);
    instance->prepareToPlay (48000.0, 256);

    const auto cutoff = vst3test::findParameter (*instance, "Crossfeed Lowpass Fc");
    ASSERT_GE (cutoff, 0);
    {
        hostededitor::AudioThread audio (*instance);
        {
            hostededitor::OpenEditor open (*instance);
            ASSERT_NE (open.editor, nullptr);
            EXPECT_GT (open.editor->getWidth(), 100);
            instance->getParameters()[cutoff]->setValueNotifyingHost (0.25f);
            testsupport::pumpMessages (100);
        }
        testsupport::pumpUntil ([&] { return audio.blocksProcessed.load() > 20; });
        EXPECT_FALSE (audio.badOutput.load());
    }

    juce::MemoryBlock chunk;
    instance->getStateInformation (chunk);
    ASSERT_GT (chunk.getSize(), 0u);
    auto restored = vst3test::createInstance();
    ASSERT_NE (restored, nullptr);
    restored->setStateInformation (chunk.getData(), (int) chunk.getSize());
    testsupport::pumpMessages (50);
    EXPECT_EQ (restored->getParameters()[cutoff]->getCurrentValueAsText(),
               instance->getParameters()[cutoff]->getCurrentValueAsText());
    {
        hostededitor::OpenEditor open (*restored);
        EXPECT_NE (open.editor, nullptr);
    }

    restored.reset();
    instance->releaseResources();
    instance.reset();
    testsupport::pumpMessages (50);

    for (const auto& entry : entries)
        EXPECT_TRUE (entry.survives()) << entry.file.getFullPathName() << " lost its damaged bytes";
}
} // namespace damagedhost
