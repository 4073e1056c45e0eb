/*
 * Lists pending migrations as cards, lets the user pick items and runs them through the registry.
 * The whole content is built anew by rebuild whenever the registry notifies, the log is toggled or
 * a run fails; choices and error texts are therefore kept in the dialog, keyed by definition id,
 * and not in the cards. A click goes through runMigration, an optional sync with runAfterSync, and
 * deferredRun. Completed runs appear below the cards, with their messages in the log. The heights
 * added up in rebuild must match what resized takes.
 */
#include "presets/ui/MigrationDialog.h"

#include "ui/widgets/DialogPillLookAndFeel.h"

#include "ui/foundation/InterfaceFonts.h"
#include "ui/foundation/LocaleManager.h"
#include "ui/foundation/ThemeColours.h"

#include <algorithm>
#include <cmath>

namespace
{
// Shared by the height sum, the row builder and the layout. A row with a subtitle is 38 px: 24 for
// the toggle and 14 for the subtitle. Together with the 20-px margin, titleHeight gives the 58 px
// that rebuild starts from.
constexpr int titleHeight = 38, lineHeight = 20, buttonRowHeight = 32, gap = 6, sectionGap = 8;
constexpr int rowHeight = 24, subtitleRowHeight = 38, maxRowsHeight = 240, rowsWidth = 480;
constexpr int logHeight = 150, footerHeight = 52;
constexpr int smallButtonWidth = 110, listButtonWidth = 190, logButtonWidth = 130, buttonGap = 10;

// The dialog family's button look and its text contrast go through these two places only.
void styleDialogButton (juce::TextButton& button)
{
    button.setLookAndFeel (&DialogPillButtonLookAndFeel::getSharedInstance());
}

void releaseDialogButton (juce::TextButton& button) { button.setLookAndFeel (nullptr); }

juce::Colour contrastingText (juce::Colour background, float alpha)
{
    return getContrastingTextColour (background, alpha);
}

juce::Colour surfaceColour() { return ThemeColours::windowBackground; }
// Judged by the text that contrasts with the surface: dark text means a light surface.
bool isLightSurface() { return contrastingText (surfaceColour(), 1.0f).getPerceivedBrightness() < 0.5f; }
juce::Colour primaryText() { return contrastingText (surfaceColour(), 1.0f); }
juce::Colour secondaryText() { return contrastingText (surfaceColour(), 0.75f); }
juce::Colour separatorColour() { return contrastingText (surfaceColour(), 0.15f); }
juce::Colour buttonText() { return contrastingText (ThemeColours::buttonSurface, 1.0f); }
juce::Colour warningColour() { return isLightSurface() ? ThemeColours::warningTextOnLight : ThemeColours::warningText; }

// Decodes explicitly as UTF-8 and passes the length, since JUCE's plain char constructor expects
// ASCII.
juce::String utf8 (const std::string& text) { return juce::String::fromUTF8 (text.data(), (int) text.size()); }

void setButtonTextColours (juce::TextButton& button)
{
    button.setColour (juce::TextButton::textColourOffId, buttonText());
    button.setColour (juce::TextButton::textColourOnId, buttonText());
}

// Drops the label's default border so its text lines up with its bounds, and lets mouse clicks
// pass through to what lies behind.
void setupLabel (juce::Label& label, const juce::String& text, float height, bool bold = false)
{
    label.setText (text, juce::dontSendNotification);
    label.setFont (makeFont (height, bold));
    label.setJustificationType (juce::Justification::centredLeft);
    label.setBorderSize ({});
    label.setInterceptsMouseClicks (false, false);
}

/** Takes up to the wanted height from the top of the area. */
juce::Rectangle<int> take (juce::Rectangle<int>& area, int wanted)
{
    return area.removeFromTop (juce::jmin (wanted, area.getHeight()));
}
} // namespace

// An empty definition id or group key means no filter. The content is built here, before there is
// a parent, so the size is the full wanted size until create fits it to the parent.
MigrationDialog::MigrationDialog (Migration::Registry& registryToUse, std::string onlyDefinition, std::string onlyGroup)
    : registry (registryToUse), onlyDefinitionId (std::move (onlyDefinition)), onlyGroupKey (std::move (onlyGroup))
{
    logEditor.setMultiLine (true, true);
    logEditor.setReadOnly (true);
    logEditor.setScrollbarsShown (true);
    logEditor.setCaretVisible (false);
    logEditor.setFont (makeFont (12.0f));
    addAndMakeVisible (logEditor);

    styleDialogButton (closeButton);
    closeButton.onClick = [this] { close(); };
    addAndMakeVisible (closeButton);

    styleDialogButton (logButton);
    logButton.onClick = [this]
    {
        // The rebuild may run straight from this click, because the log button belongs to the
        // dialog and is not among the components a rebuild deletes.
        showLog = ! showLog;
        rebuild();
    };
    addAndMakeVisible (logButton);

    // Notifications may come on any thread and from inside a click: the rebuild is always posted.
    listenerId = registry.addListener (
        [safe = juce::WeakReference<MigrationDialog> (this)]
        {
            juce::MessageManager::callAsync (
                [safe]
                {
                    // The weak reference is read only here, on the message thread, so a
                    // notification that arrives while the dialog is being deleted finds null and
                    // does nothing.
                    if (auto* dialog = safe.get())
                        dialog->rebuild();
                });
        });

    refreshTheme();
    rebuild();
}

MigrationDialog::~MigrationDialog()
{
    // Removed first, so the registry can't call a listener of a dialog that is being taken apart.
    // The buttons then let go of the shared look, which outlives them.
    registry.removeListener (listenerId);
    releaseDialogButton (closeButton);
    releaseDialogButton (logButton);
    for (auto& card : cards)
        removeCardComponents (*card);
}

std::unique_ptr<MigrationDialog> MigrationDialog::create (juce::Component& parent, Migration::Registry& registry,
                                                          std::string onlyDefinitionId, std::string onlyGroupKey)
{
    auto dialog = std::make_unique<MigrationDialog> (registry, std::move (onlyDefinitionId), std::move (onlyGroupKey));
    dialog->setVisible (true);
    parent.addChildComponent (*dialog);
    // The constructor had no parent to measure against, so the size is fitted here: at most the
    // parent's size less 32 px, which leaves 16 px on each side once centred. The caller owns the
    // dialog; the parent only shows it.
    dialog->setSize (juce::jmin (dialog->getWidth(), parent.getWidth() - 32),
                     juce::jmin (dialog->getHeight(), parent.getHeight() - 32));
    dialog->setCentrePosition (parent.getLocalBounds().getCentre());
    dialog->toFront (true);
    dialog->grabKeyboardFocus();
    return dialog;
}

void MigrationDialog::close()
{
    if (auto* parent = getParentComponent())
        parent->removeChildComponent (this);
    // Posted with a copy of the callback, so the click handler of the close button has returned
    // before the owner gets the chance to delete the dialog.
    if (onClose)
        juce::MessageManager::callAsync (onClose);
}

//==============================================================================
void MigrationDialog::rebuild()
{
    // Components leave the dialog before the cards that hold them are destroyed. Since everything
    // on a card is lost here, whatever must outlast a rebuild lives in selections, syncFailedId
    // and runProblems.
    for (auto& card : cards)
        removeCardComponents (*card);
    cards.clear();
    itemGroups.clear();
    for (auto& line : completedLines)
        removeChildComponent (line.get());
    completedLines.clear();
    removeChildComponent (&emptyLabel);
    removeChildComponent (&completedLabel);

    // The 20-px margin and the 38-px title that resized takes first. The sum below grows by what
    // each part will need.
    int height = 58;

    for (const auto& entry : registry.getStatus())
    {
        const auto& definition = *entry.definition;
        // Entries of kind 0 get no card, and neither do others when the dialog was opened for a
        // single definition.
        if (definition.kind == 0 || (! onlyDefinitionId.empty() && definition.id != onlyDefinitionId))
            continue;

        // Held by pointer, so a card stays at its address while the vector grows; the dialog's
        // child list refers to the components inside it.
        auto& card = *cards.emplace_back (std::make_unique<Card>());
        card.id = definition.id;
        card.blocked = ! entry.unmet.empty();
        card.actionKey = definition.actionKey;

        setupLabel (card.titleLabel, tr (definition.titleKey), 15.0f, true);
        const auto description = tr (definition.descriptionKey).replace ("{count}", juce::String (entry.pendingCount));
        setupLabel (card.descriptionLabel, description, 13.0f);
        card.descriptionLabel.setJustificationType (juce::Justification::topLeft);
        // Measured for wrapped text, with one line of 20 px as the least; resized gives the label
        // exactly this height.
        card.descriptionHeight = juce::jmax (20, measureTextHeight (description, 13.0f));
        setupLabel (card.statusLabel, {}, 13.0f);
        setupLabel (card.hintLabel, {}, 12.0f);
        card.hintLabel.setVisible (false);
        for (auto* button : { &card.migrateButton, &card.keepCopiesButton, &card.preconditionButton })
            styleDialogButton (*button);
        card.keepCopiesButton.setVisible (false);

        // Comes before the branches below, because buildRows decides nothingToDo, hasCopyOption
        // and rowsHeight, and all three choose what the card shows. Without a listItems function
        // the card keeps no rows and runs as a whole.
        if (definition.listItems)
            buildRows (card, definition.listItems());

        const auto id = card.id;
        if (card.blocked)
        {
            // Only the first unmet precondition is shown. Once it is met, the next rebuild shows
            // the one after it, if there is one.
            const auto& precondition = *entry.unmet.front();
            card.statusLabel.setText (tr (precondition.messageKey), juce::dontSendNotification);
            const bool hasAction = precondition.actionKey != nullptr && precondition.action;
            if (hasAction)
            {
                card.preconditionButton.setButtonText (tr (precondition.actionKey));
                // Posted: the action may notify the registry, which rebuilds (and deletes) this button.
                card.preconditionButton.onClick = [action = precondition.action]
                { juce::MessageManager::callAsync (action); };
            }
            card.preconditionButton.setVisible (hasAction);
            card.migrateButton.setVisible (false);
            // This one message brings a second line of explanation; the height sum and resized
            // both test the hint's visibility to make room for it.
            if (precondition.messageKey != nullptr &&
                juce::String (precondition.messageKey) == "migration_needs_sign_in")
            {
                card.hintLabel.setText (tr ("migration_needs_sign_in_hint"), juce::dontSendNotification);
                card.hintLabel.setVisible (true);
            }
            // Runs after buildRows has enabled the selectable rows, so a blocked card still shows
            // its list but nothing in it can be changed.
            for (auto& row : card.rows)
                row->toggle.setEnabled (false);
        }
        else if (card.nothingToDo)
        {
            card.preconditionButton.setVisible (false);
            card.migrateButton.setVisible (false);
            card.statusLabel.setText (tr ("migration_items_nothing_to_do"), juce::dontSendNotification);
        }
        else
        {
            card.preconditionButton.setVisible (false);
            card.migrateButton.setVisible (true);
            // Captures the id and not the card, because a rebuild replaces the card while the
            // definition keeps its id.
            card.migrateButton.onClick = [this, id] { runMigration (id, CopyMode::noCopies); };
            card.keepCopiesButton.setVisible (card.hasCopyOption);
            card.keepCopiesButton.onClick = [this, id] { runMigration (id, CopyMode::keepCopies); };

            juce::String status;
            // A failed sync comes before the message of a failed run, and both come before the
            // ready text. runMigration clears the two when the card is started again.
            if (syncFailedId == id)
                status = tr ("migration_sync_failed");
            else if (const auto problem = runProblems.find (id); problem != runProblems.end())
                status = problem->second;
            else
                status = tr ("migration_ready");
            card.statusLabel.setText (status, juce::dontSendNotification);
        }

        // Needs the rows, the blocked flag and the copy option settled, since the captions and the
        // enabled state depend on them.
        updateActionButtons (card);

        // Adding this way leaves each component's visibility as it was set above, so the buttons
        // chosen by the branch stay as they are. Labels start out hidden and are shown explicitly
        // below.
        for (auto* label : { &card.titleLabel, &card.descriptionLabel, &card.statusLabel, &card.hintLabel })
            addChildComponent (*label);
        for (auto* button : { &card.migrateButton, &card.keepCopiesButton, &card.preconditionButton })
            addChildComponent (*button);
        addChildComponent (card.rowsViewport);
        card.titleLabel.setVisible (true);
        card.descriptionLabel.setVisible (true);
        card.statusLabel.setVisible (true);
        card.rowsViewport.setVisible (card.rowsHeight > 0);

        // Mirrors resized: 74 is a title of 20, a gap of 6, a button row of 32 and two section
        // gaps of 8. A card with a 20-px description, a group header and two plain rows (72 px)
        // adds 20 + 72 + 6 + 74 = 172.
        height += (card.hintLabel.isVisible() ? 20 : 0) + card.descriptionHeight +
                  (card.rowsHeight > 0 ? card.rowsHeight + 6 : 0) +
                  // Two 32-px button rows with a copy option: 32 more than the one row, not 20.
                  (card.hasCopyOption && ! card.blocked ? 106 : 74);
    }

    if (cards.empty())
    {
        setupLabel (emptyLabel, tr ("migration_dialog_none"), 13.0f);
        addAndMakeVisible (emptyLabel);
        height += lineHeight;
    }

    logText.clear();
    std::vector<Migration::Registry::CompletedRun> listed;
    for (auto& run : registry.getCompletedRuns())
        if (onlyDefinitionId.empty() || run.id == onlyDefinitionId)
            listed.push_back (std::move (run));

    if (! listed.empty())
    {
        setupLabel (completedLabel, tr ("migration_dialog_completed"), 13.0f, true);
        addAndMakeVisible (completedLabel);
        height += lineHeight;

        for (const auto& run : listed)
        {
            const auto* definition = registry.findItem (run.id);
            // A run may outlast its definition; its raw id then serves as the title, and the
            // description line is left out.
            const auto title =
                definition != nullptr && definition->titleKey != nullptr ? tr (definition->titleKey) : utf8 (run.id);
            auto& line = *completedLines.emplace_back (std::make_unique<juce::Label>());
            setupLabel (line,
                        title + juce::String (juce::CharPointer_UTF8 (" \xe2\x80\x94 ")) +
                            formatResultSummary (run.result),
                        12.0f);
            addAndMakeVisible (line);
            height += lineHeight;

            if (definition != nullptr && definition->descriptionKey != nullptr)
            {
                auto& detail = *completedLines.emplace_back (std::make_unique<juce::Label>());
                setupLabel (detail,
                            tr (definition->descriptionKey).replace ("{count}", juce::String (run.result.migrated)),
                            11.0f);
                // Lets the text be squeezed to three quarters of its width before it is cut off,
                // since this line doesn't wrap.
                detail.setMinimumHorizontalScale (0.75f);
                addAndMakeVisible (detail);
                height += lineHeight;
            }

            for (const auto& message : run.result.messages)
                logText << utf8 (message) << "\r\n";
        }
        height += sectionGap;
    }

    logEditor.setText (logText, false);
    logButton.setButtonText (tr (showLog ? "migration_dialog_hide_log" : "migration_dialog_show_log"));
    // With no messages there is nothing to show: the button is disabled, and the log stays hidden
    // even if showLog is still on from before.
    logButton.setEnabled (logText.isNotEmpty());
    const bool logVisible = showLog && logText.isNotEmpty();
    logEditor.setVisible (logVisible);
    closeButton.setButtonText (tr ("migration_dialog_close"));

    // The labels and buttons made above still have default colours.
    refreshTheme();

    height += (logVisible ? logHeight : 0) + footerHeight;
    if (auto* parent = getParentComponent())
    {
        // Inside a parent the dialog is limited to the parent's size less 32 px and centred again,
        // because its height may have changed. Without a parent it takes the full wanted size.
        const auto centre = parent->getLocalBounds().getCentre();
        setSize (juce::jmin (parent->getWidth() - 32, dialogWidth), juce::jmin (parent->getHeight() - 32, height));
        setCentrePosition (centre);
    }
    else
    {
        setSize (dialogWidth, height);
    }
    // setSize calls resized only when the size changes. The new components have no bounds yet, so
    // the layout must also run when the size stays the same.
    resized();
}

// Fills a card with one row per item and a header per group, restores earlier choices and works
// out the list's height. It also sets the card flags that rebuild reads afterwards.
void MigrationDialog::buildRows (Card& card, std::vector<Migration::Item> entries)
{
    if (! onlyGroupKey.empty())
        entries.erase (std::remove_if (entries.begin(), entries.end(),
                                       [this] (const Migration::Item& item) { return item.groupKey != onlyGroupKey; }),
                       entries.end());

    if (entries.empty())
    {
        // No items, or none in the requested group: the card says so and offers no button, and
        // runMigration refuses to start it.
        card.nothingToDo = true;
        return;
    }

    auto& choices = selections[card.id];
    // Forgets choices for items that are no longer listed. An item that comes back later starts
    // from its default again and not from an old choice.
    for (auto it = choices.begin(); it != choices.end();)
    {
        const bool listed = std::any_of (entries.begin(), entries.end(),
                                         [&] (const Migration::Item& item) { return item.id == it->first; });
        it = listed ? std::next (it) : choices.erase (it);
    }

    // A start value meant to differ from real keys, including the empty one, so that items without
    // a group also get a header.
    std::string currentGroup (1, '\x01');
    int total = 0;
    const auto cardId = card.id;

    for (const auto& entry : entries)
    {
        // A header is made whenever the key differs from the one before, so the items of a group
        // must be adjacent: keys a, a, b, a would give two headers for a.
        if (entry.groupKey != currentGroup)
        {
            currentGroup = entry.groupKey;
            auto& header = *card.rows.emplace_back (std::make_unique<Row>());
            header.isGroupHeader = true;
            header.key = currentGroup;
            header.toggle.setButtonText (entry.groupLabel.empty() ? tr ("migration_items_ungrouped")
                                                                  : utf8 (entry.groupLabel));
            header.toggle.setTooltip (tr ("migration_items_select_all"));
            header.toggle.setToggleState (true, juce::dontSendNotification);
            // The toggle pointer stays valid as long as the handler, because the row is held by
            // pointer and owns the toggle the handler belongs to.
            header.toggle.onClick = [this, cardId, group = currentGroup, toggle = &header.toggle]
            {
                for (auto& c : cards)
                {
                    if (c->id != cardId)
                        continue;
                    for (auto& row : c->rows)
                    {
                        if (row->isGroupHeader || row->locked || itemGroups[row->key] != group)
                            continue;
                        // Set without notification, so the rows' own handlers don't run for each
                        // change; the choice is therefore stored by hand and the buttons are
                        // updated once at the end.
                        row->toggle.setToggleState (toggle->getToggleState(), juce::dontSendNotification);
                        selections[cardId][row->key].selected = toggle->getToggleState();
                    }
                    updateActionButtons (*c);
                }
            };
            card.rowsContent.addAndMakeVisible (header.toggle);
            total += rowHeight;
        }

        auto choice = choices.find (entry.id);
        // The default applies only the first time an item is seen. After that the stored choice
        // wins, which is how ticks survive a rebuild.
        if (choice == choices.end())
            choice = choices.emplace (entry.id, RowChoice { entry.selectable && entry.selectedByDefault }).first;
        // An item that was ticked and has since been locked loses its tick, so its stored choice
        // can't be left on.
        if (! entry.selectable)
            choice->second.selected = false;

        itemGroups[entry.id] = entry.groupKey;

        auto& row = *card.rows.emplace_back (std::make_unique<Row>());
        row.key = entry.id;
        row.locked = ! entry.selectable;
        row.toggle.setButtonText (utf8 (entry.label));
        row.toggle.setToggleState (choice->second.selected, juce::dontSendNotification);
        row.toggle.setEnabled (entry.selectable);
        row.toggle.onClick = [this, cardId, entryId = entry.id, toggle = &row.toggle]
        {
            // Stored at once, since a rebuild can replace the row at any later message. The
            // group's header and the count on the buttons then follow the new state.
            selections[cardId][entryId].selected = toggle->getToggleState();
            const auto group = itemGroups.find (entryId);
            for (auto& c : cards)
            {
                if (c->id != cardId)
                    continue;
                updateGroupToggle (*c, group != itemGroups.end() ? group->second : std::string());
                updateActionButtons (*c);
            }
        };
        card.rowsContent.addAndMakeVisible (row.toggle);
        row.hasCopyOption = entry.hasCopyOption;
        if (entry.hasCopyOption)
            card.hasCopyOption = true;

        // On a locked item the reason takes the place of the normal subtitle.
        const auto subtitle =
            entry.selectable || entry.lockedReasonKey == nullptr ? tr (entry.subtitleKey) : tr (entry.lockedReasonKey);
        row.hasSubtitle = subtitle.isNotEmpty();
        if (row.hasSubtitle)
        {
            setupLabel (row.subtitleLabel, subtitle, 11.0f);
            row.subtitleLabel.setMinimumHorizontalScale (0.8f);
            card.rowsContent.addAndMakeVisible (row.subtitleLabel);
        }
        total += row.hasSubtitle ? subtitleRowHeight : rowHeight;
    }

    // Headers start ticked, before their rows exist. Only now, with all rows in place, can their
    // real state be worked out.
    for (auto& row : card.rows)
        if (row->isGroupHeader)
            updateGroupToggle (card, row->key);

    card.rowsContent.setSize (rowsWidth, total);
    // The viewport doesn't take ownership: the content belongs to the card and would otherwise be
    // deleted twice.
    card.rowsViewport.setViewedComponent (&card.rowsContent, false);
    card.rowsViewport.setScrollBarsShown (total > maxRowsHeight, false);
    // A list higher than 240 px scrolls: a header and ten plain rows make 264 px, so the viewport
    // gets 240 and a vertical scroll bar.
    card.rowsHeight = juce::jmin (total, maxRowsHeight);
}

// Ticks the header when every unlocked row of the group is ticked. Locked rows don't count, and a
// group with nothing but locked rows ends up unticked and disabled, because "any" stays false.
void MigrationDialog::updateGroupToggle (Card& card, const std::string& group)
{
    bool any = false, all = true;
    for (const auto& row : card.rows)
    {
        if (row->isGroupHeader || row->locked)
            continue;
        const auto found = itemGroups.find (row->key);
        if ((found != itemGroups.end() ? found->second : std::string()) != group)
            continue;
        any = true;
        all = all && row->toggle.getToggleState();
    }
    for (auto& row : card.rows)
    {
        if (! row->isGroupHeader || row->key != group)
            continue;
        // Without notification, as the header's own handler would set all rows of the group to the
        // header's state.
        row->toggle.setToggleState (any && all, juce::dontSendNotification);
        row->toggle.setEnabled (any);
    }
}

// Puts the number of ticked, unlocked items into the button texts and disables the buttons at zero
// or on a blocked card. It has to be called after every change of a tick.
void MigrationDialog::updateActionButtons (Card& card)
{
    if (card.rowsHeight > 0)
    {
        int n = 0;
        for (const auto& row : card.rows)
            if (! row->isGroupHeader && ! row->locked && row->toggle.getToggleState())
                ++n;
        const auto count = juce::String (n);

        if (card.hasCopyOption)
        {
            card.migrateButton.setButtonText (tr ("migration_action_refresh_no_copy").replace ("{count}", count));
            card.keepCopiesButton.setButtonText (tr ("migration_action_refresh_with_copy").replace ("{count}", count));
            card.keepCopiesButton.setEnabled (n >= 1 && ! card.blocked);
        }
        else
        {
            const auto text = card.actionKey != nullptr ? tr (card.actionKey) : tr ("migration_action_migrate_count");
            card.migrateButton.setButtonText (text.replace ("{count}", count));
        }
        card.migrateButton.setEnabled (n >= 1 && ! card.blocked);
        return;
    }

    // A card without rows has no number to show: the placeholder is removed and the space around
    // it trimmed, so a text like "Migrate {count}" reads "Migrate".
    card.migrateButton.setButtonText (card.actionKey != nullptr ? tr (card.actionKey).replace ("{count}", {}).trim()
                                                                : tr ("migration_action_migrate"));
}

// Collects the selection from the card's rows, puts the card into its running state, and then
// either syncs first or goes straight to deferredRun. It returns without a run when the definition
// is unknown or has nothing to do.
void MigrationDialog::runMigration (const std::string& id, CopyMode mode)
{
    const auto* definition = registry.findItem (id);
    if (definition == nullptr)
        return;

    Migration::Selection selection;
    // Holds for a card without rows, which runs as a whole. With rows, the explicit list of ids
    // below replaces it.
    selection.all = true;

    for (auto& card : cards)
    {
        if (card->id != id)
            continue;
        if (card->nothingToDo)
            return;

        if (card->rowsHeight > 0)
        {
            selection.all = false;
            for (const auto& row : card->rows)
            {
                if (row->isGroupHeader || row->locked || ! row->toggle.getToggleState())
                    continue;
                selection.ids.push_back (row->key);
                // The copy list is a subset of the ids: an item that offers no copies is still
                // migrated in this mode, just without one.
                if (mode == CopyMode::keepCopies && row->hasCopyOption)
                    selection.keepCopyIds.push_back (row->key);
            }
        }
        // Blocks a second start while the first is under way. The card is not enabled again here;
        // the next rebuild makes a new one.
        card->migrateButton.setEnabled (false);
        card->keepCopiesButton.setEnabled (false);
        card->statusLabel.setText (tr (definition->syncFirst ? "migration_syncing" : "migration_running"),
                                   juce::dontSendNotification);
        for (auto& row : card->rows)
            row->toggle.setEnabled (false);
    }

    if (! selection.all && selection.ids.empty())
        return;

    // Messages of an earlier attempt go before the new one starts, or the next rebuild would show
    // them again.
    syncFailedId.clear();
    runProblems.erase (id);

    if (definition->syncFirst)
    {
        definition->syncFirst (
            [safe = juce::WeakReference<MigrationDialog> (this), id, selection] (bool synced)
            {
                // The answer is handled in a message of its own, so it makes no difference which
                // thread the sync reports on. The dialog may be closed meanwhile, hence the weak
                // reference and the copied id and selection.
                juce::MessageManager::callAsync (
                    [safe, id, selection, synced]
                    {
                        auto* dialog = safe.get();
                        if (dialog == nullptr)
                            return;
                        if (! synced)
                        {
                            // Remembered by id, because the rebuild replaces the card; the new
                            // card shows the sync message and can be started again.
                            dialog->syncFailedId = id;
                            dialog->rebuild();
                            return;
                        }
                        // The status is refreshed before runAfterSync reads it, so the decision
                        // there rests on what the sync left behind.
                        dialog->registry.refreshStatus();
                        dialog->runAfterSync (id, selection);
                    });
            });
        return;
    }

    deferredRun (id, selection);
}

// Checks the selection again, since a sync can change what is pending. If the definition has left
// the status, or none of the chosen items are listed any more, the dialog is only rebuilt.
void MigrationDialog::runAfterSync (const std::string& id, Migration::Selection selection)
{
    const auto status = registry.getStatus();
    if (std::none_of (status.begin(), status.end(), [&] (const auto& entry) { return entry.definition->id == id; }))
    {
        rebuild();
        return;
    }

    const auto* definition = registry.findItem (id);
    if (! selection.all && definition != nullptr && definition->listItems)
    {
        const auto fresh = definition->listItems();
        auto stillListed = [&fresh] (const std::string& entryId)
        {
            return std::any_of (fresh.begin(), fresh.end(),
                                [&entryId] (const Migration::Item& item) { return item.id == entryId; });
        };
        // Both lists are cut down to what is still listed: with a, b and c chosen and only a and c
        // left, a and c run. New items are not added, as the user hasn't chosen them.
        for (auto* ids : { &selection.ids, &selection.keepCopyIds })
            ids->erase (std::remove_if (ids->begin(), ids->end(), [&] (const auto& i) { return ! stillListed (i); }),
                        ids->end());
        if (selection.ids.empty())
        {
            rebuild();
            return;
        }
    }

    deferredRun (id, std::move (selection));
}

// Runs the migration in a message of its own, after the click or the sync handler has returned.
// The run itself is synchronous, so the message thread is busy until the registry returns a
// result.
void MigrationDialog::deferredRun (const std::string& id, Migration::Selection selection)
{
    juce::MessageManager::callAsync (
        [safe = juce::WeakReference<MigrationDialog> (this), id, selection]
        {
            auto* dialog = safe.get();
            if (dialog == nullptr)
                return;

            auto& runs = dialog->registry;
            // Compared after the run to tell whether it completed: 2 before and 2 after means it
            // did not, and the first message becomes the card's status. When the count has grown,
            // the refresh is left to the registry's listener.
            const auto runsBefore = runs.getNumCompletedRuns();
            const auto result = selection.all ? runs.runById (id, {}) : runs.runByIdWithSelection (id, selection, {});

            // A refusal (or a run that stopped without completing) notifies nobody about this card:
            // show why instead of leaving it in its running state.
            if (runs.getNumCompletedRuns() == runsBefore && ! result.messages.empty())
            {
                dialog->runProblems[id] = utf8 (result.messages.front());
                dialog->rebuild();
            }
        });
}

juce::String MigrationDialog::formatResultSummary (const Migration::Result& result)
{
    return tr ("migration_result_summary")
        .replace ("{migrated}", juce::String (result.migrated))
        .replace ("{skipped}", juce::String (result.skipped))
        .replace ("{failed}", juce::String (result.failed));
}

// Uses the fixed list width of 480 px and not the dialog's current width. The result is rounded up
// with 2 px to spare: a layout 31.2 px high gives 34.
int MigrationDialog::measureTextHeight (const juce::String& text, float fontHeight)
{
    juce::AttributedString attributed;
    attributed.append (text, makeFont (fontHeight));
    attributed.setWordWrap (juce::AttributedString::byWord);
    juce::TextLayout layout;
    layout.createLayout (attributed, (float) rowsWidth);
    return (int) std::ceil (layout.getHeight()) + 2;
}

// Undoes what rebuild and buildRows attached, in an order that leaves no pointer behind: the
// viewport lets go of the content, the content lets go of the toggles and subtitles, and only then
// are the rows that own them destroyed.
void MigrationDialog::removeCardComponents (Card& card)
{
    for (auto* button : { &card.migrateButton, &card.keepCopiesButton, &card.preconditionButton })
    {
        releaseDialogButton (*button);
        removeChildComponent (button);
    }
    for (auto* label : { &card.titleLabel, &card.descriptionLabel, &card.statusLabel, &card.hintLabel })
        removeChildComponent (label);
    removeChildComponent (&card.rowsViewport);
    card.rowsViewport.setViewedComponent (nullptr, false);
    card.rowsContent.removeAllChildren();
    card.rows.clear();
}

//==============================================================================
juce::Colour MigrationDialog::getWarningColour() const { return warningColour(); }
juce::Colour MigrationDialog::getSecondaryTextColour() const { return secondaryText(); }

void MigrationDialog::paint (juce::Graphics& g)
{
    const auto w = (float) getWidth(), h = (float) getHeight();
    drawDialogCardFrame (g, getLocalBounds().toFloat(), surfaceColour());

    const auto glow = ThemeColours::frameGradientMid.withAlpha ((juce::uint8) (isLightSurface() ? 0x0d : 0x30));
    // A radial glow from the centre that fades out at 0.6 of the height: 240 px for a dialog 400
    // px high. It is weaker on a light surface.
    g.setGradientFill (juce::ColourGradient (glow, w / 2.0f, h / 2.0f, glow.withAlpha ((juce::uint8) 0),
                                             w / 2.0f + 0.6f * h, h / 2.0f, true));
    g.fillRoundedRectangle (
        juce::Rectangle<float> (2.0f, 2.0f, juce::jmax (0.0f, w - 4.0f), juce::jmax (0.0f, h - 4.0f)), 10.0f);

    g.setColour (primaryText());
    g.setFont (makeFont (20.0f, true));
    g.drawText (tr ("migration_dialog_title"),
                juce::Rectangle<float> (20.0f, 20.0f, juce::jmax (0.0f, w - 40.0f), 30.0f),
                juce::Justification::centredLeft, true);

    // The lines run between the 20-px margins, so they need a dialog wider than 40 px. Their
    // heights come from the last resized.
    if (w - 20.0f > 20.0f)
    {
        g.setColour (separatorColour());
        for (const auto& card : cards)
            g.fillRect (20.0f, (float) card->separatorY, w - 40.0f, 1.0f);
    }
}

// Hands out the area from top to bottom in the order rebuild summed it. A part added to one must
// be added to the other. When the parent has cut the height, later parts get what is left, down to
// nothing.
void MigrationDialog::resized()
{
    auto area = getLocalBounds().reduced (20);
    const auto width = area.getWidth();
    take (area, titleHeight);

    if (cards.empty())
        emptyLabel.setBounds (take (area, lineHeight));

    for (auto& cardPointer : cards)
    {
        auto& card = *cardPointer;
        card.titleLabel.setBounds (take (area, lineHeight));
        card.descriptionLabel.setBounds (take (area, card.descriptionHeight));
        take (area, gap);
        if (card.rowsHeight > 0)
        {
            card.rowsViewport.setBounds (take (area, card.rowsHeight));
            layoutRows (card);
            take (area, gap);
        }

        auto row = take (area, buttonRowHeight);
        if (card.blocked)
        {
            // Without an action there is no button, and the status text gets the whole row.
            const auto buttonWidth = card.preconditionButton.isVisible() ? juce::jmin (smallButtonWidth, width) : 0;
            card.preconditionButton.setBounds (row.removeFromRight (buttonWidth));
            if (buttonWidth > 0)
                row.removeFromRight (juce::jmin (buttonGap, row.getWidth()));
            card.statusLabel.setBounds (row);
        }
        else if (! card.hasCopyOption)
        {
            // A card with a list has a longer caption with a count, so its button is wider.
            const auto wanted = card.rowsHeight > 0 ? listButtonWidth : smallButtonWidth;
            card.migrateButton.setBounds (row.removeFromRight (juce::jmin (wanted, width)));
            row.removeFromRight (juce::jmin (buttonGap, row.getWidth()));
            card.statusLabel.setBounds (row);
        }
        else
        {
            // Two wide buttons leave little room for the status, so it gets a row to itself and
            // the buttons take a second one. This is the extra 32 px in rebuild's sum.
            card.statusLabel.setBounds (row);
            auto second = take (area, buttonRowHeight);
            card.keepCopiesButton.setBounds (second.removeFromRight (juce::jmin (listButtonWidth, second.getWidth())));
            second.removeFromRight (juce::jmin (buttonGap, second.getWidth()));
            card.migrateButton.setBounds (second.removeFromRight (juce::jmin (listButtonWidth, second.getWidth())));
        }

        if (card.hintLabel.isVisible())
            card.hintLabel.setBounds (take (area, lineHeight));
        // The line sits between the two section gaps, 8 px below the card and 8 px above the next.
        card.separatorY = area.getY() + juce::jmin (sectionGap, area.getHeight());
        take (area, sectionGap);
        take (area, sectionGap);
    }

    // The parent is tested too, because rebuild takes this label off the dialog without hiding it,
    // so its visible flag can be left over from an earlier build.
    if (completedLabel.isVisible() && completedLabel.getParentComponent() == this)
    {
        completedLabel.setBounds (take (area, lineHeight));
        for (auto& line : completedLines)
            line->setBounds (take (area, lineHeight));
        take (area, sectionGap);
    }

    // The buttons are taken from the bottom, so they stay at the lower edge, and the log gets what
    // remains between them and the list, less 10 px.
    auto footer = area.removeFromBottom (juce::jmin (buttonRowHeight, area.getHeight()));
    closeButton.setBounds (footer.removeFromRight (juce::jmin (smallButtonWidth, footer.getWidth())));
    footer.removeFromRight (juce::jmin (buttonGap, footer.getWidth()));
    logButton.setBounds (footer.removeFromRight (juce::jmin (logButtonWidth, footer.getWidth())));
    area.removeFromBottom (juce::jmin (10, area.getHeight()));

    logEditor.setBounds (showLog ? area : juce::Rectangle<int>());
}

// Places the rows in the scrolled content, with items indented 12 px below their header and
// subtitles 36 px. The heights must match the ones buildRows added up.
void MigrationDialog::layoutRows (Card& card)
{
    auto rowWidth = card.rowsViewport.getWidth();
    // Keeps the rows clear of the scroll bar, which buildRows switched on for lists above the
    // limit.
    if (card.rowsViewport.isVerticalScrollBarShown())
        rowWidth -= 10;

    int y = 0;
    for (auto& row : card.rows)
    {
        if (row->isGroupHeader)
        {
            row->toggle.setBounds (0, y, rowWidth, rowHeight);
            y += rowHeight;
            continue;
        }
        row->toggle.setBounds (12, y, rowWidth - 12, rowHeight);
        if (row->hasSubtitle)
            row->subtitleLabel.setBounds (36, y + rowHeight, rowWidth - 36, 14);
        y += row->hasSubtitle ? subtitleRowHeight : rowHeight;
    }
    // At least as high as the viewport, so a short list still fills it.
    card.rowsContent.setSize (rowWidth, juce::jmax (y, card.rowsViewport.getHeight()));
}

void MigrationDialog::refreshTheme()
{
    // Recolours the look shared by the whole dialog family, so other open dialogs that use it
    // change with it at their next repaint.
    applyDialogPillButtonColours (DialogPillButtonLookAndFeel::getSharedInstance());
    for (auto* button : { &closeButton, &logButton })
    {
        styleDialogButton (*button);
        setButtonTextColours (*button);
    }

    emptyLabel.setColour (juce::Label::textColourId, secondaryText());
    completedLabel.setColour (juce::Label::textColourId, primaryText());
    for (auto& line : completedLines)
        line->setColour (juce::Label::textColourId, secondaryText());

    for (auto& card : cards)
    {
        card->titleLabel.setColour (juce::Label::textColourId, primaryText());
        card->descriptionLabel.setColour (juce::Label::textColourId, secondaryText());
        // Warning colour is used where something stands in the way: the status of a blocked card
        // here, and the subtitle of a locked row below.
        card->statusLabel.setColour (juce::Label::textColourId, card->blocked ? warningColour() : secondaryText());
        card->hintLabel.setColour (juce::Label::textColourId, secondaryText());
        for (auto* button : { &card->migrateButton, &card->keepCopiesButton, &card->preconditionButton })
        {
            styleDialogButton (*button);
            setButtonTextColours (*button);
        }

        for (auto& row : card->rows)
        {
            row->toggle.setColour (juce::ToggleButton::textColourId, primaryText());
            row->toggle.setColour (juce::ToggleButton::tickColourId, primaryText());
            row->toggle.setColour (juce::ToggleButton::tickDisabledColourId,
                                   secondaryText().withAlpha ((juce::uint8) 0x66));
            row->subtitleLabel.setColour (juce::Label::textColourId, row->locked ? warningColour() : secondaryText());
        }
    }

    logEditor.setColour (juce::TextEditor::backgroundColourId,
                         ThemeColours::fieldBackground.withAlpha ((juce::uint8) 0x40));
    logEditor.setColour (juce::TextEditor::textColourId, secondaryText());
    logEditor.setColour (juce::TextEditor::outlineColourId, ThemeColours::fieldOutline);
    // Text already in the log keeps its old colour unless it is recoloured explicitly.
    logEditor.applyColourToAllText (secondaryText());
    repaint();
}
