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
struct DisplayName
{
    const char* code;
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

const char* const groupFolderCodes[] = { "FULL_STATE",      "NEVO_PASS1_L1", "NEVO_PASS1_L2",    "SIMPLE_L1",
                                         "SIMPLE_L2",       "STANDARD_L1",   "STANDARD_L2",      "ENHANCED_L1",
                                         "ENHANCED_L2",     "GLOBAL_COLUMN", "MULTIBAND_COLUMN", "SOFT_COLUMN",
                                         "SOFT_LEGACY",     "SOFT_MVP2",     "SAFETY_COLUMN",    "METER_CONTAINER",
                                         "DRIVE_REDUCTION", "ADAPT_IN" };

/** The group's category selected when the group is chosen. */
juce::String defaultCategoryOfGroup (const juce::String& key)
{
    if (key == "CROSSFEED")
        return "CROSSFEED";
    if (key == "GRAPHS")
        return "GRAPHS_FULL";
    if (key == "COLOR")
        return "COLOR";
    return {};
}

void drawCellText (juce::Graphics& g, const juce::String& text, const juce::Font& font, juce::Colour colour, int x,
                   int d, int width, int height)
{
    g.setFont (font);
    g.setColour (colour);
    g.drawText (text, x, 0, juce::jmax (0, width - d), height, juce::Justification::centredLeft, true);
}
} // namespace

void VisiblePresetSet::rebuild (const std::vector<PresetPanelRecords::PresetInfo>& list, int flags)
{
    productFlags = flags;
    presets.clear();
    for (const auto& entry : list)
        if (isPresetTypeShownForFlags (flags, entry.type))
            presets.push_back (entry);
}

//==============================================================================
juce::String PresetPanel::presetTypeForPath (const juce::File& file)
{
    const auto p = file.getFullPathName().replaceCharacter ('\\', '/');
    const auto has = [&p] (const char* text) { return p.contains (text); };

    if (has ("/NevoOne/"))
    {
        if (has ("/META/"))
            return "META_PRESET";
        if (has ("/FULL/"))
            return "LABS_FULL_PRESET";
        if (has ("/MACRO/"))
            return "MACRO_PRESET";
        if (has ("/MOBILE/"))
            return "MOOD_PRESET";
    }
    if (has ("/Crossfeed/") && has ("/CROSSFEED/"))
        return "CROSSFEED";
    if (has ("/Color/") || has ("/COLOR/"))
        return "COLOR";
    if (has ("/Graphs/") || has ("/GRAPHS/"))
    {
        if (has ("/SPLIT/"))
            return "GRAPHS_SPLIT";
        if (has ("/FULL/"))
            return "GRAPHS_FULL";
    }
    if (has ("/CorrectiveEq/") && has ("/POSTDSPEQ/"))
        return "POSTDSPEQ";
    for (const auto* code : groupFolderCodes)
        if (p.contains ("/" + juce::String (code) + "/"))
            return code;
    if (has ("/EQ/") || has ("/Eq/"))
    {
        if (has ("/FULL/"))
            return "EQ_FULL";
        if (has ("/BASE/"))
            return "HC_BASE";
        if (has ("/PROFILE/"))
            return "PROFILE";
        for (const auto* code :
             { "MBE_REF", "MBE_HTB", "MBE_MSM", "MBE_MSS", "MBE_MS", "MBE_LRP", "MBE_LRL", "MBE_LRR", "MBE_CR" })
            if (p.contains ("/" + juce::String (code) + "/"))
                return code;
    }

    const auto n = file.getFileNameWithoutExtension().toLowerCase();
    const auto nameHas = [&n] (const char* text) { return n.contains (text); };
    const std::pair<const char*, const char*> passes[] = {
        { "nevo", "NEVO_PASS1_L" }, { "simple", "SIMPLE_L" }, { "standard", "STANDARD_L" }, { "enhanced", "ENHANCED_L" }
    };
    for (const auto& [word, code] : passes)
    {
        if (nameHas (word) && nameHas ("l1"))
            return juce::String (code) + "1";
        if (nameHas (word) && nameHas ("l2"))
            return juce::String (code) + "2";
    }
    const std::pair<const char*, const char*> words[] = {
        { "global", "GLOBAL_COLUMN" },  { "multiband", "MULTIBAND_COLUMN" },
        { "soft", "SOFT_COLUMN" },      { "output", "SOFT_COLUMN" },
        { "safety", "SAFETY_COLUMN" },  { "meter", "METER_CONTAINER" },
        { "drive", "DRIVE_REDUCTION" }, { "adapt", "ADAPT_IN" },
        { "crossfeed", "CROSSFEED" },   { "postdspeq", "POSTDSPEQ" }
    };
    for (const auto& [word, code] : words)
        if (nameHas (word))
            return code;
    return "FULL_STATE";
}

juce::String PresetPanel::presetTypeDisplayName (const juce::String& code)
{
    const auto upper = code.toUpperCase();
    for (const auto& entry : displayNames)
        if (upper == entry.code)
            return localizedText (entry.texts, apvts);

    const juce::String groupName (getPresetGroup (upper).displayName);
    return groupName.isNotEmpty() ? groupName : code.replaceCharacter ('_', ' ');
}

//==============================================================================
void PresetPanel::loadPresetsFromDirectory (const juce::File& directory, bool isFactory)
{
    if (directory.getFullPathName().isEmpty() || ! directory.exists())
        return;

    // noCycles: a link back up the tree ends the walk instead of looping.
    for (const auto& item :
         juce::RangedDirectoryIterator (directory, true, "*.xml", juce::File::findFiles | juce::File::ignoreHiddenFiles,
                                        juce::File::FollowSymlinks::noCycles))
    {
        const auto file = item.getFile();
        const auto root = readPresetXml (file);
        if (root == nullptr)
            continue;

        PresetInfo entry;
        entry.file = file;
        entry.isFactory = isFactory;
        entry.name = presetNameFromFileName (root->hasAttribute ("name") ? root->getStringAttribute ("name")
                                                                         : file.getFileNameWithoutExtension());
        entry.description = root->getStringAttribute ("description");
        entry.uuid = root->getStringAttribute ("preset_uuid");

        if (auto* eq = root->getChildByName ("EQ_PARAMS"))
        {
            auto profile = eq->getStringAttribute ("htProfile0Name").trim();
            if (profile.isEmpty())
                profile = juce::File::createFileWithoutCheckingPath (eq->getStringAttribute ("htProfile0Path"))
                              .getFileNameWithoutExtension();
            entry.profileName = presetNameFromFileName (profile).trim();
        }

        const auto stamp = root->getStringAttribute ("client_updated_at").trim();
        const auto millis = stamp.isNotEmpty()
                                ? stamp.getLargeIntValue()
                                : juce::jmax ((juce::int64) 0, file.getLastModificationTime().toMilliseconds());
        if (millis > 0)
            entry.dateText = juce::Time (millis).formatted ("%d %b");

        if (! isFactory && ! isValidUuidText (entry.uuid))
            continue;

        entry.type = presetTypeForPath (file);
        entry.category = root->hasAttribute ("category") ? root->getStringAttribute ("category") : entry.type;
        if (entry.name.isEmpty())
            entry.name = presetNameFromFileName (file.getFileNameWithoutExtension());
        if (entry.description.isEmpty())
            entry.description = juce::String (isFactory ? "Factory " : "User ") + entry.category + " preset";
        allPresets.push_back (std::move (entry));
    }
}

void PresetPanel::ensureCategoryPlaceholder (const juce::String& code)
{
    for (const auto& entry : allPresets)
        if (entry.category == code && ! entry.name.startsWith ("["))
            return;

    auto& locale = LocaleManager::getInstance();
    PresetInfo placeholder;
    placeholder.name = "[" + code + " - " + locale.translate ("presetpanel_no_presets_available") + "]";
    placeholder.description = locale.translate ("presetpanel_no_presets_available_for") + " " + code;
    placeholder.category = code;
    placeholder.type = code;
    placeholder.isFactory = false;
    allPresets.push_back (std::move (placeholder));
}

void PresetPanel::reloadPresetList()
{
    ++listReloads;
    allPresets.clear();
    for (auto* rows : { &groupRows, &categoryRows, &presetRows, &passOneRows, &passTwoRows })
        rows->clear();

    ensureCrossfeedPresetDirectories();
    const auto crossfeed = getCrossfeedPresetRoot();
    loadPresetsFromDirectory (crossfeed.getChildFile ("FACTORY/CROSSFEED"), true);
    loadPresetsFromDirectory (crossfeed.getChildFile ("USER/CROSSFEED"), false);

    ensureGraphsPresetDirectories();
    for (const auto* sub : { "FULL", "SPLIT" })
    {
        loadPresetsFromDirectory (getGraphsFactoryPresetDirectory (sub), true);
        loadPresetsFromDirectory (getGraphsUserPresetDirectory (sub), false);
    }

    ensureColorPresetDirectories();
    loadPresetsFromDirectory (getColorFactoryPresetDirectory(), true);
    loadPresetsFromDirectory (getColorUserPresetDirectory(), false);

    for (const auto* code : { "GRAPHS_FULL", "GRAPHS_SPLIT", "COLOR", "CROSSFEED" })
        ensureCategoryPlaceholder (code);

    // Code-point order, case-sensitive: "Zed" before "abc".
    std::sort (allPresets.begin(), allPresets.end(),
               [] (const PresetInfo& a, const PresetInfo& b)
               {
                   const auto byCategory = a.category.compare (b.category);
                   return byCategory != 0 ? byCategory < 0 : a.name.compare (b.name) < 0;
               });
    visiblePresets.rebuild (allPresets, productFlags);

    if (onListReloaded)
        onListReloaded();
    // No migration is registered in this product: the registry has nothing to run.
}

//==============================================================================
namespace
{
void refreshTable (StylizedTableContainer* table)
{
    if (table != nullptr && table->getTableComponent() != nullptr)
    {
        table->getTableComponent()->updateContent();
        table->getTableComponent()->repaint();
    }
}
} // namespace

void PresetPanel::rebuildGroupRows()
{
    groupRows.clear();
    for (const auto* key : { "CROSSFEED", "GRAPHS", "COLOR" })
        if (isPresetCategoryShownForFlags (visiblePresets.productFlags, key))
            groupRows.push_back ({ 0, key, {} });
    refreshTable (groupTable.get());
}

void PresetPanel::rebuildCategoryRows()
{
    categoryRows.clear();
    juce::StringArray titles;
    if (selectedGroup == "CROSSFEED")
        titles.add ("CROSSFEED");
    else if (selectedGroup == "GRAPHS")
        titles.addArray ({ "GRAPHS_FULL", "GRAPHS_SPLIT" });
    else if (selectedGroup == "COLOR")
        titles.add ("COLOR");

    for (const auto& title : titles)
        if (isPresetTypeShownForFlags (visiblePresets.productFlags, title))
            categoryRows.push_back ({ 1, title, {} });
    refreshTable (categoryTable.get());
    resized();
}

void PresetPanel::rebuildPresetRows()
{
    presetRows.clear();
    if (selectedCategory.isNotEmpty())
    {
        TableRow reset;
        reset.kind = 3;
        reset.title = LocaleManager::getInstance().translate ("presetpanel_factory_reset_title");
        presetRows.push_back (reset);

        const auto search = searchText.trim().toUpperCase();
        for (const auto& entry : visiblePresets.presets)
        {
            if (entry.type != selectedCategory || entry.name.startsWith ("["))
                continue;
            if ((sourceFilter == 1 && ! entry.isFactory) || (sourceFilter == 2 && entry.isFactory))
                continue;
            if (search.isNotEmpty() && ! entry.name.toUpperCase().contains (search))
                continue;
            presetRows.push_back ({ 2, {}, entry });
        }
    }
    refreshTable (presetTable.get());
}

void PresetPanel::rebuildAllTables()
{
    rebuildGroupRows();
    if (selectedGroup.isNotEmpty())
    {
        rebuildCategoryRows();
        rebuildPresetRows();
    }
}

template <typename Action>
void PresetPanel::postToLivePanel (Action action)
{
    juce::MessageManager::callAsync (
        [safe = juce::WeakReference<PresetPanel> (this), action]
        {
            if (safe != nullptr && safe->isLive())
                action (*safe);
        });
}

void PresetPanel::refreshPresetList()
{
    ++refreshPosts;
    postToLivePanel (
        [] (PresetPanel& panel)
        {
            panel.reloadPresetList();
            panel.rebuildGroupRows();
            panel.rebuildCategoryRows();
            panel.rebuildPresetRows();
            panel.clearPassOneRows();
            panel.clearPassTwoRows();
        });
}

void PresetPanel::filterPresets (const juce::String& text)
{
    searchText = text;
    postToLivePanel ([] (PresetPanel& panel) { panel.rebuildPresetRows(); });
}

void PresetPanel::selectCategory (const juce::String& code)
{
    auto key = code;
    if (! isPresetCategoryShownForFlags (visiblePresets.productFlags, key))
        key = "CROSSFEED";

    selectedGroup = key;
    selectedCategory = {};
    if (key == "META")
        selectedCategory = "META_PRESET";
    else if (key == "FULL")
        selectedCategory = "LABS_FULL_PRESET";
    else if (key == "MACRO")
        selectedCategory = "MACRO_PRESET";
    else if (key == "CROSSFEED" || key == "POSTDSPEQ" || key == "COLOR")
        selectedCategory = key;
    else if (key == "GRAPHS")
        selectedCategory = "GRAPHS_FULL";
    else if (key == "LIMITER")
        selectedCategory =
            isPresetTypeShownForFlags (visiblePresets.productFlags, "FULL_STATE") ? "FULL_STATE" : "GLOBAL_COLUMN";
    else if (key == "EQ")
        selectedCategory = "EQ_FULL";
    refreshPresetList();
}

//==============================================================================
juce::StringArray PresetPanel::categoryFilterCodes()
{
    juce::StringArray codes;
    for (const auto& id : getPresetGroupIds())
        codes.add (id);
    codes.addArray ({ "GRAPHS_FULL", "GRAPHS_SPLIT", "COLOR" });
    return codes;
}

juce::PopupMenu PresetPanel::buildCategoryFilterMenu (const juce::StringArray& codes)
{
    auto& locale = LocaleManager::getInstance();
    const auto groups = (int) getPresetGroupIds().size();
    const auto ticked = [this, &codes] (int index) { return selectedCategories.contains (codes[index]); };

    juce::PopupMenu menu;
    menu.addItem (10000, locale.translate ("presetpanel_filter_select_all"));
    menu.addItem (10001, locale.translate ("presetpanel_filter_clear_all"));
    menu.addSeparator();
    menu.addItem (99999, locale.translate ("presetpanel_filter_group_limiter"), false, false);
    for (int i = 0; i < groups; ++i)
        menu.addItem (i + 1, presetTypeDisplayName (codes[i]), true, ticked (i));
    menu.addSeparator();
    menu.addItem (99995, locale.translate ("presetpanel_filter_group_graphs"), false, false);
    menu.addItem (groups + 1, locale.translate ("presetcategory_graphs_full"), true, ticked (groups));
    menu.addItem (groups + 2, locale.translate ("presetcategory_graphs_split"), true, ticked (groups + 1));
    menu.addItem (99994, locale.translate ("presetpanel_filter_group_color"), false, false);
    menu.addItem (groups + 3, locale.translate ("presetcategory_color"), true, ticked (groups + 2));
    menu.setLookAndFeel (&FilterMenuLookAndFeel::getShared());
    return menu;
}

void PresetPanel::applyCategoryFilterResult (int result, const juce::StringArray& codes)
{
    if (result == 0 || (result >= 99996 && result <= 99999))
        return;

    if (result == 10000)
        selectedCategories = codes;
    else if (result == 10001)
        selectedCategories.clear();
    else if (result >= 1 && result <= codes.size())
    {
        const auto code = codes[result - 1];
        if (selectedCategories.contains (code))
            selectedCategories.removeString (code);
        else
            selectedCategories.add (code);
    }
    else
        return;

    filterPresets (searchText);
}

void PresetPanel::showCategoryFilterMenu()
{
    const auto codes = categoryFilterCodes();
    auto menu = buildCategoryFilterMenu (codes);
    menu.showMenuAsync (juce::PopupMenu::Options().withMousePosition().withParentComponent (getTopLevelComponent()),
                        [safe = juce::WeakReference<PresetPanel> (this), codes] (int result)
                        {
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
    const auto make =
        [this] (const char* name, PresetTableModel& model, std::initializer_list<Column> columns, int rowHeight)
    {
        auto container = std::make_unique<StylizedTableContainer>();
        container->setName (name);
        auto table = std::make_unique<juce::TableListBox> (name, &model);
        for (const auto& column : columns)
            table->getHeader().addColumn (localizedText (*column.name, apvts), column.id, column.width, column.minimum,
                                          column.maximum, juce::TableHeaderComponent::defaultFlags);
        table->getHeader().setStretchToFitActive (true);
        table->setRowHeight (rowHeight);
        table->getViewport()->setScrollBarsShown (true, false);
        container->setTableComponent (std::move (table));
        addAndMakeVisible (*container);
        return container;
    };

    namespace Texts = PresetPanelTexts;
    groupTable = make ("MasterCategories", *groupModel, { { 1, &Texts::columnCategory, 160, 80, 300 } }, 38);
    categoryTable = make ("Subcategories", *categoryModel, { { 1, &Texts::columnSubcategory, 200, 80, 400 } }, 34);
    presetTable = make ("Presets", *presetModel,
                        { { 1, &Texts::columnName, 260, 100, 600 }, { 2, &Texts::columnSource, 130, 50, 200 } }, 34);
    applyTableBackgrounds();
}

void PresetPanel::paintTableRowBackground (juce::Graphics& g, int row, int width, int height, bool selected,
                                           const Rows& rows)
{
    if (! juce::isPositiveAndBelow (row, (int) rows.size()))
        return;

    const auto& entry = rows[(size_t) row];
    bool highlighted = selected;
    if (&rows == &groupRows)
        highlighted = entry.kind == 0 && entry.title == selectedGroup;
    else if (&rows == &categoryRows)
        highlighted = entry.kind == 1 && entry.title == selectedCategory;

    g.setColour (highlighted ? ThemeColours::presetRowSelected
                             : (row % 2 == 1 ? ThemeColours::presetRowOdd : ThemeColours::presetRowEven));
    g.fillRect (0, 0, width, height);
}

void PresetPanel::paintTableCell (juce::Graphics& g, int row, int columnId, int width, int height, bool,
                                  const Rows& rows)
{
    if (! juce::isPositiveAndBelow (row, (int) rows.size()))
        return;

    const auto& entry = rows[(size_t) row];
    if (&rows == &groupRows && entry.kind == 0 && columnId == 1)
    {
        const bool current = entry.title == selectedGroup;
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
            drawCellText (g, "Reset", makeFont (10.0f, true), ThemeColours::textFaint, 4, 8, width, height);
    }
    else if (&rows == &presetRows && entry.kind == 2 && columnId == 2)
    {
        drawCellText (g, entry.preset.isFactory ? "Factory" : "User", makeFont (12.0f),
                      entry.preset.isFactory ? ThemeColours::presetCategoryText : ThemeColours::presetUserText, 10, 20,
                      width, height);
    }
}

ScrollingNameLabel* PresetPanel::refreshNameCellForTable (int row, int columnId, bool, juce::Component* existing,
                                                          const Rows& rows)
{
    if (&rows != &presetRows || columnId != 1 || ! juce::isPositiveAndBelow (row, (int) rows.size()))
        return nullptr;

    const auto& entry = rows[(size_t) row];
    if (entry.kind != 2)
        return nullptr;

    auto text = entry.preset.name;
    if (! entry.preset.isFactory && entry.preset.profileName.isNotEmpty())
    {
        const auto sameName = std::count_if (rows.begin(), rows.end(),
                                             [&entry] (const TableRow& other)
                                             { return other.kind == 2 && other.preset.name == entry.preset.name; });
        if (sameName > 1)
        {
            const juce::String dot (juce::CharPointer_UTF8 ("\xc2\xb7"));
            text << "  " << dot << "  " << entry.preset.profileName;
            if (entry.preset.dateText.isNotEmpty())
                text << " " << dot << " " << entry.preset.dateText;
        }
    }
    return refreshScrollingNameCell (
        existing, text, tableCellFont, [] { return ThemeColours::presetRowText; }, juce::Justification::centredLeft);
}

void PresetPanel::selectGroup (const juce::String& key)
{
    selectedGroup = key;
    selectedCategory = {};
    rebuildCategoryRows();

    const auto wanted = defaultCategoryOfGroup (key);
    for (int i = 0; i < (int) categoryRows.size(); ++i)
        if (wanted.isNotEmpty() && categoryRows[(size_t) i].title == wanted)
        {
            selectedCategory = wanted;
            rebuildPresetRows();
            categoryTable->getTableComponent()->selectRow (i);
            return;
        }

    presetRows.clear();
    refreshTable (presetTable.get());
}

void PresetPanel::handleRowClicked (int row, const Rows& rows)
{
    if (! juce::isPositiveAndBelow (row, (int) rows.size()))
        return;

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
            selectedCategory = entry.title;
            rebuildPresetRows();
        }
    }
    else if (&rows == &presetRows)
    {
        selectedPresetRow = row;
        if (entry.kind == 2 && entry.preset.type.isNotEmpty())
            writeStateProperty ("selectedPresetCategory", entry.preset.type.toUpperCase());
    }
}

//==============================================================================
void PresetPanel::PresetTableModel::paintRowBackground (juce::Graphics& g, int row, int width, int height,
                                                        bool selected)
{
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
    if (cell == nullptr)
        delete existing;
    return cell;
}

void PresetPanel::PresetTableModel::cellClicked (int row, int, const juce::MouseEvent&)
{
    panel.handleRowClicked (row, *rowVector);
}

void PresetPanel::PresetTableModel::cellDoubleClicked (int row, int, const juce::MouseEvent&)
{
    panel.handleRowDoubleClicked (row, *rowVector);
}
