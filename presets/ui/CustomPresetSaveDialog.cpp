// The new-preset card of the preset browser.

#include "presets/ui/PresetDialogs.h"
#include "ui/foundation/InterfaceFonts.h"
#include "ui/foundation/ThemeColours.h"

namespace
{
// One line of the type box. An empty code marks a section header, which onTypeChanged steps over
// and onSave doesn't pass on as a type.
struct TypeItem
{
    int id;
    const char* text; // the same in every language
    const char* code; // empty for a section header
    bool separatorAfter;
};

// The types whose presets the browser lists and loads; each section starts with a header item. The texts are
// the types' own names, kept in every language; what a save passes on is the item's code.
constexpr TypeItem typeItems[] = {
    { 160, "--- CROSSFEED ---", "", true },
    { 161, "CROSSFEED", "CROSSFEED", true },
    { 1, "--- LIMITER ---", "", true },
    { 2, "LIMITER FULL STATE", "FULL_STATE", true },
    { 150, "--- GRAPHS ---", "", true },
    { 151, "GRAPHS FULL PANEL", "GRAPHS_FULL", false },
    { 152, "GRAPHS SPLIT PANEL", "GRAPHS_SPLIT", false },
};

// Looks up the item by its box id and returns null for an unknown id, including the 0 a combo box
// reports when nothing is selected, so callers must test the result.
const TypeItem* findTypeItem (int id)
{
    for (const auto& item : typeItems)
        if (item.id == id)
            return &item;
    return nullptr;
}

/** The item after a header: the first type of its section. */
int firstItemAfter (int headerId)
{
    // Stops one short of the end because a match reads the next element. Header 160 gives 161 and
    // header 150 gives 151; an id that isn't found, or that belongs to the last item, gives 0,
    // which onTypeChanged takes as "nothing to select".
    for (size_t i = 0; i + 1 < std::size (typeItems); ++i)
        if (typeItems[i].id == headerId)
            return typeItems[i + 1].id;
    return 0;
}

// Pairs of shown name and stored code, searched from the top by typeCodeForDisplayName. A name
// whose code is the same text needs no entry, since an unmatched text is returned unchanged.
constexpr const char* displayNameCodes[][2] = {
    { "GRAPHS FULL PANEL", "GRAPHS_FULL" },
    { "GRAPHS SPLIT PANEL", "GRAPHS_SPLIT" },
    { "ADAPTIVE INPUT", "ADAPT_IN" },
    { "LIMITER FULL STATE", "FULL_STATE" },
    { "DRIVE X THRESHOLD", "DRIVE_REDUCTION" },
    { "MBE_PROFILE_BLEND", "MBE_HTB" },
    { "MBE_LR_COMBINED", "MBE_LRP" },
    { "GLOBAL", "GLOBAL_COLUMN" },
    { "MULTIBAND", "MULTIBAND_COLUMN" },
    { "SOFT_LEGACY", "SOFT_LEGACY" },
    { "SOFT_MVP2", "SOFT_MVP2" },
    { "HARD_SAFETY", "SAFETY_COLUMN" },
    { "EQ FULL STATE", "EQ_FULL" },
    { "BASE", "HC_BASE" },
    { "MBE_REFERENCE", "MBE_REF" },
    { "MBE_MID_SIDES", "MBE_MS" },
    { "MBE_MS_MIDDLE", "MBE_MSM" },
    { "MBE_MS_SIDES", "MBE_MSS" },
    { "MBE_LEFT_GAIN", "MBE_LRL" },
    { "MBE_RIGHT_GAIN", "MBE_LRR" },
    { "MBE_CORRECTION", "MBE_CR" },
};

struct CodeItem
{
    const char* code;
    int id;
};

// Covers more codes than the type box offers: ADAPT_IN maps to 27, for which typeItems has no
// entry. An id from here must therefore be checked against the box before it is selected, as
// selectTypeCode does. The ids of types that are in both tables have to agree, such as 151 for
// GRAPHS_FULL.
constexpr CodeItem codeItems[] = {
    { "CROSSFEED", 161 },      { "GRAPHS_FULL", 151 },    { "GRAPHS_SPLIT", 152 },   { "ADAPT_IN", 27 },
    { "FULL_STATE", 2 },       { "NEVO_PASS1", 4 },       { "SIMPLE", 5 },           { "STANDARD", 6 },
    { "ENHANCED", 7 },         { "GLOBAL_COLUMN", 8 },    { "MULTIBAND_COLUMN", 9 }, { "SAFETY_COLUMN", 11 },
    { "METER_CONTAINER", 12 }, { "DRIVE_REDUCTION", 13 }, { "EQ_FULL", 15 },         { "HC_BASE", 16 },
    { "PROFILE", 17 },         { "MBE_REF", 18 },         { "MBE_HTB", 19 },         { "MBE_MSM", 20 },
    { "MBE_MSS", 21 },         { "MBE_LRP", 22 },         { "MBE_LRL", 23 },         { "MBE_LRR", 24 },
    { "MBE_CR", 25 },
};

void setEditorColours (juce::TextEditor& editor, juce::Colour text)
{
    editor.setColour (juce::TextEditor::backgroundColourId, ThemeColours::fieldBackground);
    editor.setColour (juce::TextEditor::textColourId, text);
    editor.setColour (juce::TextEditor::outlineColourId, ThemeColours::fieldOutline);
    editor.setColour (juce::TextEditor::focusedOutlineColourId, ThemeColours::fieldFocusOutline);
    editor.setColour (juce::CaretComponent::caretColourId, text);
    editor.setColour (juce::TextEditor::highlightColourId, ThemeColours::accentPrimary.withAlpha ((juce::uint8) 0x59));
    editor.setColour (juce::TextEditor::highlightedTextColourId, text);
    // A text editor's text colour applies to text inserted later, so what is already in the editor
    // is recoloured separately.
    editor.applyColourToAllText (text);
}
} // namespace

// Falls back to the text itself, so a name without a table entry serves as its own code: "GLOBAL"
// becomes "GLOBAL_COLUMN", while "SIMPLE" stays "SIMPLE".
juce::String CustomPresetSaveDialog::typeCodeForDisplayName (const juce::String& text)
{
    for (const auto& pair : displayNameCodes)
        if (text == pair[0])
            return pair[1];
    return text;
}

// Returns 0 for an unknown code. That is free as a failure value because no entry uses id 0, which
// a combo box reserves for "no selection".
int CustomPresetSaveDialog::itemIdForTypeCode (const juce::String& code)
{
    for (const auto& item : codeItems)
        if (code == item.code)
            return item.id;
    return 0;
}

// Accepts a code or a shown name alike: selectTypeCode passes the code and onTypeChanged the box
// text. That works because displayNameCodes translates none of these four. The comparison is
// case-sensitive.
bool CustomPresetSaveDialog::isColumnType (const juce::String& text)
{
    return text == "NEVO_PASS1" || text == "SIMPLE" || text == "STANDARD" || text == "ENHANCED";
}

CustomPresetSaveDialog::CustomPresetSaveDialog (const juce::String& titleText) : title (titleText)
{
    setOpaque (false);
    // Paired with removeListener in the destructor; without it the locale manager would keep a
    // pointer to a deleted dialog.
    LocaleManager::getInstance().addListener (this);

    dropdownLook.setColour (juce::PopupMenu::backgroundColourId,
                            ThemeColours::popupBackground.withAlpha ((juce::uint8) 0xd9));
    dropdownLook.setColour (juce::PopupMenu::textColourId, ThemeColours::textPrimary);
    dropdownLook.setColour (juce::PopupMenu::highlightedBackgroundColourId, ThemeColours::accentPrimary);
    dropdownLook.setColour (juce::PopupMenu::highlightedTextColourId, ThemeColours::textPrimary);
    dropdownLook.setColour (juce::PopupMenu::headerTextColourId, DialogColours::headerGrey);
    dropdownLook.setColour (juce::ComboBox::backgroundColourId, ThemeColours::fieldBackground);
    dropdownLook.setColour (juce::ComboBox::textColourId, ThemeColours::textPrimary);
    dropdownLook.setColour (juce::ComboBox::outlineColourId, ThemeColours::fieldOutline);
    dropdownLook.setColour (juce::ComboBox::buttonColourId, ThemeColours::fixedTransparent);
    dropdownLook.setColour (juce::ComboBox::arrowColourId, ThemeColours::textPrimary);
    dropdownLook.setColour (juce::ComboBox::focusedOutlineColourId, ThemeColours::fieldFocusOutline);

    for (auto* button : { &saveButton, &cancelButton })
    {
        // The buttons only point to the look and don't own it, which is why the destructor has to
        // detach it again.
        button->setLookAndFeel (&pillLook);
        addAndMakeVisible (*button);
    }
    saveButton.onClick = [this] { onSave(); };
    cancelButton.onClick = [this] { onCancel(); };

    addAndMakeVisible (nameEditor);
    nameEditor.setFont (makeFont (16.0f));
    // Return in the name is a press of Save, and does nothing while Save is disabled.
    nameEditor.onReturnKey = [this]
    {
        if (saveButton.isEnabled())
            onSave();
    };
    nameEditor.setText (tr ("presetdialog_default_preset_name"), true);

    addAndMakeVisible (typeBox);
    typeBox.setLookAndFeel (&dropdownLook);
    for (const auto& item : typeItems)
    {
        typeBox.addItem (item.text, item.id);
        if (item.separatorAfter)
            typeBox.addSeparator();
    }

    // Added without being shown: the source label and toggle stay hidden until a column type is
    // chosen.
    addChildComponent (sourceLabel);
    sourceLabel.setFont (makeFont (14.0f, true));
    sourceLabel.setText (tr ("presetdialog_source_column"), juce::dontSendNotification);

    addChildComponent (sourceToggle);
    sourceToggle.setColour (juce::ToggleButton::tickDisabledColourId, ThemeColours::surfaceShadow.brighter (0.15f));
    // On stands for the first limiter and off for the second. onSave hands this state to the
    // callback as its last argument.
    sourceToggle.setToggleState (true, juce::dontSendNotification);
    sourceToggle.onClick = [this] { updateToggleText(); };

    typeBox.onChange = [this] { onTypeChanged(); };
    // Save stays disabled until onTypeChanged has seen a real type. This also blocks the Return
    // key in the name field, which checks the button's state.
    saveButton.setEnabled (false);

    addAndMakeVisible (descriptionEditor);
    descriptionEditor.setFont (makeFont (14.0f));
    descriptionEditor.setMultiLine (true, true);
    descriptionEditor.setReturnKeyStartsNewLine (true);

    for (auto* label : { &nameLabel, &typeLabel, &descriptionLabel })
    {
        label->setFont (makeFont (14.0f, true));
        addAndMakeVisible (*label);
    }

    applyTexts();
    title = titleText;
    refreshTheme();
    // Setting the size lays out the children through resized, so it comes after they have been
    // added and given their texts and fonts.
    setSize (defaultWidth, defaultHeight);
}

CustomPresetSaveDialog::~CustomPresetSaveDialog()
{
    // The listener goes first, then the components let go of their looks. A look that is destroyed
    // while a component still uses it trips a JUCE assertion and leaves a dead reference, so this
    // must not depend on the order of the members.
    LocaleManager::getInstance().removeListener (this);
    saveButton.setLookAndFeel (nullptr);
    cancelButton.setLookAndFeel (nullptr);
    typeBox.setLookAndFeel (nullptr);
}

// Sets only texts that come from the translation, so the constructor and localeChanged can share
// it: a name or description already typed is left alone. The toggle's text is included because it
// is translated too.
void CustomPresetSaveDialog::applyTexts()
{
    saveButton.setButtonText (tr ("presetdialog_save_button"));
    cancelButton.setButtonText (tr ("presetdialog_cancel_button"));
    nameLabel.setText (tr ("presetdialog_name_label"), juce::dontSendNotification);
    typeLabel.setText (tr ("presetdialog_type_label"), juce::dontSendNotification);
    descriptionLabel.setText (tr ("presetdialog_description_label"), juce::dontSendNotification);
    nameEditor.setTextToShowWhenEmpty (tr ("presetdialog_enter_preset_name"), DialogColours::hintText);
    descriptionEditor.setTextToShowWhenEmpty (tr ("presetdialog_enter_description"), DialogColours::hintText);
    updateToggleText();
}

void CustomPresetSaveDialog::updateToggleText()
{
    // The caption follows the toggle's state. A state set with dontSendNotification doesn't run
    // onClick, so code that sets it that way has to call this afterwards, as selectTypeCode does.
    sourceToggle.setButtonText (tr (sourceToggle.getToggleState() ? "presetdialog_limiter1" : "presetdialog_limiter2"));
}

void CustomPresetSaveDialog::selectTypeCode (const juce::String& code)
{
    auto cut = code;
    // Removes a limiter suffix before the lookup: "SIMPLE_L2" is looked up as "SIMPLE". The uncut
    // code is still needed below to set the source toggle.
    if (cut.contains ("_L1") || cut.contains ("_L2"))
        cut = cut.substring (0, cut.indexOf ("_L"));

    // A type this list does not offer selects nothing.
    const auto id = itemIdForTypeCode (cut);
    // Two ways to fail: the code is unknown (id 0), or it is known but not in the box. Returning
    // here leaves the selection, the toggle and the Save button as they were.
    if (id == 0 || typeBox.indexOfItemId (id) < 0)
        return;

    // The notification arrives later through onTypeChanged, which enables Save and lays the card
    // out again. Setting the id silently would leave Save disabled for a preselected type.
    typeBox.setSelectedId (id, juce::sendNotificationAsync);
    // Only a code with "_L2" switches the toggle off; "_L1" and a code without a suffix both leave
    // it on.
    sourceToggle.setToggleState (! code.contains ("_L2"), juce::dontSendNotification);
    updateToggleText();
    const auto column = isColumnType (cut);
    sourceLabel.setVisible (column);
    sourceToggle.setVisible (column);
}

// Reacts to a user's choice and to selections made by the code. A header is not a valid choice, so
// it is replaced by the first type of its section; a real type sets the state of Save and of the
// source row.
void CustomPresetSaveDialog::onTypeChanged()
{
    const auto text = typeBox.getText();
    const auto* item = findTypeItem (typeBox.getSelectedId());
    if (PresetTypeDropdownLookAndFeel::isHeaderText (text) || (item != nullptr && *item->code == 0))
    {
        // Choosing 150 selects 151, and the notification of that change brings control back here
        // with a real type. The return below keeps the header from enabling Save in the meantime.
        if (const auto next = firstItemAfter (typeBox.getSelectedId()); next != 0)
            typeBox.setSelectedId (next, juce::sendNotificationAsync);
        return;
    }

    saveButton.setEnabled (text.isNotEmpty());
    const auto column = isColumnType (text);
    sourceLabel.setVisible (column);
    sourceToggle.setVisible (column);
    // The source row takes 65 px (20 label, 5, 25 toggle, 15 gap) only while it is visible, so the
    // fields below it have to move when its visibility changes.
    resized();
}

// Checks the name and the type, collects all values, takes the dialog off its parent and only then
// posts the callback. A failed check leaves the dialog open and the callback in place.
void CustomPresetSaveDialog::onSave()
{
    const auto name = nameEditor.getText().trim();
    if (name.isEmpty())
    {
        nameEditor.grabKeyboardFocus();
        return;
    }
    const auto typeText = typeBox.getText().trim();
    if (typeText.isEmpty())
        return;

    // The item's own code: its text is translated. A text without an item (none in this list) maps as
    // the display names do.
    const auto* item = findTypeItem (typeBox.getSelectedId());
    const auto code =
        item != nullptr && *item->code != 0 ? juce::String (item->code) : typeCodeForDisplayName (typeText);
    const auto description = descriptionEditor.getText();
    const auto useColumn1 = sourceToggle.getToggleState();
    // Taken out of the member so a second press or Return can't deliver the save twice; the member
    // is cleared explicitly because a moved-from std::function has an unspecified state.
    auto callback = std::move (saveCallback);
    saveCallback = nullptr;

    if (auto* parent = getParentComponent())
        parent->removeChildComponent (this);

    // The posted call holds copies of the values and not the dialog, so it can still run after the
    // owner has deleted the dialog, and the callback itself may delete it.
    if (callback)
        juce::MessageManager::callAsync ([callback = std::move (callback), name, code, description, useColumn1]
                                         { callback (name, code, description, useColumn1); });
}

void CustomPresetSaveDialog::onCancel()
{
    // Dropped before leaving, so once the dialog is cancelled a late onSave has no callback to
    // post.
    saveCallback = nullptr;
    std::function<void()> none;
    PresetDialogParts::leaveAndPost (*this, cancelCallback, none);
}

void CustomPresetSaveDialog::setVisible (bool shouldBeVisible)
{
    Component::setVisible (shouldBeVisible);
    // Focus is requested in a later message, after the code that shows the dialog has finished. By
    // then the dialog may have been deleted, removed or hidden again, so the weak reference, the
    // parent and the visibility are all tested first.
    if (shouldBeVisible && getParentComponent() != nullptr)
        juce::MessageManager::callAsync (
            [safe = juce::WeakReference<CustomPresetSaveDialog> (this)]
            {
                if (safe == nullptr || safe->getParentComponent() == nullptr || ! safe->isVisible())
                    return;
                safe->nameEditor.grabKeyboardFocus();
                safe->nameEditor.selectAll();
            });
}

void CustomPresetSaveDialog::localeChanged()
{
    // Components may only be touched on the message thread. A call from another thread posts
    // itself and returns; the weak reference covers a dialog that is deleted before the message
    // runs.
    if (! juce::MessageManager::existsAndIsCurrentThread())
    {
        juce::MessageManager::callAsync (
            [safe = juce::WeakReference<CustomPresetSaveDialog> (this)]
            {
                if (safe != nullptr)
                    safe->localeChanged();
            });
        return;
    }

    title = tr ("presetdialog_save_title");
    applyTexts();
    sourceLabel.setText (tr ("presetdialog_column_label"), juce::dontSendNotification);
    repaint();
}

// Copies the current theme colours into the components and the dropdown's look, so it must be
// called again after a theme change. Text colours are chosen to contrast with the window
// background and, for the buttons, with the button surface. The dropdown text colours set in the
// constructor are overwritten here.
void CustomPresetSaveDialog::refreshTheme()
{
    pillLook.applyColours();
    const auto text = getContrastingTextColour (ThemeColours::windowBackground, 1.0f);
    const auto buttonText = getContrastingTextColour (ThemeColours::buttonSurface, 1.0f);

    for (auto* label : { &nameLabel, &typeLabel, &descriptionLabel, &sourceLabel })
        label->setColour (juce::Label::textColourId, text);
    setEditorColours (nameEditor, text);
    setEditorColours (descriptionEditor, text);
    sourceToggle.setColour (juce::ToggleButton::textColourId, text);
    sourceToggle.setColour (juce::ToggleButton::tickColourId, ThemeColours::fieldOutline);
    for (auto* button : { &saveButton, &cancelButton })
    {
        button->setColour (juce::TextButton::textColourOffId, buttonText);
        button->setColour (juce::TextButton::textColourOnId, buttonText);
    }
    dropdownLook.setColour (juce::ComboBox::textColourId, text);
    dropdownLook.setColour (juce::ComboBox::arrowColourId, text);
    dropdownLook.setColour (juce::PopupMenu::textColourId, text);
    typeBox.setColour (juce::ComboBox::textColourId, text);
    repaint();
}

void CustomPresetSaveDialog::paint (juce::Graphics& g)
{
    PresetDialogParts::paintCard (g, getWidth(), getHeight(),
                                  PresetDialogParts::glowRadiusInside (getWidth(), getHeight()));
    PresetDialogParts::paintTitle (g, getWidth(), title);
}

// Lays out from top to bottom inside a 20-px margin. Without the source row the full layout needs
// 375 px: 40 for margins, 50 for the title, 70 each for name and type, 105 for the description and
// 40 for the buttons. With it, 440 px.
void CustomPresetSaveDialog::resized()
{
    auto area = getLocalBounds().reduced (20);
    if (area.getWidth() < 0 || area.getHeight() < 0)
        area = {};
    // Limited to the height that is left, so on a small card the later fields become empty instead
    // of reaching past the margin.
    const auto take = [&area] (int h) { return area.removeFromTop (juce::jmin (h, area.getHeight())); };

    // A 20-px label, 5 px, the field, then the gap below it.
    const auto labelled = [&take] (juce::Label& label, int fieldHeight, int gap)
    {
        label.setBounds (take (20));
        take (5);
        const auto field = take (fieldHeight);
        take (gap);
        return field;
    };

    take (50);
    nameEditor.setBounds (labelled (nameLabel, 30, 15));
    typeBox.setBounds (labelled (typeLabel, 30, 15));
    if (sourceLabel.isVisible())
        sourceToggle.setBounds (labelled (sourceLabel, 25, 15));
    auto description = labelled (descriptionLabel, 60, 20);

    juce::Rectangle<int> row;
    if (area.getHeight() >= 40)
    {
        row = area.removeFromBottom (40);
    }
    else
    {
        // Too little height is taken from the description, down to 30 px. At 345 px without the
        // source row, 10 px are left and 30 are missing: the description shrinks from 60 to 30,
        // and the band 20 px below it has exactly 40 px for the buttons.
        const auto missing = 40 - area.getHeight();
        description.setHeight (juce::jmax (30, description.getHeight() - missing));
        auto band = getLocalBounds().reduced (20).withTop (description.getBottom() + 20);
        band.setHeight (juce::jmax (0, band.getHeight()));
        row = band.removeFromBottom (juce::jmin (40, band.getHeight()));
    }
    descriptionEditor.setBounds (description);

    // Two buttons and a 10-px gap share the row: a row of 110 px gives 50 px each, and from 170 px
    // on both have their full 80. The outer limit keeps the width from going negative.
    const auto buttonWidth = juce::jmin (80, juce::jmax (0, (row.getWidth() - 10) / 2));
    cancelButton.setBounds (row.removeFromRight (buttonWidth));
    row.removeFromRight (10);
    saveButton.setBounds (row.removeFromRight (buttonWidth));
}

std::unique_ptr<CustomPresetSaveDialog>
showCustomPresetSaveDialog (DialogOverlayLayer& layer, const juce::String& title, const juce::String& defaultName,
                            const juce::String& typeCode, const juce::String& description,
                            CustomPresetSaveDialog::SaveCallback onSave, std::function<void()> onCancel)
{
    // The caller owns the returned dialog and has to keep it while it is on screen, since the
    // layer is given only a reference. Saving removes the dialog from its parent but doesn't
    // delete it.
    auto dialog = std::make_unique<CustomPresetSaveDialog> (title);
    dialog->getNameEditor().setText (defaultName, false);
    dialog->getNameEditor().selectAll();
    dialog->selectTypeCode (typeCode);
    dialog->getDescriptionEditor().setText (description, false);
    // Both callbacks are in place before the dialog is shown, so no click can come before them.
    dialog->saveCallback = std::move (onSave);
    dialog->cancelCallback = std::move (onCancel);
    layer.showDialog (*dialog);
    return dialog;
}
