/*
 * Holds the wording of the preset browser as plain data: captions, column headings and tooltips.
 * Each array carries one text per language, and position alone says which language it is, so a new
 * array has to fill seven places in the shared order. A comma ends a language, while neighbouring
 * literals without one are joined by the compiler into a single text; losing a comma between two
 * languages merges them and moves the later ones forward. The arrays are inline, so several source
 * files can include this header and share one object for each.
 */
#pragma once

#include "ui/foundation/LanguageTexts.h"

/** The preset browser's built-in texts in the seven interface languages (en, ru, jp, pt, de, es, fr). */
namespace PresetPanelTexts
{
// German and Spanish translate the word here (VOREINSTELLUNGEN, PREAJUSTES), as do Portuguese and
// French, while allPresets keeps PRESETS in these four languages. A search for one term finds only
// some of the texts.
inline LanguageTextArray presets = { "PRESETS",          "ПРЕСЕТЫ",    "プリセット", "PREDEFINIÇÕES",
                                     "VOREINSTELLUNGEN", "PREAJUSTES", "PRÉRÉGLAGES" };
// The capitals are typed into the text itself. German has SS here, where the mixed-case text of
// the settings card is written Schließen.
inline LanguageTextArray close = { "CLOSE", "ЗАКРЫТЬ", "閉じる", "FECHAR", "SCHLIESSEN", "CERRAR", "FERMER" };
// Portuguese and Spanish both read ABRIR. Both copies have to stay, or the French text would drop
// from seventh to sixth place.
inline LanguageTextArray open = { "OPEN", "ОТКРЫТЬ", "開く", "ABRIR", "ÖFFNEN", "ABRIR", "OUVRIR" };
inline LanguageTextArray load = { "LOAD", "ЗАГРУЗИТЬ", "ロード", "CARREGAR", "LADEN", "CARGAR", "CHARGER" };
// Going by their tooltips, this stores a new preset while resave updates the selected one.
// Translations have to keep the two apart, as SALVAR and SALVAR NOVAMENTE do.
inline LanguageTextArray save = { "SAVE", "СОХРАНИТЬ", "セーブ", "SALVAR", "SPEICHERN", "GUARDAR", "SAUVEGARDER" };
// The line break has no meaning: the comma after SALVAR NOVAMENTE makes it the fourth entry and
// NEU SPEICHERN the fifth.
inline LanguageTextArray resave = { "RESAVE",        "ПЕРЕСОХРАНИТЬ", "再セーブ",     "SALVAR NOVAMENTE",
                                    "NEU SPEICHERN", "REGUARDAR",     "RESAUVEGARDER" };
// Called remove because delete is a C++ keyword. The matching tooltip is deleteTooltip.
inline LanguageTextArray remove = { "DELETE", "УДАЛИТЬ", "削除", "EXCLUIR", "LÖSCHEN", "ELIMINAR", "SUPPRIMER" };
// Seven entries but five different texts: English and German share FILTER, Portuguese and Spanish
// share FILTRO. A displayed caption therefore cannot be mapped back to its language.
inline LanguageTextArray filter = { "FILTER", "ФИЛЬТР", "フィルター", "FILTRO", "FILTER", "FILTRO", "FILTRE" };
inline LanguageTextArray all = { "ALL", "ВСЕ", "すべて", "TODOS", "ALLE", "TODOS", "TOUS" };
// The Russian text is a plural adjective, so it suits a group of presets and would read wrongly as
// the label of a single one.
inline LanguageTextArray factory = { "FACTORY", "ЗАВОДСКИЕ", "ファクトリー", "FÁBRICA", "WERK", "FÁBRICA", "USINE" };
inline LanguageTextArray user = { "USER", "ПОЛЬЗОВАТЕЛЬ", "ユーザー", "USUÁRIO", "BENUTZER", "USUARIO", "UTILISATEUR" };
// Written with a plain hyphen in German, whereas the longer tooltips further down use the
// non-breaking hyphen (U+2011), for example in Double‑click. A text search has to use the right
// character.
inline LanguageTextArray gearTooltip = { "Preset settings",         "Настройки пресета",
                                         "プリセット設定",          "Configurações de predefinição",
                                         "Preset-Einstellungen",    "Ajustes de preset",
                                         "Paramètres de préréglage" };
inline LanguageTextArray allPresets = { "ALL PRESETS",  "ВСЕ ПРЕСЕТЫ",       "全プリセット",    "TODOS OS PRESETS",
                                        "ALLE PRESETS", "TODOS LOS PRESETS", "TOUS LES PRESETS" };
// Headings are in mixed case, unlike the captions in capitals. Portuguese Categoria (fourth) and
// Spanish Categoría (sixth) differ by one accent, so a swap is easily overlooked; the same holds
// for the subcategory heading.
inline LanguageTextArray columnCategory = { "Category",  "Категория", "カテゴリ", "Categoria",
                                            "Kategorie", "Categoría", "Catégorie" };
inline LanguageTextArray columnSubcategory = { "Subcategory",    "Подкатегория", "サブカテゴリ",  "Subcategoria",
                                               "Unterkategorie", "Subcategoría", "Sous-catégorie" };
inline LanguageTextArray columnName = { "Name", "Название", "名前", "Nome", "Name", "Nombre", "Nom" };
// The first and the last entry are spelled alike, once as English and once as French. Rewording
// the English heading must leave the French one as it is.
inline LanguageTextArray columnSource = { "Source", "Источник", "ソース", "Fonte", "Quelle", "Fuente", "Source" };
inline LanguageTextArray search = { "SEARCH", "ПОИСК", "検索", "BUSCAR", "SUCHEN", "BUSCAR", "RECHERCHE" };
// The dots are three full stops in each language, not the single ellipsis character, and belong to
// the text.
inline LanguageTextArray searchPlaceholder = { "Filter presets...",         "Фильтровать пресеты...",
                                               "プリセットをフィルター...", "Filtrar presets...",
                                               "Presets filtern...",        "Filtrar presets...",
                                               "Filtrer les presets..." };

// The comma after the last text is allowed in a braced list and adds no eighth entry, so lines can
// be moved or replaced without treating the last one differently.
inline LanguageTextArray closeTooltip = {
    "Close the preset panel and return to the main interface.",
    "Закрыть панель пресетов и вернуться к основному интерфейсу.",
    "プリセットパネルを閉じ、メインインターフェイスに戻ります。",
    "Fechar o painel de presets e voltar para a interface principal.",
    "Preset‑Panel schließen und zur Hauptoberfläche zurückkehren.",
    "Cerrar el panel de presets y volver a la interfaz principal.",
    "Fermer le panneau des presets et revenir à l’interface principale.",
};
// Ten literals make seven texts, as Portuguese, Spanish and French are written in two pieces. The
// space before the first piece's closing quote is needed: without it the Portuguese words would
// run together as "carregá‑loimediatamente". The double click it mentions is carried out by
// PresetPanel::handleRowDoubleClicked.
inline LanguageTextArray loadTooltip = {
    "Load the selected preset from the current category. Double‑click a preset name to load immediately.",
    "Загрузить выбранный пресет из текущей категории. Дважды щёлкните по названию пресета для мгновенной загрузки.",
    "現在のカテゴリから選択したプリセットを読み込みます。プリセット名をダブルクリックすると即時に読み込みます。",
    "Carregar o preset selecionado da categoria atual. Dê um clique duplo no nome do preset para carregá‑lo "
    "imediatamente.",
    "Ausgewähltes Preset aus der aktuellen Kategorie laden. Doppelklick auf einen Preset‑Namen zum sofortigen Laden.",
    "Cargar el preset seleccionado de la categoría actual. Haga doble clic en un nombre de preset para cargarlo "
    "inmediatamente.",
    "Charger le preset sélectionné de la catégorie actuelle. Double‑cliquez sur un nom de preset pour le charger "
    "immédiatement.",
};
// The types the save dialog offers, by their own names (kept in every language).
inline LanguageTextArray saveTooltip = {
    "Save the current state as a new preset. Choose its type: CROSSFEED, LIMITER FULL STATE, GRAPHS FULL PANEL or "
    "GRAPHS SPLIT PANEL.",
    "Сохранить текущее состояние как новый пресет. Выберите тип: CROSSFEED, LIMITER FULL STATE, GRAPHS FULL PANEL "
    "или GRAPHS SPLIT PANEL.",
    "現在の状態を新しいプリセットとして保存します。"
    "種類を選択してください（CROSSFEED、LIMITER FULL STATE、GRAPHS FULL PANEL、GRAPHS SPLIT PANEL）。",
    "Salvar o estado atual como um novo preset. Escolha o tipo: CROSSFEED, LIMITER FULL STATE, GRAPHS FULL PANEL ou "
    "GRAPHS SPLIT PANEL.",
    "Aktuellen Zustand als neues Preset speichern. Typ wählen: CROSSFEED, LIMITER FULL STATE, GRAPHS FULL PANEL oder "
    "GRAPHS SPLIT PANEL.",
    "Guardar el estado actual como un nuevo preset. Elija el tipo: CROSSFEED, LIMITER FULL STATE, GRAPHS FULL PANEL "
    "o GRAPHS SPLIT PANEL.",
    "Enregistrer l’état actuel comme nouveau preset. Choisir le type : CROSSFEED, LIMITER FULL STATE, GRAPHS FULL "
    "PANEL ou GRAPHS SPLIT PANEL.",
};
// Portuguese, German, Spanish and French take two literals each, so eleven literals give seven
// texts. The second sentence states a rule to the user; if that rule changes, the texts have to
// change in every language, and so does the similar sentence in deleteTooltip.
inline LanguageTextArray resaveTooltip = {
    "Update the selected User preset with current settings. Factory presets cannot be overwritten.",
    "Обновить выбранный пользовательский пресет текущими настройками. Заводские пресеты нельзя перезаписать.",
    "選択中のユーザー・プリセットを現在の設定で更新します。ファクトリー・プリセットは上書きできません。",
    "Atualizar o preset de Usuário selecionado com as configurações atuais. Presets de Fábrica não podem ser "
    "sobrescritos.",
    "Ausgewähltes Benutzer‑Preset mit aktuellen Einstellungen aktualisieren. Factory‑Presets können nicht "
    "überschrieben werden.",
    "Actualizar el preset de Usuario seleccionado con la configuración actual. Los presets de Fábrica no se pueden "
    "sobrescribir.",
    "Mettre à jour le preset utilisateur sélectionné avec la configuration actuelle. Les presets d’usine ne peuvent "
    "pas être écrasés.",
};
// The wording says that the file leaves the disk, not merely the list. A translation that only
// speaks of removing an entry would hide this from the user.
inline LanguageTextArray deleteTooltip = {
    "Remove the selected User preset from disk. Factory presets cannot be deleted.",
    "Удалить выбранный пользовательский пресет с диска. Заводские пресеты нельзя удалить.",
    "選択中のユーザー・プリセットをディスクから削除します。ファクトリー・プリセットは削除できません。",
    "Remover o preset de Usuário selecionado do disco. Presets de Fábrica não podem ser excluídos.",
    "Ausgewähltes Benutzer‑Preset von der Festplatte entfernen. Factory‑Presets können nicht gelöscht werden.",
    "Eliminar el preset de Usuario seleccionado del disco. Los presets de Fábrica no se pueden eliminar.",
    "Supprimer le preset utilisateur sélectionné du disque. Les presets d’usine ne peuvent pas être supprimés.",
};
// Concerns preset categories, a different choice from the split into Factory and User that the
// next three tooltips describe. Translations should not blur the two.
inline LanguageTextArray filterTooltip = {
    "Open the category filter menu. Choose which preset categories are visible in the preset list.",
    "Открыть меню фильтра категорий. Выберите, какие категории пресетов показывать в списке.",
    "カテゴリーフィルターメニューを開きます。リストに表示するプリセットカテゴリを選択します。",
    "Abrir o menu de filtro de categorias. Escolha quais categorias de presets ficam visíveis na lista.",
    "Kategoriefilter öffnen. Auswählen, welche Preset‑Kategorien in der Liste sichtbar sind.",
    "Abrir el menú de filtro de categorías. Elija qué categorías de presets son visibles en la lista.",
    "Ouvrir le menu de filtrage des catégories. Choisir quelles catégories de presets sont visibles dans la liste.",
};
// Names both groups that the next two tooltips describe singly, so a further kind of preset would
// need this text extended as well.
inline LanguageTextArray allTooltip = {
    "Show all presets (Factory and User).",
    "Показать все пресеты (заводские и пользовательские).",
    "すべてのプリセット（ファクトリー／ユーザー）を表示します。",
    "Mostrar todos os presets (Fábrica e Usuário).",
    "Alle Presets anzeigen (Factory und Benutzer).",
    "Mostrar todos los presets (de Fábrica y de Usuario).",
    "Afficher tous les presets (d’usine et utilisateur).",
};
// German keeps the English word Factory here, as it does in resaveTooltip, although the caption
// above reads WERK. Renaming the term means changing both forms.
inline LanguageTextArray factoryTooltip = {
    "Show only Factory presets (built‑in).",
    "Показать только заводские пресеты (встроенные).",
    "ファクトリー・プリセット（内蔵）のみ表示します。",
    "Mostrar apenas presets de Fábrica (integrados).",
    "Nur Factory‑Presets anzeigen (integriert).",
    "Mostrar solo presets de Fábrica (integrados).",
    "Afficher uniquement les presets d’usine (intégrés).",
};
// Built like factoryTooltip, with the origin of the presets in brackets after the group. Keeping
// the two parallel makes the contrast clear in each language.
inline LanguageTextArray userTooltip = {
    "Show only User presets (saved by the user).",
    "Показать только пользовательские пресеты (сохранённые пользователем).",
    "ユーザー・プリセット（ユーザーが保存）のみ表示します。",
    "Mostrar apenas presets de Usuário (salvos pelo usuário).",
    "Nur Benutzer‑Presets anzeigen (vom Benutzer gespeichert).",
    "Mostrar solo presets de Usuario (guardados por el usuario).",
    "Afficher uniquement les presets utilisateur (enregistrés par l’utilisateur).",
};
// The search matches preset names only, ignoring case.
inline LanguageTextArray searchTooltip = {
    "Search presets by name: only presets whose name contains the text are listed (upper and lower case alike).",
    "Поиск пресетов по названию: в списке остаются только пресеты, в названии которых есть этот текст (регистр не "
    "учитывается).",
    "名前でプリセットを検索します。"
    "名前にこの文字列を含むプリセットだけが表示されます（大文字と小文字は区別しません）。",
    "Pesquisar presets pelo nome: só aparecem os presets cujo nome contém o texto (sem diferenciar maiúsculas de "
    "minúsculas).",
    "Presets nach Namen suchen: Nur Presets, deren Name den Text enthält, werden angezeigt (Groß‑ und "
    "Kleinschreibung egal).",
    "Buscar presets por nombre: solo se muestran los presets cuyo nombre contiene el texto (sin distinguir "
    "mayúsculas y minúsculas).",
    "Rechercher les presets par nom : seuls les presets dont le nom contient le texte sont affichés (majuscules et "
    "minuscules confondues).",
};
// Describes the table that lists the presets, not the ALL choice, whose text is allTooltip.
inline LanguageTextArray allPresetsTooltip = {
    "Main preset table of all available presets organized by category. Select to load.",
    "Основная таблица со всеми доступными пресетами, организованными по категориям. Выберите, чтобы загрузить.",
    "利用可能なすべてのプリセットをカテゴリ別に整理したメインテーブル。選択して読み込みます。",
    "Tabela principal com todos os presets disponíveis, organizada por categoria. Selecione para carregar.",
    "Haupttabelle aller verfügbaren Presets, nach Kategorie organisiert. Zum Laden auswählen.",
    "Tabla principal de todos los presets disponibles organizada por categoría. Seleccione para cargar.",
    "Table principale de tous les presets disponibles, organisée par catégorie. Sélectionner pour charger.",
};
} // namespace PresetPanelTexts
