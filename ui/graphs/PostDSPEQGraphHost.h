#pragma once

#include "platform/MessageTimer.h"

#include "ui/foundation/LocaleManager.h"
#include "ui/graphs/GraphKind.h"
#include "ui/graphs/GraphViewPump.h"
#include "ui/widgets/AppDesLookAndFeel.h"
#include "ui/widgets/RoundedPanelBase.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <memory>

class NEVOLimiterAudioProcessor;
class HorizontalButton;
class HorizontalButtonWToggle;
class InnerColumnComponent;
class TargetRegistry;

/**
    A compact panel that shows one of six analysis views at a time, picked by a row or column of
    buttons; the button of the shown view hides it again. The loudness button carries a switch bound
    to ParamId::loudnessMeterEnabled. While a view is shown and the host is on screen, a 16 ms timer moves
    everything waiting in the view's reader slot (the graphs page's, which is never shown at the same
    time) into the view. Message thread only, except parameterChanged and localeChanged, which post.
*/
class PostDSPEQGraphHost : public RoundedPanelBase,
                           public juce::AudioProcessorValueTreeState::Listener,
                           public platform::MessageTimer,
                           public LocaleListener
{
public:
    enum class ButtonLayout
    {
        innerColumn = 0, // a column of buttons at the right edge
        row = 1          // one row of buttons across the top
    };

    enum ViewId
    {
        vectorscope = 0,
        polarSample,
        polarLevel,
        fft,
        spectrogram,
        loudness,
        numViews
    };

    static constexpr int timerIntervalMs = 16;

    PostDSPEQGraphHost (juce::AudioProcessorValueTreeState& parameters, NEVOLimiterAudioProcessor& processor,
                        ButtonLayout layout);
    ~PostDSPEQGraphHost() override;

    /** Shows the view, or hides it when it is the one shown. */
    void toggleView (int viewId);
    void hideActiveView();
    /** Applies the selection to the containers, the views' activity, the buttons and the timer. */
    void updateActiveView();
    void updateButtonStates();
    /** Paused, the timers of the polar views (which tick even while hidden) are stopped; unpaused, those it
        stopped start again at their intervals. For an owner that hides the host. */
    void setViewTimersPaused (bool paused);
    bool areViewTimersPaused() const noexcept { return viewTimersPaused; }
    /** Lays the buttons in one row at the top of the area and removes that row from it. */
    void layoutButtonsInto (juce::Rectangle<int>& area);

    /** Tour targets "button.postDspGraph.<view>", each toggling its view. */
    void registerDemoTargets (TargetRegistry& registry);

    int getActiveView() const noexcept { return activeView; }
    bool isViewShown() const noexcept { return viewShown; }
    ButtonLayout getButtonLayout() const noexcept { return buttonLayout; }

    juce::Component& getViewContainer (int viewId) const { return *containers[(size_t) viewId]; }
    juce::Button& getViewButton (int viewId) const { return *buttons[(size_t) viewId]; }
    HorizontalButtonWToggle& getLoudnessButton() const noexcept { return *loudnessButton; }
    InnerColumnComponent* getButtonColumn() const noexcept { return buttonColumn.get(); }

    /** The kind of graph a view id shows. */
    static GraphKind kindOfView (int viewId) noexcept;
    /** The reader slot the host drains for a view id (-1 for the loudness view, which reads itself). */
    static int readerSlotOfView (int viewId) noexcept;

    /** Test seam: called for every pair the pump hands to the shown view. */
    GraphPairObserver onPairPumped;

    void resized() override;
    void parameterChanged (const juce::String& parameterID, float newValue) override;
    void timerCallback() override;
    void localeChanged() override;

private:
    void setViewButtonText (int viewId, const juce::String& text);
    juce::String getViewButtonText (int viewId);
    juce::String getViewTooltip (int viewId);
    void setLoudnessSwitchFromValue (float value);
    void placeButtonRow (int x, int y, int width, int height);

    juce::AudioProcessorValueTreeState& apvts;
    NEVOLimiterAudioProcessor& processor;
    ButtonLayout buttonLayout;
    AppDesLookAndFeel lookAndFeel;
    std::array<std::unique_ptr<juce::Component>, numViews> containers;
    std::unique_ptr<InnerColumnComponent> buttonColumn;
    std::array<std::unique_ptr<juce::Button>, numViews> buttons;
    HorizontalButtonWToggle* loudnessButton = nullptr;
    int activeView = vectorscope;
    bool viewShown = false;
    bool viewTimersPaused = false;
    struct PausedTimer
    {
        platform::MessageTimer* timer = nullptr;
        int intervalMs = 0;
    };
    std::array<PausedTimer, 2> pausedTimers {};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PostDSPEQGraphHost)
};
