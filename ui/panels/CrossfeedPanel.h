#pragma once

#include "platform/MessageTimer.h"

#include "ui/foundation/ParameterBinding.h"
#include "dsp/CrossfeedResponse.h"
#include "ui/foundation/LocaleManager.h"
#include "ui/foundation/ThemeManager.h"
#include "ui/graphs/FilterGraphPanel.h"
#include "ui/graphs/PostDSPEQGraphHost.h"
#include "ui/widgets/AppDesLookAndFeel.h"
#include "ui/widgets/HorizontalButton.h"
#include "ui/widgets/InnerColumnComponent.h"
#include "ui/widgets/LabelComponent.h"
#include "ui/widgets/RotaryKnobContainer.h"
#include "ui/widgets/RoundedDropDownContainer.h"
#include "ui/widgets/RoundedPanelBase.h"
#include "ui/widgets/StylizedTableContainer.h"
#include "ui/widgets/ToggleButtonContainer.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>
#include <functional>
#include <memory>
#include <vector>

class NEVOLimiterAudioProcessor;

/**
    The crossfeed controls: three columns of knobs, toggles and buttons bound to the crossfeed tree,
    and beside them three response graphs of the filter network. In dashboard mode an analysis host
    takes the place of both. Parameter notifications may come from any thread, the audio thread
    included: they only raise a flag, and a 30 Hz message-thread timer refreshes once when it is set.
    Everything else runs on the message thread; setDashboardModeEnabled accepts any thread.
*/
class CrossfeedPanel : public RoundedPanelBase,
                       public Theme::ThemeRefreshable,
                       public juce::AudioProcessorValueTreeState::Listener,
                       public LocaleListener,
                       private platform::MessageTimer
{
public:
    enum Graph
    {
        combinedGraph = 0,
        highGraph,
        lowGraph,
        numGraphs
    };

    static constexpr int refreshIntervalMs = 33;

    CrossfeedPanel (juce::AudioProcessorValueTreeState& crossfeedTree, NEVOLimiterAudioProcessor& processor,
                    std::function<double()> sampleRateSource);
    ~CrossfeedPanel() override;

    /** The crossfeed ids whose change refreshes the panel, in a fixed order. */
    static const juce::StringArray& getListenedParameterIds();

    void setDashboardModeEnabled (bool enabled);
    bool isDashboardModeEnabled() const noexcept { return dashboardMode; }

    /** Recomputes the three curves from the tree and hands them to the graphs. */
    void updateResponseGraphs();
    /** The settings the curves are computed from now. */
    CrossfeedResponseSettings currentResponseSettings() const;

    void resized() override;
    void localeChanged() override;
    void refreshTheme() override;
    void parameterChanged (const juce::String& parameterID, float newValue) override;

    /** The refresh timer's tick: runs the refresh when a notification came since the last one. */
    void timerCallback() override;
    /** Stops the panel's own refresh timer: the owner calls timerCallback about every refreshIntervalMs on a
        tick it runs anyway. */
    void useOwnerTick();
    bool isRefreshTimerRunning() const noexcept { return isTimerRunning(); }
    bool isRefreshPending() const noexcept { return refreshPending.load(); }
    int getRefreshCount() const noexcept { return refreshCount; }
    int getDashboardLayoutCount() const noexcept { return dashboardLayoutCount; }

    InnerColumnComponent& getColumn (int index) const { return *columns[(size_t) index]; }
    /** Holds the three columns; scrolls them when the page is lower than they are. */
    juce::Viewport& getColumnViewport() noexcept { return columnViewport; }
    FilterGraphPanel& getGraph (int index) const { return *graphs[(size_t) index]; }
    juce::Label& getLegendLabel (int index) { return legendLabels[(size_t) index]; }
    /** Shown with its view in the dashboard mode; hidden, it shows no view. */
    PostDSPEQGraphHost& getAnalysisHost() const { return *analysisHost; }
    /** The knob of a parameter id, or null. */
    RotaryKnobContainer* findKnob (const juce::String& parameterId) const;
    ToggleButtonContainer* getRegulateToggle() const noexcept { return regulateToggle; }
    ToggleButtonContainer* getFilterEnableToggle() const noexcept { return filterEnableToggle; }
    HorizontalButton& getApproachButton() const noexcept { return *approachButton; }
    HorizontalButton& getWarpButton() const noexcept { return *warpButton; }
    RoundedDropDownContainer& getTargetRateDropDown() const noexcept { return *targetRateDropDown; }
    LabelComponent& getColumnTitle (int index) const { return *columnTitles[(size_t) index]; }

private:
    struct StateButtonTexts
    {
        const char* offKey;
        const char* onKey;
    };

    void handleParameterChange();
    void setControlsVisible (bool visible);
    void updateDependentControlStates();
    void refreshTargetRateItems();
    void applyTooltips();
    void showStateText (HorizontalButton& button);
    void createStateButton (std::unique_ptr<HorizontalButton>& button, const juce::String& id,
                            const StateButtonTexts& texts, InnerColumnComponent& column);
    ToggleButtonContainer* createToggle (const juce::String& id, const juce::String& caption,
                                         InnerColumnComponent& column);
    RotaryKnobContainer* createKnob (const juce::String& id, const juce::String& caption, double minimum,
                                     double maximum, double step, int decimals, InnerColumnComponent& column);
    juce::RangedAudioParameter* findParameter (const juce::String& id) const;

    juce::AudioProcessorValueTreeState& crossfeedTree;
    NEVOLimiterAudioProcessor& processor;
    std::function<double()> sampleRateSource;
    AppDesLookAndFeel lookAndFeel;
    std::unique_ptr<PostDSPEQGraphHost> analysisHost;
    int pausedView = PostDSPEQGraphHost::vectorscope; // shown again when the host is, or -1
    bool dashboardMode = false;
    // The columns scroll when the page is lower than the crossfeed column.
    StylizedTableContainer::StylizedTableLookAndFeel columnScrollLook;
    juce::Viewport columnViewport;
    juce::Component columnHolder;
    std::array<std::unique_ptr<InnerColumnComponent>, 3> columns;
    std::array<juce::Label, numGraphs> legendLabels;
    std::array<std::unique_ptr<FilterGraphPanel>, numGraphs> graphs;
    ToggleButtonContainer* regulateToggle = nullptr;
    ToggleButtonContainer* filterEnableToggle = nullptr;
    std::array<std::unique_ptr<LabelComponent>, 3> columnTitles;
    std::unique_ptr<HorizontalButton> approachButton, warpButton;
    std::vector<std::pair<juce::String, RotaryKnobContainer*>> knobs;
    std::unique_ptr<RoundedDropDownContainer> targetRateDropDown;
    std::vector<std::unique_ptr<ButtonParameterBinding>> buttonAttachments;
    std::vector<std::unique_ptr<SliderParameterBinding>> sliderAttachments;
    std::unique_ptr<ComboBoxParameterBinding> comboAttachment;

    std::atomic<bool> refreshPending { false };
    int refreshCount = 0;
    int dashboardLayoutCount = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CrossfeedPanel)
};
