#include "ui/backgrounds/ClassicBackgrounds.h"

#include "ui/foundation/ThemeColours.h"

void DiamondFieldBackground::paint (juce::Graphics& g) { g.fillAll (ThemeColours::backgroundDeep); }
void ScanlinesBackground::paint (juce::Graphics& g) { g.fillAll (ThemeColours::backgroundDeep); }
void StarburstRaysBackground::paint (juce::Graphics& g) { g.fillAll (ThemeColours::backgroundDeep); }
void AuroraBandsBackground::paint (juce::Graphics& g) { g.fillAll (ThemeColours::backgroundDeep); }
void DotMatrixBackground::paint (juce::Graphics& g) { g.fillAll (ThemeColours::backgroundDeep); }
void ConcentricRingsBackground::paint (juce::Graphics& g) { g.fillAll (ThemeColours::backgroundDeep); }
void HexagonalGridBackground::paint (juce::Graphics& g) { g.fillAll (ThemeColours::backgroundDeep); }
void DiagonalStripesBackground::paint (juce::Graphics& g) { g.fillAll (ThemeColours::backgroundDeep); }
void BokehBlurBackground::paint (juce::Graphics& g) { g.fillAll (ThemeColours::backgroundDeep); }
void NoiseGrainBackground::paint (juce::Graphics& g) { g.fillAll (ThemeColours::backgroundDeep); }
void NoiseGrainBackground::resized() { repaint(); }
void NoiseGrainBackground::generateGrainTile (juce::Image&, int, int, juce::uint32) {}
float NoiseGrainBackground::nextRandom() noexcept { return 0.0f; }
