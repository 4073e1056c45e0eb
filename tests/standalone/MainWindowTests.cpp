/*
 * Opens real standalone windows over a temporary folder and checks what a user or the audio side
 * would notice: size, native window, menu, saved files, alerts and mute notifications. The fixture
 * opens one window before each test and keeps the folder for the whole test, so a test can destroy
 * the window, change the files and open another that reads them. Actions go in through the window,
 * and results are read from the window, its plugin holder, the files or a recorded call list. Work
 * that is posted to the message thread shows up after messages are pumped, so the order of acting,
 * pumping and checking matters.
 */
#include "StandaloneTestSupport.h"
#include "TestSupport.h"

#include "standalone/CustomStandaloneFilterApp.h"
#include "standalone/CustomStandaloneFilterWindow.h"
#include "ui/foundation/LocaleManager.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

using namespace standalonetest;

namespace
{
// Several listeners write to one shared log, so the log shows both who was called and in which
// order. It is held by reference and must outlive the listeners.
struct RecordingListener : CustomStandaloneFilterWindow::MuteInputListener
{
    explicit RecordingListener (std::vector<std::pair<RecordingListener*, bool>>& log) : calls (log) {}
    void muteInputStateChanged (bool muted) override
    {
        // The call is logged before the hook runs, so the entry is there whatever the hook does to
        // the listener list.
        calls.emplace_back (this, muted);
        if (onCall)
            onCall();
    }

    std::vector<std::pair<RecordingListener*, bool>>& calls;
    // Empty unless a test sets it, hence the check before the call: calling an empty std::function
    // throws.
    std::function<void()> onCall;
};

// The scratch folder is declared before the window, so it is destroyed after it and the window can
// still write its files while closing.
struct WindowFixture : ::testing::Test
{
    void SetUp() override
    {
        SKIP_WITHOUT_DISPLAY();
        // The menus read the interface texts, which the product's editor loads before anyone can open them.
        LocaleManager::getInstance().loadEmbeddedLanguage ("en");
        openWindow (options());
    }

    void TearDown() override
    {
        // Resetting an empty pointer does nothing, so tests that have already destroyed their
        // window need no special case. Pumping afterwards delivers what the closing window posted
        // before the next test starts.
        window.reset();
        testsupport::pumpMessages (10);
    }

    // The new window is fully built before the assignment destroys an old one. Callers therefore
    // reset the window first, or two would exist at once. The quit callback just counts, so a quit
    // request does not end the test program.
    void openWindow (CustomStandalonePluginHolder::Options options)
    {
        window = std::make_unique<CustomStandaloneFilterWindow> ("Orvalent Crossfeed 2", juce::Colours::black,
                                                                 std::move (options), [this] { ++quitRequests; });
    }

    // Each call makes fresh options over the same folder, which is how a second window finds the
    // files of the first.
    CustomStandalonePluginHolder::Options options()
    {
        return makeTestOptions (scratch.folder, true, &processor, { 640, 480 });
    }

    juce::File stateFile (const char* name) const { return scratch.folder.getChildFile (name); }

    ScratchFolder scratch;
    // Not owned: the holder owns the processor, so this pointer is good while a window is open.
    // After a reset to the default state it is expected to point to the new processor.
    RecordingProcessor* processor = nullptr;
    std::unique_ptr<CustomStandaloneFilterWindow> window;
    int quitRequests = 0;
};
} // namespace

TEST (StandaloneApplication, ReportsTheProductAndAllowsSeveralInstances)
{
    CustomStandaloneFilterApp app;
    EXPECT_EQ (app.getApplicationName(), "Orvalent Crossfeed 2");
    EXPECT_EQ (app.getApplicationVersion(), "0.9.17");
    EXPECT_TRUE (app.moreThanOneInstanceAllowed());
    EXPECT_EQ (app.getMainWindow(), nullptr);
}

TEST_F (WindowFixture, OpensWithTheHolderTheEditorAndAHiddenOptionsButton)
{
    EXPECT_EQ (CustomStandaloneFilterWindow::getInstance(), window.get());
    ASSERT_NE (window->getPluginHolder(), nullptr);
    EXPECT_EQ (window->getName(), "Orvalent Crossfeed 2");
    EXPECT_TRUE (window->isVisible());
    EXPECT_TRUE (window->isUsingNativeTitleBar());

    // Hidden means a height of 0 here; the button still exists and has its x position.
    EXPECT_EQ (window->getOptionsButton().getHeight(), 0);
    EXPECT_EQ (window->getOptionsButton().getX(), 8);

    window.reset();
    EXPECT_EQ (CustomStandaloneFilterWindow::getInstance(), nullptr);
}

TEST_F (WindowFixture, TheWindowTakesTheEditorsOwnSize)
{
    ASSERT_NE (window->getContentComponent(), nullptr);
    EXPECT_EQ (window->getContentComponent()->getBounds(), juce::Rectangle<int> (0, 0, 640, 480));
    EXPECT_EQ (window->getWidth(), 640);
    EXPECT_EQ (window->getHeight(), 480);
    // Equal sizes would not prove much, so this checks that the content is the very editor the
    // processor regards as active.
    EXPECT_EQ (window->getPluginHolder()->processor->getActiveEditor(), window->getContentComponent());
}

// Wraps the processor factory in a probe, because the factory runs in the middle of the window's
// construction and can look at the half-built window from there.
TEST_F (WindowFixture, TheFirstNativeWindowAlreadyHasTheFinalSizeAndContent)
{
    window.reset();
    testsupport::pumpMessages (5);

    // While the holder makes the processor (before the editor exists), the window has no native window yet.
    auto options = makeTestOptions (scratch.folder, true, &processor, { 640, 480 });
    // Taken after the fixture's window is gone, so later differences from this count belong to the
    // new window alone.
    const auto peersBefore = juce::ComponentPeer::getNumPeers();
    // Both start values fail the checks below, so the test cannot pass if the factory is not
    // called.
    int peersWhileBuilding = -1;
    bool onDesktopWhileBuilding = true;
    // The capture copies the original factory before the assignment replaces it, so make() calls
    // the original and not this lambda again.
    options.createProcessor =
        [make = options.createProcessor, peersBefore, &peersWhileBuilding, &onDesktopWhileBuilding]
    {
        // A window that is not registered yet counts as not being on the desktop.
        auto* building = CustomStandaloneFilterWindow::getInstance();
        onDesktopWhileBuilding = building != nullptr && building->isOnDesktop();
        peersWhileBuilding = juce::ComponentPeer::getNumPeers() - peersBefore;
        return make();
    };
    openWindow (std::move (options));

    EXPECT_FALSE (onDesktopWhileBuilding);
    EXPECT_EQ (peersWhileBuilding, 0);

    // Once built it is on the desktop with one native window of the editor's size.
    ASSERT_TRUE (window->isOnDesktop());
    EXPECT_TRUE (window->isVisible());
    EXPECT_EQ (juce::ComponentPeer::getNumPeers() - peersBefore, 1);
    auto* peer = window->getPeer();
    ASSERT_NE (peer, nullptr);
    EXPECT_EQ (peer->getBounds().getWidth(), 640);
    EXPECT_EQ (peer->getBounds().getHeight(), 480);
    EXPECT_EQ (peer->getConstrainer(), window->getConstrainer());
}

TEST_F (WindowFixture, AProcessorWithoutAnEditorGetsTheGenericOne)
{
    // The fixture's window has a processor with a 640 x 480 editor. This one is opened without an
    // editor size.
    window.reset();
    openWindow (makeTestOptions (scratch.folder, true, &processor));
    EXPECT_NE (dynamic_cast<juce::GenericAudioProcessorEditor*> (window->getContentComponent()), nullptr);
}

TEST_F (WindowFixture, TheOptionsMenuHasItsFourItemsInOrder)
{
    const auto menu = window->createOptionsMenu();
    std::vector<std::pair<int, juce::String>> items;
    int separators = 0;
    // Ids, texts and order are compared in one go through the list of pairs. Separators are
    // counted apart because they carry no text or id to compare.
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        if (it.getItem().isSeparator)
            ++separators;
        else
            items.emplace_back (it.getItem().itemID, it.getItem().text);
    }

    const std::vector<std::pair<int, juce::String>> expected { { 1, "Audio/MIDI Settings..." },
                                                               { 2, "Save current state..." },
                                                               { 3, "Load a saved state..." },
                                                               { 4, "Reset to default state" } };
    EXPECT_EQ (items, expected);
    EXPECT_EQ (separators, 2);

    window->handleMenuResult (0); // dismissed: nothing happens
    EXPECT_EQ (juce::ModalComponentManager::getInstance()->getNumModalComponents(), 0);
}

TEST_F (WindowFixture, ResetToDefaultStateDeletesTheStateFileAndKeepsTheDevicePlaying)
{
    *processor->gain = 0.9f;
    ASSERT_EQ (window->getPluginHolder()->savePluginState(), StateSaveResult::saved);
    ASSERT_TRUE (stateFile ("plugin_state.bin").existsAsFile());
    // Kept to compare addresses later: the same device object after the reset means that it was
    // not closed and replaced.
    auto* device = window->getPluginHolder()->deviceManager.getCurrentAudioDevice();
    // Copied before the reset, since processor will then point to the new processor and its flag
    // would say nothing about the old one.
    const auto oldAlive = processor->alive;
    // The window starts muted, so the switch is moved away from its start value; otherwise a reset
    // of it would go unnoticed.
    window->setInputMuted (false);

    window->handleMenuResult (CustomStandaloneFilterWindow::resetStateItem);

    EXPECT_FALSE (stateFile ("plugin_state.bin").exists());
    EXPECT_FALSE (oldAlive->load()) << "the old processor was deleted";
    ASSERT_EQ (window->getPluginHolder()->processor.get(), processor);
    EXPECT_FLOAT_EQ (processor->gain->get(), 0.5f);
    // No state was set on the new processor, so the gain of 0.5 comes from its construction and
    // not from the saved 0.9.
    EXPECT_EQ (processor->setStateCalls, 0);
    EXPECT_TRUE (window->getPluginHolder()->isProcessorPrepared());
    EXPECT_EQ (window->getPluginHolder()->deviceManager.getCurrentAudioDevice(), device);
    EXPECT_FALSE (window->isInputMuted()) << "the mute switch is not reset";

    // The old editor belonged to the deleted processor, so the window must show one made for the
    // new processor.
    auto* editor = dynamic_cast<juce::AudioProcessorEditor*> (window->getContentComponent());
    ASSERT_NE (editor, nullptr);
    EXPECT_EQ (editor->getAudioProcessor(), processor);
}

TEST_F (WindowFixture, TheCloseButtonSavesTheStateAndQuits)
{
    *processor->gain = 0.3f;
    window->closeButtonPressed();

    EXPECT_EQ (quitRequests, 1);
    juce::MemoryBlock saved;
    ASSERT_TRUE (stateFile ("plugin_state.bin").loadFileAsData (saved));
    // Checks the length, one float; the value itself is not compared.
    EXPECT_EQ (saved.getSize(), sizeof (float));
}

TEST_F (WindowFixture, ClosingSavesThePositionAndTheStateAndTheNextWindowReturnsThere)
{
    window->setTopLeftPosition (150, 120);
    testsupport::pumpMessages (50);
    // Read back instead of assuming 150, 120, because the window system may place the window
    // elsewhere.
    const auto position = window->getPosition();
    // The close button is not used here, so destroying the window must write all three files by
    // itself.
    window.reset();

    auto element = StandaloneStateFiles::readXml (stateFile ("window_state.xml"));
    ASSERT_NE (element, nullptr);
    EXPECT_EQ (element->getTagName(), "WindowState");
    EXPECT_TRUE (stateFile ("plugin_state.bin").existsAsFile());
    EXPECT_TRUE (stateFile ("audio_device_state.xml").existsAsFile());

    openWindow (options());
    EXPECT_EQ (window->getPosition(), position);
}

TEST_F (WindowFixture, WindowPositionsAreRestoredClampedOrCentred)
{
    const auto userArea = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()->userArea;
    // A closing window writes window_state.xml, so it has to go before the first case puts its own
    // text there.
    window.reset();

    struct Case
    {
        const char* name;
        const char* windowState;
        // Takes the whole bounds, since centring and clamping depend on the window's size as well
        // as its position.
        std::function<void (juce::Rectangle<int>)> check;
    };

    const Case cases[] {
        { "x of -100 centres whatever y holds", "<WindowState windowX=\"-100\" windowY=\"3\"/>",
          [&] (juce::Rectangle<int> bounds)
          {
              // For a user area of 1920 px starting at 0 and a window 640 px wide, x is 960 - 320
              // = 640. The stored y of 3 is ignored.
              EXPECT_EQ (bounds.getX(), userArea.getX() + userArea.getWidth() / 2 - bounds.getWidth() / 2);
              EXPECT_EQ (bounds.getY(), userArea.getY() + userArea.getHeight() / 2 - bounds.getHeight() / 2);
          } },
        { "off-screen coordinates are clamped into the display", "<WindowState windowX=\"20000\" windowY=\"-20000\"/>",
          [&] (juce::Rectangle<int> bounds)
          {
              // The right edge is what gets clamped: in a user area 1920 px wide, a 640 px window
              // ends up at x 1280.
              EXPECT_EQ (bounds.getRight(), userArea.getRight());
              EXPECT_EQ (bounds.getY(), userArea.getY());
          } },
        { "an unknown root tag is read as well", "<Placement windowX=\"30\" windowY=\"40\"/>",
          [&] (juce::Rectangle<int> bounds) { EXPECT_EQ (bounds.getPosition(), juce::Point<int> (30, 40)); } },
    };

    for (const auto& testCase : cases)
    {
        SCOPED_TRACE (testCase.name);
        stateFile ("window_state.xml").replaceWithText (testCase.windowState);
        openWindow (options());
        // Checked twice: the rectangle that is returned and the bounds the window really has.
        testCase.check (window->restoreWindowPosition());
        testCase.check (window->getBounds());
        // Closing writes the file again, so this must happen before the next case replaces the
        // text.
        window.reset();
    }

    // The unknown root tag is kept when the position is written back.
    auto element = StandaloneStateFiles::readXml (stateFile ("window_state.xml"));
    ASSERT_NE (element, nullptr);
    // Relies on the Placement case being last in the table, because each case overwrites the file.
    EXPECT_EQ (element->getTagName(), "Placement");
}

TEST_F (WindowFixture, AFailedSaveOnCloseShowsOneAlertAndQuitsWhenItIsDismissed)
{
    window.reset();
    auto failing = options();
    failing.stateFiles = std::make_shared<FailingStateFiles> (scratch.folder);
    openWindow (std::move (failing));
    // Capturing starts after the window is open, so messages from loading do not count towards the
    // one line expected below.
    ScopedLogCapture log;

    window->closeButtonPressed();
    EXPECT_EQ (quitRequests, 0) << "quitting waits for the alert";
    auto* alert = window->getPluginHolder()->getMessageBox().getAlertWindow();
    ASSERT_NE (alert, nullptr);
    EXPECT_TRUE (alert->isCurrentlyModal());
    EXPECT_EQ (log.lines.size(), 1);

    alert->exitModalState (1);
    // Leaving the modal state runs its callback later from the message loop, so the quit request
    // has to be waited for.
    ASSERT_TRUE (testsupport::pumpUntil ([this] { return quitRequests == 1; }));

    // At most one alert per run: a second failure goes to the log only.
    window->closeButtonPressed();
    EXPECT_EQ (quitRequests, 2);
    EXPECT_EQ (window->getPluginHolder()->getMessageBox().getAlertWindow(), nullptr);

    // Failures while shutting down are logged.
    log.lines.clear();
    window.reset();
    // The window state, the processor state and the device state.
    int failedWrites = 0;
    // Picks lines by their text, so other messages logged during shutdown do not disturb the
    // count.
    for (const auto& line : log.lines)
        failedWrites += line.contains ("could not write") ? 1 : 0;
    EXPECT_EQ (failedWrites, 3) << log.lines.joinIntoString ("\n");
    EXPECT_EQ (juce::ModalComponentManager::getInstance()->getNumModalComponents(), 0);
}

TEST_F (WindowFixture, TheAudioSettingsItemOpensTheHoldersDialog)
{
    window->handleMenuResult (CustomStandaloneFilterWindow::audioSettingsItem);
    ASSERT_TRUE (testsupport::pumpUntil (
        [] { return juce::ModalComponentManager::getInstance()->getNumModalComponents() > 0; }));

    // Index 0 is the modal component in front.
    auto* dialog =
        dynamic_cast<juce::DialogWindow*> (juce::ModalComponentManager::getInstance()->getModalComponent (0));
    ASSERT_NE (dialog, nullptr);
    EXPECT_EQ (dialog->getName(), "Audio/MIDI Settings");
    ASSERT_NE (dialog->getContentComponent(), nullptr);
    EXPECT_EQ (dialog->getContentComponent()->getWidth(), 500);
    EXPECT_EQ (dialog->getContentComponent()->getHeight(), 550);
    EXPECT_FALSE (dialog->isResizable());

    // The dialog must be gone before the test ends, or it would still be modal while the fixture
    // destroys the window.
    dialog->exitModalState (0);
    ASSERT_TRUE (testsupport::pumpUntil (
        [] { return juce::ModalComponentManager::getInstance()->getNumModalComponents() == 0; }));
}

//==============================================================================
TEST_F (WindowFixture, MuteListenersAreKeptOnceAndCalledOnlyOnChange)
{
    std::vector<std::pair<RecordingListener*, bool>> calls;
    RecordingListener first (calls), second (calls), unregistered (calls);
    window->addMuteInputListener (&first);
    window->addMuteInputListener (&second);
    window->addMuteInputListener (&first);
    window->removeMuteInputListener (&unregistered);

    // The window starts muted, which makes the next call a request without a change.
    ASSERT_TRUE (window->isInputMuted());
    window->setInputMuted (true);
    EXPECT_TRUE (calls.empty()) << "no change, no call";

    window->setInputMuted (false);
    // The first listener was added twice but appears once, and the calls follow the order of
    // registration.
    const std::vector<std::pair<RecordingListener*, bool>> expected { { &first, false }, { &second, false } };
    EXPECT_EQ (calls, expected);
    EXPECT_FALSE ((bool) window->getPluginHolder()->shouldMuteInput.getValue());
    // The flag may follow the value only after messages are handled, so it is polled and not read
    // at once.
    EXPECT_TRUE (testsupport::pumpUntil ([this] { return ! window->getPluginHolder()->muteInput.load(); }));

    // The listeners are locals that end with this test, while the window lives on until TearDown,
    // so they must be removed here.
    window->removeMuteInputListener (&first);
    window->removeMuteInputListener (&second);
}

TEST_F (WindowFixture, AListenerAddedDuringANotificationWaitsForTheNextOne)
{
    std::vector<std::pair<RecordingListener*, bool>> calls;
    RecordingListener first (calls), late (calls);
    // Changes the listener list while the window is going through it.
    first.onCall = [&] { window->addMuteInputListener (&late); };
    window->addMuteInputListener (&first);

    window->setInputMuted (false);
    EXPECT_EQ (calls.size(), 1u);

    first.onCall = {};
    window->setInputMuted (true);
    // One call from the first change plus two from this one; the late listener comes last because
    // it was added last.
    EXPECT_EQ (calls.size(), 3u);
    EXPECT_EQ (calls.back().first, &late);

    window->removeMuteInputListener (&first);
    window->removeMuteInputListener (&late);
}

TEST_F (WindowFixture, OffThreadNotificationsReachOnlyListenersStillRegisteredAtDelivery)
{
    std::vector<std::pair<RecordingListener*, bool>> calls;
    RecordingListener staying (calls);
    auto leaving = std::make_unique<RecordingListener> (calls);
    window->addMuteInputListener (&staying);
    window->addMuteInputListener (leaving.get());

    // Joining ensures that the notification has been posted before the check. The window is
    // already muted, so this also shows that the value is passed on without a test for change.
    std::thread ([this] { window->notifyMuteInputListeners (true); }).join();
    EXPECT_TRUE (calls.empty()) << "off the message thread nothing is called at once";

    // The listener goes away after the message was posted but before it is delivered.
    window->removeMuteInputListener (leaving.get());
    // Really deleted, so delivery must look at the current list; a pointer stored when posting
    // would now dangle.
    leaving.reset();

    testsupport::pumpMessages (50);
    const std::vector<std::pair<RecordingListener*, bool>> expected { { &staying, true } };
    EXPECT_EQ (calls, expected);

    // A window that is gone by delivery time calls nobody.
    std::thread ([this] { window->notifyMuteInputListeners (false); }).join();
    window->removeMuteInputListener (&staying);
    window.reset();
    testsupport::pumpMessages (50);
    // Still the single call from the first delivery.
    EXPECT_EQ (calls.size(), 1u);
}
