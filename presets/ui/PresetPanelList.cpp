// The preset browser's list: type codes, reading the folders, the three tables, search, source and
// category filters.

#include "presets/PresetFileFormat.h"
#include "presets/PresetFolders.h"
#include "presets/PresetGroupTable.h"
#include "presets/PresetTypes.h"
#include "presets/ui/FilterMenuLookAndFeel.h"
#include "presets/ui/PresetPanel.h"
#include "presets/ui/PresetPanelTexts.h"
#include "ui/foundation/InterfaceFonts.h"
#include "ui/foundation/ThemeColours.h"

#include <algorithm>

namespace
{
// Pairs a preset type code with its name in the interface languages. presetTypeDisplayName
// searches the table below from the top and takes the first match.
struct DisplayName
{
    // Must be written in upper case, because the lookup upper-cases the code it is given before
    // comparing.
    const char* code;
    // The order is fixed by position: English, Russian, Japanese, Portuguese, German, Spanish,
    // French. A new row has to follow it, or names appear in the wrong language.
    LanguageTextArray texts;
};

// clang-format off
const DisplayName displayNames[] = {
    { "CROSSFEED", { "Crossfeed Preset", "Пресет Crossfeed", "Crossfeedプリセット", "Preset de Crossfeed", "Crossfeed-Preset", "Preset de Crossfeed", "Preset Crossfeed" } },
    { "GRAPHS_FULL", { "Graphs · Full Panel", "Графики · Полная панель", "グラフ · フルパネル", "Gráficos · Painel completo", "Graphen · Vollbild-Panel", "Gráficos · Panel completo", "Graphes · Panneau complet" } },
    { "GRAPHS_SPLIT", { "Graphs · Split Panel", "Графики · Панель Split", "グラフ · スプリットパネル", "Gráficos · Painel Split", "Graphen · Split-Panel", "Gráficos · Panel Split", "Graphes · Panneau Split" } },
    { "COLOR", { "Colour Theme", "Цветовая тема", "カラーテーマ", "Tema de cor", "Farbschema", "Tema de color", "Thème de couleur" } },
    { "FULL_STATE", { "Full State", "Полное состояние", "フル状態", "Estado Completo", "Vollständiger Zustand", "Estado Completo", "État Complet" } },
    { "META_PRESET", { "Meta Preset", "Мета-пресет", "メタプリセット", "Preset Meta", "Meta-Preset", "Preset Meta", "Preset Méta" } },
    { "LABS_FULL_PRESET", { "Full Preset", "Полный пресет", "フルプリセット", "Preset Completo", "Voll-Preset", "Preset Completo", "Preset Complet" } },
    { "MACRO_PRESET", { "Macro Preset", "Макро-пресет", "マクロプリセット", "Preset Macro", "Makro-Preset", "Preset Macro", "Preset Macro" } },
    { "MOOD_PRESET", { "Mood Preset", "Пресет настроения", "ムードプリセット", "Preset de Humor", "Stimmungs-Preset", "Preset de Ánimo", "Preset d'Ambiance" } },
    { "POSTDSPEQ", { "PostDSPEQ Preset", "PostDSPEQ Preset", "PostDSPEQ Preset", "PostDSPEQ Preset", "PostDSPEQ Preset", "PostDSPEQ Preset", "PostDSPEQ Preset" } },
    { "NEVO_PASS1_L1", { "NEVO Pass 1", "NEVO Проход 1", "NEVOパス1", "NEVO Passo 1", "NEVO Stufe 1", "NEVO Paso 1", "NEVO Passe 1" } },
    { "NEVO_PASS1_L2", { "NEVO Pass 2", "NEVO Проход 2", "NEVOパス2", "NEVO Passo 2", "NEVO Stufe 2", "NEVO Paso 2", "NEVO Passe 2" } },
    { "SIMPLE_L1", { "Simple Pass 1", "Простой Проход 1", "シンプルパス1", "Simples Passo 1", "Einfach Stufe 1", "Simple Paso 1", "Simple Passe 1" } },
    { "SIMPLE_L2", { "Simple Pass 2", "Простой Проход 2", "シンプルパス2", "Simples Passo 2", "Einfach Stufe 2", "Simple Paso 2", "Simple Passe 2" } },
    { "STANDARD_L1", { "Standard Pass 1", "Стандартный Проход 1", "スタンダードパス1", "Padrão Passo 1", "Standard Stufe 1", "Estándar Paso 1", "Standard Passe 1" } },
    { "STANDARD_L2", { "Standard Pass 2", "Стандартный Проход 2", "スタンダードパス2", "Padrão Passo 2", "Standard Stufe 2", "Estándar Paso 2", "Standard Passe 2" } },
    { "ENHANCED_L1", { "Enhanced Pass 1", "Улучшенный Проход 1", "エンハンスドパス1", "Avançado Passo 1", "Erweitert Stufe 1", "Mejorado Paso 1", "Amélioré Passe 1" } },
    { "ENHANCED_L2", { "Enhanced Pass 2", "Улучшенный Проход 2", "エンハンスドパス2", "Avançado Passo 2", "Erweitert Stufe 2", "Mejorado Paso 2", "Amélioré Passe 2" } },
    { "GLOBAL_COLUMN", { "Global Column", "Глобальная колонка", "グローバル列", "Coluna Global", "Globale Spalte", "Columna Global", "Colonne Globale" } },
    { "MULTIBAND_COLUMN", { "Multiband Column", "Многополосная колонка", "マルチバンド列", "Coluna Multibanda", "Multiband Spalte", "Columna Multibanda", "Colonne Multibande" } },
    { "SOFT_COLUMN", { "Soft Safety", "Мягкая Безопасность", "ソフトセーフティ", "Segurança Suave", "Weiche Sicherheit", "Seguridad Suave", "Sécurité Douce" } },
    { "OUTPUT_COLUMN", { "Soft Safety", "Мягкая Безопасность", "ソフトセーフティ", "Segurança Suave", "Weiche Sicherheit", "Seguridad Suave", "Sécurité Douce" } },
    { "SOFT_LEGACY", { "Soft Safety Legacy", "Мягкая Безопасность Legacy", "ソフトセーフティ レガシー", "Segurança Suave Legacy", "Weiche Sicherheit Legacy", "Seguridad Suave Legacy", "Sécurité Douce Legacy" } },
    { "SOFT_MVP2", { "Soft Safety MVP2", "Мягкая Безопасность MVP2", "ソフトセーフティ MVP2", "Segurança Suave MVP2", "Weiche Sicherheit MVP2", "Seguridad Suave MVP2", "Sécurité Douce MVP2" } },
    { "SAFETY_COLUMN", { "Safety Column", "Колонка безопасности", "セーフティコラム", "Coluna de Segurança", "Sicherheit Spalte", "Columna de Seguridad", "Colonne de Sécurité" } },
    { "METER_CONTAINER", { "Meter Container", "Контейнер измерителя", "メーターコンテナ", "Contêiner de Medidor", "Meter Kontrolle", "Contenedor de Medidor", "Conteneur de Mètre" } },
    { "DRIVE_REDUCTION", { "Threshold x Drive Curve", "Кривая Порог x Драйв", "スレッショルド x ドライブカーブ", "Curva Limiar x Drive", "Schwellenwert x Drive Kurve", "Curva Umbral x Drive", "Courbe Seuil x Drive" } },
    { "ADAPT_IN", { "Adaptive Input", "Адаптивный вход", "アダプティブ入力", "Entrada Adaptativa", "Adaptive Eingabe", "Entrada Adaptativa", "Entrée Adaptative" } },
    { "EQ_FULL", { "EQ Full State", "EQ Полное состояние", "EQフルステート", "EQ Estado Completo", "EQ Vollzustand", "EQ Estado Completo", "EQ État Complet" } },
    { "HC_BASE", { "EQ Base", "EQ База", "EQベース", "EQ Base", "EQ Basis", "EQ Base", "EQ Base" } },
    { "PROFILE", { "Hearing Profile", "Слуховой профиль", "聴力プロファイル", "Perfil Auditivo", "Hörprofil", "Perfil Auditivo", "Profil Auditif" } },
    { "MBE_REF", { "Reference", "Референс", "リファレンス", "Referência", "Referenz", "Referencia", "Référence" } },
    { "MBE_HTB", { "Profile Blend", "Смешивание профиля", "プロファイルブレンド", "Mistura de Perfil", "Profilmischung", "Mezcla de Perfil", "Mélange de Profil" } },
    { "MBE_MSM", { "Middle", "Центр", "ミドル", "Centro", "Mitte", "Centro", "Milieu" } },
    { "MBE_MSS", { "Sides", "Стороны", "サイド", "Lados", "Seiten", "Lados", "Côtés" } },
    { "MBE_MS", { "Mid/Sides", "Центр/Стороны", "ミドル/サイド", "Centro/Lados", "Mitte/Seiten", "Centro/Lados", "Milieu/Côtés" } },
    { "MBE_LRP", { "Left-Right Combined", "Лево-Право объединенные", "左右結合", "Esquerda-Direita Combinado", "Links-Rechts Kombiniert", "Izquierda-Derecha Combinado", "Gauche-Droite Combiné" } },
    { "MBE_LRL", { "Left Gain", "Левое усиление", "左ゲイン", "Ganho Esquerdo", "Linke Verstärkung", "Ganancia Izquierda", "Gain Gauche" } },
    { "MBE_LRR", { "Right Gain", "Правое усиление", "右ゲイン", "Ganho Direito", "Rechte Verstärkung", "Ganancia Derecha", "Gain Droite" } },
    { "MBE_CR", { "Correction", "Коррекция", "補正", "Correção", "Korrektur", "Corrección", "Correction" } },
};
// clang-format on

void drawCellText (juce::Graphics& g, const juce::String& text, const juce::Font& font, juce::Colour colour, int x,
                   int d, int width, int height)
{
    g.setFont (font);
    g.setColour (colour);
    // The value d is the whole amount taken off the width, left inset included. With x 10 and d
    // 15, a cell 160 wide gets text from 10 to 155, which leaves 5 free on the right. The jmax
    // keeps a very narrow column from giving a negative width, and the last argument lets long
    // text end in an ellipsis.
    g.drawText (text, x, 0, juce::jmax (0, width - d), height, juce::Justification::centredLeft, true);
}
} // namespace

//==============================================================================
juce::String PresetPanel::presetTypeDisplayName (const juce::String& code)
{
    // Codes match in either case: soft_column becomes SOFT_COLUMN and gives Soft Safety in
    // English.
    const auto upper = code.toUpperCase();
    for (const auto& entry : displayNames)
        if (upper == entry.code)
            return localizedText (entry.texts, apvts);

    // A code missing from the table takes its group's display name. If that is empty too, the code
    // itself is shown with spaces for underscores and its case kept, so my_type reads as my type.
    const juce::String groupName (getPresetGroup (upper).displayName);
    return groupName.isNotEmpty() ? groupName : code.replaceCharacter ('_', ' ');
}

void PresetPanel::loadPresetsFromDirectory (const juce::File& directory, bool isFactory)
{
    // Reads into allPresets without rebuilding rows, so the tables do not show the result until a
    // rebuild runs.
    PresetLibrary::readFolder (directory, isFactory, allPresets);
}

void PresetPanel::applyScannedList (std::vector<PresetInfo> scanned)
{
    // Swaps in a new list of presets but leaves the tables unrefreshed and the row lists empty.
    // The caller has to rebuild the rows afterwards, as refreshPresetList does.
    ++listReloads;
    // The row lists are emptied before the entries change, so no row is left describing a preset
    // from the old list.
    for (auto* rows : { &groupRows, &categoryRows, &presetRows, &passOneRows, &passTwoRows })
        rows->clear();
    library.setEntries (std::move (scanned));
    // The listener runs when the entries are in place but the rows are still empty, so it must not
    // expect rows to read.
    if (onListReloaded)
        onListReloaded();
    // No migration is registered in this product: the registry has nothing to run.
}

// Scans on the calling thread, which waits for the disk, and does not rebuild rows.
// refreshPresetList does the same work in the background and rebuilds them.
void PresetPanel::reloadPresetList() { applyScannedList (PresetLibrary::scanFolders()); }

//==============================================================================
namespace
{
void refreshTable (StylizedTableContainer* table)
{
    // The container or its table may not exist yet, so a rebuild can run before createTables and
    // then changes just the row lists.
    if (table != nullptr && table->getTableComponent() != nullptr)
    {
        // updateContent makes the table ask for its row count again. The repaint is for rows whose
        // content changed while the count stayed the same.
        table->getTableComponent()->updateContent();
        table->getTableComponent()->repaint();
    }
}
} // namespace

void PresetPanel::rebuildGroupRows()
{
    library.rebuildGroupRows();
    refreshTable (groupTable.get());
}

void PresetPanel::rebuildCategoryRows()
{
    library.rebuildCategoryRows();
    refreshTable (categoryTable.get());
    // The panel is laid out again once the new subcategory rows are in place, as selectGroup also
    // does.
    resized();
}

void PresetPanel::rebuildPresetRows()
{
    library.rebuildPresetRows();
    refreshTable (presetTable.get());
}

void PresetPanel::rebuildAllTables()
{
    rebuildGroupRows();
    // Without a selected group the two inner tables are skipped and keep the rows they had.
    if (selectedGroup.isNotEmpty())
    {
        rebuildCategoryRows();
        rebuildPresetRows();
    }
}

template <typename Action>
void PresetPanel::postToLivePanel (Action action)
{
    // The action receives the panel as an argument once it is known to be live. It should use that
    // argument and not capture the panel itself, which may be gone when the call runs.
    juce::MessageManager::callAsync (
        [safe = juce::WeakReference<PresetPanel> (this), action]
        {
            if (safe != nullptr && safe->isLive())
                action (*safe);
        });
}

void PresetPanel::refreshPresetList()
{
    // Counts requests, while listReloads counts the lists actually swapped in. Several quick
    // requests may lead to a single reload.
    ++refreshPosts;
    // The scan carries its own number by value. With two quick requests numbered 5 and 6,
    // listGeneration is already 6 when scan 5 reports back, so 5 does not match and its list is
    // not used.
    const auto generation = ++listGeneration;
    // This job may run on a pool thread, so it does not touch the panel there. It carries the weak
    // reference along and tests it in the posted call, on the message thread.
    auto scan = [safe = juce::WeakReference<PresetPanel> (this), generation]
    {
        // The list sits behind a shared pointer so that copying the posted callable does not copy
        // the presets, and the vector can be moved out at the end.
        auto scanned = std::make_shared<std::vector<PresetInfo>> (PresetLibrary::scanFolders());
        juce::MessageManager::callAsync (
            [safe, generation, scanned]
            {
                // Only the newest scan is swapped in; an older one finishing late is dropped.
                if (safe == nullptr || ! safe->isLive() || generation != safe->listGeneration)
                    return;
                safe->applyScannedList (std::move (*scanned));
                // applyScannedList has emptied the rows, so the three tables are rebuilt here even
                // when no group is selected, unlike in rebuildAllTables.
                safe->rebuildGroupRows();
                safe->rebuildCategoryRows();
                safe->rebuildPresetRows();
                safe->clearPassOneRows();
                safe->clearPassTwoRows();
            });
    };
    // A panel that is being destroyed must not create the pool or queue a job on it.
    if (isBeingDestroyed)
        return;
    // When runListScan is set it receives the job and decides when and where to run it, and the
    // pool is left alone.
    if (runListScan)
    {
        runListScan (std::move (scan));
        return;
    }
    // The pool is made at the first scan that needs it. Its one thread runs the scans one after
    // another, so two of them do not read the folders at once.
    if (scanPool == nullptr)
        scanPool = std::make_unique<juce::ThreadPool> (1);
    scanPool->addJob (std::move (scan));
}

void PresetPanel::filterPresets (const juce::String& text)
{
    // The text is stored before the rebuild is posted. If several changes queue up, the later
    // rebuilds find the newest text.
    searchText = text;
    postToLivePanel ([] (PresetPanel& panel) { panel.rebuildPresetRows(); });
}

void PresetPanel::selectCategory (const juce::String& code)
{
    // The selection is set first so that it is in place when the rows are rebuilt. That happens
    // after a full folder scan, so the new category's presets appear with a delay.
    library.selectCategoryCode (code);
    refreshPresetList();
}

//==============================================================================
namespace
{
/** A section of the category filter popup: its header item and the codes listed under it. */
struct FilterSection
{
    // Doubles as the section's key: filterSectionOfCode returns these same numbers, so a changed
    // value must be changed in both places.
    int headerId;
    // A translation key, looked up when the menu is built, so the header follows the language in
    // use at that moment.
    const char* headerKey;
    bool separatorBefore;
};

// The limiter section, then GRAPHS, then COLOR (no rule between the two last).
constexpr FilterSection filterSections[] = {
    { 99999, "presetpanel_filter_group_limiter", true },
    { 99995, "presetpanel_filter_group_graphs", true },
    { 99994, "presetpanel_filter_group_color", false },
};

// The comparison is case-sensitive and expects upper-case codes. A code that is neither a graph
// nor a colour type lands in the limiter section, so a new type shows up there unless it is named
// here.
int filterSectionOfCode (const juce::String& code)
{
    if (code == "GRAPHS_FULL" || code == "GRAPHS_SPLIT")
        return 99995;
    if (code == "COLOR")
        return 99994;
    return 99999;
}
} // namespace

// GRAPHS_FULL is looked up under presetcategory_graphs_full, while STANDARD_L1 goes to
// presetTypeDisplayName and reads Standard Pass 1 in English.
juce::String PresetPanel::categoryFilterItemName (const juce::String& code)
{
    // The graph and colour items read the translated category texts; the limiter ones the type names.
    if (filterSectionOfCode (code) != 99999)
        return LocaleManager::getInstance().translate ("presetcategory_" + code.toLowerCase());
    return presetTypeDisplayName (code);
}

juce::PopupMenu PresetPanel::buildCategoryFilterMenu (const juce::StringArray& codes)
{
    auto& locale = LocaleManager::getInstance();
    juce::PopupMenu menu;
    // The two commands and the section headers use ids from 10000 up, while the codes count from
    // 1. The ids stay distinct as long as there are fewer than 10000 codes.
    menu.addItem (10000, locale.translate ("presetpanel_filter_select_all"));
    menu.addItem (10001, locale.translate ("presetpanel_filter_clear_all"));

    // Item id = index in codes + 1.
    for (const auto& section : filterSections)
    {
        if (section.separatorBefore)
            menu.addSeparator();
        // The header is added disabled and unticked, so it reads as a title and cannot be chosen.
        menu.addItem (section.headerId, locale.translate (section.headerKey), false, false);
        // Each section walks the whole list and keeps the position in it, so the id does not
        // depend on the section: codes[2] has id 3 wherever it is shown. Counting from 1 also
        // keeps clear of 0, which JUCE returns for a dismissed menu.
        for (int i = 0; i < codes.size(); ++i)
            if (filterSectionOfCode (codes[i]) == section.headerId)
                menu.addItem (i + 1, categoryFilterItemName (codes[i]), true, selectedCategories.contains (codes[i]));
    }
    // The menu does not own its look and feel, which therefore has to outlive it. The shared
    // instance serves for that.
    menu.setLookAndFeel (&FilterMenuLookAndFeel::getShared());
    return menu;
}

void PresetPanel::applyCategoryFilterResult (int result, const juce::StringArray& codes)
{
    // The rows are rebuilt when the library reports true. Passing the current search text back in
    // reuses the posted rebuild and leaves the search as it was.
    if (library.applyCategoryFilterResult (result, codes))
        filterPresets (searchText);
}

void PresetPanel::showCategoryFilterMenu()
{
    // The ids are positions in this list, so the same copy builds the menu and later decodes the
    // result. Fetching the codes again in the callback could match an id to a different code.
    const auto codes = categoryFilterCodes();
    auto menu = buildCategoryFilterMenu (codes);
    menu.showMenuAsync (juce::PopupMenu::Options().withMousePosition().withParentComponent (getTopLevelComponent()),
                        [safe = juce::WeakReference<PresetPanel> (this), codes] (int result)
                        {
                            // A dismissed menu arrives here as 0 and is passed on too, so
                            // applyCategoryFilterResult has to cope with it.
                            if (safe != nullptr)
                                safe->applyCategoryFilterResult (result, codes);
                        });
}

//==============================================================================
void PresetPanel::createTables()
{
    struct Column
    {
        int id;
        const LanguageTextArray* name;
        int width, minimum, maximum;
    };
    // Builds one table inside its container. The table keeps a plain pointer to the model, so the
    // three models must exist before createTables runs and must outlive the tables.
    const auto make =
        [this] (const char* name, PresetTableModel& model, std::initializer_list<Column> columns, int rowHeight)
    {
        auto container = std::make_unique<StylizedTableContainer>();
        container->setName (name);
        auto table = std::make_unique<juce::TableListBox> (name, &model);
        // The titles are translated here, in the language in force when the table is made.
        for (const auto& column : columns)
            table->getHeader().addColumn (localizedText (*column.name, apvts), column.id, column.width, column.minimum,
                                          column.maximum, juce::TableHeaderComponent::defaultFlags);
        // The columns stretch or shrink together to fill the table, within the minimum and maximum
        // given for them.
        table->getHeader().setStretchToFitActive (true);
        table->setRowHeight (rowHeight);
        table->getViewport()->setScrollBarsShown (true, false);
        // Ownership passes to the container here and the local pointer is null afterwards, so the
        // table's set-up has to come before this line.
        container->setTableComponent (std::move (table));
        addAndMakeVisible (*container);
        return container;
    };

    namespace Texts = PresetPanelTexts;
    // The numbers in a column are its id, then its width, minimum and maximum. The ids are what
    // paintTableCell tests: 1 for the name and, in the preset table, 2 for the source.
    groupTable = make ("MasterCategories", *groupModel, { { 1, &Texts::columnCategory, 160, 80, 300 } }, 38);
    categoryTable = make ("Subcategories", *categoryModel, { { 1, &Texts::columnSubcategory, 200, 80, 400 } }, 34);
    presetTable = make ("Presets", *presetModel,
                        { { 1, &Texts::columnName, 260, 100, 600 }, { 2, &Texts::columnSource, 130, 50, 200 } }, 34);
    // Comes last, when the three table members are set.
    applyTableBackgrounds();
}

void PresetPanel::paintTableRowBackground (juce::Graphics& g, int row, int width, int height, bool selected,
                                           const Rows& rows)
{
    // The table may still ask for a row that the list has just lost, until updateContent has run.
    if (! juce::isPositiveAndBelow (row, (int) rows.size()))
        return;

    const auto& entry = rows[(size_t) row];
    bool highlighted = selected;
    // The table is recognised by the address of its row list, so callers must pass the panel's own
    // vector and not a copy. For groups and subcategories the highlight follows the panel's
    // selection, and the table's own selected flag is ignored. Preset rows use the flag.
    if (&rows == &groupRows)
        highlighted = entry.kind == 0 && entry.title == selectedGroup;
    else if (&rows == &categoryRows)
        highlighted = entry.kind == 1 && entry.title == selectedCategory;

    // Rows count from 0, so rows 0 and 2 get the even colour and row 1 the odd one. The highlight
    // overrides both.
    g.setColour (highlighted ? ThemeColours::presetRowSelected
                             : (row % 2 == 1 ? ThemeColours::presetRowOdd : ThemeColours::presetRowEven));
    g.fillRect (0, 0, width, height);
}

void PresetPanel::paintTableCell (juce::Graphics& g, int row, int columnId, int width, int height, bool selected,
                                  const Rows& rows)
{
    if (! juce::isPositiveAndBelow (row, (int) rows.size()))
        return;

    const auto& entry = rows[(size_t) row];
    // The row's kind says what it holds: 0 a group, 1 a subcategory, 2 a preset, 3 the reset row
    // of the preset table. A row and column that match no branch draw nothing.
    if (&rows == &groupRows && entry.kind == 0 && columnId == 1)
    {
        const bool current = entry.title == selectedGroup;
        // The group's key itself, in every language.
        drawCellText (g, entry.title, makeFont (16.0f, true),
                      current ? ThemeColours::textOnTheme : ThemeColours::accentPrimary, 10, 15, width, height);
    }
    else if (&rows == &categoryRows && entry.kind == 1 && columnId == 1)
    {
        const bool current = entry.title == selectedCategory;
        drawCellText (g, presetTypeDisplayName (entry.title), makeFont (14.0f, current),
                      current ? ThemeColours::textOnTheme : ThemeColours::presetCategoryText, 10, 15, width, height);
    }
    else if (&rows == &presetRows && entry.kind == 3)
    {
        if (columnId == 1)
            drawCellText (g, entry.title, makeFont (13.0f, true), ThemeColours::presetResetText, 10, 20, width, height);
        else if (columnId == 2)
            drawCellText (g, tr ("presetpanel_source_reset"), makeFont (10.0f, true), ThemeColours::textFaint, 4, 8,
                          width, height);
    }
    else if (&rows == &presetRows && entry.kind == 2 && columnId == 2)
    {
        // Only the source is painted for a preset row. Its name in column 1 comes from the
        // component that refreshNameCellForTable supplies.
        drawCellText (g, tr (entry.preset.isFactory ? "presetpanel_source_factory" : "presetpanel_source_user"),
                      makeFont (12.0f),
                      // On the selection bar the source reads like the name beside it.
                      selected                 ? ThemeColours::presetRowText
                      : entry.preset.isFactory ? ThemeColours::presetCategoryText
                                               : ThemeColours::presetUserText,
                      10, 20, width, height);
    }
}

ScrollingNameLabel* PresetPanel::refreshNameCellForTable (int row, int columnId, bool, juce::Component* existing,
                                                          const Rows& rows)
{
    // A null return means the cell needs no component. The existing one is not deleted here,
    // because refreshComponentForCell does that on null.
    if (&rows != &presetRows || columnId != 1 || ! juce::isPositiveAndBelow (row, (int) rows.size()))
        return nullptr;

    const auto& entry = rows[(size_t) row];
    if (entry.kind != 2)
        return nullptr;

    auto text = entry.preset.name;
    if (! entry.preset.isFactory && entry.preset.profileName.isNotEmpty())
    {
        // The count includes the row itself, so more than 1 means another preset on show has the
        // same name. Two presets called Warm then read like "Warm · Headphones", with the date
        // added when there is one. Duplicates that a filter has hidden do not count, and a factory
        // row keeps its plain name.
        const auto sameName = std::count_if (rows.begin(), rows.end(),
                                             [&entry] (const TableRow& other)
                                             { return other.kind == 2 && other.preset.name == entry.preset.name; });
        if (sameName > 1)
        {
            // The dot is spelled out in UTF-8 bytes so that it does not depend on how the compiler
            // reads the source file.
            const juce::String dot (juce::CharPointer_UTF8 ("\xc2\xb7"));
            text << "  " << dot << "  " << entry.preset.profileName;
            if (entry.preset.dateText.isNotEmpty())
                text << " " << dot << " " << entry.preset.dateText;
        }
    }
    // The existing component is handed over so that it can be reused while the table scrolls. The
    // colour goes in as a function, so it can be read again later.
    return refreshScrollingNameCell (
        existing, text, tableCellFont, [] { return ThemeColours::presetRowText; }, juce::Justification::centredLeft);
}

void PresetPanel::selectGroup (const juce::String& key)
{
    // The library changes the selection and the rows first, and the tables are refreshed from
    // that. The returned index is the subcategory row to select, with a negative value for none.
    const auto index = library.selectGroup (key);
    // The group table shows which group is selected: the old one's highlight goes, the new one's comes.
    refreshTable (groupTable.get());
    refreshTable (categoryTable.get());
    resized();
    refreshTable (presetTable.get());
    // Must follow the refresh above: the table does not select a row beyond the count it knows,
    // and it learns the new count in updateContent.
    if (index >= 0)
        categoryTable->getTableComponent()->selectRow (index);
}

void PresetPanel::handleRowClicked (int row, const Rows& rows)
{
    if (! juce::isPositiveAndBelow (row, (int) rows.size()))
        return;

    // Copied on purpose. The calls below can rebuild the row lists, which would leave a reference
    // into them dangling.
    const auto entry = rows[(size_t) row];
    if (&rows == &groupRows)
    {
        if (entry.kind == 0)
            selectGroup (entry.title);
    }
    else if (&rows == &categoryRows)
    {
        if (entry.kind == 1)
        {
            // Rebuilds the preset rows from the entries already loaded, without the folder scan
            // that selectCategory starts.
            selectedCategory = entry.title;
            rebuildPresetRows();
        }
    }
    else if (&rows == &presetRows)
    {
        // The row is remembered whatever its kind, the reset row included. The category property
        // is written just for a preset with a type, in upper case like the type codes.
        selectedPresetRow = row;
        if (entry.kind == 2 && entry.preset.type.isNotEmpty())
            writeStateProperty ("selectedPresetCategory", entry.preset.type.toUpperCase());
    }
}

//==============================================================================
void PresetPanel::PresetTableModel::paintRowBackground (juce::Graphics& g, int row, int width, int height,
                                                        bool selected)
{
    // rowVector points at one of the panel's own row lists. It is passed on by reference because
    // the panel compares its address to tell the tables apart.
    panel.paintTableRowBackground (g, row, width, height, selected, *rowVector);
}

void PresetPanel::PresetTableModel::paintCell (juce::Graphics& g, int row, int columnId, int width, int height,
                                               bool selected)
{
    panel.paintTableCell (g, row, columnId, width, height, selected, *rowVector);
}

juce::Component* PresetPanel::PresetTableModel::refreshComponentForCell (int row, int columnId, bool selected,
                                                                         juce::Component* existing)
{
    auto* cell = panel.refreshNameCellForTable (row, columnId, selected, existing, *rowVector);
    // JUCE leaves it to the model to delete a component it no longer wants in a cell. This is done
    // on null alone, because the returned cell may be the existing one.
    if (cell == nullptr)
        delete existing;
    return cell;
}

void PresetPanel::PresetTableModel::cellClicked (int row, int, const juce::MouseEvent&)
{
    // The column is ignored, so a click in any cell acts on the whole row.
    panel.handleRowClicked (row, *rowVector);
}

void PresetPanel::PresetTableModel::cellDoubleClicked (int row, int, const juce::MouseEvent&)
{
    // JUCE reports the single click first, so handleRowClicked has already dealt with the row by
    // the time this runs.
    panel.handleRowDoubleClicked (row, *rowVector);
}
