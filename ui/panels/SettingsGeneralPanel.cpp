#include "ui/panels/SettingsGeneralPanel.h"

#include "core/GraphLayoutSettings.h"
#include "core/NEVOLimiterAudioProcessor.h"
#include "core/InstalledHook.h"
#include "ui/foundation/CaptionCase.h"
#include "ui/foundation/InterfaceFonts.h"
#include "ui/foundation/LanguageTexts.h"
#include "ui/foundation/MessageThreadPost.h"
#include "ui/foundation/ThemeColours.h"
#include "ui/graphs/GraphLayoutText.h"
#include "ui/panels/InvisibleScrollViewport.h"
#include "ui/widgets/IconSvgs.h"
#include "core/MainParameterTable.h"

namespace
{
// clang-format off
LanguageTextArray preferencesHeader { "PREFERENCES", "ПРЕДПОЧТЕНИЯ", "環境設定", "PREFERÊNCIAS", "PRÄFERENZEN", "PREFERENCIAS", "PRÉFÉRENCES" };
LanguageTextArray systemHeader { "SYSTEM", "СИСТЕМА", "システム", "SISTEMA", "SYSTEM", "SISTEMA", "SYSTÈME" };

LanguageTextArray forceVolumeTitle { "Always Show Volume Slider", "Всегда показывать регулятор громкости", "音量スライダーを常に表示", "Sempre mostrar controle de volume", "Lautstärkeregler immer anzeigen", "Mostrar siempre el control de volumen", "Toujours afficher le curseur de volume" };
LanguageTextArray forceVolumeOn { "On", "Вкл", "オン", "Ativado", "An", "Activado", "Activé" };
LanguageTextArray forceVolumeOff { "Off", "Выкл", "オフ", "Desativado", "Aus", "Desactivado", "Désactivé" };
LanguageTextArray newInstanceTitle { "New Instance Graph Layout", "Раскладка графиков новых экземпляров", "新規インスタンスのグラフレイアウト", "Layout de gráficos em novas instâncias", "Graph-Layout neuer Instanzen", "Diseño de gráficos en nuevas instancias", "Disposition des graphes des nouvelles instances" };
LanguageTextArray newInstanceLastUsed { "Last Used Layout", "Последняя раскладка", "最後に使用したレイアウト", "Último layout usado", "Zuletzt verwendetes Layout", "Último diseño usado", "Dernière disposition utilisée" };
LanguageTextArray newInstanceEmpty { "Empty", "Пусто", "空", "Vazio", "Leer", "Vacío", "Vide" };
LanguageTextArray bufferDefenseTitle { "BUFFER DEFENSE", "ЗАЩИТА БУФЕРА", "バッファディフェンス", "DEFESA BUFFER", "PUFFER SCHUTZ", "DEFENSA DE BUFFER", "DÉFENSE TAMPON" };
LanguageTextArray bufferDefenseOff { "OFF", "ВЫКЛ", "オフ", "DESLIGADO", "AUS", "APAGADO", "ARRÊT" };
LanguageTextArray bufferDefenseOn { "ON", "ВКЛ", "オン", "LIGADO", "EIN", "ENCENDIDO", "MARCHE" };
LanguageTextArray animationTitle { "ANIMATION", "АНИМАЦИЯ", "アニメーション", "ANIMAÇÃO", "ANIMATION", "ANIMACIÓN", "ANIMATION" };
LanguageTextArray animationPlaying { "PLAYING", "ВОСПРОИЗВЕДЕНИЕ", "再生中", "ATIVO", "WIEDERGABE", "REPRODUCIENDO", "LECTURE" };
LanguageTextArray animationPaused { "PAUSED", "ПАУЗА", "一時停止", "PAUSADO", "PAUSIERT", "PAUSADO", "PAUSE" };
LanguageTextArray closeTooltip { "X", "X", "X", "X", "X", "X", "X" };

LanguageTextArray forceVolumeDescription {
    "Keeps the system volume slider visible even when the output device does not report software volume control.",
    "Оставляет системный регулятор громкости видимым, даже если устройство вывода не сообщает о программной регулировке громкости.",
    "出力デバイスがソフトウェア音量制御を報告しない場合でも、システム音量スライダーを表示し続けます。",
    "Mantém o controle de volume do sistema visível mesmo quando o dispositivo de saída não informa controle de volume por software.",
    "Hält den System-Lautstärkeregler sichtbar, auch wenn das Ausgabegerät keine Software-Lautstärkeregelung meldet.",
    "Mantiene visible el control de volumen del sistema aunque el dispositivo de salida no informe de control de volumen por software.",
    "Garde le curseur de volume système visible même si le périphérique de sortie n'annonce pas de contrôle logiciel du volume." };
LanguageTextArray newInstanceDescription {
    "How the GRAPHS panel opens in a new instance of this product: with the layout you used last, or empty.",
    "Как открывается панель GRAPHS в новом экземпляре этого продукта: с последней использованной раскладкой или пустой.",
    "この製品の新しいインスタンスで GRAPHS パネルをどのように開くか：最後に使用したレイアウト、または空の状態。",
    "Como o painel GRAPHS abre numa nova instância deste produto: com o último layout usado ou vazio.",
    "Wie das GRAPHS-Panel in einer neuen Instanz dieses Produkts startet: mit dem zuletzt verwendeten Layout oder leer.",
    "Cómo se abre el panel GRAPHS en una nueva instancia de este producto: con el último diseño que usaste o vacío.",
    "Comment le panneau GRAPHS s'ouvre dans une nouvelle instance de ce produit : avec la dernière disposition utilisée, ou vide." };
LanguageTextArray bufferDefenseDescription {
    "Adds extra buffer-safety logic for stability on stressed systems; turn on if you hear dropouts.",
    "Добавляет дополнительную защиту буфера для стабильности на нагруженных системах; включите, если слышны выпадения.",
    "負荷の高いシステムでの安定性を高めるバッファ保護ロジックを追加します。音切れが聞こえる場合はオンにしてください。",
    "Adiciona lógica extra de proteção do buffer para mais estabilidade em sistemas sobrecarregados; ative se ouvir falhas.",
    "Fügt zusätzliche Puffer-Schutzlogik für Stabilität auf ausgelasteten Systemen hinzu; einschalten, wenn Aussetzer hörbar sind.",
    "Añade lógica extra de protección del buffer para más estabilidad en sistemas saturados; actívalo si oyes cortes.",
    "Ajoute une logique de protection du tampon pour plus de stabilité sur les systèmes chargés ; à activer en cas de coupures." };
LanguageTextArray animationDescription {
    "Plays or pauses background interface animation; pausing frees CPU and never affects audio.",
    "Воспроизводит или приостанавливает фоновую анимацию интерфейса; пауза освобождает CPU и никогда не влияет на звук.",
    "インターフェースの背景アニメーションを再生または一時停止します。一時停止するとCPUを節約でき、オーディオには影響しません。",
    "Reproduz ou pausa a animação de fundo da interface; pausar libera CPU e nunca afeta o áudio.",
    "Spielt die Hintergrundanimation der Oberfläche ab oder pausiert sie; Pausieren spart CPU und beeinflusst das Audio nie.",
    "Reproduce o pausa la animación de fondo de la interfaz; pausarla libera CPU y nunca afecta al audio.",
    "Lit ou met en pause l'animation d'arrière-plan de l'interface ; la pause libère du CPU et n'affecte jamais l'audio." };

LanguageTextArray forceVolumeTooltip {
    "Force the system volume slider to stay visible even when the output device does not advertise software volume control.",
    "Принудительно отображать ползунок системной громкости, даже если устройство вывода не сообщает о поддержке программного управления громкостью.",
    "出力デバイスがソフトウェアボリューム制御を通知しない場合でも、システムボリュームスライダーを強制的に表示します。",
    "Forçar a exibição do controlo deslizante de volume do sistema mesmo quando o dispositivo de saída não anuncia controlo de volume por software.",
    "Systemlautstärke-Schieberegler immer anzeigen, auch wenn das Ausgabegerät keine Software-Lautstärkeregelung meldet.",
    "Forzar que el control deslizante de volumen del sistema permanezca visible aunque el dispositivo de salida no anuncie control de volumen por software.",
    "Forcer l'affichage du curseur de volume système même lorsque le périphérique de sortie n'annonce pas de contrôle logiciel du volume." };
LanguageTextArray newInstanceTooltip {
    "Choose whether a new plugin instance starts with your last graph layout or with an empty GRAPHS panel. Existing instances keep their own layout either way.",
    "Выберите, будет ли новый экземпляр плагина запускаться с вашей последней раскладкой графиков или с пустой панелью GRAPHS. Существующие экземпляры в любом случае сохраняют свою раскладку.",
    "新しいプラグインインスタンスを最後のグラフレイアウトで開始するか、空の GRAPHS パネルで開始するかを選択します。既存のインスタンスはどちらの場合も独自のレイアウトを保持します。",
    "Escolha se uma nova instância do plugin começa com o seu último layout de gráficos ou com um painel GRAPHS vazio. As instâncias existentes mantêm o seu próprio layout em ambos os casos.",
    "Legt fest, ob eine neue Plugin-Instanz mit Ihrem letzten Graph-Layout oder mit einem leeren GRAPHS-Panel startet. Bestehende Instanzen behalten in beiden Fällen ihr eigenes Layout.",
    "Elige si una nueva instancia del plugin empieza con tu último diseño de gráficos o con un panel GRAPHS vacío. Las instancias existentes conservan su propio diseño en ambos casos.",
    "Choisissez si une nouvelle instance du plugin démarre avec votre dernière disposition de graphes ou avec un panneau GRAPHS vide. Les instances existantes conservent leur propre disposition dans les deux cas." };
LanguageTextArray bufferDefenseTooltip {
    "Additional buffer-safety logic for extra stability on stressed systems. Enable when experiencing audio dropouts or system instability.",
    "Дополнительная логика безопасности буфера для повышенной стабильности на нагруженных системах. Включайте при обрывах аудио или нестабильности системы.",
    "負荷の高いシステムでの安定性を高める追加のバッファ保護ロジックです。音切れやシステム不安定が発生する場合に有効化してください。",
    "Lógica adicional de segurança de buffer para maior estabilidade em sistemas sob estresse. Ative ao experimentar quedas de áudio ou instabilidade do sistema.",
    "Zusätzliche Puffer‑Schutzlogik für mehr Stabilität auf ausgelasteten Systemen. Bei Audio‑Aussetzern oder Systeminstabilität aktivieren.",
    "Lógica adicional de protección de búfer para mayor estabilidad en sistemas exigidos. Actívelo si experimenta cortes de audio o inestabilidad del sistema.",
    "Logique supplémentaire de protection du tampon pour une stabilité accrue sur les systèmes sollicités. À activer en cas de coupures audio ou d’instabilité du système." };
LanguageTextArray animationTooltip {
    "UI animation processing control. Disable to reclaim CPU during heavy sessions. Does not affect audio processing.",
    "Управление обработкой анимации интерфейса. Отключите, чтобы освободить ресурсы CPU в тяжелых сессиях. Не влияет на обработку аудио.",
    "UI アニメーション処理の制御です。重いセッションでは無効化して CPU を節約できます。オーディオ処理には影響しません。",
    "Controle do processamento de animações da interface. Desative para recuperar CPU durante sessões pesadas. Não afeta o processamento de áudio.",
    "Steuerung der UI‑Animation. Zum Einsparen von CPU in großen Sitzungen deaktivieren. Beeinflusst die Audiobearbeitung nicht.",
    "Control del procesamiento de animación de la interfaz. Desactívelo para liberar CPU en sesiones pesadas. No afecta al procesamiento de audio.",
    "Contrôle du traitement des animations de l’interface. Désactivez‑le pour libérer du CPU lors de sessions lourdes. N’affecte pas le traitement audio." };
// clang-format on

const juce::Identifier forceVolumeId { forceVolumeSliderProperty };
const juce::String bufferDefenseParameter { ParamId::buffDefense };
const juce::String animationParameter { ParamId::bgAnimationPaused };

InstalledHook<std::unique_ptr<juce::Component> (juce::Component&, Migration::Registry&, std::function<void()>)>&
migrationDialogMaker()
{
    static InstalledHook<std::unique_ptr<juce::Component> (juce::Component&, Migration::Registry&,
                                                           std::function<void()>)>
        hook ([] (juce::Component&, Migration::Registry&, std::function<void()>)
              { return std::unique_ptr<juce::Component>(); });
    return hook;
}

Migration::Registry* registryOf (juce::AudioProcessorValueTreeState& tree)
{
    if (auto* processor = dynamic_cast<NEVOLimiterAudioProcessor*> (&tree.processor))
        return &processor->getMigrationRegistry();
    return nullptr;
}

juce::Colour textColour (juce::uint8 alpha) { return ThemeColours::primaryText.withAlpha (alpha); }

/** Flips a bool parameter between 0 and 1 with host notification. */
void toggleParameter (juce::AudioProcessorValueTreeState& tree, const juce::String& id)
{
    if (auto* parameter = tree.getParameter (id))
        parameter->setValueNotifyingHost (parameter->getValue() > 0.5f ? 0.0f : 1.0f);
}
} // namespace

//==============================================================================
SettingDescriptionLabel::SettingDescriptionLabel()
{
    setFont (makeFont (12.0f));
    setJustificationType (juce::Justification::topLeft);
    setMinimumHorizontalScale (1.0f);
    setInterceptsMouseClicks (false, false);
}

int SettingDescriptionLabel::getPreferredHeight (int width) const
{
    const auto borders = getBorderSize();
    const auto textWidth = width - borders.getLeftAndRight();
    if (getText().isEmpty() || textWidth <= 0)
        return 0;

    juce::AttributedString text;
    text.setJustification (juce::Justification::topLeft);
    text.setWordWrap (juce::AttributedString::byWord);
    text.append (getText(), getFont());
    juce::TextLayout layout;
    layout.createLayout (text, (float) textWidth, 10000000.0f);
    const auto lines = juce::jlimit (1, 3, layout.getNumLines());
    return borders.getTopAndBottom() + juce::roundToInt ((float) lines * getFont().getHeight()) + 1;
}

//==============================================================================
SettingCard::SettingCard()
{
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
    titleLabel.setFont (makeFont (12.0f, true));
    titleLabel.setJustificationType (juce::Justification::centredLeft);
    titleLabel.setMinimumHorizontalScale (0.7f);
    titleLabel.setInterceptsMouseClicks (false, false);
    titleLabel.setColour (juce::Label::textColourId, textColour (0xd1));
    descriptionLabel.setColour (juce::Label::textColourId, textColour (0x9e));
    addAndMakeVisible (titleLabel);
    addChildComponent (descriptionLabel);
}

void SettingCard::setControl (juce::Component* newControl)
{
    if (newControl == control)
        return;
    if (control != nullptr && control->getParentComponent() == this)
        removeChildComponent (control);
    control = newControl;
    if (control != nullptr)
        addAndMakeVisible (control);
    resized();
}

void SettingCard::resized()
{
    const int w = getWidth(), h = getHeight();
    const int textWidth = juce::jmax (w - 20, 0);
    const int chevronSlot = juce::jmin (textWidth, 20);
    const int x = 10 + chevronSlot;
    int remaining = textWidth - chevronSlot;
    int titleX = x;

    if (control != nullptr)
    {
        const int width = juce::jmin (controlWidth, remaining);
        remaining -= width;
        int controlX = x + remaining;
        if (controlPlacement == 1)
            controlX = x;
        const int gap = juce::jmin (8, remaining);
        remaining -= gap;
        if (controlPlacement == 1)
            titleX = x + width + gap;
        control->setBounds (controlX, 5, width, 30);
    }

    titleLabel.setBounds (titleX, 0, remaining, 40);

    if (expanded)
    {
        const int r = juce::jmax (h - 40, 0);
        descriptionLabel.setBounds (10, juce::jmin (h, 40), juce::jmax (w - 20, 0), r - juce::jmin (r, 10));
    }
    else
    {
        descriptionLabel.setBounds ({});
    }
}

void SettingCard::mouseDown (const juce::MouseEvent& e)
{
    if (control != nullptr && control->getBounds().contains (e.getEventRelativeTo (this).getPosition()))
        return;

    expanded = ! expanded;
    descriptionLabel.setVisible (expanded && descriptionLabel.getText().isNotEmpty());
    resized();
    repaint();
    if (onExpandedChanged)
        onExpandedChanged();
}

void SettingCard::paint (juce::Graphics& g)
{
    const juce::Rectangle<float> bounds (0.5f, 0.5f, (float) juce::jmax (getWidth() - 1, 0),
                                         (float) juce::jmax (getHeight() - 1, 0));
    const auto text = ThemeColours::primaryText;
    const bool overControl = control != nullptr && control->getBounds().contains (getMouseXYRelative());
    const bool hovered = isMouseOver (true) && ! overControl;

    g.setColour (text.withAlpha (hovered ? 0.085f : 0.05f));
    g.fillRoundedRectangle (bounds, 10.0f);
    g.setColour (text.withAlpha (expanded ? 0.22f : 0.14f));
    g.drawRoundedRectangle (bounds, 10.0f, 1.0f);

    juce::Path chevron;
    if (expanded)
    {
        chevron.startNewSubPath (12.5f, 18.25f);
        chevron.lineTo (16.0f, 21.75f);
        chevron.lineTo (19.5f, 18.25f);
    }
    else
    {
        chevron.startNewSubPath (14.25f, 16.5f);
        chevron.lineTo (17.75f, 20.0f);
        chevron.lineTo (14.25f, 23.5f);
    }
    g.setColour (text.withAlpha ((juce::uint8) 0xb2));
    g.strokePath (chevron, juce::PathStrokeType (1.6f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}

//==============================================================================
void writeNewInstanceLayoutSetting (bool empty)
{
    GraphLayoutSettings::access ([empty] (juce::PropertiesFile& file)
                                 { file.setValue (GraphLayoutSettings::newInstanceLayoutKey, empty ? 1 : 0); });
}

//==============================================================================
SettingsGeneralPanel::SettingsGeneralPanel (juce::AudioProcessorValueTreeState& state) : parameters (state)
{
    LocaleManager::getInstance().addListener (this);
    setOpaque (false);

    titleLabel.setFont (makeFont (15.0f, true));
    titleLabel.setJustificationType (juce::Justification::centredLeft);
    titleLabel.setInterceptsMouseClicks (false, false);
    addAndMakeVisible (titleLabel);

    viewport.setViewedComponent (&rowsContent, false);
    configureInvisibleScrollViewport (viewport);
    rowsContent.onPaint = [this] (juce::Graphics& g) { paintSeparators (g); };
    addAndMakeVisible (viewport);

    configureSectionLabel (preferencesLabel);
    configureSectionLabel (systemLabel);

    for (auto* card : { &forceVolumeCard, &newInstanceLayoutCard, &bufferDefenseCard, &animationCard, &migrationsCard })
        configureCard (*card);

    migrationsCard.controlPlacement = 1;
    migrationsCard.resized();
    migrationsCard.controlWidth = 180;
    migrationsCard.resized();

    setupMigrationsRow();

    closeButton = std::make_unique<ToggleIconButtonComponent>();
    closeButton->setClickingTogglesState (false);
    closeButton->setButtonStyle (3);
    closeButton->setTooltip (localizedText (closeTooltip, parameters));
    closeButton->setIconSvg (IconSvgs::drawerCross);
    closeButton->onClick = [safe = juce::Component::SafePointer<SettingsGeneralPanel> (this)]
    {
        if (safe != nullptr && safe->onClose)
            safe->onClose();
    };
    addAndMakeVisible (*closeButton);

    setupPreferenceDropdowns();
    setupGraphLayoutNewInstanceDropdown();
    parameters.state.addListener (this);
    setupParameterDropdowns();

    localeChanged();
    refreshTheme();
}

SettingsGeneralPanel::~SettingsGeneralPanel()
{
    if (auto* registry = registryOf (parameters))
        registry->removeListener (migrationListenerId);
    migrationDialog.reset();
    LocaleManager::getInstance().removeListener (this);
    parameters.state.removeListener (this);
    if (bufferDefenseDropdown != nullptr)
        parameters.removeParameterListener (bufferDefenseParameter, this);
    if (animationDropdown != nullptr)
        parameters.removeParameterListener (animationParameter, this);
    bufferDefenseAttachment.reset();
    animationAttachment.reset();
    if (forceVolumeDropdown != nullptr)
        forceVolumeDropdown->getComboBox().onChange = nullptr;
    if (newInstanceLayoutDropdown != nullptr)
        newInstanceLayoutDropdown->getComboBox().onChange = nullptr;
    if (closeButton != nullptr)
        closeButton->onClick = nullptr;
    for (auto* card : { &forceVolumeCard, &newInstanceLayoutCard, &bufferDefenseCard, &animationCard, &migrationsCard })
    {
        card->onExpandedChanged = nullptr;
        card->setControl (nullptr);
    }
    rowsContent.onPaint = nullptr;
    onClose = nullptr;
}

void SettingsGeneralPanel::configureCard (SettingCard& card)
{
    rowsContent.addChildComponent (card);
    card.onExpandedChanged = [safe = juce::Component::SafePointer<SettingsGeneralPanel> (this)]
    {
        if (safe != nullptr)
            safe->resized();
    };
}

void SettingsGeneralPanel::configureSectionLabel (juce::Label& label)
{
    label.setFont (makeFont (14.0f, true));
    label.setJustificationType (juce::Justification::centredLeft);
    label.setMinimumHorizontalScale (0.75f);
    label.setInterceptsMouseClicks (false, false);
    rowsContent.addAndMakeVisible (label);
}

std::unique_ptr<RoundedDropDownContainer> SettingsGeneralPanel::createCardDropdown (SettingCard& card)
{
    auto dropdown = std::make_unique<RoundedDropDownContainer>();
    dropdown->setFontHeight (13.0f);
    card.setControl (dropdown.get());
    return dropdown;
}

void SettingsGeneralPanel::setupPreferenceDropdowns()
{
    forceVolumeDropdown = createCardDropdown (forceVolumeCard);
    forceVolumeDropdown->getComboBox().onChange = [safe = juce::Component::SafePointer<SettingsGeneralPanel> (this)]
    {
        if (safe == nullptr || safe->forceVolumeDropdown == nullptr)
            return;
        const auto index = safe->forceVolumeDropdown->getSelectedItemIndex();
        if (index == 0 || index == 1)
            safe->parameters.state.setProperty (forceVolumeId, index == 0, nullptr);
    };
    populateForceVolumeDropdown();
}

void SettingsGeneralPanel::populateForceVolumeDropdown()
{
    if (forceVolumeDropdown == nullptr)
        return;
    forceVolumeDropdown->setItems (
        { localizedText (forceVolumeOn, parameters), localizedText (forceVolumeOff, parameters) });
    forceVolumeDropdown->setTooltip (localizedTooltipText (forceVolumeTooltip, parameters));
    syncForceVolumeDropdown();
}

void SettingsGeneralPanel::syncForceVolumeDropdown()
{
    if (forceVolumeDropdown != nullptr)
        forceVolumeDropdown->setSelectedItemIndex (isVolumeSliderForced (parameters) ? 0 : 1);
}

void SettingsGeneralPanel::setupGraphLayoutNewInstanceDropdown()
{
    newInstanceLayoutDropdown = createCardDropdown (newInstanceLayoutCard);
    populateNewInstanceLayoutDropdown();
    newInstanceLayoutDropdown->getComboBox().onChange =
        [safe = juce::Component::SafePointer<SettingsGeneralPanel> (this)]
    {
        if (safe == nullptr || safe->newInstanceLayoutDropdown == nullptr)
            return;
        const auto index = safe->newInstanceLayoutDropdown->getSelectedItemIndex();
        if (index >= 0)
            writeNewInstanceLayoutSetting (index == 1);
    };
}

void SettingsGeneralPanel::populateNewInstanceLayoutDropdown()
{
    if (newInstanceLayoutDropdown == nullptr)
        return;
    newInstanceLayoutDropdown->setItems (
        { localizedText (newInstanceLastUsed, parameters), localizedText (newInstanceEmpty, parameters) });
    newInstanceLayoutDropdown->setTooltip (localizedTooltipText (newInstanceTooltip, parameters));
    newInstanceLayoutDropdown->setSelectedItemIndex (isNewInstanceLayoutEmpty() ? 1 : 0);
}

void SettingsGeneralPanel::setupParameterDropdowns()
{
    if (parameters.getParameter (bufferDefenseParameter) != nullptr)
    {
        bufferDefenseDropdown = createCardDropdown (bufferDefenseCard);
        parameters.addParameterListener (bufferDefenseParameter, this);
    }
    if (parameters.getParameter (animationParameter) != nullptr)
    {
        animationDropdown = createCardDropdown (animationCard);
        parameters.addParameterListener (animationParameter, this);
    }
    populateParameterDropdowns();
}

void SettingsGeneralPanel::populateParameterDropdowns()
{
    if (bufferDefenseDropdown != nullptr)
    {
        bufferDefenseAttachment.reset();
        bufferDefenseDropdown->setItems (
            { localizedText (bufferDefenseOff, parameters), localizedText (bufferDefenseOn, parameters) });
        bufferDefenseDropdown->setTooltip (localizedTooltipText (bufferDefenseTooltip, parameters));
    }
    if (animationDropdown != nullptr)
    {
        animationAttachment.reset();
        animationDropdown->setItems (
            { localizedText (animationPlaying, parameters), localizedText (animationPaused, parameters) });
        animationDropdown->setTooltip (localizedTooltipText (animationTooltip, parameters));
    }

    syncParameterDropdowns();

    if (bufferDefenseDropdown != nullptr)
        bufferDefenseAttachment =
            bindParameter (parameters, bufferDefenseParameter, bufferDefenseDropdown->getComboBox());
    if (animationDropdown != nullptr)
        animationAttachment = bindParameter (parameters, animationParameter, animationDropdown->getComboBox());
}

void SettingsGeneralPanel::syncParameterDropdowns()
{
    const auto sync = [this] (RoundedDropDownContainer* dropdown, const juce::String& id)
    {
        if (dropdown == nullptr)
            return;
        if (auto* parameter = parameters.getParameter (id))
            dropdown->setSelectedItemIndex (parameter->getValue() > 0.5f ? 1 : 0);
    };
    sync (bufferDefenseDropdown.get(), bufferDefenseParameter);
    sync (animationDropdown.get(), animationParameter);
}

void SettingsGeneralPanel::setupMigrationsRow()
{
    migrationsButton = std::make_unique<HorizontalButton> (tr ("migration_settings_button"));
    migrationsButton->setClickingTogglesState (false);
    migrationsButton->onClick = [safe = juce::Component::SafePointer<SettingsGeneralPanel> (this)]
    {
        if (safe != nullptr)
            safe->openMigrationDialog();
    };
    migrationsCard.setControl (migrationsButton.get());
    migrationsCard.setVisible (false);

    if (auto* registry = registryOf (parameters))
        migrationListenerId = registry->addListener (
            [safe = juce::Component::SafePointer<SettingsGeneralPanel> (this)]
            {
                // Registry notifications may come from a worker; the row is rebuilt on the message thread.
                auto refresh = [safe]
                {
                    if (safe != nullptr)
                        safe->refreshMigrationsRow();
                };
                if (juce::MessageManager::existsAndIsCurrentThread())
                    refresh();
                else
                    juce::MessageManager::callAsync (refresh);
            });

    refreshMigrationsRow();
}

void SettingsGeneralPanel::openMigrationDialog()
{
    auto* registry = registryOf (parameters);
    if (registry == nullptr)
        return;

    auto* top = static_cast<juce::Component*> (this);
    while (top->getParentComponent() != nullptr)
        top = top->getParentComponent();

    migrationDialog.reset();
    migrationDialog = migrationDialogMaker() (*top, *registry,
                                              [safe = juce::Component::SafePointer<SettingsGeneralPanel> (this)]
                                              {
                                                  if (safe != nullptr)
                                                      safe->migrationDialog.reset();
                                              });
}

void SettingsGeneralPanel::installMigrationDialogMaker (MigrationDialogMaker maker)
{
    migrationDialogMaker().install (std::move (maker));
}

void SettingsGeneralPanel::refreshMigrationsRow()
{
    bool pending = false;
    int count = 0;
    if (auto* registry = registryOf (parameters))
    {
        pending = registry->hasPendingVisible();
        count = registry->pendingVisibleCount();
    }

    migrationsCard.getDescriptionLabel().setText (
        tr ("migration_settings_description").replace ("{count}", juce::String (count)), juce::dontSendNotification);
    migrationsCard.resized();
    if (! pending)
        migrationsCard.setVisible (false);

    const bool changed = pending != hasPendingMigrations;
    hasPendingMigrations = pending;
    if (changed || pending)
        resized();
}

void SettingsGeneralPanel::registerDemoTargets (TargetRegistry& registry)
{
    registry.registerPanel ("panel.settingsGeneral", this, "General settings drawer opened from the bottom menu.");

    const juce::Component::SafePointer<SettingsGeneralPanel> safe (this);
    if (closeButton != nullptr)
        registry.registerButton ("button.settingsGeneral.close", closeButton.get(),
                                 [safe]
                                 {
                                     if (safe != nullptr && safe->onClose)
                                         safe->onClose();
                                 },
                                 {});

    const auto toggleTarget = [&] (const juce::String& id, juce::Component* component, const juce::String& parameterId)
    {
        TargetRegistry::Target target;
        target.component = component;
        target.parameterId = parameterId;
        target.code = 0;
        target.kind = "comboBox";
        target.trigger = [safe, parameterId]
        {
            if (safe != nullptr)
                toggleParameter (safe->parameters, parameterId);
        };
        registry.setTarget (id, target);
    };
    if (bufferDefenseDropdown != nullptr)
        toggleTarget ("toggle.bottomMenu.bufferDefense", bufferDefenseDropdown.get(), bufferDefenseParameter);
    if (animationDropdown != nullptr)
        toggleTarget ("toggle.bottomMenu.animation", animationDropdown.get(), animationParameter);

    if (newInstanceLayoutDropdown != nullptr)
        registry.registerValueTarget (
            "control.graphLayoutNewInstance", newInstanceLayoutDropdown.get(),
            [safe]() -> juce::var
            {
                if (safe == nullptr || safe->newInstanceLayoutDropdown == nullptr)
                    return {};
                return safe->newInstanceLayoutDropdown->getSelectedItemIndex();
            },
            [safe] (const juce::var& value)
            {
                if (safe == nullptr || safe->newInstanceLayoutDropdown == nullptr)
                    return;
                const auto index = juce::jlimit (0, 1, (int) value);
                safe->newInstanceLayoutDropdown->setSelectedItemIndex (index);
                writeNewInstanceLayoutSetting (index == 1);
            },
            "New-instance graph layout selector in general settings (0 = last used layout, 1 = empty GRAPHS panel).",
            "comboBox");
}

void SettingsGeneralPanel::localeChanged()
{
    if (postUnlessOnMessageThread (this, [] (SettingsGeneralPanel& panel) { panel.localeChanged(); }))
        return;

    titleLabel.setText (toUpperCaseCaption (tr ("mobile_topbar_settings")), juce::dontSendNotification);
    preferencesLabel.setText (toUpperCaseCaption (localizedText (preferencesHeader, parameters)),
                              juce::dontSendNotification);
    systemLabel.setText (toUpperCaseCaption (localizedText (systemHeader, parameters)), juce::dontSendNotification);

    const std::pair<SettingCard*, std::pair<const LanguageTextArray*, const LanguageTextArray*>> cards[] {
        { &forceVolumeCard, { &forceVolumeTitle, &forceVolumeDescription } },
        { &newInstanceLayoutCard, { &newInstanceTitle, &newInstanceDescription } },
        { &bufferDefenseCard, { &bufferDefenseTitle, &bufferDefenseDescription } },
        { &animationCard, { &animationTitle, &animationDescription } },
    };
    for (const auto& [card, texts] : cards)
    {
        card->getTitleLabel().setText (toUpperCaseCaption (localizedText (*texts.first, parameters)),
                                       juce::dontSendNotification);
        card->getDescriptionLabel().setText (localizedText (*texts.second, parameters), juce::dontSendNotification);
        card->resized();
    }

    if (closeButton != nullptr)
        closeButton->setTooltip (localizedText (closeTooltip, parameters));

    populateForceVolumeDropdown();
    populateNewInstanceLayoutDropdown();
    populateParameterDropdowns();

    if (migrationsButton != nullptr)
    {
        const auto text = tr ("migration_settings_button");
        migrationsButton->setStateTexts (text, text);
    }

    refreshMigrationsRow();
    resized();
    repaint();
}

void SettingsGeneralPanel::refreshTheme()
{
    titleLabel.setColour (juce::Label::textColourId, ThemeColours::primaryText);
    preferencesLabel.setColour (juce::Label::textColourId, textColour (0xf2));
    systemLabel.setColour (juce::Label::textColourId, textColour (0xf2));
    for (auto* card : { &forceVolumeCard, &newInstanceLayoutCard, &bufferDefenseCard, &animationCard, &migrationsCard })
    {
        card->getTitleLabel().setColour (juce::Label::textColourId, textColour (0xd1));
        card->getDescriptionLabel().setColour (juce::Label::textColourId, textColour (0x9e));
        card->repaint();
    }

    if (closeButton != nullptr)
        closeButton->refreshTheme();
    for (auto* dropdown : { forceVolumeDropdown.get(), newInstanceLayoutDropdown.get(), bufferDefenseDropdown.get(),
                            animationDropdown.get() })
        if (dropdown != nullptr)
            dropdown->refreshTheme();

    rowsContent.repaint();
    repaint();
}

void SettingsGeneralPanel::parameterChanged (const juce::String& parameterId, float)
{
    if (parameterId != bufferDefenseParameter && parameterId != animationParameter)
        return;
    juce::MessageManager::callAsync (
        [safe = juce::Component::SafePointer<SettingsGeneralPanel> (this)]
        {
            if (safe != nullptr)
                safe->syncParameterDropdowns();
        });
}

void SettingsGeneralPanel::valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property)
{
    if (tree != parameters.state || property != forceVolumeId)
        return;
    juce::MessageManager::callAsync (
        [safe = juce::Component::SafePointer<SettingsGeneralPanel> (this)]
        {
            if (safe != nullptr)
                safe->syncForceVolumeDropdown();
        });
}

void SettingsGeneralPanel::buttonClicked (juce::Button* button)
{
    if (button != nullptr && button == closeButton.get() && onClose)
        onClose();
}

void SettingsGeneralPanel::visibilityChanged()
{
    if (! isVisible())
        return;
    syncForceVolumeDropdown();
    syncParameterDropdowns();
}

void SettingsGeneralPanel::resized()
{
    auto inner = getLocalBounds().reduced (12);

    auto header = inner.removeFromTop (juce::jmin (34, inner.getHeight()));
    if (closeButton != nullptr)
    {
        const int side = juce::jmin (36, header.getHeight());
        const auto slot = header.removeFromRight (juce::jmin (side, header.getWidth()));
        closeButton->setBounds (juce::Rectangle<int> (side, side).withCentre (slot.getCentre()));
    }
    header.removeFromRight (juce::jmin (8, header.getWidth()));
    titleLabel.setBounds (header);

    inner.removeFromTop (juce::jmin (10, inner.getHeight()));
    viewport.setBounds (inner);

    const int width = viewport.getWidth();
    const int contentHeight = layoutRows (width, false);
    rowsContent.setBounds (rowsContent.getX(), rowsContent.getY(), width,
                           juce::jmax (contentHeight, viewport.getHeight()));
    layoutRows (width, true);
    rowsContent.repaint();
}

void SettingsGeneralPanel::layoutCardRow (SettingCard& card, juce::Rectangle<int>& area, bool apply)
{
    int rowHeight = 40;
    auto& description = card.getDescriptionLabel();
    if (card.isExpanded() && description.getText().isNotEmpty())
        rowHeight = description.getPreferredHeight (juce::jmax (area.getWidth() - 20, 0)) + 50;

    const auto row = area.removeFromTop (juce::jmin (rowHeight, area.getHeight()));
    if (apply)
    {
        card.setVisible (true);
        card.setBounds (row.withHeight (rowHeight));
    }
    area.removeFromTop (juce::jmin (6, area.getHeight()));
}

int SettingsGeneralPanel::layoutRows (int width, bool apply)
{
    juce::Rectangle<int> area (0, 0, juce::jmax (width, 0), 16777216);
    const auto take = [&area] (int n) { return area.removeFromTop (juce::jmin (n, area.getHeight())); };

    if (apply)
    {
        firstSeparatorY = 6;
        secondSeparatorY = -1;
    }

    const auto sectionHeader = [&] (int gapAbove, juce::Label& label)
    {
        take (gapAbove);
        const auto bounds = take (18);
        if (apply)
            label.setBounds (bounds);
        take (8);
    };

    sectionHeader (14, preferencesLabel);

    if (forceVolumeDropdown != nullptr)
        layoutCardRow (forceVolumeCard, area, apply);
    if (newInstanceLayoutDropdown != nullptr)
        layoutCardRow (newInstanceLayoutCard, area, apply);

    take (6);
    if (apply)
        secondSeparatorY = area.getY();

    sectionHeader (8, systemLabel);

    if (bufferDefenseDropdown != nullptr)
        layoutCardRow (bufferDefenseCard, area, apply);
    if (animationDropdown != nullptr)
        layoutCardRow (animationCard, area, apply);
    if (migrationsButton != nullptr && hasPendingMigrations)
        layoutCardRow (migrationsCard, area, apply);

    return area.getY() - 2;
}

void SettingsGeneralPanel::paintSeparators (juce::Graphics& g)
{
    const int width = rowsContent.getWidth();
    if (width <= 0)
        return;
    g.setColour (ThemeColours::primaryText.withAlpha ((juce::uint8) 0x24));
    for (const int y : { firstSeparatorY, secondSeparatorY })
        if (y > 0 && y < rowsContent.getHeight() - 1)
            g.fillRect (0, y, width, 1);
}
