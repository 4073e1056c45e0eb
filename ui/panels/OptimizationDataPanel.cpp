#include "ui/panels/OptimizationDataPanel.h"

#include "ui/foundation/LanguageTexts.h"
#include "ui/foundation/MessageThreadPost.h"

namespace
{
LanguageTextArray titleTexts { "OPTIMIZATION DATA",     "ДАННЫЕ ОПТИМИЗАЦИИ", "最適化データ",
                               "DADOS DE OTIMIZAÇÃO",   "OPTIMIERUNGSDATEN",  "DATOS DE OPTIMIZACIÓN",
                               "DONNÉES D'OPTIMISATION" };
} // namespace

OptimizationDataPanel::OptimizationDataPanel (juce::AudioProcessorValueTreeState& state,
                                              NEVOLimiterAudioProcessor& processor)
    : DrawerCardPanel ([&state] { return localizedText (titleTexts, state); }), parameters (state),
      content (state, processor)
{
    addAndMakeVisible (content);
}

void OptimizationDataPanel::prepareToShow()
{
    if (postUnlessOnMessageThread (this, [] (OptimizationDataPanel& panel) { panel.prepareToShow(); }))
        return;

    ++prepareCount;
    content.repaint();
}

void OptimizationDataPanel::registerDemoTargets (TargetRegistry& registry)
{
    registry.registerPanel ("panel.optimizationData", this, "Optimisation data drawer.");
}
