#pragma once

#include "platform/MessageTimer.h"

#include "core/AnalysisWindowFactory.h"
#include "ui/graphs/NEVOMeterWindow.h"
#include "ui/graphs/StandaloneGraphWindowHost.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

class NEVOLimiterAudioProcessor;
class SharedSpectrogramContainer;
class SharedPolarSampleContainer;
class SharedVectorscopeContainer;
class SharedPolarLevelContainer;
class SharedFftContainer;
class SharedWaveformContainer;
class MeterContainerWithSliders;
class LoudnessMeterContainer;
class EventDrivenTooltip;

/**
    The separate analysis windows, one per kind of view. The processor builds each through its window
    factory, owns it, shows it and deletes it, and installs the two callbacks: onVisibilityChanged
    reports the window's button parameter and false when the window becomes hidden, onCloseRequested
    runs on the message thread after the title bar's close button. The windows with a timer take
    the whole backlog of their reader slot every 33 ms while visible. Message thread only.
*/
namespace NEVOWindowing
{
/**
    What the six windows with a 33 ms tick share: a view wrapped in a StandaloneGraphWindowHost as
    content that the window does not own, a constrainer, the two callbacks and the tick, which pulls
    processor data only while the window is visible (a minimised window counts as visible). Hiding
    deactivates the view's analysis and then, as its last action, reports the hiding.
*/
class HostedAnalysisWindow : public NEVOMeterWindow, public platform::MessageTimer
{
public:
    ~HostedAnalysisWindow() override;

    void visibilityChanged() override;
    /** Posts the close request; it runs later only while the window still exists. */
    void closeButtonPressed() override;
    void timerCallback() override;

    StandaloneGraphWindowHost* getHost() const noexcept { return host.get(); }

    std::function<void (const juce::String& buttonParameterId, bool visible)> onVisibilityChanged;
    std::function<void()> onCloseRequested;

protected:
    HostedAnalysisWindow (const juce::String& title, int windowKind, int width, int height,
                          NEVOLimiterAudioProcessor& processor, AnalysisWindowKind kind);

    /** Starts or stops the view's analysis. */
    virtual void setViewActive (bool shouldBeActive) = 0;

    /** Keeps the view, wraps it in a new host and makes the host the content (not owned, no fitting). */
    void hostView (std::unique_ptr<juce::Component> newView);
    /** Keeps the constrainer and installs it. */
    void installConstrainer (std::unique_ptr<juce::ComponentBoundsConstrainer> newConstrainer);
    /** The size, then the constrainer, then resizable and centred on that size. */
    void applyBounds (int width, int height, std::unique_ptr<juce::ComponentBoundsConstrainer> newConstrainer);

    NEVOLimiterAudioProcessor& processor;
    juce::AudioProcessorValueTreeState& state;
    std::unique_ptr<juce::Component> view;

private:
    std::unique_ptr<StandaloneGraphWindowHost> host;
    std::unique_ptr<juce::ComponentBoundsConstrainer> constrainer;
    const AnalysisWindowKind kind;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HostedAnalysisWindow)
};

class SpectrogramWindow : public HostedAnalysisWindow
{
public:
    explicit SpectrogramWindow (NEVOLimiterAudioProcessor& processor);

    void createContent() override;
    void configureWindowBounds() override;
    void updateFromProcessor() override;

    SharedSpectrogramContainer* getView() const noexcept;

private:
    void setViewActive (bool shouldBeActive) override;
};

class PolarSampleWindow : public HostedAnalysisWindow
{
public:
    explicit PolarSampleWindow (NEVOLimiterAudioProcessor& processor);

    void createContent() override;
    void configureWindowBounds() override;
    void updateFromProcessor() override;

    SharedPolarSampleContainer* getView() const noexcept;

private:
    void setViewActive (bool shouldBeActive) override;
};

class VectorscopeWindow : public HostedAnalysisWindow
{
public:
    explicit VectorscopeWindow (NEVOLimiterAudioProcessor& processor);

    void createContent() override;
    void configureWindowBounds() override;
    void updateFromProcessor() override;

    SharedVectorscopeContainer* getView() const noexcept;

private:
    void setViewActive (bool shouldBeActive) override;
};

class PolarLevelWindow : public HostedAnalysisWindow
{
public:
    explicit PolarLevelWindow (NEVOLimiterAudioProcessor& processor);

    void createContent() override;
    void configureWindowBounds() override;
    void updateFromProcessor() override;

    SharedPolarLevelContainer* getView() const noexcept;

private:
    void setViewActive (bool shouldBeActive) override;
};

class FFTWindow : public HostedAnalysisWindow
{
public:
    explicit FFTWindow (NEVOLimiterAudioProcessor& processor);

    void createContent() override;
    void configureWindowBounds() override;
    void updateFromProcessor() override;

    SharedFftContainer* getView() const noexcept;

private:
    void setViewActive (bool shouldBeActive) override;
};

class WaveformWindow : public HostedAnalysisWindow
{
public:
    explicit WaveformWindow (NEVOLimiterAudioProcessor& processor);

    void createContent() override;
    void configureWindowBounds() override;
    void updateFromProcessor() override;

    SharedWaveformContainer* getView() const noexcept;

private:
    void setViewActive (bool shouldBeActive) override;
};

class MeteringWindow : public NEVOMeterWindow
{
public:
    MeteringWindow (juce::AudioProcessorValueTreeState& state, NEVOLimiterAudioProcessor& processor);
    ~MeteringWindow() override;

    void createContent() override;
    void configureWindowBounds() override;
    /** The theme's current base background: this window follows theme changes. */
    juce::Colour getWindowBackgroundColour() const override;
    void visibilityChanged() override;
    void closeButtonPressed() override;

    /** The meter container, owned by the window as its content. */
    MeterContainerWithSliders* getView() const;

private:
    NEVOLimiterAudioProcessor& processor;
    juce::AudioProcessorValueTreeState& state;

public:
    std::function<void (const juce::String& buttonParameterId, bool visible)> onVisibilityChanged;
    std::function<void()> onCloseRequested;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MeteringWindow)
};

class LoudnessMeterWindow : public NEVOMeterWindow
{
public:
    LoudnessMeterWindow (NEVOLimiterAudioProcessor& processor, juce::AudioProcessorValueTreeState& state);
    ~LoudnessMeterWindow() override;

    void createContent() override;
    void configureWindowBounds() override;
    void visibilityChanged() override;
    void closeButtonPressed() override;

    LoudnessMeterContainer* getView() const noexcept { return view.get(); }
    StandaloneGraphWindowHost* getHost() const noexcept { return host.get(); }
    EventDrivenTooltip* getTooltip() const noexcept { return tooltip.get(); }

private:
    NEVOLimiterAudioProcessor& processor;
    juce::AudioProcessorValueTreeState& state;
    std::unique_ptr<LoudnessMeterContainer> view;
    std::unique_ptr<StandaloneGraphWindowHost> host;
    std::unique_ptr<juce::ComponentBoundsConstrainer> constrainer;
    std::unique_ptr<EventDrivenTooltip> tooltip;

public:
    std::function<void (const juce::String& buttonParameterId, bool visible)> onVisibilityChanged;
    std::function<void()> onCloseRequested;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LoudnessMeterWindow)
};
} // namespace NEVOWindowing
