#pragma once

#include "presets/Migration.h"
#include "ui/foundation/ThemeManager.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

/**
    The in-window dialog over the migration registry: one card per shown pending definition (title,
    description, optional grouped check list, status and run buttons), the runs completed this
    session, and their log. It rebuilds itself whenever the registry notifies. Closing removes it from
    its parent and posts onClose, where the opener deletes it. Message thread.
*/
class MigrationDialog : public juce::Component, public Theme::ThemeRefreshable
{
public:
    enum class CopyMode
    {
        noCopies = 0,
        keepCopies = 1
    };

    struct RowChoice
    {
        bool selected = false;
    };

    struct Row
    {
        std::string key; // group key of a header, entry id of an entry
        bool isGroupHeader = false;
        bool locked = false;
        bool hasSubtitle = false;
        bool hasCopyOption = false;
        juce::ToggleButton toggle;
        juce::Label subtitleLabel;
    };

    struct Card
    {
        std::string id;
        bool blocked = false;
        int descriptionHeight = 20;
        int rowsHeight = 0;
        bool nothingToDo = false;
        int separatorY = 0;
        const char* actionKey = nullptr;
        bool hasCopyOption = false;
        juce::Label titleLabel, descriptionLabel, statusLabel, hintLabel;
        juce::TextButton migrateButton, keepCopiesButton, preconditionButton;
        juce::Viewport rowsViewport;
        juce::Component rowsContent;
        std::vector<std::unique_ptr<Row>> rows;
    };

    /** Only that definition (when not empty) gets a card, only entries of that group are listed. */
    MigrationDialog (Migration::Registry& registry, std::string onlyDefinitionId, std::string onlyGroupKey);
    ~MigrationDialog() override;

    /** Made visible as a child of the parent, at most the parent's size less 32 each way, centred, in
        front and focused. The caller owns the dialog. */
    static std::unique_ptr<MigrationDialog> create (juce::Component& parent, Migration::Registry& registry,
                                                    std::string onlyDefinitionId, std::string onlyGroupKey);

    /** Posted (a copy) after the dialog has left its parent. */
    std::function<void()> onClose;

    /** Leaves the parent and posts onClose. */
    void close();

    void paint (juce::Graphics& g) override;
    void resized() override;
    void refreshTheme() override;

    static constexpr int dialogWidth = 520;

    // Read by the tests and the screenshots.
    size_t getNumCards() const noexcept { return cards.size(); }
    Card& getCard (size_t index) { return *cards[index]; }
    juce::Label& getEmptyLabel() noexcept { return emptyLabel; }
    juce::Label& getCompletedLabel() noexcept { return completedLabel; }
    const std::vector<std::unique_ptr<juce::Label>>& getCompletedLines() const noexcept { return completedLines; }
    juce::TextEditor& getLogEditor() noexcept { return logEditor; }
    /** The messages of the listed runs, each followed by CR LF, as last given to the log editor. */
    const juce::String& getLogText() const noexcept { return logText; }
    juce::TextButton& getLogButton() noexcept { return logButton; }
    juce::TextButton& getCloseButton() noexcept { return closeButton; }
    /** The colours read at theme time, for the tests. */
    juce::Colour getWarningColour() const;
    juce::Colour getSecondaryTextColour() const;

private:
    void rebuild();
    void buildRows (Card& card, std::vector<Migration::Item> entries);
    void runMigration (const std::string& id, CopyMode mode);
    void deferredRun (const std::string& id, Migration::Selection selection);
    void runAfterSync (const std::string& id, Migration::Selection selection);
    void updateActionButtons (Card& card);
    void updateGroupToggle (Card& card, const std::string& group);
    void layoutRows (Card& card);
    static juce::String formatResultSummary (const Migration::Result& result);
    static int measureTextHeight (const juce::String& text, float fontHeight);
    void removeCardComponents (Card& card);

    std::map<std::string, std::map<std::string, RowChoice>> selections;
    std::map<std::string, std::string> itemGroups;
    Migration::Registry& registry;
    std::string onlyDefinitionId, onlyGroupKey;
    int listenerId = -1;
    bool showLog = false;
    std::string syncFailedId;
    /** The message of the last run that came back refused or failed without completing, by card id. */
    std::map<std::string, juce::String> runProblems;
    std::vector<std::unique_ptr<Card>> cards;
    juce::Label emptyLabel, completedLabel;
    std::vector<std::unique_ptr<juce::Label>> completedLines;
    juce::TextEditor logEditor;
    juce::String logText;
    juce::TextButton logButton, closeButton;

    JUCE_DECLARE_WEAK_REFERENCEABLE (MigrationDialog)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MigrationDialog)
};
