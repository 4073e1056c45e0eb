/*
 * Stacks an optional volume section above the embedded settings panel and hands show, hide,
 * language and theme changes on to them. The volume section is made only if standalone access
 * exists at construction, so the methods check it for null, while the compact panel lives from
 * constructor to destructor. A close request travels the other way, from the compact panel up
 * through onCloseRequested.
 */
#include "standalone/ui/AudioSettingsDrawerPanel.h"

#include "standalone/ui/StandaloneAccess.h"
#include "ui/foundation/MessageThreadPost.h"
#include "ui/foundation/TargetIds.h"

AudioSettingsDrawerPanel::AudioSettingsDrawerPanel (juce::AudioProcessorValueTreeState& state) : valueTreeState (state)
{
    LocaleManager::getInstance().addListener (this);
    setOpaque (false);
    setInterceptsMouseClicks (true, true);

    // The system volume belongs to the standalone program only.
    if (StandaloneAccess::getInstance() != nullptr)
    {
        volumeSection = std::make_unique<DesktopOutputVolumeSection> (valueTreeState);
        addAndMakeVisible (*volumeSection);
    }

    compactPanel = std::make_unique<CompactAudioSettingsPanel> (valueTreeState);
    compactPanel->setEmbeddedMode (true);
    // The drawer's own callback is looked up when the request comes, so it can be set after
    // construction. The SafePointer turns null once the drawer is deleted.
    compactPanel->onCloseRequested = [safe = juce::Component::SafePointer<AudioSettingsDrawerPanel> (this)]
    {
        if (safe != nullptr && safe->onCloseRequested)
            safe->onCloseRequested();
    };
    addAndMakeVisible (*compactPanel);

    // localeChanged uses compactPanel without a null check, so this has to follow its creation.
    localeChanged();
    if (volumeSection != nullptr)
        volumeSection->refreshTheme();
    compactPanel->refreshTheme();
    repaint();
}

AudioSettingsDrawerPanel::~AudioSettingsDrawerPanel()
{
    // Leaving the listener list comes first, so that no language change reaches the drawer once
    // its children are gone.
    LocaleManager::getInstance().removeListener (this);
    compactPanel->onCloseRequested = nullptr;
    onCloseRequested = nullptr;
    volumeSection.reset();
    compactPanel.reset();
}

void AudioSettingsDrawerPanel::resized()
{
    const auto w = getWidth();
    const auto h = getHeight();

    if (volumeSection == nullptr)
    {
        compactPanel->setBounds (0, 0, w, h);
        return;
    }

    // At a height of 400 the section takes 74 px from y 12 and the compact panel the 314 px from y
    // 86. At a height of 50 the section shrinks to 38 px and the compact panel gets none.
    const auto top = juce::jmin (12, h);
    const auto s = juce::jmax (0, juce::jmin (74, h - top));
    volumeSection->setBounds (12, top, juce::jmax (0, w - 24), s);
    compactPanel->setBounds (0, top + s, w, juce::jmax (0, h - top - s));
}

void AudioSettingsDrawerPanel::prepareToShow()
{
    // A call from another thread ends here, and the lambda repeats it on the message thread.
    if (postUnlessOnMessageThread (this, [] (AudioSettingsDrawerPanel& drawer) { drawer.prepareToShow(); }))
        return;

    if (volumeSection == nullptr)
        return;
    // The flag is written before updatePollingState runs, and the system's value is read in
    // between, so the slider need not wait for the first poll.
    volumeSection->pollingActive = true;
    volumeSection->refreshFromSystem();
    volumeSection->updatePollingState();
}

void AudioSettingsDrawerPanel::prepareToHide()
{
    if (postUnlessOnMessageThread (this, [] (AudioSettingsDrawerPanel& drawer) { drawer.prepareToHide(); }))
        return;

    if (volumeSection == nullptr)
        return;
    volumeSection->pollingActive = false;
    volumeSection->updatePollingState();
}

void AudioSettingsDrawerPanel::localeChanged()
{
    if (postUnlessOnMessageThread (this, [] (AudioSettingsDrawerPanel& drawer) { drawer.localeChanged(); }))
        return;

    if (volumeSection != nullptr)
        volumeSection->refreshTexts();
    compactPanel->localeChanged();
}

void AudioSettingsDrawerPanel::refreshTheme()
{
    if (volumeSection != nullptr)
        volumeSection->refreshTheme();
    compactPanel->refreshTheme();
    repaint();
}

void AudioSettingsDrawerPanel::registerDemoTargets (TargetRegistry& registry)
{
    registry.registerPanel (TargetIds::panelNativeAudioSettingsDrawer, this,
                            "Desktop audio settings drawer opened from the top bar or bottom menu.");
    // Both ids name this same component, so a lookup by either one finds the drawer.
    registry.registerPanel (TargetIds::panelNativeAudioSettingsDialog, this,
                            "Compatibility alias for the desktop audio settings drawer.");

    if (volumeSection != nullptr)
        volumeSection->registerDemoTargets (registry, TargetIds::panelNativeAudioSettingsOutputSection,
                                            TargetIds::controlNativeAudioSettingsOutputVolume);

    if (compactPanel != nullptr)
    {
        // panelId is not set, because the drawer has just registered itself as the panel.
        CompactAudioSettingsPanel::DemoTargetIds ids;
        ids.closeButtonId = TargetIds::buttonNativeAudioSettingsClose;
        ids.viewportId = TargetIds::panelNativeAudioSettingsViewport;
        ids.deviceSelectorId = TargetIds::panelNativeAudioSettingsDeviceSelector;
        ids.muteInputId = TargetIds::controlNativeAudioSettingsMuteInput;
        ids.outputDeviceId = TargetIds::controlNativeAudioSettingsOutputDevice;
        ids.inputDeviceId = TargetIds::controlNativeAudioSettingsInputDevice;
        ids.sampleRateId = TargetIds::controlNativeAudioSettingsSampleRate;
        ids.bufferSizeId = TargetIds::controlNativeAudioSettingsBufferSize;
        compactPanel->registerDemoTargets (registry, ids);
    }
}
