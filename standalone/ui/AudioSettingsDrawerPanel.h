#pragma once

#include "platform/OutputVolume.h"
#include "standalone/ui/CompactAudioSettingsPanel.h"
#include "ui/foundation/LocaleManager.h"
#include "ui/foundation/TargetRegistry.h"
#include "ui/foundation/ThemeManager.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

/**
    The content of the editor's audio settings drawer: the desktop output volume on top (standalone
    program only) and the compact audio settings panel, embedded, below it. It draws nothing itself.
    Lives on the message thread; prepareToShow, prepareToHide and localeChanged accept any thread.
*/
class AudioSettingsDrawerPanel : public juce::Component, public Theme::ThemeRefreshable, public LocaleListener
{
public:
    /**
        The system output volume of the device the standalone program plays to: a title, the device
        name and a thin slider from 0 to 1. Follows changes made elsewhere by polling every 500 ms while
        the drawer is shown, and device changes through the holder's device manager. A device without a
        volume of its own here (a JACK device, an unknown card) disables the slider, and the section's
        tooltip says why. Built without a main window it stays empty.
    */
    class DesktopOutputVolumeSection : public juce::Component,
                                       public Theme::ThemeRefreshable,
                                       public juce::SettableTooltipClient,
                                       private juce::Timer,
                                       private juce::ChangeListener
    {
    public:
        class VolumeSliderLookAndFeel : public juce::LookAndFeel_V4
        {
        public:
            void drawLinearSlider (juce::Graphics&, int x, int y, int width, int height, float sliderPos,
                                   float minSliderPos, float maxSliderPos, juce::Slider::SliderStyle,
                                   juce::Slider&) override;
            juce::Slider::SliderLayout getSliderLayout (juce::Slider&) override;
        };

        explicit DesktopOutputVolumeSection (juce::AudioProcessorValueTreeState& state);
        ~DesktopOutputVolumeSection() override;

        void refreshFromSystem();
        void refreshTexts();
        void updateDeviceLabel();
        void updatePollingState();
        void registerDemoTargets (TargetRegistry& registry, const juce::String& sectionId,
                                  const juce::String& sliderId);
        void applyVolumeFromTarget (const juce::var& value);

        void paint (juce::Graphics&) override;
        void resized() override;
        void visibilityChanged() override { updatePollingState(); }
        void parentHierarchyChanged() override { updatePollingState(); }
        void refreshTheme() override;

        /** Written by the drawer: it is shown. */
        bool pollingActive = false;

        juce::Slider* getSlider() const noexcept { return volumeSlider.get(); }
        juce::Label& getTitleLabel() noexcept { return titleLabel; }
        juce::Label& getDeviceLabel() noexcept { return deviceLabel; }
        platform::OutputVolumeUnavailable getUnavailableReason() const noexcept { return unavailableReason; }
        bool isPolling() const noexcept { return isTimerRunning(); }
        int getPollInterval() const noexcept { return getTimerInterval(); }

    private:
        void timerCallback() override;
        void changeListenerCallback (juce::ChangeBroadcaster*) override;
        void setSliderQuietly (double value);
        /** Names the device the holder plays to as the target of the volume functions. */
        void targetHolderDevice();
        /** The tooltip that says why there is no volume (empty when there is one). */
        void updateUnavailableTooltip();

        juce::AudioProcessorValueTreeState& valueTreeState;
        juce::Label titleLabel;
        juce::Label deviceLabel;
        std::unique_ptr<juce::Slider> volumeSlider;
        std::unique_ptr<VolumeSliderLookAndFeel> sliderLookAndFeel;
        juce::String outputDeviceName;
        bool forceVolumeSlider = false;
        bool endpointAvailable = false;
        platform::OutputVolumeUnavailable unavailableReason = platform::OutputVolumeUnavailable::none;
        bool ignoreSliderChange = false;
        bool lastMuted = false;
        bool showingFallbackName = false;
        const bool standaloneForm;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DesktopOutputVolumeSection)
    };

    explicit AudioSettingsDrawerPanel (juce::AudioProcessorValueTreeState& state);
    ~AudioSettingsDrawerPanel() override;

    std::function<void()> onCloseRequested;

    void prepareToShow();
    void prepareToHide();
    void registerDemoTargets (TargetRegistry& registry);

    void resized() override;
    void refreshTheme() override;
    void localeChanged() override;

    CompactAudioSettingsPanel* getCompactPanel() const noexcept { return compactPanel.get(); }
    DesktopOutputVolumeSection* getVolumeSection() const noexcept { return volumeSection.get(); }

private:
    juce::AudioProcessorValueTreeState& valueTreeState;
    std::unique_ptr<CompactAudioSettingsPanel> compactPanel;
    std::unique_ptr<DesktopOutputVolumeSection> volumeSection;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AudioSettingsDrawerPanel)
};
