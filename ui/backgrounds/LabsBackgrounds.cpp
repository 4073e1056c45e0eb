#include "ui/backgrounds/LabsBackgrounds.h"

void DiamondFieldBackgroundLabs::paint (juce::Graphics& g) { g.fillAll (juce::Colours::black); }
void ScanlinesBackgroundLabs::paint (juce::Graphics& g) { g.fillAll (juce::Colours::black); }
void StarburstRaysBackgroundLabs::paint (juce::Graphics& g) { g.fillAll (juce::Colours::black); }
void AuroraBandsBackgroundLabs::paint (juce::Graphics& g) { g.fillAll (juce::Colours::black); }
void DotMatrixBackgroundLabs::paint (juce::Graphics& g) { g.fillAll (juce::Colours::black); }
void ConcentricRingsBackgroundLabs::paint (juce::Graphics& g) { g.fillAll (juce::Colours::black); }
void DiagonalStripesBackgroundLabs::paint (juce::Graphics& g) { g.fillAll (juce::Colours::black); }
void BokehBlurBackgroundLabs::paint (juce::Graphics& g) { g.fillAll (juce::Colours::black); }
void HexagonalGridBackgroundLabs::paint (juce::Graphics& g) { g.fillAll (juce::Colours::black); }
void HexagonalGridBackgroundLabs::updateFromMetering() {}
NoiseGrainBackgroundLabs::NoiseGrainBackgroundLabs (bool startPaused) : BackgroundStyleBase (startPaused) {}
void NoiseGrainBackgroundLabs::paint (juce::Graphics& g) { g.fillAll (juce::Colours::black); }
void NoiseGrainBackgroundLabs::timerCallback() { BackgroundStyleBase::timerCallback(); }
void NoiseGrainBackgroundLabs::analyseAudio() {}
void NoiseGrainBackgroundLabs::computeBandLevels (int) {}
