#pragma once

#include "presets/PresetLibrary.h"
#include "presets/ui/PresetActions.h"
#include "presets/ui/PresetDialogs.h"
#include "ui/widgets/DialogOverlayLayer.h"
#include "ui/foundation/LocaleManager.h"
#include "ui/foundation/ThemeManager.h"
#include "ui/widgets/AppDesLookAndFeel.h"
#include "ui/widgets/HorizontalButton.h"
#include "ui/widgets/InkLabel.h"
#include "ui/widgets/ScrollingNameLabel.h"
#include "ui/widgets/SlideTimeline.h"
#include "ui/widgets/StylizedTableContainer.h"
#include "ui/widgets/ToggleIconButtonComponent.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

class NEVOLimiterAudioProcessor;
class DynamicBackgroundContainer;
class PresetSettingsComponent;
class TargetRegistry;
struct PresetFileResult;

/**
    The preset browser: a toolbar (search, FILTER, ALL / FACTORY / USER, gear), three tables (groups,
    categories, presets), an action row (LOAD, SAVE, RESAVE, DELETE, the heading, OPEN, CLOSE) and a
    dialog layer for its dialogs and the settings card. The editor embeds it as the library drawer's
    preset page: embedded, it draws no frame or background of its own and never slides.
    Message thread only, apart from localeChanged.
*/
class PresetPanel : public juce::Component,
                    public PresetPanelRecords,
                    public juce::Button::Listener,
                    public Theme::ThemeRefreshable,
                    public juce::Timer,
                    public juce::ValueTree::Listener,
                    public juce::ChangeListener,
                    public LocaleListener,
                    public PresetActionDialogs
{
public:
    /** The table model of one table, bound to one row vector of the panel. */
    class PresetTableModel : public juce::TableListBoxModel
    {
    public:
        PresetTableModel (PresetPanel& owner, Rows& rows) : panel (owner), rowVector (&rows) {}

        int getNumRows() override { return (int) rowVector->size(); }
        void paintRowBackground (juce::Graphics& g, int row, int width, int height, bool selected) override;
        void paintCell (juce::Graphics& g, int row, int columnId, int width, int height, bool selected) override;
        juce::Component* refreshComponentForCell (int row, int columnId, bool selected,
                                                  juce::Component* existing) override;
        void cellClicked (int row, int columnId, const juce::MouseEvent& e) override;
        void cellDoubleClicked (int row, int columnId, const juce::MouseEvent& e) override;

    private:
        PresetPanel& panel;
        Rows* rowVector;
    };

    PresetPanel (juce::AudioProcessorValueTreeState& apvts, NEVOLimiterAudioProcessor& processor);
    ~PresetPanel() override;

    /** After CLOSE, the title close button and a load that closes the panel; set by the editor. */
    std::function<void()> onCloseRequested;
    /** After a preset has been loaded from the panel and the panel has closed itself. */
    std::function<void()> onPresetLoaded;
    std::function<void()> onPanelClosed;
    std::function<void()> onPanelOpened;
    /** After every list reload. */
    std::function<void()> onListReloaded;
    /** Slide callbacks of a panel that is not embedded. */
    std::function<void()> onSlideInFinished, onSlideOutFinished, onSlideStep;

    // Open state and slide.
    bool isOpen = false;
    float progress = 0.0f;
    /** The OPEN pill's toggle state: a load leaves the panel open. */
    bool keepOpenAfterLoad = false;
    std::atomic<bool> isBeingDestroyed { false };
    /** Height kept free above a panel that is not embedded. */
    int topOffset = 40;
    bool reloadWhenOpened = false;
    /** The millisecond clock of the slide; the monotonic counter when empty (tests set their own). */
    SlideTimeline::Clock slideClock;

    /** Save, resave, delete and load, asking through this panel's dialogs. */
    PresetActions actions;

    // List state: the headless library, and the names its parts go by here.
    PresetLibrary library;
    std::vector<PresetInfo>& allPresets = library.allPresets;
    VisiblePresetSet& visiblePresets = library.visiblePresets;
    Rows& groupRows = library.groupRows;
    Rows& categoryRows = library.categoryRows;
    Rows& presetRows = library.presetRows;
    Rows& passOneRows = library.passOneRows;
    Rows& passTwoRows = library.passTwoRows;
    int& selectedPresetRow = library.selectedPresetRow;
    juce::String& selectedGroup = library.selectedGroup;
    juce::String& selectedCategory = library.selectedCategory;
    juce::String& searchText = library.searchText;
    /** 0 all, 1 factory only, 2 user only. */
    int& sourceFilter = library.sourceFilter;
    /** Type codes ticked in the category filter popup. */
    juce::StringArray& selectedCategories = library.selectedCategories;

    static constexpr int productFlags = PresetLibrary::productFlags;

    /** Library-page mode: no title bar, no background, no slide. Once only. */
    void setEmbeddedMode();
    bool isEmbedded() const noexcept { return embedded; }

    void openPanel();
    void closePanel();
    void togglePanel();
    /** A preset has been loaded: closes the panel, then onCloseRequested and onPresetLoaded. */
    void presetLoadCompleted();

    // List model.
    static juce::String presetTypeForPath (const juce::File& file) { return PresetLibrary::presetTypeForPath (file); }
    juce::String presetTypeDisplayName (const juce::String& code);
    void loadPresetsFromDirectory (const juce::File& directory, bool isFactory);
    /** Reads the folders here and now; refreshPresetList reads them on a worker. */
    void reloadPresetList();
    void rebuildGroupRows();
    void rebuildCategoryRows();
    void rebuildPresetRows();
    void rebuildAllTables();
    void clearPassOneRows() { passOneRows.clear(); }
    void clearPassTwoRows() { passTwoRows.clear(); }
    /** Reads the folders on a worker, then swaps the list in and rebuilds the tables; any thread. */
    void refreshPresetList();
    /** Runs a folder scan; on the panel's worker thread when empty (tests may run it in place). */
    std::function<void (std::function<void()> scan)> runListScan;
    /** Stores the text and posts a rebuild of the presets table; any thread. */
    void filterPresets (const juce::String& text);
    void setSourceFilter (int filter);
    /** The ALL / FACTORY / USER choice: 0 all, 1 factory only, 2 user only. */
    int getSourceFilter() const noexcept { return sourceFilter; }
    /** After every change of the ALL / FACTORY / USER choice. */
    std::function<void()> onSourceFilterChanged;
    void showCategoryFilterMenu();
    /** The category filter popup's items and its handling of a result (the popup's list of codes). */
    juce::PopupMenu buildCategoryFilterMenu (const juce::StringArray& codes);
    /** A code's item text in the category filter popup, in the current language. */
    juce::String categoryFilterItemName (const juce::String& code);
    static juce::StringArray categoryFilterCodes() { return PresetLibrary::categoryFilterCodes(); }
    void applyCategoryFilterResult (int result, const juce::StringArray& codes);
    void selectCategory (const juce::String& code);

    // Tables.
    void paintTableRowBackground (juce::Graphics& g, int row, int width, int height, bool selected, const Rows& rows);
    void paintTableCell (juce::Graphics& g, int row, int columnId, int width, int height, bool selected,
                         const Rows& rows);
    ScrollingNameLabel* refreshNameCellForTable (int row, int columnId, bool selected, juce::Component* existing,
                                                 const Rows& rows);
    void handleRowClicked (int row, const Rows& rows);
    void handleRowDoubleClicked (int row, const Rows& rows);

    // Loading.
    /** Loads one entry; true when its file was found and the file service applied it. */
    bool loadPreset (const PresetInfo& entry);
    PresetFileResult loadParameterGroupPreset (const PresetInfo& entry);
    /** A full-state entry: settling, list flash, the load (a warning when refused), colours back 50 ms later. */
    bool loadFullStatePreset (const PresetInfo& entry);
    /** Shows a load failure (title and message); an asynchronous warning box when empty. */
    std::function<void (const juce::String& title, const juce::String& message)> showWarning;

    // Saving: the save dialog, then checks, the overwrite question and the write by kind.
    void showSavePresetDialog();
    void performSavePreset (const juce::String& name, const juce::String& typeCode, const juce::String& description,
                            bool useColumn1);
    void saveFullStatePreset (const juce::String& name, const juce::String& description);
    void saveGraphsPreset (const juce::String& name, const juce::String& description, const juce::String& groupId);
    void saveParameterGroupPreset (const juce::String& name, const juce::String& groupId,
                                   const juce::String& description);
    void performFullStateSave (const juce::String& name, const juce::String& description);
    void performGraphsSave (const juce::String& name, const juce::String& description, bool splitPanel);
    /** Writes the group preset; for a limiter column group, then the same name for the other column. */
    void performParameterGroupSave (const juce::String& name, const juce::String& groupId,
                                    const juce::String& description);
    /** The file's preset_uuid when it is valid UUID text, else empty. */
    static juce::String readValidPresetUuid (const juce::File& file);

    // Resaving, deleting and the factory reset.
    void showResaveConfirmation (const PresetInfo& entry, const juce::String& question);
    void performResave (const PresetInfo& entry);
    void requestDeletePreset (const PresetInfo& entry, int rowIndex);
    void deletePresetFile (const PresetInfo& entry);
    void showFactoryResetConfirmation();
    void applyFactoryDefaults();
    /** Shows a notice in the notice slot, replacing the one before; the texts are shown as given. */
    void showNotice (const juce::String& title, const juce::String& message) override;
    void askToOverwrite (const juce::String& title, const juce::String& message, const juce::String& confirmText,
                         const juce::String& cancelText, std::function<void (bool)> answer) override;
    void showLoadWarning (const juce::String& title, const juce::String& message) override;

    /** The crossfeed parameter tree of crossfeed presets; null when the processor offers none. */
    juce::AudioProcessorValueTreeState*& crossfeedParameters = actions.crossfeedParameters;
    /** Deletes a preset file; true on success. File::deleteFile when empty. */
    std::function<bool (const juce::File&)>& deleteFileStep = actions.deleteFileStep;
    /** The processor's reset to factory defaults when empty. */
    std::function<void()> factoryResetStep;

    // The dialog slots: storing a dialog deletes the one held before.
    std::unique_ptr<CustomPresetSaveDialog> saveDialog;
    std::unique_ptr<CustomNoticeDialog> noticeDialog;
    std::unique_ptr<CustomConfirmDialog> confirmDialog;
    std::unique_ptr<CustomPresetResaveDialog> resaveDialog;
    std::unique_ptr<CustomPresetDeleteDialog> deleteDialog;

    // Title bar and settings card.
    void createTitleBarSettingsButton();
    void createTitleBarCloseButton();
    void openSettingsPanel();
    void closeSettingsPanel();
    PresetSettingsComponent* getSettingsCard() const noexcept { return settingsCard.get(); }

    void registerDemoTargets (TargetRegistry& registry);
    /** The area of a group's row in the categories table, in the panel's coordinates; empty when none. */
    juce::Rectangle<int> getCategoryTargetArea (const juce::String& code) const;

    void buttonClicked (juce::Button* button) override;
    void localeChanged() override;
    void refreshTheme() override;
    void setVisible (bool shouldBeVisible) override;
    void paint (juce::Graphics& g) override;
    void resized() override;
    void timerCallback() override;
    void changeListenerCallback (juce::ChangeBroadcaster*) override {}
    void updateSlideBounds();

    // Parts, for the owner's tests and tours.
    DialogOverlayLayer& getDialogLayer() noexcept { return dialogLayer; }
    void showDialog (juce::Component& dialog) { dialogLayer.showDialog (dialog); }
    HorizontalButton& getLoadButton() noexcept { return *loadButton; }
    HorizontalButton& getOpenButton() noexcept { return *openButton; }
    HorizontalButton& getCloseButton() noexcept { return *closeButton; }
    HorizontalButton& getSaveButton() noexcept { return *saveButton; }
    HorizontalButton& getResaveButton() noexcept { return *resaveButton; }
    HorizontalButton& getDeleteButton() noexcept { return *deleteButton; }
    HorizontalButton& getFilterButton() noexcept { return *filterButton; }
    HorizontalButton& getAllButton() noexcept { return *allButton; }
    HorizontalButton& getFactoryButton() noexcept { return *factoryButton; }
    HorizontalButton& getUserButton() noexcept { return *userButton; }
    ToggleIconButtonComponent& getSettingsButton() noexcept { return *settingsButton; }
    /** The search box, made now when it has not been yet: it is made when the panel is first shown (every text
        editor keeps the framework asking the display where the pointer is while it exists). */
    juce::TextEditor& getSearchEditor();
    bool hasSearchEditor() const noexcept { return searchEditor != nullptr; }
    juce::TextButton& getClearSearchButton() noexcept { return clearSearchButton; }
    juce::Label& getSearchLabel() noexcept { return searchLabel; }
    juce::Label& getHeadingLabel() noexcept { return headingLabel; }
    /** Colours the heading of the action row for what the drawer paints under it, which may stay dark in a light
        theme; keeps its colour while nothing is painted there (the drawer still closed). Called on every layout,
        opening and theme change, and by the editor when its background changed. */
    void followWhatLiesUnder();
    juce::Label& getAllPresetsLabel() noexcept { return allPresetsLabel; }
    StylizedTableContainer& getGroupTable() noexcept { return *groupTable; }
    StylizedTableContainer& getCategoryTable() noexcept { return *categoryTable; }
    StylizedTableContainer& getPresetTable() noexcept { return *presetTable; }
    int getListReloadCount() const noexcept { return listReloads; }
    int getRefreshPostCount() const noexcept { return refreshPosts; }

private:
    friend class PresetTableModel;

    void setupComponents();
    void createTables();
    void applyLabelColours();
    /** The readable colour over what the drawer paints under the heading, or the fallback where nothing does. */
    juce::Colour headingInkOver (juce::Colour fallback);
    void applyTableBackgrounds();
    void styleSearchBox();
    void applyTexts();
    void selectGroup (const juce::String& key);
    /** Swaps a fresh scan in as the entry list (placeholders, order, visible set). */
    void applyScannedList (std::vector<PresetInfo> scanned);
    void writeStateProperty (const juce::String& key, const juce::var& value);
    void showLoadError (const juce::String& messageKey, const juce::String& name);
    bool applyEntry (const PresetInfo& entry);
    bool isLive() const;
    bool isLiveAndOpen() const { return isLive() && isOpen; }
    /** A closure that empties the slot when it still holds the dialog that the holder names. */
    template <typename Dialog>
    std::function<void()> makeSlotRelease (std::unique_ptr<Dialog> PresetPanel::*slot,
                                           std::shared_ptr<const Dialog*> holder);
    /** The save dialog's first type: the type on show when a save may produce it, else CROSSFEED. */
    juce::String saveDialogTypeCode() const;
    /** Writes at once, or after a yes to the overwrite question when the folder holds the name. */
    template <typename Action>
    void postToLivePanel (Action action);
    std::unique_ptr<HorizontalButton> makePill (const juce::String& key, bool toggleable);

    juce::AudioProcessorValueTreeState& apvts;
    NEVOLimiterAudioProcessor& processor;

    juce::Font tableCellFont;
    std::unique_ptr<DynamicBackgroundContainer> background;
    juce::Label titleLabel;
    std::unique_ptr<ToggleIconButtonComponent> titleCloseButton;
    std::unique_ptr<ToggleIconButtonComponent> settingsButton;
    std::unique_ptr<PresetSettingsComponent> settingsCard;
    InkLabel headingLabel;
    std::unique_ptr<HorizontalButton> closeButton, openButton, loadButton, saveButton, resaveButton, deleteButton;
    std::unique_ptr<StylizedTableContainer> groupTable, categoryTable, presetTable;
    std::unique_ptr<juce::TextEditor> searchEditor;
    juce::Rectangle<int> searchArea; // where the search box is placed, made or not
    juce::Label searchLabel;
    std::unique_ptr<HorizontalButton> filterButton, allButton, factoryButton, userButton;
    juce::TextButton clearSearchButton { "X" };
    juce::Label allPresetsLabel;
    std::unique_ptr<PresetTableModel> groupModel, categoryModel, presetModel;
    AppDesLookAndFeel lookAndFeel;
    DialogOverlayLayer dialogLayer;

    bool embedded = false;
    bool slidingIn = false, slideStartPending = false;
    double slideStartMs = 0.0;
    int listReloads = 0, refreshPosts = 0;
    /** The newest list scan; an older one that finishes later is not swapped in. */
    int listGeneration = 0;
    /** Reads the preset folders off the message thread; made on the first refresh. */
    /** Puts the list colours back a moment after a full-state load's flash. */
    struct FlashRestore : juce::Timer
    {
        std::function<void()> action;
        void timerCallback() override
        {
            stopTimer();
            if (action)
                action();
        }
    };
    FlashRestore flashRestore;
    std::unique_ptr<juce::ThreadPool> scanPool;

    JUCE_DECLARE_WEAK_REFERENCEABLE (PresetPanel)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetPanel)
};
