#pragma once

#include "standalone/CustomStandaloneFilterWindow.h"
#include "ui/foundation/InterfaceFonts.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

/**
    The standalone program's application object: reports the product's name and version, lets
    every start open its own instance, and owns the main window. Message thread.
*/
class CustomStandaloneFilterApp : public juce::JUCEApplication
{
public:
    CustomStandaloneFilterApp();
    ~CustomStandaloneFilterApp() override;

    const juce::String getApplicationName() override;
    const juce::String getApplicationVersion() override;
    bool moreThanOneInstanceAllowed() override;

    void initialise (const juce::String& commandLine) override;
    void shutdown() override;
    void systemRequestedQuit() override;

    CustomStandaloneFilterWindow* getMainWindow() const noexcept { return mainWindow.get(); }

private:
    // The bundled faces go onto the default look-and-feel before the window reaches the desktop: installed
    // later (by the editor), the look-and-feel change would make the window recreate its native peer.
    std::unique_ptr<ScopedInterfaceFonts> interfaceFonts;
    std::unique_ptr<CustomStandaloneFilterWindow> mainWindow;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CustomStandaloneFilterApp)
};
