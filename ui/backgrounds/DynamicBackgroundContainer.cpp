#include "ui/backgrounds/DynamicBackgroundContainer.h"

DynamicBackgroundContainer::DynamicBackgroundContainer (juce::AudioProcessorValueTreeState& state,
                                                        bool pausedByOwnerFlag)
    : valueTreeState (state), pausedByOwner (pausedByOwnerFlag)
{
}

DynamicBackgroundContainer::~DynamicBackgroundContainer() = default;

bool DynamicBackgroundContainer::isAnimationPaused() const
{
    if (pausedByOwner)
        return true;
    const auto* paused = valueTreeState.getRawParameterValue ("bgAnimationPaused");
    return paused == nullptr || paused->load() > 0.5f;
}

void DynamicBackgroundContainer::applyRoundedClip()
{
    // No style exists yet to take the clip; the still image is clipped when painted.
    repaint();
}

void DynamicBackgroundContainer::captureSnapshot()
{
    if (! isAnimationPaused() || getWidth() < 1 || getHeight() < 1)
        return;

    // No style draws yet, so the still image stays clear.
    snapshot = juce::Image (juce::Image::ARGB, getWidth(), getHeight(), true);
    snapshotMode = true;
    repaint();
}

void DynamicBackgroundContainer::attachAudioFeed()
{
    // Only the audio-reactive styles take the feed, and no style is built yet.
}

void DynamicBackgroundContainer::paint (juce::Graphics& g)
{
    if (! snapshotMode || ! snapshot.isValid())
        return;

    if (roundedClip)
    {
        juce::Path clip;
        clip.addRoundedRectangle (getLocalBounds().toFloat(), cornerRadius);
        g.reduceClipRegion (clip);
    }
    g.drawImageAt (snapshot, 0, 0);
}
