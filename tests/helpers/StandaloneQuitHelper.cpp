// The standalone program's application object, run as the program runs it, against a local test service, for
// the tests of quitting.
//   StandaloneQuitHelper start|during|after <service base> <trusted certificates file>
// It opens the window ("start" closes it again once the editor shows); the editor's own check finds a newer release at
// the service, and the helper presses the update dialog's download button as a user would. "during" asks to quit a
// second into the download, "after" once the dialog reports it complete. The quit goes through the window's close
// button, as a user's does. It prints "quit requested" just before that and "download failed" when the download failed
// first; the exit status is the application's.
#include "TickingHelperApp.h"
#include "platform/HttpTransport.h"
#include "services/ServiceEndpoint.h"
#include "services/WorkerThreadOwner.h"
#include "services/ui/VersionManager.h"

#include <iostream>

namespace quithelper
{
juce::String mode;

class QuitProbeApp : public TickingHelperApp
{
private:
    UpdateDialog* findDialog()
    {
        auto* view = findMainView();
        auto* manager = view != nullptr ? view->getVersionManager() : nullptr;
        return manager != nullptr ? manager->currentDialog.get() : nullptr;
    }

    void timerCallback() override
    {
        // "start": half a second after the editor shows, with no download at all. When the program is still
        // there a second later, it has said that it could not save; the user closes it again.
        if (mode == "start")
        {
            auto* window = getMainWindow();
            auto* content = window != nullptr ? window->getContentComponent() : nullptr;
            if (content == nullptr || ! content->isShowing() || ++ticksShown < 25)
                return;
            if (ticksShown == 25)
            {
                std::cout << "quit requested" << std::endl;
                window->closeButtonPressed();
            }
            else if (ticksShown == 75)
            {
                stopTimer();
                std::cout << "closed again after an alert" << std::endl;
                window->closeButtonPressed();
            }
            return;
        }

        auto* dialog = findDialog();
        if (dialog == nullptr)
            return;

        if (! pressed)
        {
            if (auto* button = dialog->getDownloadButton(); button != nullptr && button->isShowing())
            {
                button->triggerClick();
                pressed = true;
                startedAt = juce::Time::getMillisecondCounter();
            }
            return;
        }

        // "during": a second into the transfer, while the thread still runs.
        const auto begun = WorkerThreadOwner::getDownloadOwner().getNumRunning() > 0 &&
                           juce::Time::getMillisecondCounter() - startedAt > 1000;
        const auto ready = mode == "during" ? begun && dialog->isDownloading() : dialog->isFinished();
        if (! ready)
            return;

        if (mode == "after" && dialog->getProgress() < 1.0)
            std::cout << "download failed" << std::endl;

        stopTimer();
        std::cout << "quit requested" << std::endl;
        getMainWindow()->closeButtonPressed();
    }

    bool pressed = false;
    int ticksShown = 0;
    juce::uint32 startedAt = 0;
};

juce::JUCEApplicationBase* createApplication() { return new QuitProbeApp(); }
} // namespace quithelper

int main (int argc, char** argv)
{
    if (argc != 4)
        return 2;

    quithelper::mode = argv[1];
    if (! ServiceEndpoint::setLocalBaseForTesting (juce::String (argv[2])))
        return 2;
    HttpTransport::setTrustedCertificatesForTesting (juce::File (juce::String (argv[3])));

    juce::JUCEApplicationBase::createInstance = &quithelper::createApplication;
    const char* arguments[] = { argv[0], nullptr };
    return juce::JUCEApplicationBase::main (1, arguments);
}
