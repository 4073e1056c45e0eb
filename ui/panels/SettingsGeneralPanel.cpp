/*
 * Shows the general settings as a scrolling column of cards that open on a click, each with a
 * title, a control and a description. Choices go out by three routes: a property of the state
 * tree, a shared settings file, or parameter attachments. Changes made elsewhere come back through
 * the locale, state, parameter and migration listeners, which move to the message thread before
 * they touch a component. Whatever changes a row's height ends in resized(), which measures the
 * rows first and then places them. The panel owns the controls and the cards merely point to them,
 * so the destructor detaches them first.
 */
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
#include "ui/widgets/LabelFit.h"
#include "core/MainParameterTable.h"

namespace
{
// clang-format off
LanguageTextArray preferencesHeader { "PREFERENCES", "ПРЕДПОЧТЕНИЯ", "環境設定", "PREFERÊNCIAS", "PRÄFERENZEN", "PREFERENCIAS", "PRÉFÉRENCES" };
// The entries of these arrays keep one language order: English, Russian, Japanese, Portuguese,
// German, Spanish, French. A new text needs all seven in that order.
LanguageTextArray systemHeader { "SYSTEM", "СИСТЕМА", "システム", "SISTEMA", "SYSTEM", "SISTEMA", "SYSTÈME" };

LanguageTextArray forceVolumeTitle { "Always Show Volume Slider", "Всегда показывать регулятор громкости", "音量スライダーを常に表示", "Sempre mostrar controle de volume", "Lautstärkeregler immer anzeigen", "Mostrar siempre el control de volumen", "Toujours afficher le curseur de volume" };
// In this list On is item 0 and Off is item 1, the reverse of the buffer defence list. The
// onChange handler and syncForceVolumeDropdown() both rely on that order.
LanguageTextArray forceVolumeOn { "On", "Вкл", "オン", "Ativado", "An", "Activado", "Activé" };
LanguageTextArray forceVolumeOff { "Off", "Выкл", "オフ", "Desativado", "Aus", "Desactivado", "Désactivé" };
LanguageTextArray newInstanceTitle { "New Instance Graph Layout", "Раскладка графиков новых экземпляров", "新規インスタンスのグラフレイアウト", "Layout de gráficos em novas instâncias", "Graph-Layout neuer Instanzen", "Diseño de gráficos en nuevas instancias", "Disposition des graphes des nouvelles instances" };
LanguageTextArray newInstanceLastUsed { "Last Used Layout", "Последняя раскладка", "最後に使用したレイアウト", "Último layout usado", "Zuletzt verwendetes Layout", "Último diseño usado", "Dernière disposition utilisée" };
LanguageTextArray newInstanceEmpty { "Empty", "Пусто", "空", "Vazio", "Leer", "Vacío", "Vide" };
LanguageTextArray bufferDefenseTitle { "BUFFER DEFENSE", "ЗАЩИТА БУФЕРА", "バッファディフェンス", "DEFESA BUFFER", "PUFFER SCHUTZ", "DEFENSA DE BUFFER", "DÉFENSE TAMPON" };
// Off comes first because the item index equals the parameter's value: 0 is off, 1 is on.
LanguageTextArray bufferDefenseOff { "OFF", "ВЫКЛ", "オフ", "DESLIGADO", "AUS", "APAGADO", "ARRÊT" };
LanguageTextArray bufferDefenseOn { "ON", "ВКЛ", "オン", "LIGADO", "EIN", "ENCENDIDO", "MARCHE" };
LanguageTextArray animationTitle { "ANIMATION", "АНИМАЦИЯ", "アニメーション", "ANIMAÇÃO", "ANIMATION", "ANIMACIÓN", "ANIMATION" };
// The parameter says whether the animation is paused, so Playing is item 0 and Paused is item 1.
// Swapping the two would turn the meaning of the choice round.
LanguageTextArray animationPlaying { "PLAYING", "ВОСПРОИЗВЕДЕНИЕ", "再生中", "ATIVO", "WIEDERGABE", "REPRODUCIENDO", "LECTURE" };
LanguageTextArray animationPaused { "PAUSED", "ПАУЗА", "一時停止", "PAUSADO", "PAUSIERT", "PAUSADO", "PAUSE" };
LanguageTextArray closeTooltip { "X", "X", "X", "X", "X", "X", "X" };

// The descriptions appear inside an opened card, which makes room for three wrapped lines at most;
// what goes beyond that is not drawn. Keep them short in all seven languages and put the details
// in the tooltips further down.
LanguageTextArray forceVolumeDescription {
    "Keeps the standalone program's volume slider usable even when the output device reports no volume control. Read when Audio Settings first opens; later changes apply at the next start.",
    "Оставляет регулятор громкости отдельной программы доступным, даже если устройство вывода не сообщает о регулировке громкости. Читается при первом открытии настроек звука; позже — со следующего запуска.",
    "出力デバイスが音量制御を報告しない場合でも、スタンドアロン版の音量スライダーを操作できるようにします。オーディオ設定を最初に開いたときに読み込まれ、その後の変更は次回の起動から反映されます。",
    "Mantém utilizável o controle de volume do programa independente mesmo quando o dispositivo de saída não informa controle de volume. Lido ao abrir as configurações de áudio pela primeira vez; mudanças depois valem no próximo início.",
    "Hält den Lautstärkeregler des eigenständigen Programms bedienbar, auch wenn das Ausgabegerät keine Lautstärkeregelung meldet. Gelesen beim ersten Öffnen der Audioeinstellungen; spätere Änderungen ab dem nächsten Start.",
    "Mantiene utilizable el control de volumen del programa independiente aunque el dispositivo de salida no informe de control de volumen. Se lee al abrir los ajustes de audio por primera vez; los cambios posteriores, desde el próximo inicio.",
    "Garde utilisable le curseur de volume du programme autonome même si le périphérique de sortie n'annonce pas de contrôle du volume. Lu à la première ouverture des réglages audio ; un changement ultérieur vaut au prochain démarrage." };
LanguageTextArray newInstanceDescription {
    "How the GRAPHS panel opens in a new instance of this product: with the layout you used last, or empty.",
    "Как открывается панель GRAPHS в новом экземпляре этого продукта: с последней использованной раскладкой или пустой.",
    "この製品の新しいインスタンスで GRAPHS パネルをどのように開くか：最後に使用したレイアウト、または空の状態。",
    "Como o painel GRAPHS abre numa nova instância deste produto: com o último layout usado ou vazio.",
    "Wie das GRAPHS-Panel in einer neuen Instanz dieses Produkts startet: mit dem zuletzt verwendeten Layout oder leer.",
    "Cómo se abre el panel GRAPHS en una nueva instancia de este producto: con el último diseño que usaste o vacío.",
    "Comment le panneau GRAPHS s'ouvre dans une nouvelle instance de ce produit : avec la dernière disposition utilisée, ou vide." };
LanguageTextArray bufferDefenseDescription {
    "A switch kept for presets shared with other Orvalent products and stored with the state. This product's processing does not depend on it: ON and OFF sound the same.",
    "Переключатель сохранён для пресетов, общих с другими продуктами Orvalent, и хранится вместе с состоянием. Обработка этого продукта от него не зависит: ВКЛ и ВЫКЛ звучат одинаково.",
    "他の Orvalent 製品と共有するプリセットのために残されたスイッチで、状態と一緒に保存されます。この製品の処理はこれに依存せず、オンでもオフでも音は変わりません。",
    "Uma chave mantida para presets compartilhados com outros produtos Orvalent e guardada com o estado. O processamento deste produto não depende dela: LIGADO e DESLIGADO soam iguais.",
    "Ein Schalter, der für mit anderen Orvalent-Produkten geteilte Presets erhalten bleibt und mit dem Zustand gespeichert wird. Die Verarbeitung dieses Produkts hängt nicht von ihm ab: EIN und AUS klingen gleich.",
    "Un interruptor que se conserva para los presets compartidos con otros productos Orvalent y se guarda con el estado. El procesamiento de este producto no depende de él: ENCENDIDO y APAGADO suenan igual.",
    "Un interrupteur conservé pour les préréglages partagés avec d'autres produits Orvalent et enregistré avec l'état. Le traitement de ce produit n'en dépend pas : MARCHE et ARRÊT sonnent pareil." };
// The wording counts on the order of the background list ("the four pictures after it"), so a
// change to that list means a change here in every language. The tooltip names the same pictures
// one by one.
LanguageTextArray animationDescription {
    "Plays or pauses the moving backgrounds; Crossfeed (the default) and the four pictures after it in the list stay still either way. Never affects audio.",
    "Воспроизводит или приостанавливает движущиеся фоны; «Кроссфид» (по умолчанию) и четыре картинки после него в списке неподвижны в любом случае. Не влияет на звук.",
    "動く背景を再生または一時停止します。クロスフィード（既定）と、一覧でその後に続く4つの画像はどちらの場合も静止しています。オーディオには影響しません。",
    "Reproduz ou pausa os fundos que se movem; Crossfeed (o padrão) e as quatro imagens seguintes da lista ficam paradas de qualquer forma. Nunca afeta o áudio.",
    "Spielt die bewegten Hintergründe ab oder pausiert sie; Crossfeed (Standard) und die vier Bilder danach in der Liste stehen in jedem Fall still. Beeinflusst das Audio nie.",
    "Reproduce o pausa los fondos que se mueven; Crossfeed (el predeterminado) y las cuatro imágenes que le siguen en la lista quedan quietas en cualquier caso. Nunca afecta al audio.",
    "Lit ou met en pause les arrière-plans animés ; Crossfeed (par défaut) et les quatre images qui le suivent dans la liste restent fixes dans tous les cas. N'affecte jamais l'audio." };

LanguageTextArray forceVolumeTooltip {
    "Keeps the volume slider in the standalone program's audio settings usable even when the output device does not advertise software volume control. The plug-in has no volume slider, so there it changes nothing. Read when the audio settings are first opened; a change made after that applies the next time the program starts.",
    "Оставляет регулятор громкости в настройках звука отдельной программы доступным, даже если устройство вывода не сообщает о поддержке программного управления громкостью. В плагине регулятора громкости нет, поэтому там настройка ничего не меняет. Читается при первом открытии настроек звука; изменение, сделанное позже, вступает в силу при следующем запуске программы.",
    "出力デバイスがソフトウェア音量制御を通知しない場合でも、スタンドアロン版のオーディオ設定にある音量スライダーを操作できるようにします。プラグインには音量スライダーがないため、プラグインでは何も変わりません。オーディオ設定を最初に開いたときに読み込まれ、その後の変更はプログラムの次回起動時に反映されます。",
    "Mantém utilizável o controle de volume nas configurações de áudio do programa independente mesmo quando o dispositivo de saída não anuncia controle de volume por software. O plug-in não tem controle de volume, então nele isto não muda nada. Lido quando as configurações de áudio são abertas pela primeira vez; uma mudança feita depois vale a partir do próximo início do programa.",
    "Hält den Lautstärkeregler in den Audioeinstellungen des eigenständigen Programms bedienbar, auch wenn das Ausgabegerät keine Software-Lautstärkeregelung meldet. Das Plug-in hat keinen Lautstärkeregler, dort ändert die Einstellung nichts. Gelesen beim ersten Öffnen der Audioeinstellungen; eine spätere Änderung gilt ab dem nächsten Programmstart.",
    "Mantiene utilizable el control de volumen de los ajustes de audio del programa independiente aunque el dispositivo de salida no anuncie control de volumen por software. El plugin no tiene control de volumen, así que allí no cambia nada. Se lee al abrir los ajustes de audio por primera vez; un cambio posterior se aplica en el próximo inicio del programa.",
    "Garde utilisable le curseur de volume des réglages audio du programme autonome même lorsque le périphérique de sortie n'annonce pas de contrôle logiciel du volume. Le plug-in n'a pas de curseur de volume : il n'y change rien. Lu à la première ouverture des réglages audio ; un changement ultérieur s'applique au prochain démarrage du programme." };
LanguageTextArray newInstanceTooltip {
    "Choose whether a new plugin instance starts with your last graph layout or with an empty GRAPHS panel. Existing instances keep their own layout either way.",
    "Выберите, будет ли новый экземпляр плагина запускаться с вашей последней раскладкой графиков или с пустой панелью GRAPHS. Существующие экземпляры в любом случае сохраняют свою раскладку.",
    "新しいプラグインインスタンスを最後のグラフレイアウトで開始するか、空の GRAPHS パネルで開始するかを選択します。既存のインスタンスはどちらの場合も独自のレイアウトを保持します。",
    "Escolha se uma nova instância do plugin começa com o seu último layout de gráficos ou com um painel GRAPHS vazio. As instâncias existentes mantêm o seu próprio layout em ambos os casos.",
    "Legt fest, ob eine neue Plugin-Instanz mit Ihrem letzten Graph-Layout oder mit einem leeren GRAPHS-Panel startet. Bestehende Instanzen behalten in beiden Fällen ihr eigenes Layout.",
    "Elige si una nueva instancia del plugin empieza con tu último diseño de gráficos o con un panel GRAPHS vacío. Las instancias existentes conservan su propio diseño en ambos casos.",
    "Choisissez si une nouvelle instance du plugin démarre avec votre dernière disposition de graphes ou avec un panneau GRAPHS vide. Les instances existantes conservent leur propre disposition dans les deux cas." };
LanguageTextArray bufferDefenseTooltip {
    "Kept for presets shared with other Orvalent products and stored with the program's state. This product's processing does not depend on it: ON and OFF sound the same, and neither prevents dropouts here.",
    "Сохранён для пресетов, общих с другими продуктами Orvalent, и хранится вместе с состоянием программы. Обработка этого продукта от него не зависит: ВКЛ и ВЫКЛ звучат одинаково, и ни то ни другое здесь не устраняет выпадения звука.",
    "他の Orvalent 製品と共有するプリセットのために残され、プログラムの状態と一緒に保存されます。この製品の処理はこれに依存しません。オンとオフで音は同じで、どちらも音切れを防ぐものではありません。",
    "Mantida para presets compartilhados com outros produtos Orvalent e guardada com o estado do programa. O processamento deste produto não depende dela: LIGADO e DESLIGADO soam iguais, e nenhum dos dois evita falhas de áudio aqui.",
    "Bleibt für mit anderen Orvalent-Produkten geteilte Presets erhalten und wird mit dem Zustand des Programms gespeichert. Die Verarbeitung dieses Produkts hängt nicht davon ab: EIN und AUS klingen gleich, und keines von beiden verhindert hier Aussetzer.",
    "Se conserva para los presets compartidos con otros productos Orvalent y se guarda con el estado del programa. El procesamiento de este producto no depende de él: ENCENDIDO y APAGADO suenan igual, y ninguno evita aquí los cortes de audio.",
    "Conservé pour les préréglages partagés avec d'autres produits Orvalent et enregistré avec l'état du programme. Le traitement de ce produit n'en dépend pas : MARCHE et ARRÊT sonnent pareil, et aucun des deux n'évite ici les coupures audio." };
LanguageTextArray animationTooltip {
    "Plays or pauses the backgrounds that move. Crossfeed (the default), Sondergap, Sound Ripples, Synth Terrain and Hack Hearing Pulse are still pictures and look the same either way. Pausing frees CPU; it never affects audio processing.",
    "Воспроизводит или приостанавливает движущиеся фоны. «Кроссфид» (по умолчанию), Sondergap, «Звуковая рябь», «Синтезированный рельеф» и «Пульс слуха» — неподвижные картинки и в обоих режимах выглядят одинаково. Пауза освобождает CPU и никогда не влияет на обработку звука.",
    "動く背景を再生または一時停止します。クロスフィード（既定）、Sondergap、サウンドの波紋、シンセ地形、ヒアリングパルスは静止画のため、どちらでも見た目は変わりません。一時停止すると CPU を節約できます。オーディオ処理には影響しません。",
    "Reproduz ou pausa os fundos que se movem. Crossfeed (o padrão), Sondergap, Ondas sonoras, Relevo sintético e Pulso auditivo são imagens paradas e ficam iguais nos dois casos. Pausar libera CPU; nunca afeta o processamento de áudio.",
    "Spielt die bewegten Hintergründe ab oder pausiert sie. Crossfeed (Standard), Sondergap, Klangwellen, Synth-Landschaft und Hörpuls sind Standbilder und sehen in beiden Fällen gleich aus. Pausieren spart CPU; die Audiobearbeitung beeinflusst es nie.",
    "Reproduce o pausa los fondos que se mueven. Crossfeed (el predeterminado), Sondergap, Ondas de sonido, Relieve sintético y Pulso auditivo son imágenes fijas y se ven igual en ambos casos. Pausar libera CPU; nunca afecta al procesamiento de audio.",
    "Lit ou met en pause les arrière-plans animés. Crossfeed (par défaut), Sondergap, Ondes sonores, Relief synthétique et Pulsation auditive sont des images fixes et restent identiques dans les deux cas. La pause libère du CPU ; elle n'affecte jamais le traitement audio." };
// clang-format on

const juce::Identifier forceVolumeId { forceVolumeSliderProperty };
// These ids serve to look up the parameters, to add and remove the listeners and to filter
// parameterChanged(), so all of these stay in step through one constant.
const juce::String bufferDefenseParameter { ParamId::buffDefense };
const juce::String animationParameter { ParamId::bgAnimationPaused };

// Holds the function that builds the migration dialog, so this panel need not know the dialog's
// class. Until installMigrationDialogMaker() puts another one in, the default returns null and the
// button opens nothing.
InstalledHook<std::unique_ptr<juce::Component> (juce::Component&, Migration::Registry&, std::function<void()>)>&
migrationDialogMaker()
{
    // As a function-local static the hook is built on first use, so it can be installed from
    // another source file's start-up code without depending on the order of static initialisation.
    static InstalledHook<std::unique_ptr<juce::Component> (juce::Component&, Migration::Registry&,
                                                           std::function<void()>)>
        hook ([] (juce::Component&, Migration::Registry&, std::function<void()>)
              { return std::unique_ptr<juce::Component>(); });
    return hook;
}

// Finds the migration registry through the processor that owns the tree. The result is null when
// that processor is of another type, so callers test it and then leave the migration row out.
Migration::Registry* registryOf (juce::AudioProcessorValueTreeState& tree)
{
    if (auto* processor = dynamic_cast<NEVOLimiterAudioProcessor*> (&tree.processor))
        return &processor->getMigrationRegistry();
    return nullptr;
}

// Reads the theme's text colour at the moment of the call. Labels keep the resulting colour as a
// copy, which is why refreshTheme() has to set them all again after a theme change.
juce::Colour textColour (juce::uint8 alpha) { return ThemeColours::primaryText.withAlpha (alpha); }

/** Flips a bool parameter between 0 and 1 with host notification. */
void toggleParameter (juce::AudioProcessorValueTreeState& tree, const juce::String& id)
{
    // An unknown id gives null and nothing happens. The value is normalised, so anything above 0.5
    // counts as on: 1.0 becomes 0.0, and 0.0 becomes 1.0.
    if (auto* parameter = tree.getParameter (id))
        parameter->setValueNotifyingHost (parameter->getValue() > 0.5f ? 0.0f : 1.0f);
}
} // namespace

//==============================================================================
SettingDescriptionLabel::SettingDescriptionLabel()
{
    setFont (makeFont (12.0f));
    setJustificationType (juce::Justification::topLeft);
    // A minimum scale of 1 forbids squeezing the letters; long text is wrapped by getLinesAt()
    // instead.
    setMinimumHorizontalScale (1.0f);
    // Clicks pass through to the card beneath, so pressing the description closes the card just as
    // pressing the title does.
    setInterceptsMouseClicks (false, false);
}

// Gives the height for one to three lines plus the border, or 0 when there is nothing to show. The
// extra pixel makes up for rounding, because paint() counts whole lines by division. With a font
// height of 12.4, three lines round to 37; 37 / 12.4 would leave two lines, while 38 / 12.4 gives
// three.
int SettingDescriptionLabel::getPreferredHeight (int width) const
{
    const auto lines = getLinesAt (width).size();
    if (lines == 0)
        return 0;
    return getBorderSize().getTopAndBottom() +
           juce::roundToInt ((float) juce::jlimit (1, 3, lines) * getFont().getHeight()) + 1;
}

// Both the height measurement and paint() take their lines from here, so the breaks that were
// measured are the breaks that get drawn. Empty text, or a width that the border uses up, gives no
// lines.
juce::StringArray SettingDescriptionLabel::getLinesAt (int width) const
{
    const auto textWidth = width - getBorderSize().getLeftAndRight();
    if (getText().isEmpty() || textWidth <= 0)
        return {};
    return wrapTextLines (getText(), getFont(), (float) textWidth);
}

void SettingDescriptionLabel::paint (juce::Graphics& g)
{
    const auto area = getBorderSize().subtractedFrom (getLocalBounds()).toFloat();
    const auto textFont = getFont();
    const auto lines = getLinesAt (getWidth());
    // Draws as many whole lines as fit, but at least one if there is any text, even when the label
    // is lower than a line. With no lines the loop does not run.
    const auto shown = juce::jmin (lines.size(), juce::jmax (1, (int) (area.getHeight() / textFont.getHeight())));
    g.setColour (findColour (juce::Label::textColourId).withMultipliedAlpha (isEnabled() ? 1.0f : 0.5f));
    g.setFont (textFont);
    for (int i = 0; i < shown; ++i)
        g.drawText (lines[i],
                    area.withY (area.getY() + (float) i * textFont.getHeight()).withHeight (textFont.getHeight()),
                    juce::Justification::centredLeft, false);
}

//==============================================================================
SettingCard::SettingCard()
{
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
    titleLabel.setFont (makeFont (12.0f, true));
    titleLabel.setJustificationType (juce::Justification::centredLeft);
    titleLabel.setMinimumHorizontalScale (0.7f);
    // The title must not catch the mouse, or a press on it would not reach the card's mouseDown().
    titleLabel.setInterceptsMouseClicks (false, false);
    titleLabel.setColour (juce::Label::textColourId, textColour (0xd1));
    descriptionLabel.setColour (juce::Label::textColourId, textColour (0x9e));
    addAndMakeVisible (titleLabel);
    // The description is added hidden, as a card starts closed; mouseDown() shows it when the card
    // opens.
    addChildComponent (descriptionLabel);
}

// Swaps the control shown in the card. The card does not own it, and the old one is still used
// here, so it has to be alive when it is replaced; the panel's destructor therefore passes null
// before its controls go. Passing the same control again changes nothing.
void SettingCard::setControl (juce::Component* newControl)
{
    if (newControl == control)
        return;
    // The parent is checked because the old control may have been moved to another component in
    // the meantime; then it is not this card's to remove.
    if (control != nullptr && control->getParentComponent() == this)
        removeChildComponent (control);
    control = newControl;
    if (control != nullptr)
        addAndMakeVisible (control);
    resized();
}

// Lays out the top strip of 40 pixels, then the description below it. Take a width of 300 and a
// control width of 180: 280 pixels lie between the margins, the chevron takes 20, and 260 remain
// from x = 30. With placement 1 the control covers 30 to 210 and the title 218 to 290. Otherwise
// the title covers 30 to 102 and the control 110 to 290. The minimums keep the sizes from going
// negative in a narrow card.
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
        // Five pixels above and below centre the 30-pixel control in the 40-pixel strip.
        control->setBounds (controlX, 5, width, 30);
    }

    titleLabel.setBounds (titleX, 0, remaining, 40);

    if (expanded)
    {
        // Leaves 10 pixels free at the bottom. This undoes the sum in layoutCardRow(): a
        // description of 37 gives a row of 87, r is 47, and the label gets its 37 back. The width
        // less 20 must also match the one measured there, or the text would wrap differently.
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
    // A press inside the control's rectangle belongs to the control and must not open or close the
    // card.
    if (control != nullptr && control->getBounds().contains (e.getEventRelativeTo (this).getPosition()))
        return;

    expanded = ! expanded;
    // A card without a description still flips its state and chevron, but the empty label stays
    // hidden and layoutCardRow() keeps the row at 40 pixels.
    descriptionLabel.setVisible (expanded && descriptionLabel.getText().isNotEmpty());
    resized();
    repaint();
    // Comes last, once the card's own state is settled: the panel's handler lays out all rows
    // again, reads isExpanded() and gives this card its new height.
    if (onExpandedChanged)
        onExpandedChanged();
}

void SettingCard::paint (juce::Graphics& g)
{
    // The half-pixel inset puts the one-pixel outline in the middle of the pixels, which keeps its
    // straight edges sharp.
    const juce::Rectangle<float> bounds (0.5f, 0.5f, (float) juce::jmax (getWidth() - 1, 0),
                                         (float) juce::jmax (getHeight() - 1, 0));
    const auto text = ThemeColours::primaryText;
    const bool overControl = control != nullptr && control->getBounds().contains (getMouseXYRelative());
    // Over the control the card is not lit, since a press there would not toggle it. This matches
    // the test in mouseDown().
    const bool hovered = isMouseOver (true) && ! overControl;

    g.setColour (text.withAlpha (hovered ? 0.085f : 0.05f));
    g.fillRoundedRectangle (bounds, 10.0f);
    g.setColour (text.withAlpha (expanded ? 0.22f : 0.14f));
    g.drawRoundedRectangle (bounds, 10.0f, 1.0f);

    // Points down when open and right when closed. Both shapes are centred on (16, 20), halfway
    // down the top strip, so the chevron seems to turn in place.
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
    // The cast picks the overload that takes a byte from 0 to 255; a plain int would be ambiguous
    // between that one and the float version.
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

    // False tells the viewport not to delete the content, which is a member of this panel.
    viewport.setViewedComponent (&rowsContent, false);
    configureInvisibleScrollViewport (viewport);
    rowsContent.onPaint = [this] (juce::Graphics& g) { paintSeparators (g); };
    addAndMakeVisible (viewport);

    configureSectionLabel (preferencesLabel);
    configureSectionLabel (systemLabel);

    // All the cards are set up before any control is made, as the steps below put controls into
    // them and may already trigger a layout.
    for (auto* card : { &forceVolumeCard, &newInstanceLayoutCard, &bufferDefenseCard, &animationCard, &migrationsCard })
        configureCard (*card);

    // Placement 1 puts the button to the left of the title. The placement and the width are plain
    // fields that move nothing when set, so resized() has to follow.
    migrationsCard.controlPlacement = 1;
    migrationsCard.resized();
    migrationsCard.controlWidth = 180;
    migrationsCard.resized();

    // This can call resized() while the close button and the dropdowns do not exist yet. The null
    // checks in resized() and layoutRows() are there for that case.
    setupMigrationsRow();

    closeButton = std::make_unique<ToggleIconButtonComponent>();
    closeButton->setClickingTogglesState (false);
    closeButton->setButtonStyle (3);
    closeButton->setTooltip (localizedText (closeTooltip, parameters));
    closeButton->setIconSvg (IconSvgs::drawerCross);
    // The SafePointer turns null when the panel is deleted, so a late click finds no panel instead
    // of a dangling one. The onClose handler is tested too, since the owner may not have set it.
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

    // Until here the titles and descriptions are empty. This call fills in the texts and lays out
    // the rows, and refreshTheme() then sets the colours.
    localeChanged();
    refreshTheme();
}

// Undoes the constructor's links while all members still exist: listeners first, then attachments
// and callbacks, and last the controls inside the cards. A new listener, callback or card control
// needs its counterpart here.
SettingsGeneralPanel::~SettingsGeneralPanel()
{
    if (auto* registry = registryOf (parameters))
        registry->removeListener (migrationListenerId);
    // The dialog was built with a reference to the registry and a callback into this panel, so it
    // goes early.
    migrationDialog.reset();
    LocaleManager::getInstance().removeListener (this);
    parameters.state.removeListener (this);
    // The listener was added only where the parameter existed, and the dropdown's presence records
    // exactly that.
    if (bufferDefenseDropdown != nullptr)
        parameters.removeParameterListener (bufferDefenseParameter, this);
    if (animationDropdown != nullptr)
        parameters.removeParameterListener (animationParameter, this);
    // An attachment is bound to the dropdown's combo box, so it has to go before the dropdown.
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
        // Takes the control out while it is still alive, so the card is not left with a pointer to
        // a deleted component, whatever the order in which the members are destroyed.
        card->setControl (nullptr);
    }
    rowsContent.onPaint = nullptr;
    onClose = nullptr;
}

// The card is added hidden and layoutCardRow() makes it visible when it gets a row. A setting
// whose parameter is missing thus stays out of sight. Opening or closing the card moves the rows
// below it, hence the call to the panel's resized().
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

// Makes a dropdown and shows it in the card. The caller becomes the owner and has to keep the
// result, as the card holds just the raw pointer; moving the unique_ptr into a member does not
// change the address.
std::unique_ptr<RoundedDropDownContainer> SettingsGeneralPanel::createCardDropdown (SettingCard& card)
{
    auto dropdown = std::make_unique<RoundedDropDownContainer>();
    dropdown->setFontHeight (13.0f);
    card.setControl (dropdown.get());
    return dropdown;
}

// The choice is written to the state tree as a bool, true for item 0. That write triggers
// valueTreePropertyChanged(), which selects the same item again. The exchange ends there, because
// a ValueTree reports no change when a property is set to the value it already has.
void SettingsGeneralPanel::setupPreferenceDropdowns()
{
    forceVolumeDropdown = createCardDropdown (forceVolumeCard);
    forceVolumeDropdown->getComboBox().onChange = [safe = juce::Component::SafePointer<SettingsGeneralPanel> (this)]
    {
        if (safe == nullptr || safe->forceVolumeDropdown == nullptr)
            return;
        const auto index = safe->forceVolumeDropdown->getSelectedItemIndex();
        // With nothing selected the index is -1; the test keeps that from being stored as Off.
        if (index == 0 || index == 1)
            safe->parameters.state.setProperty (forceVolumeId, index == 0, nullptr);
    };
    populateForceVolumeDropdown();
}

// Replaces the item texts in the current language, then selects the item again from the stored
// property, so a change of language does not change the setting. The items must keep the order On,
// Off.
void SettingsGeneralPanel::populateForceVolumeDropdown()
{
    if (forceVolumeDropdown == nullptr)
        return;
    forceVolumeDropdown->setItems (
        { localizedText (forceVolumeOn, parameters), localizedText (forceVolumeOff, parameters) });
    forceVolumeDropdown->setTooltip (localizedTooltipText (forceVolumeTooltip, parameters));
    syncForceVolumeDropdown();
}

// Brings the dropdown in line with the state. It runs after a fill, after the property changes and
// when the panel is shown.
void SettingsGeneralPanel::syncForceVolumeDropdown()
{
    if (forceVolumeDropdown != nullptr)
        forceVolumeDropdown->setSelectedItemIndex (isVolumeSliderForced (parameters) ? 0 : 1);
}

void SettingsGeneralPanel::setupGraphLayoutNewInstanceDropdown()
{
    newInstanceLayoutDropdown = createCardDropdown (newInstanceLayoutCard);
    // Filled before onChange is set, so this first selection cannot write the setting back to the
    // file.
    populateNewInstanceLayoutDropdown();
    newInstanceLayoutDropdown->getComboBox().onChange =
        [safe = juce::Component::SafePointer<SettingsGeneralPanel> (this)]
    {
        if (safe == nullptr || safe->newInstanceLayoutDropdown == nullptr)
            return;
        // Item 1 means empty. An index of -1, with nothing selected, writes nothing.
        const auto index = safe->newInstanceLayoutDropdown->getSelectedItemIndex();
        if (index >= 0)
            writeNewInstanceLayoutSetting (index == 1);
    };
}

// Here the selection comes from the settings file, not from the state tree, and it is read afresh
// whenever the list is filled.
void SettingsGeneralPanel::populateNewInstanceLayoutDropdown()
{
    if (newInstanceLayoutDropdown == nullptr)
        return;
    newInstanceLayoutDropdown->setItems (
        { localizedText (newInstanceLastUsed, parameters), localizedText (newInstanceEmpty, parameters) });
    newInstanceLayoutDropdown->setTooltip (localizedTooltipText (newInstanceTooltip, parameters));
    newInstanceLayoutDropdown->setSelectedItemIndex (isNewInstanceLayoutEmpty() ? 1 : 0);
}

// A parameter that the processor does not have gets neither dropdown nor listener, and without a
// dropdown layoutRows() gives the card no row. The attachments are made in
// populateParameterDropdowns(), once the items exist.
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

// Refills both lists in a fixed order: drop the attachment, replace the items, select the current
// one, attach again. If an attachment were still bound while its items are replaced, the change of
// selection could be taken for the user's choice and written to the parameter.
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

    // Selected before the attachments are made again, so each new one finds the item that fits its
    // parameter.
    syncParameterDropdowns();

    if (bufferDefenseDropdown != nullptr)
        bufferDefenseAttachment =
            bindParameter (parameters, bufferDefenseParameter, bufferDefenseDropdown->getComboBox());
    if (animationDropdown != nullptr)
        animationAttachment = bindParameter (parameters, animationParameter, animationDropdown->getComboBox());
}

// Selects the item that matches the parameter's present value. For example, an animation parameter
// at 1.0 selects item 1, Paused. A dropdown that was not created, or a parameter that is not
// found, is passed over.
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

// Builds the button that opens the migration dialog and follows the registry. The card stays
// hidden until refreshMigrationsRow() finds something pending.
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

    // The returned id is kept so that the destructor can remove this listener.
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
                // On the message thread the row is refreshed at once; from another thread the work
                // is queued. The panel may be deleted before the queued call runs, so the pointer
                // is tested inside refresh.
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
    // Climbs to the outermost component, so the dialog can use the whole window and not just the
    // drawer.
    while (top->getParentComponent() != nullptr)
        top = top->getParentComponent();

    // Closes an open dialog first. The assignment alone would build the new one while the old one
    // still existed.
    migrationDialog.reset();
    migrationDialog = migrationDialogMaker() (*top, *registry,
                                              [safe = juce::Component::SafePointer<SettingsGeneralPanel> (this)]
                                              {
                                                  // The dialog belongs to this panel, so its closing
                                                  // callback deletes it by clearing the pointer.
                                                  // Nothing in the dialog may be used after that call.
                                                  if (safe != nullptr)
                                                      safe->migrationDialog.reset();
                                              });
}

void SettingsGeneralPanel::installMigrationDialogMaker (MigrationDialogMaker maker)
{
    migrationDialogMaker().install (std::move (maker));
}

// Reads the registry's pending state and brings the text, the visibility and the layout in line
// with it. Without a registry the count is 0 and the row is hidden.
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
    // layoutRows() merely leaves the card out when nothing is pending and does not hide it, so
    // that has to happen here.
    if (! pending)
        migrationsCard.setVisible (false);

    const bool changed = pending != hasPendingMigrations;
    hasPendingMigrations = pending;
    // A layout is needed when the row appears or goes, and also while it stays, because a new
    // count can change how the description wraps and thus the row's height.
    if (changed || pending)
        resized();
}

// Offers the panel's controls to the registry under fixed ids, so they can be found and worked
// without a mouse. The callbacks may outlive the panel, so they hold a SafePointer and test it.
// Controls that were not created are left out.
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

    // This helper captures by reference because it runs only inside this method. The trigger it
    // stores is called later, so it keeps its own copies of the pointer and the id.
    const auto toggleTarget = [&] (const juce::String& id, juce::Component* component, const juce::String& parameterId)
    {
        TargetRegistry::Target target;
        target.component = component;
        target.parameterId = parameterId;
        target.code = 0;
        target.kind = "comboBox";
        target.trigger = [safe, parameterId]
        {
            // Changes the parameter, not the dropdown; the selection follows through the parameter
            // listener and syncParameterDropdowns().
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
                // Forces the number into the two valid items: 5 becomes 1 and -3 becomes 0.
                const auto index = juce::jlimit (0, 1, (int) value);
                safe->newInstanceLayoutDropdown->setSelectedItemIndex (index);
                // Saved here directly, so the setting is stored whether or not selecting the item
                // runs onChange.
                writeNewInstanceLayoutSetting (index == 1);
            },
            "New-instance graph layout selector in general settings (0 = last used layout, 1 = empty GRAPHS panel).",
            "comboBox");
}

// Sets all texts in the current language, refills the dropdowns and lays out the rows again. The
// constructor uses it for the first fill as well.
void SettingsGeneralPanel::localeChanged()
{
    // Called on another thread, this posts the same call to the message thread and returns, since
    // labels and dropdowns may be touched only there.
    if (postUnlessOnMessageThread (this, [] (SettingsGeneralPanel& panel) { panel.localeChanged(); }))
        return;

    titleLabel.setText (toUpperCaseCaption (tr ("mobile_topbar_settings")), juce::dontSendNotification);
    preferencesLabel.setText (toUpperCaseCaption (localizedText (preferencesHeader, parameters)),
                              juce::dontSendNotification);
    systemLabel.setText (toUpperCaseCaption (localizedText (systemHeader, parameters)), juce::dontSendNotification);

    // Pairs each card with its title and description. A new card with such texts needs a line
    // here. The migrations card is absent because its description contains a count, which
    // refreshMigrationsRow() fills in.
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

    // The items are texts too, so the lists are rebuilt. Each method restores its selection from
    // where the setting is stored.
    populateForceVolumeDropdown();
    populateNewInstanceLayoutDropdown();
    populateParameterDropdowns();

    if (migrationsButton != nullptr)
    {
        const auto text = tr ("migration_settings_button");
        migrationsButton->setStateTexts (text, text);
    }

    refreshMigrationsRow();
    // Wrapped descriptions differ in height from one language to the next, so the rows are placed
    // again. refreshMigrationsRow() does this only when its own row is concerned.
    resized();
    repaint();
}

// Sets the colours again that labels and controls hold as copies. The alpha values for the card
// labels repeat those in the SettingCard constructor, so change both together.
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
    // Some of these pointers may be null, as a missing parameter leaves its dropdown uncreated.
    for (auto* dropdown : { forceVolumeDropdown.get(), newInstanceLayoutDropdown.get(), bufferDefenseDropdown.get(),
                            animationDropdown.get() })
        if (dropdown != nullptr)
            dropdown->refreshTheme();

    rowsContent.repaint();
    repaint();
}

// The tree may report a parameter from another thread, such as the audio thread during automation,
// so the dropdowns are not touched here. The value passed in is ignored: the queued call reads the
// current one, so after several quick changes the last one is shown.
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
    // A listener on the root also hears of changes in its child trees, so both the tree and the
    // property have to match.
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

// Reads the settings again when the panel is shown, so it opens with the current values.
void SettingsGeneralPanel::visibilityChanged()
{
    if (! isVisible())
        return;
    syncForceVolumeDropdown();
    syncParameterDropdowns();
}

// Places the header and the scrolling area. In a panel of 320 by 400 the inner area is 296 by 376:
// the close button takes a 34-pixel square at the right, a gap of 8 follows and the title gets
// 254. Below a gap of 10 the viewport is left with a height of 332. The minimums keep a tiny panel
// from giving negative sizes.
void SettingsGeneralPanel::resized()
{
    auto inner = getLocalBounds().reduced (12);

    auto header = inner.removeFromTop (juce::jmin (34, inner.getHeight()));
    if (closeButton != nullptr)
    {
        const int side = juce::jmin (36, header.getHeight());
        const auto slot = header.removeFromRight (juce::jmin (side, header.getWidth()));
        // Centring a square on the slot keeps the button's shape even if the header is narrower
        // than the button.
        closeButton->setBounds (juce::Rectangle<int> (side, side).withCentre (slot.getCentre()));
    }
    header.removeFromRight (juce::jmin (8, header.getWidth()));
    titleLabel.setBounds (header);

    inner.removeFromTop (juce::jmin (10, inner.getHeight()));
    viewport.setBounds (inner);

    const int width = viewport.getWidth();
    // The first pass only measures, as the content has to have its height before the second pass
    // places the rows in it. Both passes must get the same width, or the text would wrap
    // differently.
    const int contentHeight = layoutRows (width, false);
    // Keeping the present x and y preserves the scroll position when a card opens. The content is
    // at least as high as the viewport.
    rowsContent.setBounds (rowsContent.getX(), rowsContent.getY(), width,
                           juce::jmax (contentHeight, viewport.getHeight()));
    layoutRows (width, true);
    rowsContent.repaint();
}

// Takes one row from the top of the area and, if asked, places the card in it. A closed card needs
// 40 pixels. An open one adds its description and a margin of 10: a description of 37 gives 37 +
// 50 = 87. The gap of 6 below counts in both passes, so the measured height fits the placed rows.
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

// Walks through the rows from top to bottom and returns the height they need; with apply false it
// moves nothing. With two closed cards in each section, the first header ends at 40 and its cards
// at 132, the second separator lies at 138, its header ends at 172 and its cards at 264. The
// result is 262, which leaves 4 pixels below the last card.
int SettingsGeneralPanel::layoutRows (int width, bool apply)
{
    // The area is made far higher than the rows need, so its own height does not cut them and the
    // distance used can be read from its top edge.
    juce::Rectangle<int> area (0, 0, juce::jmax (width, 0), 16777216);
    const auto take = [&area] (int n) { return area.removeFromTop (juce::jmin (n, area.getHeight())); };

    // Only the placing pass stores the separator positions, as paintSeparators() reads them later.
    // The value -1 stands for a line that is not to be drawn.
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
    // The button exists from the constructor on, so the pending flag decides whether this row
    // takes up space.
    if (migrationsButton != nullptr && hasPendingMigrations)
        layoutCardRow (migrationsCard, area, apply);

    return area.getY() - 2;
}

// Draws the lines above the two sections, as the paint callback of rowsContent. The positions are
// in the content's own coordinates, so the lines scroll with the rows. A line at or above the top
// edge, or at the last pixel row or below, is left out.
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
