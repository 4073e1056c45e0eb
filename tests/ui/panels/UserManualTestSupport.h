#pragma once

#include "TestPaths.h"
#include "IsolatedHome.h"
#include "ui/panels/UserManualWindow.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

namespace manualtest
{
/** <repository>/resources/manual (testpaths::dataDir is <repository>/tests/ui/data). */
inline juce::File manualSourceFolder()
{
    return juce::File (testpaths::dataDir)
        .getParentDirectory()
        .getParentDirectory()
        .getParentDirectory()
        .getChildFile ("resources/manual");
}

/** True where a missing outside tool must fail the test rather than skip it (scripts/test.sh, CI). */
inline bool outsideToolsRequired()
{
    for (const auto* name : { "ORVALENT_REQUIRE_TEST_TOOLS", "CI" })
        if (const auto* value = std::getenv (name);
            value != nullptr && *value != 0 && std::string (value) != "0" && std::string (value) != "false")
            return true;
    return false;
}

/** A fresh folder that goes with the object. */
struct TemporaryFolder
{
    TemporaryFolder()
    {
        folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                     .getNonexistentChildFile ("orvalent-manual-test", "", false);
        folder.createDirectory();
    }
    ~TemporaryFolder() { folder.deleteRecursively(); }

    juce::File folder;
};

/**
    For one test: dialogs start no web view, look for pages in two folders of their own, record what
    they would launch and the message boxes they would show, and write their temporary pages below a
    runtime folder of their own.
*/
struct ScopedManualEnvironment
{
    ScopedManualEnvironment() : saved (getUserManualHooks())
    {
        LocaleManager::getInstance().loadEmbeddedLanguage ("en"); // texts compared below are the English ones

        dataFolder = root.folder.getChildFile ("data");
        moduleFolder = root.folder.getChildFile ("module");
        runtimeFolder = root.folder.getChildFile ("runtime");
        for (const auto& folder : { dataFolder, moduleFolder, runtimeFolder })
            folder.createDirectory();
        runtime.emplace ("XDG_RUNTIME_DIR", runtimeFolder.getFullPathName().toStdString());

        auto& hooks = getUserManualHooks();
        hooks.createWebView = false;
        hooks.folders = [this] { return UserManualFolders { dataFolder, moduleFolder }; };
        hooks.launch = [this] (const juce::StringArray& arguments)
        {
            launched.add (arguments.joinIntoString ("\n"));
            return true;
        };
        hooks.showMessage = [this] (juce::MessageBoxIconType icon, const juce::String& title, const juce::String& text)
        {
            messages.add (juce::String (icon == juce::MessageBoxIconType::WarningIcon ? "warning" : "info") + "|" +
                          title + "|" + text);
        };
    }

    ~ScopedManualEnvironment()
    {
        closeAllUserManualWindows();
        getUserManualHooks() = saved;
    }

    juce::File writePage (const juce::File& folder, const juce::String& code, const juce::String& text) const
    {
        const auto file = folder.getChildFile (userManualFileName (code));
        file.replaceWithText (text);
        return file;
    }

    juce::File privateFolder() const { return runtimeFolder.getChildFile ("orvalent-crossfeed-2-manual"); }

    UserManualHooks saved;
    TemporaryFolder root;
    juce::File dataFolder, moduleFolder, runtimeFolder;
    std::optional<testsupport::ScopedEnvironmentVariable> runtime;
    juce::StringArray launched, messages;
};
} // namespace manualtest
