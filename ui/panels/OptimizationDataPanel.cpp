/*
 * Frames an OptimizationPanel with a title and a close cross, and passes language, theme and show
 * events on to it. The close cross and its registered trigger both end in runCloseAction, which
 * leaves the actual closing to the owner's onClose. Calls that change text or figures are moved to
 * the message thread first when they come from elsewhere.
 */
#include "ui/panels/OptimizationDataPanel.h"

#include "ui/foundation/InterfaceFonts.h"
#include "ui/foundation/LanguageTexts.h"
#include "ui/foundation/MessageThreadPost.h"
#include "ui/foundation/TargetRegistry.h"
#include "ui/foundation/ThemeColours.h"

namespace
{
// The texts stand in a fixed language order: English, Russian, Japanese, Portuguese, German,
// Spanish, French. An entry in the wrong place would show the wrong language.
LanguageTextArray titleTexts { "OPTIMIZATION DATA",     "ДАННЫЕ ОПТИМИЗАЦИИ", "最適化データ",
                               "DADOS DE OTIMIZAÇÃO",   "OPTIMIERUNGSDATEN",  "DATOS DE OPTIMIZACIÓN",
                               "DONNÉES D'OPTIMISATION" };
LanguageTextArray closeTooltipTexts { "X", "X", "X", "X", "X", "X", "X" };

const char* const closeIconSvg =
    R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 24 24"><rect width="24" height="24" fill="none"/>)"
    R"(<path fill="#ffffff" d="M18.3 5.71 16.89 4.3 12 9.17 7.11 4.3 5.7 5.71 10.59 10.6 5.7 15.49 7.11 16.9 12 12.01 )"
    R"(16.89 16.9 18.3 15.49 13.41 10.6z"/></svg>)";

constexpr int margin = 12;
constexpr int headerHeight = 34;
constexpr int closeSize = 30;
} // namespace

OptimizationDataPanel::OptimizationDataPanel (juce::AudioProcessorValueTreeState& state,
                                              NEVOLimiterAudioProcessor& processor)
    : parameters (state)
{
    LocaleManager::getInstance().addListener (this);
    setOpaque (false);
    setInterceptsMouseClicks (true, true);

    titleLabel.setFont (makeFont (15.0f, true));
    titleLabel.setJustificationType (juce::Justification::centredLeft);
    // The label lets clicks through to the panel beneath it.
    titleLabel.setInterceptsMouseClicks (false, false);
    addAndMakeVisible (titleLabel);

    closeButton = std::make_unique<ToggleIconButtonComponent>();
    closeButton->setClickingTogglesState (false);
    closeButton->setIconSvg (closeIconSvg);
    closeButton->setButtonStyle (3);
    closeButton->repaint();
    closeButton->setTooltip (localizedText (closeTooltipTexts, parameters));
    closeButton->onClick = [safe = juce::Component::SafePointer<OptimizationDataPanel> (this)]
    {
        if (safe != nullptr)
            safe->runCloseAction();
    };
    addAndMakeVisible (*closeButton);

    content = std::make_unique<OptimizationPanel> (state, processor);
    addAndMakeVisible (*content);

    // Fills in the title text, and must come after closeButton and content exist because it uses
    // both.
    localeChanged();
    titleLabel.setColour (juce::Label::textColourId, ThemeColours::primaryText);
    closeButton->refreshTheme();
    content->repaint();
    repaint();
}

OptimizationDataPanel::~OptimizationDataPanel()
{
    // The listener is removed first, since localeChanged uses the button and the content that are
    // destroyed below.
    LocaleManager::getInstance().removeListener (this);
    closeButton->onClick = nullptr;
    content.reset();
    closeButton.reset();
}

void OptimizationDataPanel::runCloseAction()
{
    if (onClose)
        onClose();
}

// Every size is limited to what is left, so a small panel gives empty areas instead of negative
// ones. At 600 by 300 the inner area is 576 by 276, the title is 538 wide, and the content starts
// at y 58 with height 230, ending 12 above the bottom.
void OptimizationDataPanel::resized()
{
    const int W = getWidth(), H = getHeight();
    const int w = juce::jmax (0, W - 2 * margin);
    const int h = juce::jmax (0, H - 2 * margin);
    const int hh = juce::jmin (h, headerHeight);

    const int strip = juce::jmin (w, closeSize);
    const int stripX = margin + w - strip;
    // The button keeps its full size even when strip or header is smaller, and is then centred
    // over the space there is.
    closeButton->setBounds (stripX + (strip - closeSize) / 2, margin + (hh - closeSize) / 2, closeSize, closeSize);

    const int titleRoom = w - strip;
    titleLabel.setBounds (margin, margin, titleRoom - juce::jmin (titleRoom, 8), hh);

    const int below = h - hh;
    const int gap = juce::jmin (below, 12);
    content->setBounds (margin, margin + hh + gap, w, below - gap);
}

void OptimizationDataPanel::localeChanged()
{
    // On another thread the call is posted to run again on the message thread, and this run ends
    // here, so the components are touched on one thread only.
    if (postUnlessOnMessageThread (this, [] (OptimizationDataPanel& panel) { panel.localeChanged(); }))
        return;

    titleLabel.setText (localizedText (titleTexts, parameters), juce::dontSendNotification);
    closeButton->setTooltip (localizedText (closeTooltipTexts, parameters));
    content->localeChanged();
}

void OptimizationDataPanel::refreshTheme()
{
    // A label stores its colour, so a theme change has to set it again; a repaint alone would draw
    // the old one.
    titleLabel.setColour (juce::Label::textColourId, ThemeColours::primaryText);
    closeButton->refreshTheme();
    content->repaint();
    repaint();
}

void OptimizationDataPanel::prepareToShow()
{
    if (postUnlessOnMessageThread (this, [] (OptimizationDataPanel& panel) { panel.prepareToShow(); }))
        return;

    // Counted after the thread check, so a call posted from another thread counts once, when it
    // actually runs.
    ++prepareCount;
    content->updateStatusText();
}

void OptimizationDataPanel::registerDemoTargets (TargetRegistry& registry)
{
    registry.registerPanel ("panel.optimizationData", this, "Optimization data drawer opened from the bottom menu.");
    // This trigger calls runCloseAction directly instead of clicking the button; the content then
    // adds its own targets.
    if (closeButton != nullptr)
        registry.registerButton ("button.optimizationData.close", closeButton.get(),
                                 [safe = juce::Component::SafePointer<OptimizationDataPanel> (this)]
                                 {
                                     if (safe != nullptr)
                                         safe->runCloseAction();
                                 },
                                 {});
    content->registerDemoTargets (registry);
}
