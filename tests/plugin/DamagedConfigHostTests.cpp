#include "DamagedFiles.h"
#include "core/GraphLayoutSettings.h"
#include "plugin/HostedEditor.h"
#include "presets/Migration.h"
#include "presets/PresetDeletionRecord.h"
#include "presets/PresetFolders.h"
#include "services/StoredSession.h"
#include "ui/foundation/ThemePersistence.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

// The built bundle in a host whose user has a damaged configuration folder: every file the plug-in reads is
// damaged one way (the damage named by ORVALENT_DAMAGE; one CTest entry per damage, each in a process of its
// own, so the module loads fresh). The host loads the plug-in, opens and closes its editor while audio
// runs, and round-trips its state into a second instance; nothing of the user's is lost.

namespace damagedhost
{
using damagedfiles::Format;

struct DamagedEntry
{
    juce::File file;
    Format format;
    juce::MemoryBlock bytes;
    mode_t type = 0;
};

mode_t entryType (const juce::File& file)
{
    struct stat info
    {
    };
    return ::lstat (file.getFullPathName().toRawUTF8(), &info) == 0 ? (info.st_mode & S_IFMT) : 0;
}

/** The damaged entry is where it was, or kept beside it under a copy's name. */
bool survives (const DamagedEntry& entry)
{
    const auto matches = [&] (const juce::File& candidate)
    { return entryType (candidate) == entry.type && damagedfiles::bytesOf (candidate) == entry.bytes; };

    if (matches (entry.file))
        return true;
    for (const auto& copy : damagedfiles::keptCopiesOf (entry.file))
        if (matches (copy))
            return true;
    return false;
}

TEST (DamagedConfigInHost, TheHostLoadsOpensAndRestoresThePlugInAndNothingIsLost)
{
    const auto damageName = juce::SystemStats::getEnvironmentVariable ("ORVALENT_DAMAGE", {});
    const auto* damage = damagedfiles::find (damageName);
    ASSERT_NE (damage, nullptr) << "ORVALENT_DAMAGE names no damage: \"" << damageName << "\"";
    if (! hostededitor::hasDisplay())
        GTEST_SKIP() << "needs an X display: run the tests under xvfb-run";
    hostededitor::ignoreXErrorsAsHostsDo();

    // Every file of the plug-in's configuration, in the test process's own HOME, before the module loads.
    std::vector<DamagedEntry> entries {
        { Theme::getColorThemeFile(), Format::json },
        { getGraphLayoutSettingsFile(), Format::xml },
        { getCrossfeedUserPresetDirectory().getChildFile ("Damaged.xml"), Format::xml },
        { getPresetDeletionRecordFile(), Format::json },
        { Migration::FileStore ("Orvalent Crossfeed 2").getStateDirectory().getChildFile ("migrations.json"), Format::json },
        { getStoredSessionFile(), Format::json },
    };
    for (auto& entry : entries)
    {
        ASSERT_NE (entry.file, juce::File());
        damage->apply (entry.file, entry.format);
        entry.bytes = damagedfiles::bytesOf (entry.file);
        entry.type = entryType (entry.file);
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
        EXPECT_TRUE (survives (entry)) << entry.file.getFullPathName() << " lost its damaged bytes";
}
} // namespace damagedhost
