#pragma once

#include "ui/editor/DialogOverlayLayer.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>

class NEVOLimiterAudioProcessor;

/**
    The preset browser. For now: its open state, its source filter, the embedded (library page) mode
    and the dialog layer on which its dialogs appear, always the top-most child covering the panel.
    Message thread only.
*/
class PresetPanel : public juce::Component
{
public:
    PresetPanel (juce::AudioProcessorValueTreeState& state, NEVOLimiterAudioProcessor& processor);
    ~PresetPanel() override;

    /** Called after a preset has been loaded from the panel and the panel has closed itself. */
    std::function<void()> onPresetLoaded;

    /** Whether the panel counts as open. */
    bool isOpen = false;
    /** 0 all, 1 factory only, 2 user only. */
    int sourceFilter = 0;

    /** Library-page mode: no title bar, no animation, the open state shown at once. Once only. */
    void setEmbeddedMode();
    bool isEmbedded() const noexcept { return embedded; }

    /** Shows the panel and reloads the preset list; nothing when already open. */
    void openPanel();
    /** Closes the panel (embedded: without hiding it); nothing when not open. */
    void closePanel();

    /** A preset has been loaded from the panel: closes the panel, then onPresetLoaded. */
    void presetLoadCompleted();

    /** Shows a dialog on the dialog layer, centred, in front, with keyboard focus. */
    void showDialog (juce::Component& dialog) { dialogLayer.showDialog (dialog); }
    DialogOverlayLayer& getDialogLayer() noexcept { return dialogLayer; }

    int getListReloadCount() const noexcept { return listReloads; }

    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    juce::AudioProcessorValueTreeState& parameters;
    NEVOLimiterAudioProcessor& processor;
    DialogOverlayLayer dialogLayer;
    bool embedded = false;
    int listReloads = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetPanel)
};
