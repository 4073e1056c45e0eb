#include "DamagedConfiguration.h"
#include "IsolatedHome.h"
#include "QuitHelperProcess.h"
#include "StandaloneTestSupport.h"
#include "platform/DataFolders.h"

#include <gtest/gtest.h>

// The program started by a user whose configuration folder is damaged, every way in turn: it opens its window,
// closes normally when asked (after telling the user when its state cannot be saved), and keeps every damaged
// entry (in place, or beside it once it saved over it).

namespace damagedstart
{
/** The program's own state files beside the plug-in's configuration. */
std::vector<damagedfiles::DamagedEntry> programConfiguration()
{
    auto entries = damagedfiles::pluginConfiguration();
    const auto state = getStateFolder();
    for (const auto* name : { "window_state.xml", "audio_device_state.xml" })
        entries.push_back ({ state.getChildFile (name), damagedfiles::Format::xml });
    entries.push_back ({ state.getChildFile ("plugin_state.bin"), damagedfiles::Format::xml });
    return entries;
}

TEST (DamagedConfigStart, TheProgramStartsAndClosesNormallyAndNothingIsLost)
{
    SKIP_WITHOUT_DISPLAY();

    for (const auto& damage : damagedfiles::all())
    {
        SCOPED_TRACE (damage.name);
        const juce::TemporaryFile home;
        ASSERT_TRUE (home.getFile().createDirectory());

        // The paths the program will use, worked out under its HOME.
        std::vector<damagedfiles::DamagedEntry> entries;
        {
            const testsupport::ScopedEnvironmentVariable userHome ("HOME",
                                                                   home.getFile().getFullPathName().toStdString());
            const testsupport::ScopedEnvironmentVariable configHome (
                "XDG_CONFIG_HOME", home.getFile().getChildFile (".config").getFullPathName().toStdString());
            entries = programConfiguration();
        }
        for (auto& entry : entries)
        {
            ASSERT_TRUE (entry.file.isAChildOf (home.getFile())) << entry.file.getFullPathName();
            entry.damage (damage);
        }

        quittest::QuitHelperProcess program ("start", "https://127.0.0.1:9/", home.getFile().getChildFile ("none.pem"),
                                             home.getFile());
        ASSERT_TRUE (program.started());
        ASSERT_TRUE (program.waitForLine ("quit requested", 60000)) << program.printed();
        ASSERT_TRUE (program.waitForExit (30000)) << "still running after the close request";
        EXPECT_EQ (program.exitStatus(), 0);

        for (const auto& entry : entries)
            EXPECT_TRUE (entry.survives()) << entry.file.getFullPathName() << " lost its damaged bytes";
        home.getFile().deleteRecursively();
    }
}
} // namespace damagedstart
