/*
 * Starts and ends the standalone program: initialise() installs the interface fonts and then
 * builds the main window, shutdown() takes both down in reverse order.
 */
#include "standalone/CustomStandaloneFilterApp.h"

CustomStandaloneFilterApp::CustomStandaloneFilterApp() = default;
CustomStandaloneFilterApp::~CustomStandaloneFilterApp() = default;

const juce::String CustomStandaloneFilterApp::getApplicationName() { return "Orvalent Crossfeed 2"; }

const juce::String CustomStandaloneFilterApp::getApplicationVersion() { return "0.9.17"; }

bool CustomStandaloneFilterApp::moreThanOneInstanceAllowed() { return true; }

void CustomStandaloneFilterApp::initialise (const juce::String&)
{
    if (interfaceFonts == nullptr)
        interfaceFonts = std::make_unique<ScopedInterfaceFonts>();

    auto& lookAndFeel = juce::LookAndFeel::getDefaultLookAndFeel();
    const auto background = lookAndFeel.isColourSpecified (juce::ResizableWindow::backgroundColourId)
                                ? lookAndFeel.findColour (juce::ResizableWindow::backgroundColourId)
                                : juce::Colour (0xff000000);

    // An old window has to be gone before its successor is built: its destructor clears the global
    // window pointer, which would wipe out the entry the new window made in its constructor.
    mainWindow.reset();
    mainWindow = std::make_unique<CustomStandaloneFilterWindow> (getApplicationName(), background, juce::String());
}

void CustomStandaloneFilterApp::shutdown()
{
    mainWindow.reset();
    interfaceFonts.reset();
}

void CustomStandaloneFilterApp::systemRequestedQuit() { quit(); }
