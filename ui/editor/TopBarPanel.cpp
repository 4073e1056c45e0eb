/*
 * Lays out the plug-in's top bar (logo, title, preset control, bypass and, in the standalone
 * program, mute, options and audio-settings buttons) and links it to the parameter tree and the
 * product state. A category choice goes one way: the menu writes a property, the tree listener
 * selects the category, and the label and step switches are redrawn from that. Undo, redo, copy
 * and slot presses go to the processor, after which the bar reads the resulting state back.
 * Listener callbacks may come from other threads and repost themselves to the message thread
 * before touching a widget. Calls that may destroy the bar are followed by a SafePointer test.
 */
#include "ui/editor/TopBarPanel.h"

#include "BinaryData.h"
#include "core/NEVOLimiterAudioProcessor.h"
#include "core/PresetStateKeys.h"
#include "presets/PresetFileService.h"
#include "presets/PresetFolders.h"
#include "ui/foundation/InterfaceFonts.h"
#include "ui/foundation/LanguageTexts.h"
#include "ui/foundation/MessageThreadPost.h"
#include "ui/foundation/TargetRegistry.h"
#include "ui/foundation/ThemeColours.h"
#include "ui/pixels/Recolour.h"

namespace
{
// The category picked in the menu, kept in the state tree apart from PresetStateKeys::category.
// handleCategoryMenuResult writes it, and valueTreePropertyChanged turns the write into a
// selection, so the menu handler does not select anything directly.
const juce::Identifier selectedCategoryKey ("selectedPresetCategory");

// A circle crossed by a diagonal bar.
constexpr const char* bypassIconSvg =
    R"(<svg xmlns="http://www.w3.org/2000/svg" width="24" height="24" viewBox="0 0 24 24">)"
    R"(<path fill="white" fill-rule="evenodd" d="M12 2a10 10 0 1 1 0 20a10 10 0 1 1 0-20zm0 2.2a7.8 7.8 0 0 0-6.1 12.67L16.87 5.9A7.77 7.77 0 0 0 12 4.2zm6.1 2.93L7.13 18.1A7.8 7.8 0 0 0 18.1 7.13z"/></svg>)";

// A gear: eight teeth around a ring.
constexpr const char* gearIconSvg =
    R"(<svg xmlns="http://www.w3.org/2000/svg" width="24" height="24" viewBox="0 0 24 24">)"
    R"(<path fill="white" fill-rule="evenodd" d="M10.6 1.5h2.8l.45 2.6a8.2 8.2 0 0 1 2.2.9l2.15-1.52 1.98 1.98-1.52 2.15a8.2 8.2 0 0 1 .9 2.2l2.6.45v2.8l-2.6.45a8.2 8.2 0 0 1-.9 2.2l1.52 2.15-1.98 1.98-2.15-1.52a8.2 8.2 0 0 1-2.2.9l-.45 2.6h-2.8l-.45-2.6a8.2 8.2 0 0 1-2.2-.9l-2.15 1.52-1.98-1.98 1.52-2.15a8.2 8.2 0 0 1-.9-2.2l-2.6-.45v-2.8l2.6-.45a8.2 8.2 0 0 1 .9-2.2L3.82 5.46 5.8 3.48l2.15 1.52a8.2 8.2 0 0 1 2.2-.9zM12 8.4a3.6 3.6 0 1 0 0 7.2a3.6 3.6 0 1 0 0-7.2z"/></svg>)";

// Three dots in a column: the options menu.
constexpr const char* optionsIconSvg =
    R"(<svg xmlns="http://www.w3.org/2000/svg" width="24" height="24" viewBox="0 0 24 24">)"
    R"(<circle fill="white" cx="12" cy="5" r="2.2"/><circle fill="white" cx="12" cy="12" r="2.2"/>)"
    R"(<circle fill="white" cx="12" cy="19" r="2.2"/></svg>)";

// The texts go by position: English, Russian, Japanese, Portuguese, German, Spanish, French. A new
// array must keep this order and length, or a language would show another one's text.
LanguageTextArray bypassTexts = { "Bypass", "Обход", "バイパス", "Bypass", "Bypass", "Bypass", "Bypass" };
LanguageTextArray presetTexts = {
    "Preset", "Пресет", "プリセット", "Predefinição", "Preset", "Preajuste", "Préréglage"
};

LanguageTextArray bypassTooltip = {
    "Bypass all processing to compare processed vs unprocessed signal in real‑time.",
    "Обойти (bypass) всю обработку, чтобы сравнить в реальном времени обработанный и необработанный сигнал.",
    "すべての処理をバイパスし、処理後と未処理の信号をリアルタイムで比較します。",
    "Ignorar todo o processamento (bypass) para comparar em tempo real o sinal processado e o original.",
    "Gesamte Verarbeitung umgehen (Bypass), um bearbeitetes und unbearbeitetes Signal in Echtzeit zu vergleichen.",
    "Omitir todo el procesamiento (bypass) para comparar en tiempo real la señal procesada y la original.",
    "Contourner tout le traitement (bypass) pour comparer en temps réel le signal traité et le signal direct."
};
LanguageTextArray presetBodyTooltip = {
    "Open the preset manager to load, save, and organize presets.",
    "Открыть менеджер пресетов, чтобы загружать, сохранять и упорядочивать пресеты.",
    "プリセットマネージャーを開き、プリセットの読み込み・保存・整理を行います。",
    "Abrir o gerenciador de predefinições para carregar, salvar e organizar predefinições.",
    "Preset-Manager öffnen, um Presets zu laden, zu speichern und zu organisieren.",
    "Abrir el gestor de preajustes para cargar, guardar y organizar preajustes.",
    "Ouvrir le gestionnaire de préréglages pour charger, enregistrer et organiser les préréglages."
};
LanguageTextArray categoryTooltip = {
    "Select the preset category to browse.",           "Выбрать категорию пресетов для просмотра.",
    "表示するプリセットのカテゴリーを選択します。",    "Escolher a categoria de predefinições a explorar.",
    "Preset-Kategorie zum Durchsuchen wählen.",        "Elegir la categoría de preajustes que se muestra.",
    "Choisir la catégorie de préréglages à parcourir."
};
LanguageTextArray previousTooltip = { "Load the previous preset in the selected category.",
                                      "Загрузить предыдущий пресет выбранной категории.",
                                      "選択したカテゴリーの前のプリセットを読み込みます。",
                                      "Carregar a predefinição anterior da categoria selecionada.",
                                      "Vorheriges Preset der gewählten Kategorie laden.",
                                      "Cargar el preajuste anterior de la categoría seleccionada.",
                                      "Charger le préréglage précédent de la catégorie choisie." };
LanguageTextArray nextTooltip = { "Load the next preset in the selected category.",
                                  "Загрузить следующий пресет выбранной категории.",
                                  "選択したカテゴリーの次のプリセットを読み込みます。",
                                  "Carregar a próxima predefinição da categoria selecionada.",
                                  "Nächstes Preset der gewählten Kategorie laden.",
                                  "Cargar el siguiente preajuste de la categoría seleccionada.",
                                  "Charger le préréglage suivant de la catégorie choisie." };
LanguageTextArray undoTooltip = { "Undo the last captured product-state edit.",
                                  "Отменить последнее сохранённое изменение состояния.",
                                  "最後に記録した状態の変更を元に戻します。",
                                  "Desfazer a última alteração de estado registrada.",
                                  "Letzte erfasste Zustandsänderung rückgängig machen.",
                                  "Deshacer el último cambio de estado registrado.",
                                  "Annuler la dernière modification d'état enregistrée." };
LanguageTextArray redoTooltip = { "Redo the next captured product-state edit.",
                                  "Повторить следующее сохранённое изменение состояния.",
                                  "次に記録された状態の変更をやり直します。",
                                  "Refazer a próxima alteração de estado registrada.",
                                  "Nächste erfasste Zustandsänderung wiederherstellen.",
                                  "Rehacer el siguiente cambio de estado registrado.",
                                  "Rétablir la modification d'état enregistrée suivante." };
// Describes the two-step copy in handleProductStateAction: copy arms, and the next slot press
// pastes and disarms.
LanguageTextArray copyTooltip = { "Copy the current product state. After copying, select A-D to paste into a slot.",
                                  "Скопировать текущее состояние. Затем выберите A-D, чтобы вставить его в слот.",
                                  "現在の状態をコピーします。コピー後、A-Dを選ぶとそのスロットに貼り付けます。",
                                  "Copiar o estado atual. Depois, selecione A-D para colá-lo em um slot.",
                                  "Aktuellen Zustand kopieren. Danach A-D wählen, um ihn in einen Slot einzufügen.",
                                  "Copiar el estado actual. Después, elige A-D para pegarlo en una ranura.",
                                  "Copier l'état actuel. Choisissez ensuite A-D pour le coller dans un emplacement." };
// The text mirrors the three slot branches in handleProductStateAction, so a change there needs a
// change here. Each language is two adjacent literals that the compiler joins; the comma stands
// after the second. A comma lost between languages would merge two texts and shift the ones after
// them.
LanguageTextArray slotTooltip = {
    "Comparison slot. Empty slots capture the current state; filled slots apply that state. When copy is armed, this "
    "pastes into the selected slot.",
    "Слот сравнения. Пустой слот сохраняет текущее состояние, заполненный применяет своё. Если копирование активно, "
    "состояние вставляется в выбранный слот.",
    "比較スロット。空のスロットは現在の状態を保存し、保存済みのスロットはその状態を適用します。コピーが有効なときは、選"
    "んだスロットに貼り付けます。",
    "Slot de comparação. Slots vazios guardam o estado atual; slots preenchidos aplicam o estado guardado. Com a cópia "
    "ativa, cola no slot selecionado.",
    "Vergleichs-Slot. Leere Slots speichern den aktuellen Zustand, belegte Slots wenden ihren Zustand an. Ist Kopieren "
    "aktiv, wird in den gewählten Slot eingefügt.",
    "Ranura de comparación. Las ranuras vacías guardan el estado actual; las ocupadas aplican su estado. Con la copia "
    "activa, pega en la ranura seleccionada.",
    "Emplacement de comparaison. Un emplacement vide capture l'état actuel ; un emplacement rempli applique son état. "
    "Quand la copie est armée, colle dans l'emplacement choisi."
};

// These two are looked up whenever getCategoryLabel runs, so rebuilding the category list after a
// language change is enough to renew the menu labels.
LanguageTextArray graphsFullLabels = { "Graphs · Full Panel",      "Графики · Полная панель",
                                       "グラフ · フルパネル",      "Gráficos · Painel completo",
                                       "Graphen · Vollbild-Panel", "Gráficos · Panel completo",
                                       "Graphes · Panneau complet" };
LanguageTextArray graphsSplitLabels = { "Graphs · Split Panel",      "Графики · Панель Split",
                                        "グラフ · スプリットパネル", "Gráficos · Painel Split",
                                        "Graphen · Split-Panel",     "Gráficos · Panel Split",
                                        "Graphes · Panneau Split" };

/** The preset type codes beyond the top bar's three, with their English texts. */
struct FixedLabel
{
    const char* code;
    const char* label;
};
// getCategoryLabel searches this from the top with an exact, case-sensitive match, so codes must
// be unique while labels may repeat: SOFT_COLUMN and OUTPUT_COLUMN share one.
constexpr FixedLabel otherCategoryLabels[] = {
    { "META_PRESET", "Meta Preset" },
    { "LABS_FULL_PRESET", "Full Preset" },
    { "MACRO_PRESET", "Macro Preset" },
    { "MOOD_PRESET", "Mood Preset" },
    { "POSTDSPEQ", "PostDSPEQ Preset" },
    { "COLOR", "Colour Theme" },
    { "FULL_STATE", "Limiter Full State" },
    { "NEVO_PASS1_L1", "NEVO Pass 1" },
    { "NEVO_PASS1_L2", "NEVO Pass 2" },
    { "SIMPLE_L1", "Simple Pass 1" },
    { "SIMPLE_L2", "Simple Pass 2" },
    { "STANDARD_L1", "Standard Pass 1" },
    { "STANDARD_L2", "Standard Pass 2" },
    { "ENHANCED_L1", "Enhanced Pass 1" },
    { "ENHANCED_L2", "Enhanced Pass 2" },
    { "GLOBAL_COLUMN", "Global Column" },
    { "MULTIBAND_COLUMN", "Multiband Column" },
    { "SOFT_COLUMN", "Soft Safety" },
    { "OUTPUT_COLUMN", "Soft Safety" },
    { "SOFT_LEGACY", "Soft Safety Legacy" },
    { "SOFT_MVP2", "Soft Safety MVP2" },
    { "SAFETY_COLUMN", "Safety Column" },
    { "METER_CONTAINER", "Meter Container" },
    { "DRIVE_REDUCTION", "Threshold x Drive Curve" },
    { "ADAPT_IN", "Adaptive Input" },
    { "EQ_FULL", "EQ Full State" },
    { "HC_BASE", "EQ Base" },
    { "PROFILE", "Hearing Profile" },
    { "MBE_REF", "Reference" },
    { "MBE_HTB", "Profile Blend" },
    { "MBE_MSM", "Middle" },
    { "MBE_MSS", "Sides" },
    { "MBE_MS", "Mid/Sides" },
    { "MBE_LRP", "Left-Right Combined" },
    { "MBE_LRL", "Left Gain" },
    { "MBE_LRR", "Right Gain" },
    { "MBE_CR", "Correction" },
};

// A code that starts with "--" is a menu heading. It sits in categoryCodes beside real categories,
// but buildCategoryMenu gives it no item id, so it cannot be chosen.
bool isHeading (const juce::String& code) { return code.startsWith ("--"); }
// Decides which folder tree forEachPresetFile reads. Any other code is treated there as a
// crossfeed category.
bool isGraphsCategory (const juce::String& code) { return code == "GRAPHS_FULL" || code == "GRAPHS_SPLIT"; }

/** The preset name of a file: its name without extension, cut before a trailing " [id=...]". */
juce::String presetNameOf (const juce::File& file)
{
    auto name = file.getFileNameWithoutExtension();
    // Both tests must hold: "Warm [id=7]" becomes "Warm", while "Warm [id=7] copy" keeps its full
    // name because it does not end in a bracket. The cut is made at the first " [id=".
    const auto idStart = name.indexOf (" [id=");
    if (idStart >= 0 && name.endsWith ("]"))
        name = name.substring (0, idStart);
    return name;
}

// A linear gradient from the top left to the bottom right corner of the rectangle; the menu uses
// it for its outline and for the highlighted item.
juce::ColourGradient diagonal (juce::Colour from, juce::Colour to, juce::Rectangle<float> r)
{
    return juce::ColourGradient (from, r.getX(), r.getY(), to, r.getRight(), r.getBottom(), false);
}

juce::Image decodeEmbeddedLogo()
{
    // JUCE's image cache hands out images that share their pixels, so the result must not be drawn
    // into directly. tintImage makes its own copy before recolouring.
    return juce::ImageCache::getFromMemory (BinaryData::topbar_logo_png, BinaryData::topbar_logo_pngSize);
}
} // namespace

//==============================================================================
// Theme roles of the menu: deep background = backgroundTinted, item surface = backgroundDeep,
// tertiary text = textMuted, accents = accentPrimary and accentSecondary.
TopBarPanel::PresetCategoryMenuLookAndFeel::PresetCategoryMenuLookAndFeel() { applyThemeColours(); }

// setColour stores the values of the moment, so this has to run again after a theme change; the
// bar's refreshTheme does that.
void TopBarPanel::PresetCategoryMenuLookAndFeel::applyThemeColours()
{
    // drawPopupMenuBackground paints the rounded panel itself. JUCE makes the menu window opaque
    // when this colour is opaque, and the corners outside the rounding would then not be
    // see-through.
    setColour (juce::PopupMenu::backgroundColourId, juce::Colours::transparentBlack);
    setColour (juce::PopupMenu::textColourId, ThemeColours::primaryText);
    setColour (juce::PopupMenu::highlightedBackgroundColourId, ThemeColours::accentPrimary);
    setColour (juce::PopupMenu::highlightedTextColourId, ThemeColours::primaryText);
}

juce::Font TopBarPanel::PresetCategoryMenuLookAndFeel::getPopupMenuFont() { return makeFont (14.0f, true); }

void TopBarPanel::PresetCategoryMenuLookAndFeel::drawPopupMenuBackground (juce::Graphics& g, int width, int height)
{
    const juce::Rectangle<float> area (0.0f, 0.0f, (float) width, (float) height);
    // 0xF2 is 242 of 255, about 95 percent, so a little of what lies behind the menu shows
    // through.
    g.setColour (ThemeColours::backgroundTinted.withAlpha ((juce::uint8) 0xF2));
    g.fillRoundedRectangle (area, 8.0f);
    g.setGradientFill (diagonal (ThemeColours::accentSecondary, ThemeColours::accentPrimary, area));
    g.drawRoundedRectangle (area, 8.0f, 1.4f);
}

void TopBarPanel::PresetCategoryMenuLookAndFeel::drawPopupMenuBackgroundWithOptions (juce::Graphics& g, int width,
                                                                                     int height,
                                                                                     const juce::PopupMenu::Options&)
{
    // JUCE asks for the background through this variant with options. Forwarding keeps both entry
    // points drawing the same panel.
    drawPopupMenuBackground (g, width, height);
}

void TopBarPanel::PresetCategoryMenuLookAndFeel::drawPopupMenuSectionHeader (juce::Graphics& g,
                                                                             const juce::Rectangle<int>& area,
                                                                             const juce::String& sectionName)
{
    g.setFont (getPopupMenuFont().boldened());
    g.setColour (ThemeColours::textMuted);
    // The inset of 10 matches the left inset of an unticked item in drawPopupMenuItem, so headings
    // and item texts line up.
    g.drawFittedText (sectionName, area.reduced (10, 2), juce::Justification::centredLeft, 1);
}

void TopBarPanel::PresetCategoryMenuLookAndFeel::drawPopupMenuItem (juce::Graphics& g, const juce::Rectangle<int>& area,
                                                                    bool isSeparator, bool isActive, bool isHighlighted,
                                                                    bool isTicked, bool hasSubMenu,
                                                                    const juce::String& text,
                                                                    const juce::String& shortcutKeyText,
                                                                    const juce::Drawable*, const juce::Colour*)
{
    // The item is built in layers: background, tick, submenu arrow, text, shortcut. The tick and
    // the arrow each reduce textArea, so they have to be handled before the text is drawn.
    const auto x = area.getX(), y = area.getY(), w = area.getWidth(), h = area.getHeight();

    if (isSeparator)
    {
        // Two touching one-pixel lines, dark above light, make an engraved groove. For a height of
        // 10 they lie at y + 4 and y + 5.
        const auto lineY = y + h / 2 - 1;
        g.setColour (juce::Colour (0x33000000));
        g.fillRect (x + 5, lineY, w - 10, 1);
        g.setColour (juce::Colour (0x66FFFFFF));
        g.fillRect (x + 5, lineY + 1, w - 10, 1);
        return;
    }

    const auto textColour = isActive ? ThemeColours::primaryText : juce::Colour (0x80FFFFFF);
    const juce::Rectangle<float> itemArea ((float) x + 1.0f, (float) y, (float) w - 2.0f, (float) h);
    // A disabled item under the mouse keeps the plain background, so it does not look as if it
    // could be chosen.
    const auto highlighted = isHighlighted && isActive;
    g.setColour (highlighted ? ThemeColours::accentPrimary
                             : ThemeColours::backgroundDeep.withAlpha ((juce::uint8) 0x8C));
    g.fillRoundedRectangle (itemArea, 5.0f);
    if (highlighted)
    {
        g.setGradientFill (diagonal (ThemeColours::accentSecondary, ThemeColours::accentPrimary, itemArea));
        g.drawRoundedRectangle (itemArea, 5.0f, 1.0f);
    }

    auto textArea = area.reduced (10, 0);
    if (isTicked)
    {
        // The tick is drawn in a square set 4 pixels in from the item's top left corner. For a
        // height of 24 the square is 16 wide, and its three points are fractions of that size.
        const auto s = (float) (h - 8);
        const auto ox = (float) x + 4.0f, oy = (float) y + 4.0f;
        juce::Path tick;
        tick.startNewSubPath (ox + 0.2f * s, oy + 0.5f * s);
        tick.lineTo (ox + 0.5f * s, oy + 0.8f * s);
        tick.lineTo (ox + 0.8f * s, oy + 0.2f * s);
        g.setColour (textColour);
        g.strokePath (tick, juce::PathStrokeType (2.0f));
        // The text starts after a square of the item's height plus 5, and the same amount is taken
        // off the right: height 24 and width 200 give a text area 142 wide. jmax keeps the width
        // from going negative in a very narrow menu.
        textArea = juce::Rectangle<int> (x + h + 5, y, juce::jmax (0, w - 2 * (h + 5)), h);
    }

    const auto font = getPopupMenuFont();
    if (hasSubMenu)
    {
        // The arrow scales with the font. At a font height of 14 it is 8.4 high and about 5 wide,
        // its tip 3 pixels from the right, and the text area then gives up 13 pixels.
        const auto arrowH = 0.6f * font.getHeight(), arrowW = 0.36f * font.getHeight();
        const auto right = (float) textArea.getRight() - 3.0f;
        const auto cy = (float) textArea.getCentreY();
        juce::Path arrow;
        arrow.addTriangle (right - arrowW, cy - arrowH / 2.0f, right, cy, right - arrowW, cy + arrowH / 2.0f);
        g.setColour (textColour);
        g.fillPath (arrow);
        textArea.removeFromRight ((int) arrowH + 5);
    }

    g.setColour (textColour);
    g.setFont (font);
    g.drawFittedText (text, textArea, juce::Justification::centredLeft, 1);

    if (shortcutKeyText.isNotEmpty())
    {
        // The shortcut goes into the right half of what is left of the text area, at three
        // quarters of the font size. A long item text can reach into that half, since it was given
        // the full area.
        g.setFont (font.withHeight (font.getHeight() * 0.75f));
        g.drawText (shortcutKeyText, textArea.withTrimmedLeft (textArea.getWidth() / 2),
                    juce::Justification::centredRight, true);
    }
}

//==============================================================================
TopBarPanel::TopBarPanel (juce::AudioProcessorValueTreeState& stateToUse, NEVOLimiterAudioProcessor& processorToUse)
    : RoundedPanelBase (15.0f), state (stateToUse), processor (processorToUse),
      standaloneForm (StandaloneAccess::getInstance() != nullptr)
{
    // Made here once so that postedToMessageThread can copy an existing pointer on another thread
    // instead of creating a new weak reference to the component there.
    selfPointer = this;
    setFillTransparent (true);
    // Held as a function so that the way a preset is loaded can be replaced. It must return true
    // only after a successful load, because stepPreset goes on to the next file when it gets
    // false. Capturing this is possible because the function is a member of the bar.
    presetReader = [this] (const juce::File& file, const juce::String& code)
    { return readParameterGroupPreset (file, code, state, processor.getCrossfeedParameterTree()).success; };

    auto& locale = LocaleManager::getInstance();
    locale.addListener (this);

    logo = std::make_unique<juce::DrawableImage>();
    // The untinted picture is kept for good, and each tint is made from it. Tinting the already
    // tinted picture would work too, but a new logo or theme then has no original to start from.
    logoSource = decodeEmbeddedLogo();
    applyLogoTint();
    addAndMakeVisible (*logo);

    addAndMakeVisible (titleLabel);
    // The title must have its text before resized runs, because the layout measures that text to
    // place the preset control.
    titleLabel.setText (locale.translate ("topbarpanel_plugin_title_crossfeed"), juce::dontSendNotification);
    titleLabel.setFont (titleFont (24.0f));
    titleLabel.setJustificationType (juce::Justification::centredLeft);
    applyTitleColour();

    bypassButton = std::make_unique<ToggleIconButtonComponent>();
    addAndMakeVisible (*bypassButton);
    bypassButton->setName ("BYPASS");
    bypassButton->setIconSvg (bypassIconSvg);
    bypassButton->setIconPadding (6.0f);
    bypassButton->setClickingTogglesState (true);
    bypassAttachment = bindParameter (state, "bypass", *bypassButton);

    setOutlineThickness (1.4f);

    categoryMenuLookAndFeel = std::make_unique<PresetCategoryMenuLookAndFeel>();
    // This also reaches updateStepSwitches, which returns at once because presetButton does not
    // exist yet. That is why updateStepSwitches is called again further down.
    rebuildCategoryList();

    const auto presetText = locale.translate ("topbarpanel_preset");
    presetButton = std::make_unique<HorizontalButtonWDualToggle> (presetText);
    addAndMakeVisible (*presetButton);
    presetButton->setButtonText (presetText);
    presetButton->setFontHeight (16.0f);
    // A press on the body is a plain command that arrives in buttonClicked, so the button must not
    // keep a toggled state.
    presetButton->setClickingTogglesState (false);
    presetButton->secondSwitchVisible = true;
    presetButton->firstSwitchVisible = true;
    presetButton->showActionRow();
    presetButton->chevronVisible = true;
    presetButton->repaint();
    presetButton->addListener (this);

    // The callbacks below hold this pointer rather than this, because the actions they start can
    // end with the bar being destroyed.
    juce::Component::SafePointer<TopBarPanel> safe (this);
    // The chevron works like a push button although it is a switch: turning on does the work, then
    // setSwitchBack turns it off. The off change is ignored here, so the reset cannot start a
    // second action.
    presetButton->onChevronChanged = [safe] (bool on)
    {
        if (safe == nullptr || ! on)
            return;
        // A press while the category menu is marked open closes it. The flag is cleared right here
        // so that the next press opens the menu again.
        if (safe->categoryPopupShown)
        {
            juce::PopupMenu::dismissAllActiveMenus();
            safe->categoryPopupShown = false;
        }
        else
        {
            safe->showPresetCategoryPopupMenu();
        }
        // Tested again because the calls above can run code that removes the bar.
        if (safe != nullptr)
            safe->setSwitchBack (0);
    };
    // The step switches follow the same push-button pattern as the chevron. stepPreset loads a
    // preset, which can replace the editor, so the pointer is tested again before the switch is
    // reset.
    presetButton->onFirstSwitchChanged = [safe] (bool on)
    {
        if (safe == nullptr || ! on)
            return;
        safe->stepPreset (-1);
        if (safe != nullptr)
            safe->setSwitchBack (1);
    };
    presetButton->onSecondSwitchChanged = [safe] (bool on)
    {
        if (safe == nullptr || ! on)
            return;
        safe->stepPreset (1);
        if (safe != nullptr)
            safe->setSwitchBack (2);
    };
    presetButton->onProductStateAction = [safe] (HorizontalButtonWDualToggle::ProductStateActionButton action)
    {
        if (safe != nullptr)
            safe->handleProductStateAction (action);
    };

    // Both listeners are added once the preset control exists, because their callbacks write to
    // it. JUCE keeps listeners with this ValueTree object, so the destructor must remove the bar
    // from the same one.
    state.state.addListener (this);
    processor.getProductState().addActionStateListener (this);

    // The first fill of the preset control. Its tooltips are still missing at this point:
    // updateStepSwitches leaves them alone until localeChanged has run.
    updatePresetDisplay();
    updateStepSwitches();
    syncProductStateButtons();

    // The three widgets below exist in the standalone program alone. Elsewhere their pointers stay
    // null, which is why the rest of the class tests them before use.
    if (standaloneForm)
    {
        audioSettingsButton = std::make_unique<ToggleIconButtonComponent>();
        const auto name = locale.translate ("top_bar_audio_settings_button1");
        audioSettingsButton->setName (name);
        // The button flips its own state before onClick runs, so handleAudioSettingsClick reads
        // the new state as the user's wish.
        audioSettingsButton->setClickingTogglesState (true);
        audioSettingsButton->setIconSvg (gearIconSvg);
        audioSettingsButton->setIconPadding (6.0f);
        audioSettingsButton->setTooltip (name);
        audioSettingsButton->onClick = [safe]
        {
            if (safe != nullptr)
                safe->handleAudioSettingsClick();
        };
        addAndMakeVisible (*audioSettingsButton);

        optionsButton = std::make_unique<ToggleIconButtonComponent>();
        const auto optionsName = locale.translate ("standalone_options_button");
        optionsButton->setName (optionsName);
        optionsButton->setTooltip (optionsName);
        // Opens a menu and has no on state of its own, unlike the settings button.
        optionsButton->setClickingTogglesState (false);
        optionsButton->setIconSvg (optionsIconSvg);
        optionsButton->setIconPadding (6.0f);
        optionsButton->onClick = [safe]
        {
            if (safe != nullptr)
                safe->showStateMenu();
        };
        addAndMakeVisible (*optionsButton);

        muteToggle = std::make_unique<InputMuteToggle>();
        muteToggle->onClick = [safe]
        {
            if (safe == nullptr)
                return;
            // The standalone window is looked up at each click and not stored, since it may be
            // gone by then.
            if (auto* access = StandaloneAccess::getInstance())
                access->setInputMuted (safe->muteToggle->getToggleState());
        };
        addAndMakeVisible (*muteToggle);
    }

    if (auto* access = standaloneForm ? StandaloneAccess::getInstance() : nullptr)
    {
        // Listening alone would report later changes; reading the present state afterwards shows a
        // mute that was set before the bar was created.
        access->addMuteInputListener (this);
        applyMuteState (access->isInputMuted());
    }
}

TopBarPanel::~TopBarPanel()
{
    // The sources of callbacks are cut off first, so that none of them reaches a bar that is
    // already partly taken down.
    processor.getProductState().removeActionStateListener (this);
    LocaleManager::getInstance().removeListener (this);

    // The window may have gone first (it owns the editor in the standalone program); it unbinds itself then.
    if (standaloneForm)
        if (auto* access = StandaloneAccess::getInstance())
            access->removeMuteInputListener (this);

    // The dialog draws with the look-and-feel passed along here, so the two are closed together
    // while both members still exist.
    NativeAudioSettingsDialog::close (nativeDialog, nativeDialogLookAndFeel);
    setLookAndFeel (nullptr);
    state.state.removeListener (this);

    // The preset control's callbacks are emptied while it is still alive, so nothing it does
    // during its own destruction can call back into the bar.
    presetButton->onChevronChanged = nullptr;
    presetButton->onFirstSwitchChanged = nullptr;
    presetButton->onSecondSwitchChanged = nullptr;
    presetButton->onProductStateAction = nullptr;
    presetButton->removeListener (this);
    onOpenAudioSettings = nullptr;
    onCloseAudioSettings = nullptr;

    // An open category or state menu draws with this look-and-feel.
    if (categoryPopupShown || stateMenuShown)
        juce::PopupMenu::dismissAllActiveMenus();
    // Has to come after the menus are dismissed, since both menus were given a raw pointer to this
    // object.
    categoryMenuLookAndFeel.reset();
}

//==============================================================================
juce::Font TopBarPanel::titleFont (float height) { return makeFont (height, true); }

juce::Image TopBarPanel::tintImage (const juce::Image& source, juce::Colour tint)
{
    // An invalid source gives an invalid result, and resized then leaves the logo out.
    if (! source.isValid())
        return {};

    // Each pixel becomes the tint with the pixel's alpha (an RGB pixel is opaque, a single-channel one's value
    // is its alpha).
    auto result = source.convertedToFormat (juce::Image::ARGB);
    // For a picture that is already ARGB the conversion hands back the same pixels. Without the
    // copy the recolouring would write into logoSource and into the cached picture behind it.
    if (result.getPixelData() == source.getPixelData())
        result = result.createCopy();
    // The tint's own alpha is dropped so that the pixel's alpha alone decides the coverage: with a
    // white tint, a pixel of alpha 128 becomes white at 128.
    const auto opaque = tint.withAlpha ((juce::uint8) 0xFF);
    pixels::recolour (result,
                      [opaque] (juce::Colour colour) -> std::optional<juce::Colour>
                      {
                          const auto alpha = colour.getAlpha();
                          return alpha > 0 ? opaque.withAlpha (alpha) : juce::Colour();
                      });
    return result;
}

// Needed whenever titleInk or logoSource has changed. It renews the picture but not its place; a
// picture of another shape also needs resized.
void TopBarPanel::applyLogoTint()
{
    const auto tinted = tintImage (logoSource, titleInk.get());
    logo->setImage (tinted);
    logo->repaint();
}

void TopBarPanel::setLogoSource (const juce::Image& source)
{
    logoSource = source;
    // The tint comes before the layout, because resized takes the logo's proportions from the
    // drawable that applyLogoTint has just filled.
    applyLogoTint();
    resized();
}

void TopBarPanel::applyTitleColour() { titleLabel.setInk (titleInk.get()); }

// The area behind logo and title as the last layout left them. It is empty when neither is shown,
// and it joins both so that they get one common ink colour.
juce::Rectangle<int> TopBarPanel::titleInkArea() const
{
    auto area = logoShown ? logoArea : juce::Rectangle<int>();
    if (titleLabel.isVisible())
        area = area.isEmpty() ? titleLabel.getBounds() : area.getUnion (titleLabel.getBounds());
    return area;
}

void TopBarPanel::followWhatLiesUnder()
{
    // A false result means there is nothing to recolour, which spares a new tinted copy of the
    // logo on every move and resize.
    if (! titleInk.follow (*this, titleInkArea(), ThemeColours::primaryText))
        return;
    applyTitleColour();
    applyLogoTint();
}

// A move without a change of size does not run resized, yet the bar may now lie over a different
// background.
void TopBarPanel::moved() { followWhatLiesUnder(); }

//==============================================================================
void TopBarPanel::resized()
{
    // Margins are 10 at the sides and 5 at top and bottom, so x runs from 10 to w + 10. The order
    // of the steps matters: the right-hand group is measured first, the preset control is placed
    // against it, and the title gets what remains. When space runs out, the mute switch goes
    // first, then the settings buttons, then bypass; the preset control stays.
    const auto W = getWidth(), H = getHeight();
    const auto w = juce::jmax (W - 20, 0), h = juce::jmax (H - 10, 0);
    const auto rowY = h / 2 - 10;

    int logoW = 0, logoH = 0, logoY = 0;
    logoShown = false;
    const auto drawableBounds = logo->getDrawableBounds();
    // The height test also guards the division below.
    if (logoSource.isValid() && drawableBounds.getWidth() > 0 && drawableBounds.getHeight() > 0)
    {
        // For a bar height of 50, h is 40 and the logo height is 30. A picture of 200 by 100 then
        // becomes 60 by 30 at y = 10, and it is shown if w is at least 65.
        logoH = juce::jmin (h - 6, 30);
        logoW = (int) (drawableBounds.getWidth() / drawableBounds.getHeight() * (float) logoH);
        logoY = h / 2 - logoH / 2 + 5;
        logoShown = logoH > 0 && w >= logoW + 5;
    }
    if (! logoShown)
        logoW = logoH = 0;

    // The preset control, a gap of 5 and the bypass button are placed as one block of this width.
    constexpr int span = presetWidth + 5 + controlSize;

    // The settings group: the audio-settings button and the options button left of it. The mute switch
    // shows its icon only where its caption would push the pill past the logo or the left edge.
    const auto settingsShown = audioSettingsButton != nullptr;
    const auto settingsW = settingsShown ? (optionsButton != nullptr ? 2 * controlSize + 5 : controlSize) : 0;
    const auto muteShown = muteToggle != nullptr;
    const auto groupWith = [&] (int muteWidth) { return muteWidth + (settingsShown ? settingsW + 5 : 0); };
    auto muteW = muteShown ? muteToggle->getIdealWidth (controlSize) : 0;
    // The left side is the furthest left the preset block would be pushed by the mute switch at
    // full width. The right side is the first free x: past the logo and its gap, or the margin of
    // 10.
    if (muteShown && w + 10 - groupWith (muteW) - span - 5 < (logoShown ? logoW + 15 : 10))
        muteW = controlSize;

    // The width of everything right of the preset block. With no such group both it and the gap
    // are 0, and the block may reach the right margin.
    const auto rightW = muteShown ? groupWith (muteW) : settingsW;
    const auto rightEdge = w + 10 - rightW;
    const auto gap = rightW > 0 ? 5 : 0;

    // Measured at the full size of 24, whatever size the label has now; otherwise a title shrunk
    // once would keep the layout narrow.
    const auto titleW = titleFont (24.0f).getStringWidthFloat (titleLabel.getText());
    // The smallest x that leaves the title at full size: its width rounded up, the margin of 10
    // and a gap of 5. A title 120.4 wide gives 136, and a logo 60 wide raises that to 201.
    auto minX = (int) titleW + (titleW > 0.0f ? 1 : 0) + 15;
    if (logoShown)
        minX += logoW + 5;

    // The control sits in the middle of the bar unless the title needs the room. The right-hand
    // group then has the last word and can push it left again, in which case the title shrinks.
    auto presetX = juce::jmax (w / 2 + 10 - presetWidth / 2, minX);
    if (presetX + span + gap >= rightEdge)
        presetX = rightEdge - span - gap;

    bool muteHidden = false, settingsHidden = false, bypassHidden = false;
    // Reached when nothing is left for the title. The block is pinned to the left margin, and what
    // overlaps it on the right is dropped one by one.
    if (presetX <= 10)
    {
        presetX = 10;
        const auto need = 10 + span + gap;
        if (need > rightEdge)
        {
            auto edge = rightEdge;
            // An overlap of up to 5 is tolerated, which is the gap itself. With need 400 and an
            // edge of 397 everything stays; with 390 the mute switch goes, the edge moves right,
            // and the next test uses the new edge.
            if (muteShown && need - edge > 5)
            {
                muteHidden = true;
                edge = w + 10 - settingsW;
            }
            if (settingsShown && need - edge > 5)
            {
                settingsHidden = true;
                edge = w + 10;
            }
            if (need - edge > 5)
                bypassHidden = true;
        }
    }

    // The logo is kept in favour of the buttons: the block moves right of it, and if it then no
    // longer fits, the three optional parts go together, without the tolerance used above.
    if (logoShown && presetX < logoW + 15)
    {
        presetX = logoW + 15;
        if (presetX + span + gap > rightEdge)
            muteHidden = settingsHidden = bypassHidden = true;
    }

    // Space from the margin to 5 before the preset control. With the control at 201 that is 186; a
    // logo 60 wide takes 65 of it and leaves 121 for the title.
    auto titleSpace = juce::jmax (presetX - 5, 10) - 10;
    auto titleX = 10;
    logo->setVisible (logoShown);
    logoArea = {};
    if (logoShown)
    {
        logoArea = { 10, logoY, logoW, logoH };
        logo->setTransformToFit (logoArea.toFloat(), juce::RectanglePlacement::xLeft | juce::RectanglePlacement::yMid);
        const auto used = juce::jmin (titleSpace, logoW + 5);
        titleX += used;
        titleSpace -= used;
    }

    // The font shrinks in proportion to the space: 60 pixels for a title 120.4 wide give about 12.
    // An empty title counts as fitting, which also avoids a division by zero.
    const auto f = juce::jlimit (9.0f, 24.0f, (titleW > 0.0f ? (float) titleSpace / titleW : 1.0f) * 24.0f);
    // The limit above does not go below 9, so a size of 9.25 or less means that the title would be
    // unreadably small or would not fit. It is hidden instead.
    if (titleSpace < 24 || f <= 9.25f)
    {
        titleLabel.setVisible (false);
    }
    else
    {
        titleLabel.setFont (titleFont (f));
        titleLabel.setBounds (titleX, 5, titleSpace, h);
        titleLabel.setVisible (true);
    }

    // Must follow the placing of logo and title, because titleInkArea reads logoArea and the
    // label's bounds and visibility.
    followWhatLiesUnder();

    presetButton->setBounds (presetX, rowY, presetWidth, controlSize);
    bypassButton->setVisible (! bypassHidden);
    if (! bypassHidden)
        bypassButton->setBounds (presetX + presetWidth + 5, rowY, controlSize, controlSize);

    // The settings button keeps the right end, the options button sits left of it, then the mute switch.
    auto x = w + 10;
    const auto settingsPlaced = settingsShown && ! settingsHidden;
    if (optionsButton != nullptr)
        optionsButton->setVisible (settingsPlaced);
    if (audioSettingsButton != nullptr)
    {
        if (settingsPlaced)
        {
            // While the audio player panel is open, the button is hidden but its place stays
            // reserved, so the options button and the mute switch do not jump.
            audioSettingsButton->setVisible (! audioPlayerPanelVisible);
            audioSettingsButton->setBounds (x - controlSize, rowY, controlSize, controlSize);
            x -= controlSize + 5;
            if (optionsButton != nullptr)
            {
                optionsButton->setBounds (x - controlSize, rowY, controlSize, controlSize);
                x -= controlSize + 5;
            }
            if (audioPlayerPanelVisible)
                switchAudioSettingsOffIfHidden();
        }
        else
        {
            // Without the button the user could not close the audio settings, so they are closed
            // along with it. The toggle is cleared before the callback: if that leads to another
            // layout, the test finds the button off and does not call again.
            audioSettingsButton->setVisible (false);
            if (audioSettingsButton->getToggleState())
            {
                setAudioSettingsButtonToggled (false);
                if (onCloseAudioSettings)
                    onCloseAudioSettings();
            }
        }
    }

    if (muteToggle != nullptr)
    {
        muteToggle->setVisible (! muteHidden);
        if (! muteHidden)
            muteToggle->setBounds (x - muteW, rowY, muteW, controlSize);
    }
}

void TopBarPanel::switchAudioSettingsOffIfHidden()
{
    // Does nothing unless the button is on, so the close callback runs once per opened settings
    // view and not with each layout.
    if (audioSettingsButton == nullptr || ! audioSettingsButton->getToggleState())
        return;
    // isShowing also looks at the parents, so a button in a bar that is not on screen counts as
    // hidden.
    if (audioSettingsButton->isVisible() && audioSettingsButton->isShowing())
        return;
    setAudioSettingsButtonToggled (false);
    if (onCloseAudioSettings)
        onCloseAudioSettings();
}

//==============================================================================
void TopBarPanel::refreshTheme()
{
    // The result is ignored, unlike in followWhatLiesUnder: a theme change recolours title and
    // logo in any case.
    titleInk.follow (*this, titleInkArea(), ThemeColours::primaryText);
    applyTitleColour();
    categoryMenuLookAndFeel->applyThemeColours();
    presetButton->refreshTheme();
    bypassButton->refreshTheme();
    if (audioSettingsButton != nullptr)
        audioSettingsButton->refreshTheme();
    if (optionsButton != nullptr)
        optionsButton->refreshTheme();
    if (muteToggle != nullptr)
        muteToggle->repaint();
    NativeAudioSettingsDialog::refreshTheme (nativeDialog, nativeDialogLookAndFeel);

    // Gives the bar its embedded logo back if the source is invalid, before the tint below needs
    // it.
    if (! logoSource.isValid())
        logoSource = decodeEmbeddedLogo();
    applyLogoTint();
    repaint();
}

bool TopBarPanel::postedToMessageThread (std::function<void (TopBarPanel&)> call)
{
    // The contract for callers: false means "already on the message thread, carry on", true means
    // "handed over, return now". The posted call enters the same method again and gets false
    // there.
    if (isOnMessageThread())
        return false;

    juce::MessageManager::callAsync (
        [safe = selfPointer, call = std::move (call)]
        {
            // If the bar is destroyed before the message arrives, the call is dropped.
            if (auto* bar = safe.getComponent())
                call (*bar);
        });
    return true;
}

void TopBarPanel::localeChanged()
{
    if (postedToMessageThread ([] (TopBarPanel& bar) { bar.localeChanged(); }))
        return;

    // Renews the texts for the new language and is also what first fills the tooltips of the
    // bypass button and the preset control.
    auto& locale = LocaleManager::getInstance();
    titleLabel.setText (locale.translate ("topbarpanel_plugin_title_crossfeed"), juce::dontSendNotification);
    bypassButton->setName (localizedText (bypassTexts, state));

    if (audioSettingsButton != nullptr)
    {
        const auto name = locale.translate ("top_bar_audio_settings_button1");
        audioSettingsButton->setName (name);
        audioSettingsButton->setTooltip (name);
    }
    if (optionsButton != nullptr)
    {
        const auto optionsName = locale.translate ("standalone_options_button");
        optionsButton->setName (optionsName);
        optionsButton->setTooltip (optionsName);
    }
    if (muteToggle != nullptr)
        muteToggle->applyTexts();

    presetButton->setName (localizedText (presetTexts, state));

    bypassButton->setTooltip (localizedTooltipText (bypassTooltip, state));
    presetButton->setTooltip (localizedTooltipText (presetBodyTooltip, state));
    presetButton->chevronTooltip = localizedTooltipText (categoryTooltip, state);
    // Set before rebuildCategoryList below, which reaches updateStepSwitches; with the flag still
    // false, the tooltips of the two step switches would be skipped.
    tooltipsSet = true;
    // Relies on the four slot values following one another in the enum.
    for (int slot = HorizontalButtonWDualToggle::slotA; slot <= HorizontalButtonWDualToggle::slotD; ++slot)
        presetButton->setActionTooltip (slot, localizedTooltipText (slotTooltip, state));
    presetButton->setActionTooltip (HorizontalButtonWDualToggle::copy, localizedTooltipText (copyTooltip, state));
    presetButton->setActionTooltip (HorizontalButtonWDualToggle::undo, localizedTooltipText (undoTooltip, state));
    presetButton->setActionTooltip (HorizontalButtonWDualToggle::redo, localizedTooltipText (redoTooltip, state));

    updatePresetDisplay();
    rebuildCategoryList();
    // The title and the mute caption may have new widths, and both go into the layout.
    resized();
    repaint();
}

void TopBarPanel::applyMuteState (bool muted)
{
    // Set without notification: otherwise a state that came from the window would run the switch's
    // onClick and be sent back to the window.
    if (muteToggle != nullptr)
        muteToggle->setToggleState (muted, juce::dontSendNotification);
    // The settings button pulses for as long as the input is muted, which still shows the mute
    // when the switch itself did not fit.
    if (audioSettingsButton != nullptr)
        audioSettingsButton->setPulseEnabled (muted);
}

void TopBarPanel::muteInputStateChanged (bool muted)
{
    if (! standaloneForm)
        return;

    if (postedToMessageThread ([muted] (TopBarPanel& bar) { bar.muteInputStateChanged (muted); }))
        return;

    applyMuteState (muted);
    // The layout asks the switch for its width again and decides anew whether the caption fits.
    resized();
}

void TopBarPanel::setAudioSettingsButtonToggled (bool on)
{
    if (postedToMessageThread ([on] (TopBarPanel& bar) { bar.setAudioSettingsButtonToggled (on); }))
        return;

    // Changes the look of the button and nothing else: onClick does not run, so callers open or
    // close the settings themselves.
    if (audioSettingsButton != nullptr)
        audioSettingsButton->setToggleState (on, juce::dontSendNotification);
}

void TopBarPanel::setAudioPlayerPanelVisible (bool visible)
{
    if (postedToMessageThread ([visible] (TopBarPanel& bar) { bar.setAudioPlayerPanelVisible (visible); }))
        return;

    // Spares a layout when the value is repeated.
    if (visible == audioPlayerPanelVisible)
        return;
    audioPlayerPanelVisible = visible;
    // The layout hides or shows the settings button, and on hiding switches open audio settings
    // off.
    resized();
}

void TopBarPanel::handleAudioSettingsClick()
{
    if (audioSettingsButton == nullptr)
        return;

    // The click has already flipped the state, so on means "open" and off means "close".
    if (audioSettingsButton->getToggleState())
    {
        showNativeAudioSettingsDialog();
    }
    else
    {
        setAudioSettingsButtonToggled (false);
        if (onCloseAudioSettings)
            onCloseAudioSettings();
    }
}

void TopBarPanel::showNativeAudioSettingsDialog()
{
    // A handler set from outside takes over completely, and the built-in dialog is then not
    // opened.
    if (onOpenAudioSettings)
    {
        onOpenAudioSettings();
        return;
    }

    auto* access = standaloneForm ? StandaloneAccess::getInstance() : nullptr;
    auto* deviceManager = access != nullptr ? access->getHolderDeviceManager() : nullptr;
    // Needs a parent component and the standalone window's device manager; with either missing no
    // dialog is opened.
    if (getParentComponent() != nullptr && deviceManager != nullptr)
        NativeAudioSettingsDialog::show (this, *deviceManager, nativeDialog, nativeDialogLookAndFeel, &state);

    // The targets lie inside the dialog, so they can be registered once it exists and not together
    // with the bar's own.
    if (tourRegistry != nullptr && nativeDialog != nullptr)
        NativeAudioSettingsDialog::registerDemoTargets (
            *tourRegistry, nativeDialog.getComponent(),
            { "panel.nativeAudioSettingsDialog", "panel.nativeAudioSettingsViewport",
              "panel.nativeAudioSettingsDeviceSelector", "control.nativeAudioSettings.muteInput",
              "control.nativeAudioSettings.outputDevice", "control.nativeAudioSettings.inputDevice",
              "control.nativeAudioSettings.sampleRate", "control.nativeAudioSettings.bufferSize" });
}

void TopBarPanel::buttonClicked (juce::Button* button)
{
    // Covers a press on the body of the preset control. The chevron, the step switches and the
    // action row report through their own callbacks.
    if (button == presetButton.get() && onPresetButtonClicked)
        onPresetButtonClicked();
}

//==============================================================================
juce::String TopBarPanel::getSelectedCategoryCode() const
{
    // The fallback counts before the list has been built, when no index is valid.
    // rebuildCategoryList itself relies on it during construction.
    return juce::isPositiveAndBelow (selectedCategoryIndex, categoryCodes.size()) ? categoryCodes[selectedCategoryIndex]
                                                                                  : juce::String ("CROSSFEED");
}

void TopBarPanel::selectCategory (const juce::String& code)
{
    // An unknown code leaves the selection as it was. Nothing is written to the state tree, so the
    // tree listener can call this without setting itself off again.
    const auto index = categoryCodes.indexOf (code);
    if (index >= 0)
        selectedCategoryIndex = index;
    updateStepSwitches();
}

// One test governs both the enabled state of the switches and their tooltips. stepPreset makes its
// own check of the code before loading.
bool TopBarPanel::canStepPresets() const { return getSelectedCategoryCode() == "CROSSFEED"; }

void TopBarPanel::updateStepSwitches()
{
    if (presetButton == nullptr)
        return;

    const auto available = canStepPresets();
    presetButton->setFirstSwitchEnabled (available);
    presetButton->setSecondSwitchEnabled (available);
    // Before the first localeChanged the tooltips stay empty on purpose of the flag; that call
    // sets the flag and comes back here.
    if (! tooltipsSet)
        return;

    auto& locale = LocaleManager::getInstance();
    // A disabled switch explains why it is disabled instead of what it would do.
    presetButton->firstSwitchTooltip = available ? localizedTooltipText (previousTooltip, state)
                                                 : locale.translate ("topbarpanel_preset_left_crossfeed_only_tooltip");
    presetButton->secondSwitchTooltip = available
                                            ? localizedTooltipText (nextTooltip, state)
                                            : locale.translate ("topbarpanel_preset_right_crossfeed_only_tooltip");
}

juce::String TopBarPanel::getCategoryLabel (const juce::String& code) const
{
    if (code == "CROSSFEED")
        return "Crossfeed Preset"; // the same in every language
    if (code == "GRAPHS_FULL")
        return localizedText (graphsFullLabels, state);
    if (code == "GRAPHS_SPLIT")
        return localizedText (graphsSplitLabels, state);
    // Codes outside the bar's three get their English text from the table, and a code missing
    // there is shown as it is.
    for (const auto& entry : otherCategoryLabels)
        if (code == entry.code)
            return entry.label;
    return code;
}

void TopBarPanel::rebuildCategoryList()
{
    // Read before the list is replaced, because getSelectedCategoryCode looks into the old one.
    // The category stored with the preset comes first, then the present selection. Anything but a
    // graphs category falls back to crossfeed: "COLOR" ends up as "CROSSFEED" at index 1.
    auto wanted = state.state.getProperty (PresetStateKeys::category).toString();
    if (wanted.isEmpty())
        wanted = getSelectedCategoryCode();
    if (! isGraphsCategory (wanted))
        wanted = "CROSSFEED";

    // Codes and labels are parallel lists: the loop below adds one label per code, headings
    // included.
    categoryCodes = { "--CROSSFEED--", "CROSSFEED", "--GRAPHS--", "GRAPHS_FULL", "GRAPHS_SPLIT" };
    categoryLabels.clear();
    for (const auto& code : categoryCodes)
        categoryLabels.add (code == "--CROSSFEED--" ? "-- CROSSFEED --"
                            : code == "--GRAPHS--"  ? "-- GRAPHS --"
                                                    : getCategoryLabel (code));
    // Index 0 is a heading. It does not remain selected, because wanted is by now one of the three
    // real codes in the list.
    selectedCategoryIndex = 0;
    selectCategory (wanted);
}

void TopBarPanel::updatePresetDisplay()
{
    const auto code = getSelectedCategoryCode();
    // Gives, for example, "Crossfeed Preset: Warm". The name is added when the stored preset
    // belongs to the selected category and that category still has at least one file; otherwise
    // the text ends at the colon.
    auto text = getCategoryLabel (code) + ":";

    const auto& tree = state.state;
    // The cheap comparison stands first, because hasPresetFilesForCategory goes to the disk.
    if (tree.getProperty (PresetStateKeys::category).toString() == code && hasPresetFilesForCategory (code))
        if (const auto name = tree.getProperty (PresetStateKeys::name).toString(); name.isNotEmpty())
            text << " " << name;

    presetButton->setButtonText (text);
    presetButton->presetDirty = (bool) tree.getProperty (PresetStateKeys::dirty, false);
    presetButton->repaint();
}

void TopBarPanel::forEachPresetFile (const juce::String& code,
                                     const std::function<bool (const juce::File&, bool isFactory)>& visit) const
{
    // The folders are made sure of before reading, so a first start without presets takes the same
    // path as later ones.
    ensureCrossfeedPresetDirectories();
    // 1 leaves out the user folder and 2 the factory folder; any other value, and a missing filter
    // function, gives both.
    const auto filter = presetSourceFilter ? presetSourceFilter() : 0;
    const auto graphs = isGraphsCategory (code);
    if (graphs)
        ensureGraphsPresetDirectories();
    const auto sub = code == "GRAPHS_FULL" ? "FULL" : "SPLIT";

    // Factory files come before user files. scanPresetFilesForCategory depends on this order for
    // presets of equal name.
    for (const auto factory : { true, false })
    {
        if ((factory && filter == 2) || (! factory && filter == 1))
            continue;

        const auto folder = graphs
                                ? (factory ? getGraphsFactoryPresetDirectory (sub) : getGraphsUserPresetDirectory (sub))
                            : factory ? getCrossfeedPresetRoot().getChildFile ("FACTORY/CROSSFEED")
                                      : getCrossfeedPresetRoot().getChildFile ("USER/CROSSFEED");
        // A missing folder is passed over, and the other source is still read.
        if (folder == juce::File() || ! folder.isDirectory())
            continue;

        // Reads the folder itself without subfolders. When the visitor returns false the whole
        // search ends, including the second folder.
        for (const auto& entry : juce::RangedDirectoryIterator (folder, false, "*.xml", juce::File::findFiles))
            if (! visit (entry.getFile(), factory))
                return;
    }
}

std::vector<TopBarPanel::PresetFileEntry> TopBarPanel::scanPresetFilesForCategory (const juce::String& code) const
{
    std::vector<PresetFileEntry> entries;
    forEachPresetFile (code,
                       [&entries] (const juce::File& file, bool factory)
                       {
                           entries.push_back ({ presetNameOf (file), file, factory });
                           return true;
                       });

    // The stable sort keeps the visiting order for names that differ in case at most, so a factory
    // "Warm" stays ahead of a user "warm". The disk order of such files would otherwise show.
    std::stable_sort (entries.begin(), entries.end(),
                      [] (const auto& a, const auto& b) { return a.name.compareIgnoreCase (b.name) < 0; });
    return entries;
}

bool TopBarPanel::hasPresetFilesForCategory (const juce::String& code) const
{
    bool found = false;
    forEachPresetFile (code,
                       [&found] (const juce::File&, bool)
                       {
                           found = true;
                           // One file answers the question, so the search stops at the first.
                           return false;
                       });
    return found;
}

void TopBarPanel::stepPreset (int delta)
{
    // Looks up the loaded preset in the sorted list, then walks from there in the given direction,
    // around the end if needed, until a file loads. The list is read from disk at each step, so
    // added or deleted files are taken into account.
    const auto code = getSelectedCategoryCode();
    const auto entries = scanPresetFilesForCategory (code);
    const auto n = (int) entries.size();
    if (n == 0)
        return;

    const auto currentPath = state.state.getProperty (PresetStateKeys::filePath).toString();
    const auto currentName = state.state.getProperty (PresetStateKeys::name).toString();
    auto current = -1;
    // The path comes first because a factory and a user preset may have the same name. The name
    // serves when the path is empty or no longer in the list.
    if (currentPath.isNotEmpty())
        for (int i = 0; i < n && current < 0; ++i)
            if (entries[(size_t) i].file.getFullPathName() == currentPath)
                current = i;
    if (current < 0)
        for (int i = 0; i < n && current < 0; ++i)
            if (entries[(size_t) i].name == currentName)
                current = i;

    auto i = juce::jmax (current, 0);
    // At most n attempts, so the walk ends after one full round even if no file can be read.
    for (int attempt = 0; attempt < n; ++attempt)
    {
        // The remainder of a negative number is negative in C++, so n is added before the second
        // remainder. With 5 files, stepping back from index 0 gives -1, then 4.
        i = ((i + delta) % n + n) % n;
        const auto& entry = entries[(size_t) i];
        // Keeps the loaded file from being loaded again after a full round. A file that is alone
        // in the list is loaded again.
        if (n > 1 && entry.file.getFullPathName() == currentPath)
            continue;
        if (code != "CROSSFEED" || ! presetReader)
            continue;

        // Loading changes the state and may take the bar with it, so no member is touched
        // afterwards before this pointer has been tested.
        juce::Component::SafePointer<TopBarPanel> safe (this);
        const auto loaded = presetReader (entry.file, code);
        if (safe == nullptr)
            return;
        // A file that fails to load is skipped, and the walk goes on in the same direction.
        if (loaded)
        {
            updatePresetDisplay();
            return;
        }
    }
}

juce::PopupMenu TopBarPanel::buildCategoryMenu (juce::StringArray& itemCodes)
{
    juce::PopupMenu menu;
    menu.setLookAndFeel (categoryMenuLookAndFeel.get());
    const auto current = getSelectedCategoryCode();
    itemCodes.clear();

    for (int i = 0; i < categoryCodes.size(); ++i)
    {
        const auto& code = categoryCodes[i];
        const auto label = i < categoryLabels.size() ? categoryLabels[i] : getCategoryLabel (code);
        if (isHeading (code))
        {
            menu.addSectionHeader (label);
            continue;
        }
        // The code is added first, so the list's size is the item's id: CROSSFEED gets 1,
        // GRAPHS_FULL 2 and GRAPHS_SPLIT 3. Ids start at 1 because JUCE reports 0 for a dismissed
        // menu.
        itemCodes.add (code);
        menu.addItem (itemCodes.size(), label, true, code == current);
    }
    return menu;
}

void TopBarPanel::showPresetCategoryPopupMenu()
{
    // Set before the menu opens. The chevron uses it to close the menu, and the destructor to
    // dismiss it.
    categoryPopupShown = true;
    juce::StringArray itemCodes;
    auto menu = buildCategoryMenu (itemCodes);

    const auto pill = presetButton->getScreenBounds();
    // The target is a strip one pixel high along the lower edge of the control, so the menu hangs
    // below it and not over it.
    auto options = juce::PopupMenu::Options()
                       .withTargetScreenArea ({ pill.getX(), pill.getBottom(), pill.getWidth(), 1 })
                       .withParentComponent (getTopLevelComponent())
                       .withMinimumWidth (180)
                       .withMaximumNumColumns (1);

    // The result comes later, perhaps after the bar is gone, hence the safe pointer. itemCodes is
    // copied into the callback so that the ids still fit if the category list is rebuilt while the
    // menu is open.
    menu.showMenuAsync (options,
                        [safe = juce::Component::SafePointer<TopBarPanel> (this), itemCodes] (int result)
                        {
                            if (safe != nullptr)
                                safe->handleCategoryMenuResult (result, itemCodes);
                        });
}

void TopBarPanel::showStateMenu()
{
    auto* access = StandaloneAccess::getInstance();
    if (access == nullptr || optionsButton == nullptr)
        return;

    auto menu = access->createStateMenu();
    // An empty menu is not shown, and the flag below is then not set either.
    if (menu.getNumItems() == 0)
        return;
    menu.setLookAndFeel (categoryMenuLookAndFeel.get());

    const auto button = optionsButton->getScreenBounds();
    // Anchored to the lower right corner of the button.
    auto options = juce::PopupMenu::Options()
                       .withTargetScreenArea ({ button.getRight() - 1, button.getBottom(), 1, 1 })
                       .withParentComponent (getTopLevelComponent())
                       .withMinimumWidth (220)
                       .withMaximumNumColumns (1)
                       .withPreferredPopupDirection (juce::PopupMenu::Options::PopupDirection::downwards);

    // Lets the destructor dismiss the menu, which draws with the bar's look-and-feel.
    stateMenuShown = true;
    // The item may replace the editor and this bar with it: the call reaches the window only.
    menu.showMenuAsync (options,
                        [safe = juce::Component::SafePointer<TopBarPanel> (this)] (int result)
                        {
                            // Cleared before the window handles the result, because the bar may
                            // not exist after that. The window gets the result even when the bar
                            // is already gone, and it also gets the 0 of a dismissed menu.
                            if (safe != nullptr)
                                safe->stateMenuShown = false;
                            if (auto* window = StandaloneAccess::getInstance())
                                window->handleStateMenuResult (result);
                        });
}

void TopBarPanel::handleCategoryMenuResult (int result, const juce::StringArray& itemCodes)
{
    categoryPopupShown = false;
    // Id k belongs to entry k - 1; a 0 means that the menu was closed without a choice.
    if (result > 0 && result - 1 < itemCodes.size())
    {
        // The tree listener selects the category during this call, so the display below already
        // shows the new one. Passing no undo manager keeps the choice out of that undo history.
        state.state.setProperty (selectedCategoryKey, itemCodes[result - 1], nullptr);
        updatePresetDisplay();
    }
}

void TopBarPanel::setSwitchBack (int which)
{
    // 0 is the chevron, 1 the first switch, and other values the second switch.
    if (which == 0)
        presetButton->setChevronState (false, false);
    else if (which == 1)
        presetButton->setFirstSwitchState (false, false);
    else
        presetButton->setSecondSwitchState (false, false);
    presetButton->repaint();
}

void TopBarPanel::valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier& property)
{
    // JUCE calls this on the thread that changed the property. The posted call copies the property
    // name and uses the bar's own tree, since the tree reference passed in ends with this call.
    if (postedToMessageThread ([property] (TopBarPanel& bar)
                               { bar.valueTreePropertyChanged (bar.state.state, property); }))
        return;

    // Values are read from the root tree at the time of handling, so several quick changes from
    // another thread end with the latest value.
    const auto& tree = state.state;
    if (property == PresetStateKeys::name || property == PresetStateKeys::dirty)
    {
        updatePresetDisplay();
    }
    else if (property == PresetStateKeys::category || property == selectedCategoryKey)
    {
        // The selection comes first, because the display text is built from the selected category.
        selectCategory (tree.getProperty (property).toString());
        updatePresetDisplay();
    }
}

//==============================================================================
void TopBarPanel::handleProductStateAction (HorizontalButtonWDualToggle::ProductStateActionButton action)
{
    using Action = HorizontalButtonWDualToggle;
    // Recalling a slot, undo and redo replace the state, which can remove the editor and this bar.
    juce::Component::SafePointer<TopBarPanel> safe (this);

    if (action >= Action::slotA && action <= Action::slotD)
    {
        const auto slot = (int) action;
        // Reads and clears the armed state in one step, so a copy is good for a single paste. With
        // nothing armed, a filled slot is recalled and an empty one takes the present state.
        if (std::exchange (copyArmed, false))
            processor.getProductState().pasteCopyBufferToSlot (slot);
        else if (processor.getProductState().hasCompareSlot (slot))
            processor.getProductState().recallCompareSlot (slot);
        else
            processor.getProductState().storeCompareSlot (slot, "Top bar slot");
    }
    else if (action == Action::copy)
    {
        // A second press on copy calls it off.
        if (copyArmed)
        {
            copyArmed = false;
        }
        else
        {
            // Armed only if the state really went into the buffer, so a failed copy cannot turn
            // the next slot press into a paste.
            copyArmed = processor.getProductState().copyStateToCopyBuffer ("Top bar copy");
            processor.copyProductStateToClipboard ("Top bar copy");
        }
    }
    else if (action == Action::undo)
    {
        processor.undoProductState();
    }
    else if (action == Action::redo)
    {
        processor.redoProductState();
    }

    // Reads the result back from the product state instead of guessing it from the button that was
    // pressed.
    if (safe != nullptr)
        syncProductStateButtons();
}

void TopBarPanel::syncProductStateButtons()
{
    if (presetButton == nullptr)
        return;

    // The first pass sends every value, since the remembered ones do not yet stand for anything
    // shown. Later passes compare and repaint on a difference.
    const auto first = ! productStateShown;
    if (first || shownCopyArmed != copyArmed)
    {
        shownCopyArmed = copyArmed;
        presetButton->copyActive = copyArmed;
        presetButton->repaint();
    }

    const auto active = processor.getProductState().getActiveCompareSlot();
    if (first || shownActiveSlot != active)
    {
        shownActiveSlot = active;
        // An invalid slot number becomes -1, meaning no slot is marked; the remembered value stays
        // the raw one, so the comparison above keeps working.
        presetButton->activeSlot = ProductStateStore::isValidCompareSlot (active) ? active : -1;
        presetButton->repaint();
    }

    for (int slot = 0; slot < 4; ++slot)
    {
        const auto filled = processor.getProductState().hasCompareSlot (slot);
        if (first || shownSlotFilled[(size_t) slot] != filled)
        {
            shownSlotFilled[(size_t) slot] = filled;
            presetButton->setSlotFilled (slot, filled);
            presetButton->repaint();
        }
    }

    // Set last, as the loop above still needs to know that this was the first pass.
    productStateShown = true;
}

void TopBarPanel::productStateActionStateChanged()
{
    if (postedToMessageThread ([] (TopBarPanel& bar) { bar.productStateActionStateChanged(); }))
        return;

    const auto& tree = state.state;
    // A category chosen in the menu takes precedence over the one stored with the preset. With
    // both empty, the selection stays.
    if (const auto selected = tree.getProperty (selectedCategoryKey).toString(); selected.isNotEmpty())
        selectCategory (selected);
    else if (const auto category = tree.getProperty (PresetStateKeys::category).toString(); category.isNotEmpty())
        selectCategory (category);

    // Follows the selection above, on which both the label and the file lookup depend.
    updatePresetDisplay();
    syncProductStateButtons();
}

//==============================================================================
void TopBarPanel::registerDemoTargets (TargetRegistry& registry)
{
    using Safe = juce::Component::SafePointer<TopBarPanel>;
    // The functions given to the registry hold safe pointers, so the registry may call them after
    // the bar is gone; they then do nothing or return an empty value.
    const Safe safe (this);
    const auto click = [] (juce::Component::SafePointer<juce::Button> button)
    {
        return [button]
        {
            if (button != nullptr)
                button->triggerClick();
        };
    };

    registry.registerPanel ("panel.topBar", this, "Top bar");
    registry.registerButton ("button.topBar.bypass", bypassButton.get(), click (bypassButton.get()), "Bypass");
    registry.registerButton ("button.topBar.presetDualToggle", presetButton.get(), click (presetButton.get()),
                             "Preset control");
    // Previous, next and category are parts of the one preset control and not components of their
    // own, so they share its component and have no click action.
    registry.registerSemantic ("button.topBar.presetPrevious", presetButton.get(), "Previous preset");
    registry.registerSemantic ("button.topBar.presetNext", presetButton.get(), "Next preset");
    registry.registerSemantic ("control.topBar.presetCategory", presetButton.get(), "Preset category");

    const auto valueTarget = [&] (const juce::String& id, std::function<juce::var (TopBarPanel&)> read)
    {
        // Wraps a reader so that the test for a destroyed bar is written once. safe and read are
        // captured by value because the function outlives this method.
        registry.registerValueTarget (
            id, presetButton.get(),
            [safe, read]
            {
                auto* bar = safe.getComponent();
                return bar != nullptr ? read (*bar) : juce::var();
            },
            {}, id, "state");
    };

    valueTarget ("button.topBar.productStateCopy",
                 [] (TopBarPanel& bar) { return juce::var (bar.copyArmed ? "armed" : "idle"); });
    valueTarget ("button.topBar.productStateUndo",
                 [] (TopBarPanel& bar)
                 {
                     const auto& history = bar.processor.getProductState().getHistory();
                     return juce::var (history.canUndo() ? "available" : "unavailable");
                 });
    valueTarget ("button.topBar.productStateRedo",
                 [] (TopBarPanel& bar)
                 {
                     const auto& history = bar.processor.getProductState().getHistory();
                     return juce::var (history.canRedo() ? "available" : "unavailable");
                 });
    // Slot 2, for example, becomes "button.topBar.productStateSlotC". Active is tested before
    // filled, so the active slot reports "active" whether or not it holds a state.
    for (int slot = 0; slot < 4; ++slot)
        valueTarget ("button.topBar.productStateSlot" + juce::String::charToString ((juce::juce_wchar) ('A' + slot)),
                     [slot] (TopBarPanel& bar)
                     {
                         if (bar.processor.getProductState().getActiveCompareSlot() == slot)
                             return juce::var ("active");
                         return juce::var (bar.processor.getProductState().hasCompareSlot (slot) ? "filled" : "empty");
                     });

    if (audioSettingsButton != nullptr)
        registry.registerToggle (
            "button.topBar.audioSettings", audioSettingsButton.get(),
            [safe]
            {
                auto* bar = safe.getComponent();
                if (bar == nullptr || bar->audioSettingsButton == nullptr)
                    return juce::var();
                return juce::var (bar->audioSettingsButton->getToggleState() ? 1.0 : 0.0);
            },
            [safe] (const juce::var& value)
            {
                auto* bar = safe.getComponent();
                if (bar == nullptr || bar->audioSettingsButton == nullptr)
                    return;
                // The reader above gives 1.0 or 0.0, so the middle serves as the threshold.
                const auto on = (double) value > 0.5;
                // Asking for the present state does nothing, so the dialog is not opened or closed
                // twice.
                if (on == bar->audioSettingsButton->getToggleState())
                    return;
                if (on)
                {
                    // Setting the toggle does not run onClick, so the dialog has to be opened
                    // explicitly, as handleAudioSettingsClick does for a real click.
                    bar->setAudioSettingsButtonToggled (true);
                    bar->showNativeAudioSettingsDialog();
                }
                else
                {
                    bar->setAudioSettingsButtonToggled (false);
                    if (bar->onCloseAudioSettings)
                        bar->onCloseAudioSettings();
                }
            },
            "Audio settings");
}
