#include "OnlineUiTestSupport.h"

#include "services/ui/VersionManager.h"

#include "LocalHttpServer.h"
#include "services/ServiceTestSupport.h"

// The version manager: what each answer shows, where, and that late answers find nothing.

using namespace onlineuitest;
using testsupport::json;

namespace
{
// Starts from the sample release and replaces only its version, so the version alone decides
// whether the manager sees something newer. In these tests 0.9.18 counts as newer and 0.9.17 as up
// to date. A failed answer still carries the release data, which the manager must then ignore.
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

// The editor lives in the base class, so it is built before the manager and outlives it along with
// any dialog the manager still holds. The callbacks capture this, so a fixture must stay where it
// was built.
struct ManagerFixture : EditorStandIn
{
    ManagerFixture()
    {
        manager.onUpdateAvailable = [this] (const VersionCheckService::VersionInfo& info)
        { available.push_back (info); };
        manager.onUpToDate = [this] { ++upToDate; };
        manager.onError = [this] (const juce::String& error) { errors.add (error); };
    }

    // Skips the request and the start methods, so manualCheck and targetComponent keep whatever
    // the test gave them; only the result's own manual value says who asked.
    void deliver (const VersionCheckService::CheckResult& result)
    {
        manager.handleVersionCheckResult (result, juce::Component::SafePointer<juce::Component> (&editor));
    }

    // Searches afresh on each call and gives nullptr when no box is open, so it can be asked again
    // after a close, when an earlier pointer may dangle.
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
    // Both forms share the left edge and the bottom: 260 + 480 = 740 here and 520 + 220 = 740 when
    // folded. Unfolding moves only the top edge.
    EXPECT_EQ (f.manager.currentDialog->getBounds(), juce::Rectangle<int> (24, 260, 450, 480)) << "manual: unfolded";
    EXPECT_TRUE (f.manager.currentDialog->isAlwaysOnTop());
    ASSERT_EQ (f.available.size(), 1u);
    EXPECT_EQ (f.available[0].currentVersion, "0.9.18");

    // A version with fewer parts is still compared by number: 1 is newer than 0.9.17.
    f.deliver (answer (true, "1", false));
    ASSERT_NE (f.manager.currentDialog, nullptr);
    EXPECT_EQ (f.manager.currentDialog->getBounds(), juce::Rectangle<int> (24, 520, 450, 220)) << "automatic: folded";
    // Counted by hand because a lookup for a single child would not reveal a second dialog left
    // behind.
    int dialogs = 0;
    for (auto* child : f.editor.getChildren())
        dialogs += dynamic_cast<UpdateDialog*> (child) != nullptr ? 1 : 0;
    EXPECT_EQ (dialogs, 1) << "the new dialog replaced the old one";
}

TEST (VersionManager, AManualCheckWithNothingNewShowsTheBoxForThreeSeconds)
{
    ManagerFixture f;
    // Set by hand because deliver bypasses startManualCheck; otherwise the check below that an
    // up-to-date answer clears it would prove nothing.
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

    // Called directly to spare the wait. Treat the box pointer as dead from here on; the next line
    // looks the box up again.
    box->timerCallback(); // 3 s later
    EXPECT_EQ (f.box(), nullptr);

    // OK closes it too.
    f.deliver (answer (true, "0.9.17.0", true));
    ASSERT_NE (f.box(), nullptr);
    f.box()->getOkButton().triggerClick();
    // triggerClick only posts the click, so the box stays until the message loop has run.
    testsupport::pumpMessages (20);
    EXPECT_EQ (f.box(), nullptr);
}

TEST (VersionManager, AutomaticChecksShowNothingAndFailuresNoUpToDateBox)
{
    ManagerFixture f;
    f.deliver (answer (true, "0.9.17", false));
    EXPECT_EQ (f.upToDate, 1);
    EXPECT_EQ (f.box(), nullptr);
    EXPECT_EQ (f.manager.currentDialog, nullptr);

    f.manager.manualCheck = true;
    f.deliver (answer (false, {}, true));
    // Comparing the whole list also proves that the callback ran exactly once and that the
    // up-to-date answer before it reported no error.
    EXPECT_EQ (f.errors, juce::StringArray ("[version_check_service_error]503"));
    EXPECT_EQ (f.box(), nullptr);
    EXPECT_NE (findChild<UpdateCheckFailedDialog> (f.editor), nullptr) << "the user hears of the failure";
    EXPECT_EQ (f.manager.currentDialog, nullptr);
    EXPECT_TRUE (f.manager.manualCheck) << "a failure leaves the flag";

    // Without callbacks a failure is silent.
    VersionManager quiet;
    // No expectation follows: the test passes if the call returns without trying to invoke a
    // callback that was never set.
    quiet.handleVersionCheckResult (answer (false, {}, true), &f.editor);
}

TEST (VersionManager, ATargetWithoutParentGetsTheCallbacksButNoDialog)
{
    ManagerFixture f;
    // The editor stays alive but has no parent, which differs from the deleted target further
    // down, passed as an empty SafePointer.
    f.root.removeChildComponent (&f.editor);
    f.deliver (answer (true, "0.9.18", true));
    EXPECT_EQ (f.available.size(), 1u);
    EXPECT_EQ (f.manager.currentDialog, nullptr);
    f.deliver (answer (true, "0.9.17", true));
    EXPECT_EQ (f.upToDate, 1);
    EXPECT_EQ (f.box(), nullptr);

    // A target that is gone: the same.
    f.manager.handleVersionCheckResult (answer (true, "0.9.18", true), {});
    // One from the detached editor and one from the empty target: the callback does not depend on
    // having a place to show a dialog.
    EXPECT_EQ (f.available.size(), 2u);
    EXPECT_EQ (f.manager.currentDialog, nullptr);
}

TEST (VersionManager, TheUpToDateBoxClosesAnOpenUpdateDialog)
{
    ManagerFixture f;
    f.deliver (answer (true, "0.9.18", true));
    ASSERT_NE (f.manager.currentDialog, nullptr);
    f.deliver (answer (true, "0.9.17", true));
    // The manager's pointer and the editor's children are checked separately, since a dialog could
    // leave one and remain in the other.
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
    // Dismissing detaches the dialog at once but leaves its deletion to a posted message, so first
    // may still be read here, before any pumping.
    EXPECT_EQ (first->getParentComponent(), nullptr);
    // A newer dialog arrives before the posted close runs.
    f.deliver (answer (true, "0.9.19", false));
    auto* second = f.manager.currentDialog.get();
    ASSERT_NE (second, nullptr);
    // Runs the close posted by the first dialog. It must recognise that the manager now holds
    // another one; otherwise it would delete the newer offer.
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
    // A manual check is a single request and must not start the daily repeat.
    EXPECT_FALSE (f.manager.isTimerRunning());

    f.manager.startAutomaticChecks (&f.editor);
    EXPECT_FALSE (f.manager.manualCheck);
    EXPECT_TRUE (f.manager.isTimerRunning());
    // One day in milliseconds: 24 * 60 * 60 * 1000 = 86400000.
    EXPECT_EQ (f.manager.getTimerInterval(), 86400000);

    // Raised again so that the tick has something to clear: a check from the timer counts as
    // automatic even after a manual one.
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
    // Declared after the server, so the redirected address is undone before the server goes away.
    const testsupport::ScopedLocalBase base (server);

    ManagerFixture f;
    f.manager.startManualCheck (&f.editor);
    ASSERT_TRUE (testsupport::pumpUntil ([&] { return f.manager.currentDialog != nullptr; }, 10000));
    EXPECT_EQ (f.manager.currentDialog->getHeight(), 480);
    // The notes arrive as a list for each language and are joined with line breaks for the dialog.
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
    // The count includes the request from the first half, so 2 means this manager's request has
    // reached the server. Only then is the manager deleted, while its answer is still on the way.
    ASSERT_TRUE (server.waitForRequests (2));
    manager.reset();
    testsupport::pumpMessages (200);
    EXPECT_EQ (findChild<UpdateDialog> (host.editor), nullptr);
    EXPECT_FALSE (heard);
}

//==============================================================================
// A check that cannot reach the service: the user who asked hears of it, the automatic check stays silent.

namespace versionmanagerfailuretest
{
UpdateCheckFailedDialog* failureBox (juce::Component& editor) { return findChild<UpdateCheckFailedDialog> (editor); }

// Each row gives a trace name, the server setup and the text onError must receive. The setup is
// nullptr where nothing listens. An HTTP failure appends its status to the key, as in 503, while
// an error sent by the service itself is passed on unchanged.
const FailingService failingServices[] {
    { "nothing listens", nullptr, "[version_check_connection_failed]" },
    { "503", [] (auto& server) { server.setAnswer ("/crossfeed/version/", json ("{}", 503)); },
      "[version_check_service_error]503" },
    { "not JSON", [] (auto& server) { server.setAnswer ("/crossfeed/version/", json ("<html>down</html>")); },
      "[version_check_invalid_response]" },
    { "the service's own error",
      [] (auto& server) { server.setAnswer ("/crossfeed/version/", json (R"({"error":"maintenance"})")); },
      "maintenance" },
};
} // namespace versionmanagerfailuretest

TEST (VersionManager, AManualCheckThatFailsSaysTheServerWasNotReached)
{
    using namespace versionmanagerfailuretest;
    for (const auto& failing : failingServices)
    {
        SCOPED_TRACE (failing.name);
        // Must exist before a check starts, and covers both fixtures below, so the manual and the
        // automatic check meet the same failure.
        const ScopedFailingService service (failing);

        ManagerFixture f;
        f.manager.startManualCheck (&f.editor);
        ASSERT_TRUE (testsupport::pumpUntil ([&] { return failureBox (f.editor) != nullptr; }, 10000));
        EXPECT_EQ (f.errors, juce::StringArray (failing.error));
        auto* box = failureBox (f.editor);
        EXPECT_EQ (box->getTitleLabel().getText(), "Couldn't Check for Updates");
        // The same sentence for each kind of failure; the exact cause goes only to onError.
        EXPECT_EQ (box->getMessageLabel().getText(), "The update server could not be reached. Please try again later.");
        EXPECT_EQ (box->getBounds(), juce::Rectangle<int> (290, 290, 380, 200));
        EXPECT_EQ (box->getTimerInterval(), UpdateCheckFailedDialog::closeDelayMs);
        EXPECT_EQ (f.box(), nullptr) << "not the up-to-date box";
        EXPECT_EQ (f.manager.currentDialog, nullptr);
        box->getOkButton().triggerClick();
        testsupport::pumpMessages (20);
        EXPECT_EQ (failureBox (f.editor), nullptr) << "OK closes it";

        // The automatic check meets the same failure and shows nothing.
        ManagerFixture quiet;
        quiet.manager.startAutomaticChecks (&quiet.editor);
        // Starting automatic checks asks at once, without waiting a day for the first tick. With
        // no box to wait for, the recorded error marks the answer's arrival, and the extra pumping
        // gives a wrongly opened box time to appear.
        ASSERT_TRUE (testsupport::pumpUntil ([&] { return quiet.errors.size() == 1; }, 10000));
        testsupport::pumpMessages (50);
        EXPECT_EQ (quiet.editor.getNumChildComponents(), 0);
    }
}

TEST (VersionManager, WithOnlineChecksOffAManualCheckStillReportsTheFailure)
{
    using namespace versionmanagerfailuretest;
    ASSERT_FALSE (ServiceEndpoint::areOnlineChecksEnabled()) << "the test programs run with the switch set";

    ManagerFixture f;
    f.manager.startManualCheck (&f.editor);
    EXPECT_EQ (failureBox (f.editor), nullptr) << "the answer is posted, as a real one would be";
    ASSERT_TRUE (testsupport::pumpUntil ([&] { return failureBox (f.editor) != nullptr; }, 1000));
    EXPECT_EQ (f.errors, juce::StringArray ("[version_check_connection_failed]"));

    ManagerFixture quiet;
    quiet.manager.startAutomaticChecks (&quiet.editor);
    quiet.manager.timerCallback();
    testsupport::pumpMessages (50);
    EXPECT_EQ (quiet.editor.getNumChildComponents(), 0);
    // Unlike a manual check, an automatic one with the switch off does not even reach onError,
    // neither at the start nor on a tick.
    EXPECT_TRUE (quiet.errors.isEmpty()) << "nothing was asked, nothing failed";

    // A manager gone before the posted answer arrives: nothing happens.
    EditorStandIn host;
    auto manager = std::make_unique<VersionManager>();
    manager->startManualCheck (&host.editor);
    manager.reset();
    testsupport::pumpMessages (50);
    EXPECT_EQ (failureBox (host.editor), nullptr);
}

TEST (VersionManager, ARepeatedFailureReplacesItsBoxAndKeepsAnOpenUpdateDialog)
{
    using namespace versionmanagerfailuretest;
    ManagerFixture f;
    f.deliver (answer (true, "0.9.18", false));
    auto* dialog = f.manager.currentDialog.get();
    ASSERT_NE (dialog, nullptr);

    f.deliver (answer (false, {}, true));
    // A SafePointer turns null when its component is deleted, which a raw pointer could not show.
    const juce::Component::SafePointer<UpdateCheckFailedDialog> first (failureBox (f.editor));
    ASSERT_NE (first, nullptr);
    f.deliver (answer (false, {}, true));
    int boxes = 0;
    for (auto* child : f.editor.getChildren())
        boxes += dynamic_cast<UpdateCheckFailedDialog*> (child) != nullptr ? 1 : 0;
    EXPECT_EQ (boxes, 1);
    EXPECT_EQ (first, nullptr) << "the earlier box was closed";
    EXPECT_EQ (f.manager.currentDialog.get(), dialog) << "the release found earlier is still offered";

    // Its own timer closes it.
    failureBox (f.editor)->timerCallback();
    EXPECT_EQ (failureBox (f.editor), nullptr);

    // A target without a parent: the callback hears it, nothing is shown.
    f.root.removeChildComponent (&f.editor);
    f.deliver (answer (false, {}, true));
    // Two failures with a box and this one without: each reached the callback.
    EXPECT_EQ (f.errors.size(), 3);
    EXPECT_EQ (failureBox (f.editor), nullptr);
}

TEST (VersionManager, TheFailureBoxSpeaksTheCurrentLanguage)
{
    using namespace versionmanagerfailuretest;
    ManagerFixture f;
    auto& locale = LocaleManager::getInstance();
    for (const auto* code : { "en", "ru", "jp", "pt", "de", "es", "fr" })
    {
        SCOPED_TRACE (code);
        // Loaded before the answer is delivered, so that the new box is built with this language's
        // texts.
        locale.loadEmbeddedLanguage (code);
        f.deliver (answer (false, {}, true));
        auto* box = failureBox (f.editor);
        ASSERT_NE (box, nullptr);
        const auto title = box->getTitleLabel().getText();
        const auto message = box->getMessageLabel().getText();
        EXPECT_EQ (title, locale.translate ("update_check_failed_title"));
        EXPECT_EQ (message, locale.translate ("update_check_failed_message"));
        EXPECT_FALSE (title.startsWith ("[") || message.startsWith ("[")) << "a text of the table, not its key";
        // Catches a table that falls back to the English title, which the comparison with
        // translate alone would let through.
        if (juce::String (code) != "en")
        {
            EXPECT_NE (title, "Couldn't Check for Updates");
        }
        box->dismiss();
    }
    // The locale is shared by the whole process, and other tests here compare against English
    // texts.
    locale.loadEmbeddedLanguage ("en");
}
