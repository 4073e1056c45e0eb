#pragma once

#include "standalone/CustomStandaloneFilterApp.h"
#include "ui/editor/MasterEditor.h"
#include "ui/editor/NEVOLimiterAudioProcessorEditorV2.h"

/** The program's application object with a 20 ms tick, from which a test helper drives it as a user would. */
class TickingHelperApp : public CustomStandaloneFilterApp, protected juce::Timer
{
public:
    void initialise (const juce::String& commandLine) override
    {
        CustomStandaloneFilterApp::initialise (commandLine);
        startTimer (20);
    }

    void shutdown() override
    {
        stopTimer();
        CustomStandaloneFilterApp::shutdown();
    }

protected:
    /** The editor's main view in the program's window, or null before it exists. */
    NEVOLimiterAudioProcessorEditorV2* findMainView()
    {
        auto* window = getMainWindow();
        auto* editor = window != nullptr ? dynamic_cast<MasterEditor*> (window->getContentComponent()) : nullptr;
        return editor != nullptr ? editor->getMainView() : nullptr;
    }
};
