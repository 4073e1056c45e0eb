#include "OnlineUiTestSupport.h"

#include "services/ui/VersionManager.h"

#include "LocalHttpServer.h"
#include "services/ServiceTestSupport.h"

// The version manager: what each answer shows, where, and that late answers find nothing.

using namespace onlineuitest;
using testsupport::json;

namespace
{
VersionCheckService::CheckResult answer (bool success, const juce::String& version, bool manual)
{
    VersionCheckService::CheckResult result;
    result.success = success;
    result.manual = manual;
    result.info = release();
    result.info.currentVersion = version;
    if (! success)
        result.error = "[version_check_service_error]503";
    return result;
}

struct ManagerFixture : EditorStandIn
{
    ManagerFixture()
    {
        manager.onUpdateAvailable = [this] (const VersionCheckService::VersionInfo& info)
        { available.push_back (info); };
        manager.onUpToDate = [this] { ++upToDate; };
        manager.onError = [this] (const juce::String& error) { errors.add (error); };
    }

    void deliver (const VersionCheckService::CheckResult& result)
    {
        manager.handleVersionCheckResult (result, juce::Component::SafePointer<juce::Component> (&editor));
    }

    NoUpdateDialog* box() { return findChild<NoUpdateDialog> (editor); }

    VersionManager manager;
    std::vector<VersionCheckService::VersionInfo> available;
    int upToDate = 0;
    juce::StringArray errors;
};
} // namespace

TEST (VersionManager, ANewerReleaseOpensTheDialogFoldedOrUnfolded)
{
    ManagerFixture f;
    f.deliver (answer (true, "0.9.18", true));
    ASSERT_NE (f.manager.currentDialog, nullptr);
    EXPECT_EQ (f.manager.currentDialog->getParentComponent(), &f.editor);
    EXPECT_EQ (f.manager.currentDialog->getBounds(), juce::Rectangle<int> (24, 260, 450, 480)) << "manual: unfolded";
    EXPECT_TRUE (f.manager.currentDialog->isAlwaysOnTop());
    ASSERT_EQ (f.available.size(), 1u);
    EXPECT_EQ (f.available[0].currentVersion, "0.9.18");

    f.deliver (answer (true, "1", false));
    ASSERT_NE (f.manager.currentDialog, nullptr);
    EXPECT_EQ (f.manager.currentDialog->getBounds(), juce::Rectangle<int> (24, 520, 450, 220)) << "automatic: folded";
    int dialogs = 0;
    for (auto* child : f.editor.getChildren())
        dialogs += dynamic_cast<UpdateDialog*> (child) != nullptr ? 1 : 0;
    EXPECT_EQ (dialogs, 1) << "the new dialog replaced the old one";
}

TEST (VersionManager, AManualCheckWithNothingNewShowsTheBoxForThreeSeconds)
{
    ManagerFixture f;
    f.manager.manualCheck = true;
    f.deliver (answer (true, "0.9.17", true));
    EXPECT_EQ (f.upToDate, 1);
    EXPECT_FALSE (f.manager.manualCheck);
    auto* box = f.box();
    ASSERT_NE (box, nullptr);
    EXPECT_EQ (box->getBounds(), juce::Rectangle<int> (290, 290, 380, 200));
    EXPECT_EQ (box->getTitleLabel().getText(), "You're Up to Date!");
    EXPECT_EQ (box->getMessageLabel().getText(), "You are running the latest version.\n0.9.17");
    EXPECT_EQ (box->getOkButton().getButtonText(), "OK");
    EXPECT_TRUE (box->isTimerRunning());
    EXPECT_EQ (box->getTimerInterval(), 3000);

    box->timerCallback(); // 3 s later
    EXPECT_EQ (f.box(), nullptr);

    // OK closes it too.
    f.deliver (answer (true, "0.9.17.0", true));
    ASSERT_NE (f.box(), nullptr);
    f.box()->getOkButton().triggerClick();
    testsupport::pumpMessages (20);
    EXPECT_EQ (f.box(), nullptr);
}

TEST (VersionManager, AutomaticChecksAndFailuresShowNothing)
{
    ManagerFixture f;
    f.deliver (answer (true, "0.9.17", false));
    EXPECT_EQ (f.upToDate, 1);
    EXPECT_EQ (f.box(), nullptr);
    EXPECT_EQ (f.manager.currentDialog, nullptr);

    f.manager.manualCheck = true;
    f.deliver (answer (false, {}, true));
    EXPECT_EQ (f.errors, juce::StringArray ("[version_check_service_error]503"));
    EXPECT_EQ (f.box(), nullptr);
    EXPECT_EQ (f.manager.currentDialog, nullptr);
    EXPECT_TRUE (f.manager.manualCheck) << "a failure leaves the flag";

    // Without callbacks a failure is silent.
    VersionManager quiet;
    quiet.handleVersionCheckResult (answer (false, {}, true), &f.editor);
}

TEST (VersionManager, ATargetWithoutParentGetsTheCallbacksButNoDialog)
{
    ManagerFixture f;
    f.root.removeChildComponent (&f.editor);
    f.deliver (answer (true, "0.9.18", true));
    EXPECT_EQ (f.available.size(), 1u);
    EXPECT_EQ (f.manager.currentDialog, nullptr);
    f.deliver (answer (true, "0.9.17", true));
    EXPECT_EQ (f.upToDate, 1);
    EXPECT_EQ (f.box(), nullptr);

    // A target that is gone: the same.
    f.manager.handleVersionCheckResult (answer (true, "0.9.18", true), {});
    EXPECT_EQ (f.available.size(), 2u);
    EXPECT_EQ (f.manager.currentDialog, nullptr);
}

TEST (VersionManager, TheUpToDateBoxClosesAnOpenUpdateDialog)
{
    ManagerFixture f;
    f.deliver (answer (true, "0.9.18", true));
    ASSERT_NE (f.manager.currentDialog, nullptr);
    f.deliver (answer (true, "0.9.17", true));
    EXPECT_EQ (f.manager.currentDialog, nullptr);
    EXPECT_EQ (findChild<UpdateDialog> (f.editor), nullptr);
    ASSERT_NE (f.box(), nullptr);
    f.box()->dismiss();
}

TEST (VersionManager, ClosingTheDialogDeletesItButALateCloseKeepsANewerOne)
{
    ManagerFixture f;
    f.deliver (answer (true, "0.9.18", false));
    auto* first = f.manager.currentDialog.get();
    first->dismiss();
    EXPECT_EQ (first->getParentComponent(), nullptr);
    // A newer dialog arrives before the posted close runs.
    f.deliver (answer (true, "0.9.19", false));
    auto* second = f.manager.currentDialog.get();
    ASSERT_NE (second, nullptr);
    testsupport::pumpMessages (30);
    EXPECT_EQ (f.manager.currentDialog.get(), second);

    second->dismiss();
    testsupport::pumpUntil ([&] { return f.manager.currentDialog == nullptr; }, 1000);
    EXPECT_EQ (f.manager.currentDialog, nullptr);
}

TEST (VersionManager, StartingSetsTheTargetTheFlagAndTheDailyTimer)
{
    ManagerFixture f; // online checks are off in tests: nothing is queued
    f.manager.startManualCheck (&f.editor);
    EXPECT_TRUE (f.manager.manualCheck);
    EXPECT_EQ (f.manager.targetComponent.getComponent(), &f.editor);
    EXPECT_FALSE (f.manager.isTimerRunning());

    f.manager.startAutomaticChecks (&f.editor);
    EXPECT_FALSE (f.manager.manualCheck);
    EXPECT_TRUE (f.manager.isTimerRunning());
    EXPECT_EQ (f.manager.getTimerInterval(), 86400000);

    f.manager.manualCheck = true;
    f.manager.timerCallback();
    EXPECT_FALSE (f.manager.manualCheck);
    f.manager.stopAutomaticChecks();
    EXPECT_FALSE (f.manager.isTimerRunning());
}

TEST (VersionManager, ChecksAgainstTheLocalServiceEndToEnd)
{
    testsupport::LocalHttpServer server;
    server.setAnswer (
        "/crossfeed/version/",
        json (R"({"current_version":"0.9.18","release_date":"2026-12-01",)"
              R"("release_notes":{"en":["One","Two"]},"download_urls":{"linux":"https://x.example/a"}})"));
    const testsupport::ScopedLocalBase base (server);

    ManagerFixture f;
    f.manager.startManualCheck (&f.editor);
    ASSERT_TRUE (testsupport::pumpUntil ([&] { return f.manager.currentDialog != nullptr; }, 10000));
    EXPECT_EQ (f.manager.currentDialog->getHeight(), 480);
    EXPECT_EQ (f.manager.currentDialog->getInfo().releaseNotes, "One\nTwo");
    EXPECT_NE (f.manager.currentDialog->getDownloadButton(), nullptr);

    const auto requests = server.requests();
    ASSERT_EQ (requests.size(), 1u);
    EXPECT_EQ (requests[0].method, "GET");
    EXPECT_EQ (requests[0].target, "/crossfeed/version/");
    EXPECT_EQ (requests[0].header ("Accept"), "application/json");

    // An answer that arrives after the manager is gone does nothing.
    EditorStandIn host;
    auto manager = std::make_unique<VersionManager>();
    bool heard = false;
    manager->onUpdateAvailable = [&] (const VersionCheckService::VersionInfo&) { heard = true; };
    manager->startManualCheck (&host.editor);
    ASSERT_TRUE (server.waitForRequests (2));
    manager.reset();
    testsupport::pumpMessages (200);
    EXPECT_EQ (findChild<UpdateDialog> (host.editor), nullptr);
    EXPECT_FALSE (heard);
}
