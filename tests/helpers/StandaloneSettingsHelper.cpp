// The standalone program's application object, run as the program runs it, that changes settings through the calls
// the editor's controls make, for the tests of what a crash keeps.
//   StandaloneSettingsHelper change|mute
// Once the editor shows it prints what it started with:
//   "restored feedback=<dB> language=<index> page=<route> input=<muted|live>"
// then "change" turns the input on and sets FEEDBACK to 14.5 dB, the language to German and the graphs page, and
// "mute" mutes the input. It prints "changed" and runs on until it is ended (the tests end it with SIGKILL).
#include "TickingHelperApp.h"
#include "core/NEVOLimiterAudioProcessor.h"

#include <iostream>

namespace settingshelper
{
juce::String mode;

using Route = NEVOLimiterAudioProcessorEditorV2::MainRoute;

/** Moves a parameter as a knob's attachment does: a gesture around the new value. */
void setLikeAControl (juce::RangedAudioParameter& parameter, float value)
{
    parameter.beginChangeGesture();
    parameter.setValueNotifyingHost (parameter.convertTo0to1 (value));
    parameter.endChangeGesture();
}

class SettingsHelperApp : public TickingHelperApp
{
private:
    void timerCallback() override
    {
        auto* window = getMainWindow();
        auto* view = findMainView();
        if (view == nullptr || ! view->isShowing() || ++ticksShown < 10)
            return;
        stopTimer();

        auto& processor = *dynamic_cast<NEVOLimiterAudioProcessor*> (window->getPluginHolder()->processor.get());
        auto& crossfeed = processor.getCrossfeedParameters();
        auto& main = processor.getMainParameters();
        std::cout << "restored feedback=" << crossfeed.getRawParameterValue ("cf_feedback_param_db")->load()
                  << " language=" << (int) main.getRawParameterValue ("current_language")->load()
                  << " page=" << NEVOLimiterAudioProcessorEditorV2::mainRouteToString (view->getActiveMainRoute())
                  << " input=" << (window->isInputMuted() ? "muted" : "live") << std::endl;

        if (mode == "change")
        {
            window->setInputMuted (false);
            setLikeAControl (*crossfeed.getParameter ("cf_feedback_param_db"), 14.5f);
            setLikeAControl (*main.getParameter ("current_language"), 4.0f);
            view->setActiveMainRoute (Route::graphs);
        }
        else
        {
            window->setInputMuted (true);
        }
        std::cout << "changed" << std::endl;
    }

    int ticksShown = 0;
};

juce::JUCEApplicationBase* createApplication() { return new SettingsHelperApp(); }
} // namespace settingshelper

int main (int argc, char** argv)
{
    if (argc != 2)
        return 2;

    settingshelper::mode = argv[1];
    if (settingshelper::mode != "change" && settingshelper::mode != "mute")
        return 2;

    juce::JUCEApplicationBase::createInstance = &settingshelper::createApplication;
    const char* arguments[] = { argv[0], nullptr };
    return juce::JUCEApplicationBase::main (1, arguments);
}
