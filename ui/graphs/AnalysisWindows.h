#pragma once

#include "core/AnalysisWindowFactory.h"

#include <juce_gui_basics/juce_gui_basics.h>

class NEVOLimiterAudioProcessor;

/**
    The separate analysis windows. For now each is an empty desktop window with the title, size
    and button parameter of its kind; the views move in with the graph windows. The processor
    owns each window and installs the two callbacks. Message thread.
*/
namespace NEVOWindowing
{
class AnalysisWindow : public juce::DocumentWindow
{
public:
    AnalysisWindow (const juce::String& title, AnalysisWindowKind kind, int width, int height);

    /** Called with the button parameter and false whenever the window becomes hidden. */
    std::function<void (const juce::String& buttonParameterId, bool visible)> onVisibilityChanged;
    /** Called on the message thread, after the close button, while the window still exists. */
    std::function<void()> onCloseRequested;

    const AnalysisWindowKind kind;

    void visibilityChanged() override;
    void closeButtonPressed() override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AnalysisWindow)
};

class VectorscopeWindow : public AnalysisWindow
{
public:
    VectorscopeWindow (NEVOLimiterAudioProcessor&, juce::AudioProcessorValueTreeState&);
};

class PolarSampleWindow : public AnalysisWindow
{
public:
    PolarSampleWindow (NEVOLimiterAudioProcessor&, juce::AudioProcessorValueTreeState&);
};

class PolarLevelWindow : public AnalysisWindow
{
public:
    PolarLevelWindow (NEVOLimiterAudioProcessor&, juce::AudioProcessorValueTreeState&);
};

class FFTWindow : public AnalysisWindow
{
public:
    FFTWindow (NEVOLimiterAudioProcessor&, juce::AudioProcessorValueTreeState&);
};

class SpectrogramWindow : public AnalysisWindow
{
public:
    SpectrogramWindow (NEVOLimiterAudioProcessor&, juce::AudioProcessorValueTreeState&);
};

class WaveformWindow : public AnalysisWindow
{
public:
    WaveformWindow (NEVOLimiterAudioProcessor&, juce::AudioProcessorValueTreeState&);
};

class MeteringWindow : public AnalysisWindow
{
public:
    MeteringWindow (juce::AudioProcessorValueTreeState&, NEVOLimiterAudioProcessor&);
};

class LoudnessMeterWindow : public AnalysisWindow
{
public:
    LoudnessMeterWindow (NEVOLimiterAudioProcessor&, juce::AudioProcessorValueTreeState&);
};
} // namespace NEVOWindowing
