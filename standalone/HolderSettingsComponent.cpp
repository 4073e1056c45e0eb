/*
 * Builds the standalone program's audio settings panel and opens it in a dialog.
 * showAudioSettingsDialog takes the channel counts from the processor's first input and output
 * bus, hands them to the panel's constructor and passes the panel on to the dialog, which then
 * owns it. The constructor and resized both read owner.processorHasPotentialFeedbackLoop: one
 * decides whether the mute toggle is shown, the other whether room is kept for it, so they must
 * agree.
 */
#include "standalone/HolderSettingsComponent.h"

#include "ui/foundation/LocaleManager.h"

namespace
{
constexpr int dialogWidth = 500;
constexpr int dialogHeight = 550;

// Gives 0 without a processor and also when it has no bus in that direction, so the device
// selector gets a maximum of 0 channels for that side.
int defaultBusChannels (const juce::AudioProcessor* processor, bool isInput)
{
    if (processor != nullptr)
        if (auto* bus = processor->getBus (isInput, 0))
            return juce::jmax (0, bus->getDefaultLayout().size());
    return 0;
}
} // namespace

CustomStandalonePluginHolder::SettingsComponent::SettingsComponent (CustomStandalonePluginHolder& holder,
                                                                    juce::AudioDeviceManager& manager,
                                                                    int maxAudioInputChannels,
                                                                    int maxAudioOutputChannels)
    : owner (holder), deviceSelector (manager, 0, maxAudioInputChannels, 0, maxAudioOutputChannels, true,
                                      holder.processor != nullptr && holder.processor->producesMidi(), true, false),
      shouldMuteLabel ({}, tr ("standalone_feedback_loop_label")), shouldMuteButton (tr ("mute_audio_input"))
{
    setOpaque (true);

    shouldMuteButton.setClickingTogglesState (true);
    // The button and the holder share one value source, so a click changes the holder's setting
    // and a change made elsewhere moves the toggle.
    shouldMuteButton.getToggleStateValue().referTo (owner.shouldMuteInput);

    addAndMakeVisible (deviceSelector);

    if (owner.processorHasPotentialFeedbackLoop)
    {
        addAndMakeVisible (shouldMuteButton);
        addAndMakeVisible (shouldMuteLabel);
        // The attached label places itself left of the button, so resized sets no bounds for it.
        shouldMuteLabel.attachToComponent (&shouldMuteButton, true);
    }
}

void CustomStandalonePluginHolder::SettingsComponent::paint (juce::Graphics& g)
{
    g.fillAll (getLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId));
}

void CustomStandalonePluginHolder::SettingsComponent::resized()
{
    auto bounds = getLocalBounds();
    const auto itemHeight = deviceSelector.getItemHeight();

    if (owner.processorHasPotentialFeedbackLoop)
    {
        shouldMuteButton.setBounds ((int) (bounds.getWidth() * 0.35), itemHeight / 2, (int) (bounds.getWidth() * 0.6),
                                    itemHeight);

        // With an item height of 24 the button covers y 12 to 36; 24 and then 12 pixels are
        // removed here, so the selector starts at 36.
        const auto toggleSpace = juce::jmin (bounds.getHeight(), itemHeight);
        bounds.removeFromTop (toggleSpace);
        bounds.removeFromTop (juce::jmin (bounds.getHeight(), itemHeight / 2));
    }

    deviceSelector.setBounds (bounds);
}

void CustomStandalonePluginHolder::showAudioSettingsDialog()
{
    auto content = std::make_unique<SettingsComponent> (
        *this, deviceManager, defaultBusChannels (processor.get(), true), defaultBusChannels (processor.get(), false));
    content->setSize (dialogWidth, dialogHeight);

    juce::DialogWindow::LaunchOptions options;
    options.dialogTitle = tr ("standalone_audio_settings_title");
    options.dialogBackgroundColour = content->getLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId);
    // The colour is read before this line because release leaves content null.
    options.content.setOwned (content.release());
    options.escapeKeyTriggersCloseButton = true;
    options.useNativeTitleBar = true;
    options.resizable = false;

    // The native title bar is switched on after the content was fitted, which would stretch the
    // content by the framework's own border: give it its size back.
    if (auto* dialog = options.launchAsync())
    {
        dialog->setContentComponentSize (dialogWidth, dialogHeight);
        settingsDialog = dialog;
    }
}
