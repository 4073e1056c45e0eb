#include "presets/ui/PresetPanel.h"

#include "ui/foundation/InterfaceFonts.h"
#include "ui/foundation/LocaleManager.h"
#include "ui/foundation/ThemeColours.h"

PresetPanel::PresetPanel (juce::AudioProcessorValueTreeState& state, NEVOLimiterAudioProcessor& owner)
    : parameters (state), processor (owner)
{
    setOpaque (false);
    setSize (942, 600);
    addAndMakeVisible (dialogLayer);
}

PresetPanel::~PresetPanel() { onPresetLoaded = nullptr; }

void PresetPanel::setEmbeddedMode()
{
    if (embedded)
        return;
    embedded = true;
    resized();
    repaint();
}

void PresetPanel::openPanel()
{
    if (isOpen)
        return;
    isOpen = true;
    setVisible (true);
    toFront (false);
    resized();
    repaint();
    ++listReloads;
}

void PresetPanel::closePanel()
{
    if (! isOpen)
        return;
    isOpen = false;
    if (! embedded)
        setVisible (false);
}

void PresetPanel::presetLoadCompleted()
{
    closePanel();
    if (onPresetLoaded)
        onPresetLoaded();
}

void PresetPanel::resized()
{
    dialogLayer.setBounds (getLocalBounds());
    dialogLayer.toFront (false);
}

void PresetPanel::paint (juce::Graphics& g)
{
    g.setColour (ThemeColours::primaryText.withAlpha (0.6f));
    g.setFont (makeFont (14.0f));
    g.drawFittedText (LocaleManager::getInstance().translate ("presetpanel_title"), getLocalBounds().reduced (16),
                      juce::Justification::centred, 1);
}
