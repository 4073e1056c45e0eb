/*
 * Builds a card around one parameter, the factory drive mode, and keeps its drop-down and the
 * parameter in step both ways. A choice in the drop-down is written to the parameter with host
 * notification; the parameter's callback then posts to the message thread, where the selection is
 * read back from the parameter. A language change takes a similar posted route when needed and
 * sets the texts again. The description is kept unwrapped and fitted anew after each text change
 * or layout. The parameter state must outlive the card, whose destructor still uses it.
 */
#include "presets/ui/PresetSettingsComponent.h"

#include "presets/PresetFileService.h"
#include "ui/foundation/InterfaceFonts.h"
#include "ui/widgets/LabelFit.h"
#include "ui/foundation/LanguageTexts.h"
#include "ui/foundation/TargetRegistry.h"
#include "ui/foundation/ThemeColours.h"
#include "ui/widgets/IconSvgs.h"
#include "core/MainParameterTable.h"

namespace
{
// Adding and removing the listener, finding the parameter and filtering its callback share this
// one ID, so they cannot drift apart.
const juce::String driveModeId (ParamId::factoryDriveMode);

LanguageTextArray titleTexts = { "PRESET SETTINGS",         "НАСТРОЙКИ ПРЕСЕТА",
                                 "プリセット設定",          "CONFIGURAÇÕES DE PREDEFINIÇÃO",
                                 "PRESET-EINSTELLUNGEN",    "AJUSTES DE PRESET",
                                 "PARAMÈTRES DE PRÉRÉGLAGE" };
// Used twice: as the label above the drop-down and as the drop-down's tooltip.
LanguageTextArray driveTexts = { "FACTORY PRESET DRIVE",
                                 "DRIVE ЗАВОДСКОГО ПРЕСЕТА",
                                 "ファクトリープリセットのドライブ",
                                 "DRIVE DA PREDEFINIÇÃO DE FÁBRICA",
                                 "WERKS-PRESET-DRIVE",
                                 "DRIVE DE PRESET DE FÁBRICA",
                                 "DRIVE DU PRÉRÉGLAGE D'USINE" };
LanguageTextArray closeTexts = { "Close", "Закрыть", "閉じる", "Fechar", "Schließen", "Cerrar", "Fermer" };
// The texts explain what each mode does to a factory preset's drive, so a change of that behaviour
// has to be repeated in all seven. Only a comma ends a language; the pieces in between are joined
// without a gap.
LanguageTextArray descriptionTexts = {
    "Controls how a factory preset's built-in drive is applied. Neutral loads drive at 0 dB so you set your own; "
    "Baseline keeps the preset's tuned drive. Personalized loads the preset's drive as Baseline does: this product has "
    "no hearing profile.",
    "Определяет, как применяется встроенный drive заводского пресета. «Нейтрально» загружает drive на 0 dB, чтобы вы "
    "задали свой; «Базовый» сохраняет настроенный drive пресета. «Персонально» загружает drive пресета так же, как "
    "«Базовый»: слухового профиля в этом продукте нет.",
    "ファクトリープリセットの内蔵ドライブの適用方法を設定します。ニュートラルはドライブを0 "
    "dBで読み込み、ご自身で設定できます。ベースラインはプリセットの調整済みドライブを保持します。パーソナライズはベース"
    "ラインと同じくプリセットのドライブを読み込みます（この製品には聴力プロファイルはありません）。",
    "Controla como o drive integrado de uma predefinição de fábrica é aplicado. Neutro carrega o drive em 0 dB para "
    "você definir o seu; Baseline mantém o drive ajustado da predefinição. Personalizado carrega o drive da "
    "predefinição como o Baseline: este produto não tem perfil auditivo.",
    "Legt fest, wie der integrierte Drive eines Werks-Presets angewendet wird. Neutral lädt den Drive mit 0 dB, damit "
    "Sie ihn selbst einstellen; Baseline behält den abgestimmten Drive des Presets. Personalisiert lädt den Drive des "
    "Presets wie Baseline: Dieses Produkt hat kein Hörprofil.",
    "Controla cómo se aplica el drive integrado de un preset de fábrica. Neutral carga el drive a 0 dB para que ajuste "
    "el suyo; Baseline mantiene el drive ajustado del preset. Personalizado carga el drive del preset igual que "
    "Baseline: este producto no tiene perfil auditivo.",
    "Définit comment le drive intégré d'un préréglage d'usine est appliqué. Neutre charge le drive à 0 dB pour que "
    "vous régliez le vôtre ; Baseline conserve le drive réglé du préréglage. Personnalisé charge le drive du "
    "préréglage comme Baseline : ce produit n'a pas de profil auditif.",
};
// The row number is the value written to the parameter: 0 Baseline, 1 Neutral, 2 Personalized.
// Reordering rows would change what a choice means. A fourth mode also needs the item list in
// applyTexts and the limit in dropDownSelectionChanged extended.
LanguageTextArray modeTexts[3] = {
    { "Baseline (built-in)", "Базовый (встроенный)", "ベースライン（内蔵）", "Baseline (integrado)",
      "Baseline (integriert)", "Baseline (integrado)", "Baseline (intégré)" },
    { "Neutral (0 dB)", "Нейтрально (0 dB)", "ニュートラル（0 dB）", "Neutro (0 dB)", "Neutral (0 dB)",
      "Neutral (0 dB)", "Neutre (0 dB)" },
    { "Personalized", "Персонально", "パーソナライズ", "Personalizado", "Personalisiert", "Personalizado",
      "Personnalisé" },
};
} // namespace

// Both child widgets must exist before applyTexts and refreshTheme, which use them. The size comes
// last because setSize calls resized at once, and that positions these children.
PresetSettingsComponent::PresetSettingsComponent (juce::AudioProcessorValueTreeState& state) : apvts (&state)
{
    LocaleManager::getInstance().addListener (this);
    setOpaque (false);
    setInterceptsMouseClicks (true, true);

    glass.applyDrawerPreset();
    glass.setEffectsEnabled (true);
    glass.setAlphaTarget (this);

    closeButton = std::make_unique<ToggleIconButtonComponent>();
    // Closing is a one-off action, so a click must not leave the button switched on.
    closeButton->setClickingTogglesState (false);
    closeButton->setIconSvg (IconSvgs::cross);
    closeButton->setButtonStyle (3);
    // The handler is looked up at the click, not captured here, so it can be set or replaced after
    // construction.
    closeButton->onClick = [safe = juce::WeakReference<PresetSettingsComponent> (this)]
    {
        if (safe != nullptr && safe->onCloseRequested)
            safe->onCloseRequested();
    };
    addAndMakeVisible (*closeButton);

    titleLabel.setFont (makeFont (18.0f, true));
    titleLabel.setJustificationType (juce::Justification::centredLeft);
    addAndMakeVisible (titleLabel);

    driveLabel.setFont (makeFont (12.0f, true));
    driveLabel.setJustificationType (juce::Justification::centredLeft);
    addAndMakeVisible (driveLabel);

    driveSelector = std::make_unique<RoundedDropDownContainer>();
    driveSelector->setFontHeight (13.0f);
    driveSelector->addListener (this);
    addAndMakeVisible (*driveSelector);

    descriptionLabel.setFont (makeFont (12.5f));
    descriptionLabel.setJustificationType (juce::Justification::topLeft);
    descriptionLabel.setMinimumHorizontalScale (0.9f);
    addAndMakeVisible (descriptionLabel);

    // Listening starts before applyTexts reads the current value, so a change between the two
    // steps is not lost.
    apvts->addParameterListener (driveModeId, this);
    applyTexts();
    refreshTheme();
    setSize (440, 268);
}

// Unregisters while the members still exist, as driveSelector is destroyed only after this body.
// Callbacks already posted find their weak reference null and do nothing.
PresetSettingsComponent::~PresetSettingsComponent()
{
    LocaleManager::getInstance().removeListener (this);
    apvts->removeParameterListener (driveModeId, this);
    driveSelector->removeListener (this);
    onCloseRequested = nullptr;
}

void PresetSettingsComponent::dismiss()
{
    // Calling an empty std::function would throw, so without a handler this does nothing.
    if (onCloseRequested)
        onCloseRequested();
}

void PresetSettingsComponent::applyTexts()
{
    auto& state = *apvts;
    titleLabel.setText (localizedText (titleTexts, state), juce::dontSendNotification);
    const auto drive = localizedText (driveTexts, state);
    driveLabel.setText (drive, juce::dontSendNotification);
    // The unwrapped text is stored first, since fitDescription reads it from the member and runs
    // again on each layout.
    descriptionText = localizedText (descriptionTexts, state);
    fitDescription();
    closeButton->setTooltip (localizedText (closeTexts, state));
    if (driveSelector != nullptr)
    {
        driveSelector->setItems ({ localizedText (modeTexts[0], state), localizedText (modeTexts[1], state),
                                   localizedText (modeTexts[2], state) });
        driveSelector->setTooltip (drive);
        // Replacing the items is followed by selecting again, so the choice shown comes from the
        // parameter and not from the old list.
        syncSelection();
    }
}

void PresetSettingsComponent::syncSelection()
{
    // Without notification: the echo of the card's own choice selects silently.
    driveSelector->setSelectedItemIndex (getFactoryDriveMode (*apvts));
}

void PresetSettingsComponent::dropDownSelectionChanged (RoundedDropDownContainer* container, int index)
{
    // Lets 0, 1 and 2 through; an index of -1 would otherwise be written as a mode.
    if (container != driveSelector.get() || ! juce::isPositiveAndBelow (index, 3))
        return;
    // The host expects a normalised value, so the index is converted through the parameter's own
    // range.
    if (auto* parameter = apvts->getParameter (driveModeId))
        parameter->setValueNotifyingHost (parameter->convertTo0to1 ((float) index));
}

void PresetSettingsComponent::parameterChanged (const juce::String& parameterId, float)
{
    if (parameterId != driveModeId)
        return;
    // The new value is not passed on: syncSelection reads the parameter when the message runs, so
    // several quick changes end on the latest one. The card may be gone by then, hence the weak
    // reference.
    juce::MessageManager::callAsync (
        [safe = juce::WeakReference<PresetSettingsComponent> (this)]
        {
            if (safe != nullptr)
                safe->syncSelection();
        });
}

void PresetSettingsComponent::localeChanged()
{
    // Off the message thread, the method posts a call to itself and returns before touching a
    // label; the second run passes this test.
    if (! juce::MessageManager::existsAndIsCurrentThread())
    {
        juce::MessageManager::callAsync (
            [safe = juce::WeakReference<PresetSettingsComponent> (this)]
            {
                if (safe != nullptr)
                    safe->localeChanged();
            });
        return;
    }
    applyTexts();
    repaint();
}

void PresetSettingsComponent::refreshTheme()
{
    titleLabel.setColour (juce::Label::textColourId, ThemeColours::textPrimary);
    // 0xd9 is 217 of 255, about 85 % opacity. The cast picks the byte overload of withAlpha; a
    // bare int would be ambiguous with the float one.
    driveLabel.setColour (juce::Label::textColourId, ThemeColours::textPrimary.withAlpha ((juce::uint8) 0xd9));
    descriptionLabel.setColour (juce::Label::textColourId, ThemeColours::textMuted);
    closeButton->refreshTheme();
    driveSelector->refreshTheme();
    repaint();
}

void PresetSettingsComponent::paint (juce::Graphics& g)
{
    glass.setBounds (0, 0, getWidth(), getHeight());
    // The glass is drawn in the card's own paint, so the child components appear on top of it.
    glass.paint (g);
}

void PresetSettingsComponent::resized()
{
    const auto w = getWidth(), h = getHeight();
    glass.setBounds (0, 0, w, h);

    const auto a = juce::jmax (0, w - 40);
    auto rest = juce::jmax (0, h - 40);
    // Hands out height from the top until none is left, so no height turns negative. At a card
    // height of 100, rest starts at 60: title 30, gap 14, then 16 of the 18 wanted for the drive
    // label, and 0 for what follows.
    const auto take = [&rest] (int wanted)
    {
        const auto given = juce::jmin (wanted, rest);
        rest -= given;
        return given;
    };

    auto y = 20;
    const auto t = take (30);
    closeButton->setBounds (a - 4, 20 + (t - 24) / 2, 24, 24);
    // At the initial width of 440, a is 400: the title spans 20 to 388 and the button 396 to 420,
    // which leaves 8 pixels between them.
    titleLabel.setBounds (20, 20, a - juce::jmin (a, 32), t);
    y += t;
    y += take (14);
    const auto driveHeight = take (18);
    driveLabel.setBounds (20, y, a, driveHeight);
    y += driveHeight + take (6);
    const auto selectorHeight = take (34);
    driveSelector->setBounds (20, y, a, selectorHeight);
    y += selectorHeight + take (12);
    // Takes what remains: at the initial height of 268 it starts at 134 and is 114 high, ending 20
    // above the lower edge.
    descriptionLabel.setBounds (20, y, a, rest);
    fitDescription();
}

void PresetSettingsComponent::fitDescription()
{
    // Wrapped by the fitting rule rather than the label's, which breaks Japanese only where it has spaces.
    const auto font = makeFont (12.5f);
    const auto box = descriptionLabel.getBorderSize().subtractedFrom (descriptionLabel.getLocalBounds()).toFloat();
    // The case during construction, when applyTexts runs before the card has a size. The plain
    // text is stored, and the layout triggered by setSize fits it.
    if (box.isEmpty())
    {
        descriptionLabel.setText (descriptionText, juce::dontSendNotification);
        return;
    }
    // Starts from descriptionText and not from the label's content, so line breaks of an earlier
    // fit do not pile up.
    applyTextFit (descriptionLabel, fitText (descriptionText, font, box, 9.0f, 12.5f, { 0.5f, 12.5f, 0 }), font);
}

void PresetSettingsComponent::registerDemoTargets (TargetRegistry& registry)
{
    registry.registerPanel ("panel.presetSettings", this,
                            "Preset settings card opened from the preset browser gear button.");
    registry.registerButton ("button.preset.settingsClose", closeButton.get(),
                             [safe = juce::WeakReference<PresetSettingsComponent> (this)]
                             {
                                 // Goes through the button itself, so the close handler is reached
                                 // just as with a mouse click.
                                 if (safe != nullptr)
                                     safe->closeButton->triggerClick();
                             },
                             {});
    registry.registerControl ("control.factoryDriveMode", driveSelector.get(), driveModeId, {}, "slider");
}
