/*
 * Edits the theme seeds live and keeps them, with the user slots, in the colour theme JSON. A
 * colour row, slider, toggle, preset or loaded slot changes editedSeeds, then applyEditedSeeds
 * hands them to the ThemeManager, records an undo step and restarts a timer whose expiry writes
 * the file. In the other direction, a change reported by the manager is copied into editedSeeds
 * and shown by syncRowsFromSeeds, with the updating flag keeping that refresh from counting as an
 * edit. User slots are merged with the file on each save, because other instances may write it
 * too. The layout is one top-to-bottom pass over a scrolled content component, in a normal or a
 * compact set of sizes.
 */
#include "ui/panels/ColorPanel.h"

#include "ui/foundation/InterfaceFonts.h"
#include "ui/foundation/MessageThreadPost.h"
#include "ui/foundation/TargetIds.h"
#include "ui/foundation/ThemeColours.h"
#include "ui/foundation/ThemePersistence.h"
#include "ui/widgets/IconSvgs.h"
#include "core/MainParameterTable.h"

namespace
{
// The position in this list is the index used with the choice parameter, so the order must follow
// the parameter's choices. An entry missing at the end would still compile, but leave a null key
// there for tr().
const char* const backgroundStyleKeys[ColorPanel::numBackgroundStyles] {
    "colorpanel_background_style_orbs",
    "colorpanel_background_style_diamonds",
    "colorpanel_background_style_scanlines",
    "colorpanel_background_style_starburst",
    "colorpanel_background_style_aurora",
    "colorpanel_background_style_matrix",
    "colorpanel_background_style_rings",
    "colorpanel_background_style_hexagons",
    "colorpanel_background_style_stripes",
    "colorpanel_background_style_bokeh",
    "colorpanel_background_style_grain",
    "colorpanel_background_style_orbs_b",
    "colorpanel_background_style_diamonds_b",
    "colorpanel_background_style_scanlines_b",
    "colorpanel_background_style_starburst_b",
    "colorpanel_background_style_aurora_b",
    "colorpanel_background_style_matrix_b",
    "colorpanel_background_style_rings_b",
    "colorpanel_background_style_hexagons_b",
    "colorpanel_background_style_stripes_b",
    "colorpanel_background_style_bokeh_b",
    "colorpanel_background_style_grain_b",
    "colorpanel_background_style_crossfeed",
    "colorpanel_background_style_sondergap",
    "colorpanel_background_style_hero_ripples",
    "colorpanel_background_style_hero_terrain",
    "colorpanel_background_style_hero_hack_pulse",
};

// Label and description keys of the eight rows, top to bottom.
const char* const rowKeys[8][2] {
    { "colorpanel_background_row", "colorpanel_background_row_description" },
    { "colorpanel_panel_tint_row", "colorpanel_panel_tint_row_description" },
    { "colorpanel_primary_accent_row", "colorpanel_primary_accent_row_description" },
    { "colorpanel_secondary_accent_row", "colorpanel_secondary_accent_row_description" },
    { "colorpanel_pastel_row", "colorpanel_pastel_row_description" },
    { "colorpanel_panel_backing_row", "colorpanel_panel_backing_row_description" },
    { "colorpanel_backing_pastel_1_row", "colorpanel_backing_pastel_1_row_description" },
    { "colorpanel_backing_pastel_2_row", "colorpanel_backing_pastel_2_row_description" },
};

// One id for the lookup, the attachment and the demo target. The parameter may be absent from the
// state, which is why the constructor checks the lookup before attaching.
const juce::String backgroundStyleParameter { ParamId::backgroundStyle };

// Pixel heights in the order resized() uses them up, apart from margin, which applies on all four
// sides, and circle, the diameter of a preset button. A size added here must also fit into
// minimumContentHeight.
struct Metrics
{
    int margin, header, sectionGap, backgroundHeading, backgroundHeadingGap, dropdown, title, subtitle, subtitleGap,
        row, rowGap, presetsHeading, presetsGap, circle, minimumContentHeight;
};

constexpr Metrics normalMetrics { 16, 30, 12, 30, 5, 32, 26, 30, 8, 52, 6, 18, 4, 34, 816 };
// Compact mode adds 8 + 32 pixels for a separate button line under the circles, so the sum is 779
// of 820 even though most single sizes are smaller.
constexpr Metrics compactMetrics { 12, 28, 8, 28, 4, 30, 24, 32, 6, 50, 5, 18, 3, 32, 820 };
// Equal to the normal minimumContentHeight: from this height on the normal layout fits without
// scrolling. Raise both together, or the bottom of the content is cut off with no scrollbar shown.
constexpr int scrollbarFreeHeight = 816;

// Cuts a strip off the top of area and returns it, so successive calls stack downwards. The height
// is clamped to what is left: asking for 30 with 20 remaining returns 20 and leaves area empty,
// and later calls return strips of height zero.
juce::Rectangle<int> take (juce::Rectangle<int>& area, int height)
{
    return area.removeFromTop (juce::jmin (juce::jmax (height, 0), area.getHeight()));
}

/** The slots a file holds: seed objects occupy their slot, anything else leaves it empty (seeds kept). */
void readSlots (const juce::var& root, std::array<ColorPanel::UserSlot, 4>& slots)
{
    // The array has four elements, so Theme::numUserSlots must not exceed four.
    for (int i = 0; i < Theme::numUserSlots; ++i)
    {
        // Read into a local first, so a slot that can't be read keeps the seeds it had and only
        // loses its occupied flag.
        ThemeSeeds seeds;
        auto& slot = slots[(size_t) i];
        slot.occupied = Theme::getUserSlot (root, i, seeds);
        if (slot.occupied)
            slot.seeds = seeds;
    }
}
} // namespace

//==============================================================================
ColorPanel::SectionCard::SectionCard() : RoundedPanelBase (15.0f)
{
    // Only an outline is wanted, since the card lies behind a whole section. It lets clicks
    // through, so dragging and scrolling still reach what lies beneath.
    setOutlineThickness (1.4f);
    setFillTransparent (true);
    setInterceptsMouseClicks (false, false);
}

ColorPanel::RowCard::RowCard() : RoundedPanelBase (10.0f)
{
    setOutlineThickness (1.4f);
    setInterceptsMouseClicks (false, false);
}

//==============================================================================
ColorPanel::ColorPanel (juce::AudioProcessorValueTreeState& state) : parameters (state)
{
    setWantsKeyboardFocus (true);
    // The false keeps ownership here: content is a member, and the viewport must not delete it.
    viewport.setViewedComponent (&content, false);
    // Vertical bar only. The third argument keeps vertical scrolling possible even while the bar
    // is hidden, which is why resized() resets the view position in that case.
    viewport.setScrollBarsShown (true, false, true, false);
    // Lets a drag with any pointer scroll the content, a mouse as well as touch.
    viewport.setScrollOnDragMode (juce::Viewport::ScrollOnDragMode::all);
    addAndMakeVisible (viewport);

    LocaleManager::getInstance().addListener (this);

    // The cards go in before the controls and so lie behind them. They start invisible; resized()
    // shows them when the panel is hosted in the drawer.
    for (auto& card : sectionCards)
        content.addChildComponent (card);
    for (auto& card : rowCards)
        content.addChildComponent (card);

    loadUserSlots();

    auto& manager = Theme::ThemeManager::getInstance();
    manager.addChangeListener (this);
    // Starts from the seeds in use, not from those in the file, so opening the panel doesn't
    // change the look.
    editedSeeds = manager.getSeeds();

    for (auto* label : { &titleLabel, &subtitleLabel, &backgroundHeadingLabel })
    {
        label->setJustificationType (juce::Justification::centredLeft);
        content.addAndMakeVisible (*label);
    }
    titleLabel.setFont (makeFont (18.0f, true));
    subtitleLabel.setFont (makeFont (13.0f));
    backgroundHeadingLabel.setFont (makeFont (16.0f, true));

    auto& combo = backgroundStyleDropdown.getComboBox();
    backgroundStyleDropdown.setItems (buildBackgroundStyleOptions());
    // The index is set before attaching, so the dropdown already shows the parameter's value. If
    // there is no such choice parameter, id 0 clears the selection, as JUCE keeps 0 for "nothing
    // selected".
    if (auto* choice = dynamic_cast<juce::AudioParameterChoice*> (parameters.getParameter (backgroundStyleParameter)))
        backgroundStyleDropdown.setSelectedItemIndex (choice->getIndex());
    else
        combo.setSelectedId (0, juce::dontSendNotification);
    backgroundStyleDropdown.setFontHeight (14.0f);
    backgroundStyleDropdown.setTooltip (tr ("colorpanel_background_style_tooltip"));
    content.addAndMakeVisible (backgroundStyleDropdown);
    if (parameters.getParameter (backgroundStyleParameter) != nullptr)
        backgroundStyleDropdown.attachToParameter (parameters, backgroundStyleParameter);

    systemTitleLabel.setFont (makeFont (18.0f, true));
    systemTitleLabel.setJustificationType (juce::Justification::centredLeft);
    content.addAndMakeVisible (systemTitleLabel);

    closeButton.setClickingTogglesState (false);
    closeButton.setButtonStyle (3);
    closeButton.setIconSvg (IconSvgs::drawerCross);
    closeButton.setIconPadding (3.0f);
    closeButton.onClick = [this]
    {
        if (onClose)
            onClose();
    };
    // A child of the panel rather than of content, so it stays in its corner while the rest
    // scrolls.
    addAndMakeVisible (closeButton);

    // The order of the four colour rows is fixed by rowKeys and by the arrays in localeChanged()
    // and resized(). Each row passes the writer for the one seed it edits.
    setupColourRow (colourRows[0], [] (ThemeSeeds& s, juce::Colour c) { s.backgroundBase = c; });
    setupColourRow (colourRows[1], [] (ThemeSeeds& s, juce::Colour c) { s.panelTint = c; });
    setupColourRow (colourRows[2], [] (ThemeSeeds& s, juce::Colour c) { s.accentPrimary = c; });
    setupColourRow (colourRows[3], [] (ThemeSeeds& s, juce::Colour c) { s.accentSecondary = c; });
    pastelRow.onChange = [this] (float amount)
    {
        editedSeeds.pastelAmount = amount;
        applyEditedSeeds (true);
    };
    toggleRow.onChange = [this] (bool on)
    {
        editedSeeds.sunlightPanelBacking = on;
        applyEditedSeeds (true);
    };
    bipolarRows[0].onChange = [this] (float amount)
    {
        editedSeeds.sunlightBasePastel = amount;
        applyEditedSeeds (true);
    };
    bipolarRows[1].onChange = [this] (float amount)
    {
        editedSeeds.sunlightStackedPastel = amount;
        applyEditedSeeds (true);
    };
    for (juce::Component* row : { (juce::Component*) &pastelRow, (juce::Component*) &toggleRow,
                                  (juce::Component*) &bipolarRows[0], (juce::Component*) &bipolarRows[1] })
        content.addAndMakeVisible (*row);

    presetsHeadingLabel.setFont (makeFont (14.0f, true));
    presetsHeadingLabel.setJustificationType (juce::Justification::centredLeft);
    content.addAndMakeVisible (presetsHeadingLabel);

    // The rows are synced before the seeds are applied. This works because syncRowsFromSeeds only
    // reads editedSeeds and has released the updating flag by the time applyEditedSeeds checks it.
    for (int i = 0; i < Theme::numBuiltInThemes; ++i)
        setupPresetCircle (presetCircles[(size_t) i], juce::String (i + 1),
                           [this, i]
                           {
                               editedSeeds = Theme::getBuiltInThemeSeeds (i);
                               syncRowsFromSeeds();
                               applyEditedSeeds (true);
                           });
    for (int j = 0; j < Theme::numUserSlots; ++j)
        setupPresetCircle (userSlotButtons[(size_t) j], "U" + juce::String (j + 1),
                           [this, j] { handleUserSlotClicked (j); });

    for (auto* button : { &undoButton, &saveButton, &doneButton })
    {
        button->setFontHeight (14.0f);
        button->setClickingTogglesState (false);
        content.addAndMakeVisible (*button);
    }
    undoButton.onClick = [this] { undo(); };
    saveButton.onClick = [this] { saveUserSlots(); };
    doneButton.onClick = [this]
    {
        if (onClose)
            onClose();
    };

    // The rows need editedSeeds and the slot buttons need the loaded slots, so these calls come
    // after both are read. setSize comes last and triggers the layout at the real size; the
    // resized() call inside localeChanged() still runs on an empty panel, which the clamping in
    // take() tolerates.
    syncRowsFromSeeds();
    localeChanged();
    refreshColours();
    undoButton.setEnabled (! undoStack.empty());
    updateUserSlotButtons();
    setSize (480, 896);
}

ColorPanel::~ColorPanel()
{
    // The picker's callbacks point back into this panel, so it goes first.
    closePicker();
    // A running timer means the latest edit has not been written yet. Saving at once keeps a
    // change made just before closing, and the members the save uses still exist here.
    if (isTimerRunning())
    {
        stopTimer();
        saveUserSlots();
    }
    Theme::ThemeManager::getInstance().removeChangeListener (this);
    LocaleManager::getInstance().removeListener (this);
    backgroundStyleDropdown.detachFromParameter();
}

//==============================================================================
void ColorPanel::setupColourRow (ColourRow& row, std::function<void (ThemeSeeds&, juce::Colour)> write)
{
    // The writer moves into the row's callback and lives as long as that callback. Only the one
    // seed changes in editedSeeds; the other seeds are applied again as they are.
    row.onChange = [this, write = std::move (write)] (juce::Colour colour)
    {
        write (editedSeeds, colour);
        applyEditedSeeds (true);
    };
    content.addAndMakeVisible (row);
}

void ColorPanel::setupPresetCircle (PresetCircleButton& button, const juce::String& text, std::function<void()> action)
{
    button.setButtonText (text);
    button.setClickingTogglesState (false);
    // The cast picks the withAlpha overload that takes 0 to 255 instead of the float one from 0 to
    // 1. 0x0a is 10 of 255, about 4 percent opacity.
    button.setColour (juce::TextButton::buttonColourId, ThemeColours::fixedWhiteA10V2.withAlpha ((juce::uint8) 0x0a));
    button.setColour (juce::TextButton::buttonOnColourId, ThemeColours::fixedWhiteA10V2);
    button.setColour (juce::TextButton::textColourOffId, ThemeColours::textPrimary);
    button.setColour (juce::TextButton::textColourOnId, ThemeColours::textPrimary);
    button.onClick = std::move (action);
    content.addAndMakeVisible (button);
}

// Translates the styles in array order, so an item's index doesn't depend on the language.
juce::StringArray ColorPanel::buildBackgroundStyleOptions()
{
    juce::StringArray options;
    for (const auto* key : backgroundStyleKeys)
        options.add (tr (key));
    return options;
}

//==============================================================================
void ColorPanel::applyEditedSeeds (bool pushUndo)
{
    // True while syncRowsFromSeeds fills the rows. A row callback fired then would only carry back
    // a shown value, which may be clamped, so it must neither apply nor save.
    if (updating)
        return;

    auto& manager = Theme::ThemeManager::getInstance();
    // The manager still holds the seeds from before the edit, so those are what undo returns to.
    // Comparing first keeps an edit without effect, such as clicking the active preset again, from
    // adding an empty step.
    if (pushUndo && manager.getSeeds() != editedSeeds)
    {
        undoStack.push_back (manager.getSeeds());
        // Beyond maxUndoSteps the oldest step is dropped from the front.
        if (undoStack.size() > (size_t) maxUndoSteps)
            undoStack.erase (undoStack.begin());
    }

    manager.applySeedsLive (parameters.state, editedSeeds, getTopLevelComponent());
    // Must follow applySeedsLive, because the widgets hold copies of the theme colours and would
    // otherwise keep the previous ones.
    refreshColours();
    repaint();
    undoButton.setEnabled (! undoStack.empty());
    // Starting a running timer restarts its countdown, so a long drag with many changes leads to
    // one file write, saveDelayMs after the last of them.
    startTimer (saveDelayMs);
}

// Applies the newest stored seeds without pushing the ones being replaced, so repeated calls walk
// further back instead of swapping between two states. There is no redo.
void ColorPanel::undo()
{
    if (undoStack.empty())
        return;
    editedSeeds = undoStack.back();
    undoStack.pop_back();
    syncRowsFromSeeds();
    applyEditedSeeds (false);
}

// Stopping first makes the timer a one-shot; the next edit starts it again.
void ColorPanel::timerCallback()
{
    stopTimer();
    saveUserSlots();
}

// Follows seeds that were changed through the manager. Nothing is applied, saved or pushed for
// undo here, so a notification can't cause another one or put steps on the stack.
void ColorPanel::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    auto& manager = Theme::ThemeManager::getInstance();
    if (source != &manager || updating)
        return;
    editedSeeds = manager.getSeeds();
    syncRowsFromSeeds();
    refreshColours();
    undoButton.setEnabled (! undoStack.empty());
    repaint();
}

// Shows editedSeeds in the rows while updating is set. The flag is restored on return to the value
// it had before, so a nested call can't clear it too early.
void ColorPanel::syncRowsFromSeeds()
{
    const juce::ScopedValueSetter<bool> guard (updating, true);
    colourRows[0].setColour (editedSeeds.backgroundBase, false);
    colourRows[1].setColour (editedSeeds.panelTint, false);
    colourRows[2].setColour (editedSeeds.accentPrimary, false);
    colourRows[3].setColour (editedSeeds.accentSecondary, false);
    // Only the displayed amount is limited to the slider's range. A stored value of 1.4 shows as
    // 1.0, but stays 1.4 in editedSeeds until the user moves this row.
    pastelRow.setAmount (juce::jlimit (0.0f, 1.0f, editedSeeds.pastelAmount));
    toggleRow.setState (editedSeeds.sunlightPanelBacking);
    bipolarRows[0].setAmount (juce::jlimit (-1.0f, 1.0f, editedSeeds.sunlightBasePastel));
    bipolarRows[1].setAmount (juce::jlimit (-1.0f, 1.0f, editedSeeds.sunlightStackedPastel));
    refreshColours();
}

// Copies the current theme colours into the child widgets. JUCE colours set through setColour are
// stored values, so this has to run again after each theme change.
void ColorPanel::refreshColours()
{
    for (auto* label : { &backgroundHeadingLabel, &systemTitleLabel, &titleLabel, &presetsHeadingLabel })
        label->setColour (juce::Label::textColourId, ThemeColours::textPrimary);
    subtitleLabel.setColour (juce::Label::textColourId, ThemeColours::textSecondary);
    closeButton.refreshTheme();
    for (auto& row : colourRows)
        row.updateContrast();
    pastelRow.refreshColours();
    toggleRow.refreshColours();
    for (auto& row : bipolarRows)
        row.refreshColours();
    backgroundStyleDropdown.repaint();
    menuLookAndFeel.applyThemeColours();

    // The 14 stands for the built-in themes plus the user slots, and the same number is used in
    // registerDemoTargets and as two lines of seven in resized(). Changing either theme count
    // means changing all three places.
    for (int i = 0; i < 14; ++i)
    {
        auto* button = presetSequenceButton (i);
        button->setColour (juce::TextButton::buttonColourId,
                           ThemeColours::fixedWhiteA10V2.withAlpha ((juce::uint8) 0x0a));
        button->setColour (juce::TextButton::buttonOnColourId, ThemeColours::fixedWhiteA10V2);
        button->setColour (juce::TextButton::textColourOffId, ThemeColours::textPrimary);
        button->setColour (juce::TextButton::textColourOnId, ThemeColours::textPrimary);
    }

    auto& bar = viewport.getVerticalScrollBar();
    // 0x4c is 76 of 255, about 30 percent opacity.
    bar.setColour (juce::ScrollBar::thumbColourId, ThemeColours::textPrimary.withAlpha ((juce::uint8) 0x4c));
    bar.setColour (juce::ScrollBar::trackColourId, ThemeColours::sliderTrack);
    bar.setColour (juce::ScrollBar::backgroundColourId, ThemeColours::fixedTransparent);
    bar.repaint();
}

//==============================================================================
void ColorPanel::localeChanged()
{
    // Away from the message thread the call is posted and runs again there, since components may
    // only be touched on that thread.
    if (postUnlessOnMessageThread (this, [] (ColorPanel& panel) { panel.localeChanged(); }))
        return;

    // Stops a re-entrant call while the texts and the dropdown are being rebuilt. Being static,
    // the flag is shared by all panels, not kept per instance.
    static bool changing = false;
    if (changing)
        return;
    const juce::ScopedValueSetter<bool> guard (changing, true);

    systemTitleLabel.setText (tr ("colorpanel_system_title"), juce::dontSendNotification);
    backgroundHeadingLabel.setText (tr ("colorpanel_background_section"), juce::dontSendNotification);
    titleLabel.setText (tr ("colorpanel_title"), juce::dontSendNotification);
    subtitleLabel.setText (tr ("colorpanel_subtitle"), juce::dontSendNotification);
    presetsHeadingLabel.setText (tr ("colorpanel_theme_presets"), juce::dontSendNotification);

    // Index and attachment state are read before anything is touched. The list is swapped and the
    // index restored while detached, so neither step passes through the parameter attachment; it
    // is attached again only if it was before.
    const auto selected = backgroundStyleDropdown.getSelectedItemIndex();
    const bool attached = backgroundStyleDropdown.isAttached();
    backgroundStyleDropdown.detachFromParameter();
    backgroundStyleDropdown.setItems (buildBackgroundStyleOptions());
    backgroundStyleDropdown.setSelectedItemIndex (selected);
    if (attached)
        backgroundStyleDropdown.attachToParameter (parameters, backgroundStyleParameter);
    backgroundStyleDropdown.setTooltip (tr ("colorpanel_background_style_tooltip"));

    const auto labelsOf = [] (auto& row) {
        return std::pair<juce::Label*, juce::Label*> { &row.getNameLabel(), &row.getDescriptionLabel() };
    };
    // Same order as rowKeys: four colour rows, pastel, backing toggle, then the two bipolar rows.
    // A row moved here without its keys would get another row's texts.
    const std::pair<juce::Label*, juce::Label*> rowLabels[8] { labelsOf (colourRows[0]),  labelsOf (colourRows[1]),
                                                               labelsOf (colourRows[2]),  labelsOf (colourRows[3]),
                                                               labelsOf (pastelRow),      labelsOf (toggleRow),
                                                               labelsOf (bipolarRows[0]), labelsOf (bipolarRows[1]) };
    for (int i = 0; i < 8; ++i)
    {
        rowLabels[i].first->setText (tr (rowKeys[i][0]), juce::dontSendNotification);
        rowLabels[i].second->setText (tr (rowKeys[i][1]), juce::dontSendNotification);
    }
    toggleRow.updateStateText();

    for (int i = 0; i < Theme::numBuiltInThemes; ++i)
        presetCircles[(size_t) i].setTooltip (tr ("colorpanel_factory_preset_tooltip") + " " + juce::String (i + 1));

    const std::pair<HorizontalButton*, const char*> buttons[] { { &undoButton, "colorpanel_undo" },
                                                                { &saveButton, "colorpanel_save" },
                                                                { &doneButton, "colorpanel_done" } };
    // Both states get the same text because these buttons don't toggle.
    for (const auto& [button, key] : buttons)
        button->setStateTexts (tr (key), tr (key));

    resized();
    repaint();
}

//==============================================================================
juce::Button* ColorPanel::presetSequenceButton (int index)
{
    // Treats the two button arrays as one sequence: built-in themes first, then the user slots.
    // The index isn't checked, so callers must stay within 0 to 13.
    if (index < Theme::numBuiltInThemes)
        return &presetCircles[(size_t) index];
    return &userSlotButtons[(size_t) (index - Theme::numBuiltInThemes)];
}

// Centres seven buttons starting at sequence index first. 36 is six gaps of 6 pixels, so circles
// of 34 need 7 * 34 + 36 = 274 pixels. In a narrower area the strip takes the full width and the
// rightmost circles are cut short or end up with no width.
void ColorPanel::layoutPresetRow (juce::Rectangle<int> area, int first, int size)
{
    const int stripWidth = juce::jmin (7 * size + 36, area.getWidth());
    auto strip = juce::Rectangle<int> (area.getX() + (area.getWidth() - stripWidth) / 2,
                                       area.getY() + (area.getHeight() - size) / 2, stripWidth, size);
    for (int i = first; i < first + 7; ++i)
    {
        presetSequenceButton (i)->setBounds (strip.removeFromLeft (juce::jmin (size, strip.getWidth())));
        strip.removeFromLeft (juce::jmin (6, strip.getWidth()));
    }
}

void ColorPanel::resized()
{
    const auto& m = compactLayout ? compactMetrics : normalMetrics;

    viewport.setBounds (getLocalBounds());
    // Compact mode keeps the bar at any height; the normal layout shows it only when the viewport
    // is lower than its content.
    const bool showScrollbar = compactLayout || viewport.getHeight() < scrollbarFreeHeight;
    viewport.setScrollBarsShown (showScrollbar, false, true, false);
    // With the bar hidden the content fits, so an offset left over from a smaller size would only
    // push the top out of view.
    if (! showScrollbar)
        viewport.setViewPosition (0, 0);

    for (int i = 0; i < 4; ++i)
        sectionCards[(size_t) i].setVisible (drawerHosted);
    sectionCards[4].setVisible (false);
    for (auto& card : rowCards)
        card.setVisible (drawerHosted);

    // The bar's thickness is taken off so that the controls don't lie under it.
    const int contentWidth =
        juce::jmax (0, viewport.getWidth() - (showScrollbar ? viewport.getScrollBarThickness() : 0));
    content.setSize (contentWidth, juce::jmax (viewport.getHeight(), m.minimumContentHeight));
    auto area = content.getLocalBounds().reduced (m.margin);

    // 38 pixels leave room for the close button, 30 wide, and a gap of 8.
    systemTitleLabel.setBounds (take (area, m.header).withTrimmedRight (38));
    // Measured from the panel instead of content, matching the button's parent. At a width of 480
    // with a margin of 16 it spans x 434 to 464. It is then raised above the viewport, without
    // taking the focus.
    const auto closeArea = getLocalBounds().reduced (m.margin);
    closeButton.setBounds (closeArea.withLeft (closeArea.getRight() - juce::jmin (30, closeArea.getWidth()))
                               .withHeight (juce::jmin (m.header, closeArea.getHeight())));
    closeButton.toFront (false);

    // Section cards reach halfway into the margin, so the row cards sit inside them and clear of the drawer's edge.
    const int cardInset = m.margin / 2;
    // Captures area by reference: the card reaches from top down to wherever the layout has got
    // to, so it must be called after the section's last take(). In the normal layout the
    // background section starts at y 58 and ends at 125, giving a card 67 high.
    const auto cardFrom = [&area, contentWidth, cardInset] (int top)
    {
        return juce::Rectangle<int> (cardInset, top, juce::jmax (0, contentWidth - 2 * cardInset),
                                     juce::jmax (1, area.getY() - top));
    };

    take (area, m.sectionGap);
    int top = area.getY();
    backgroundHeadingLabel.setBounds (take (area, m.backgroundHeading));
    take (area, m.backgroundHeadingGap);
    backgroundStyleDropdown.setBounds (take (area, m.dropdown));
    sectionCards[0].setBounds (cardFrom (top));

    juce::Component* rows[8] { &colourRows[0], &colourRows[1], &colourRows[2],  &colourRows[3],
                               &pastelRow,     &toggleRow,     &bipolarRows[0], &bipolarRows[1] };
    // Places four rows from index first, each with its card on the same bounds. The gap after the
    // fourth row is taken too, so the section card extends past it by rowGap.
    const auto layoutRowsFrom = [&] (int first)
    {
        for (int i = first; i < first + 4; ++i)
        {
            const auto bounds = take (area, m.row);
            rows[i]->setBounds (bounds);
            rowCards[(size_t) i].setBounds (bounds);
            take (area, m.rowGap);
        }
    };

    take (area, m.sectionGap);
    top = area.getY();
    titleLabel.setBounds (take (area, m.title));
    subtitleLabel.setBounds (take (area, m.subtitle));
    take (area, m.subtitleGap);
    layoutRowsFrom (0);
    sectionCards[1].setBounds (cardFrom (top));

    take (area, m.sectionGap);
    top = area.getY();
    layoutRowsFrom (4);
    sectionCards[2].setBounds (cardFrom (top));

    take (area, m.sectionGap);
    top = area.getY();
    presetsHeadingLabel.setBounds (take (area, m.presetsHeading));
    take (area, m.presetsGap);
    const int s = m.circle;
    auto block = take (area, 2 * s + 6);
    // In the normal layout there is no save button; the delayed save and the one in the destructor
    // store the edits.
    saveButton.setVisible (compactLayout);

    if (! compactLayout)
    {
        const int w = block.getWidth();
        // The undo and done column gets what the circles leave, where 48 is their 36 pixels of
        // gaps plus the 12 between strip and column. With a block 448 wide, 448 - 238 - 48 = 162
        // is limited to 112, leaving 324 for a strip of 274.
        const int side = juce::jmin (juce::jlimit (72, 112, w - 7 * s - 48), w);
        auto column = block.removeFromRight (side);
        block.removeFromRight (juce::jmin (12, block.getWidth()));
        auto lineA = block.removeFromTop (juce::jmin (s, block.getHeight()));
        block.removeFromTop (juce::jmin (6, block.getHeight()));
        auto lineB = block.removeFromTop (juce::jmin (s, block.getHeight()));
        layoutPresetRow (lineA, 0, s);
        layoutPresetRow (lineB, 7, s);
        undoButton.setBounds (column.getX(), lineA.getY(), column.getWidth(), lineA.getHeight());
        doneButton.setBounds (column.getX(), lineB.getY(), column.getWidth(), lineB.getHeight());
        saveButton.setBounds ({});
    }
    else
    {
        auto lineA = block.removeFromTop (juce::jmin (s, block.getHeight()));
        block.removeFromTop (juce::jmin (6, block.getHeight()));
        auto lineB = block.removeFromTop (juce::jmin (s, block.getHeight()));
        layoutPresetRow (lineA, 0, s);
        layoutPresetRow (lineB, 7, s);
        take (area, 8);
        auto buttons = take (area, 32);
        // Three equal buttons with two gaps of 10. For a width of 448 each is 428 / 3 = 142 wide:
        // undo at 0, save at 152 and done at 306. Done is placed from the right edge, so the
        // pixels lost in the division widen the gap before it.
        const int bw = juce::jmax (60, (buttons.getWidth() - 20) / 3);
        auto right = buttons;
        undoButton.setBounds (buttons.removeFromLeft (juce::jmin (bw, buttons.getWidth())));
        buttons.removeFromLeft (juce::jmin (10, buttons.getWidth()));
        saveButton.setBounds (buttons.removeFromLeft (juce::jmin (bw, buttons.getWidth())));
        doneButton.setBounds (right.removeFromRight (juce::jmin (bw, right.getWidth())));
    }
    sectionCards[3].setBounds (cardFrom (top));

    // Keeps the section cards behind the row cards as well as the controls, since both kinds share
    // the same parent.
    for (auto& card : sectionCards)
        card.toBack();
}

// In the drawer the panel draws no background of its own; the section cards outline the groups
// there instead.
void ColorPanel::paint (juce::Graphics& g)
{
    if (! drawerHosted)
        paintPanelBackground (g, getLocalBounds());
}

//==============================================================================
void ColorPanel::showPickerForRow (ColourRow& row)
{
    // At most one picker exists at a time; opening another replaces it.
    closePicker();
    // The picked colour goes through the row, so it takes the same path as an edit made there. The
    // SafePointer makes the callback do nothing once the row is gone.
    picker = std::make_unique<ColourPickerCallout> (
        row.getColour(),
        [safeRow = juce::Component::SafePointer<ColourRow> (&row)] (juce::Colour colour)
        {
            if (safeRow != nullptr)
                safeRow->setColour (colour, true);
        });
    picker->onClose = [this] { closePicker(); };
    addAndMakeVisible (*picker);
    // Centred, and limited so that at least 8 pixels stay free on each side of a small panel. At
    // 480 by 896 it gets its full 280 by 350.
    picker->setBounds (juce::Rectangle<int> (juce::jmin (getWidth() - 16, 280), juce::jmin (getHeight() - 16, 350))
                           .withCentre (getLocalBounds().getCentre()));
    picker->toFront (true);
}

void ColorPanel::closePicker()
{
    if (picker == nullptr)
        return;
    picker->onClose = nullptr;
    removeChildComponent (picker.get());
    picker.reset();
}

//==============================================================================
void ColorPanel::loadUserSlots() { readSlots (Theme::loadColorThemeJson(), userSlots); }

void ColorPanel::saveUserSlots()
{
    // Starts as a copy of the slots in memory, so a slot that turns out empty in the file keeps
    // its last seeds here.
    std::array<UserSlot, 4> fileSlots = userSlots;
    const auto written = Theme::updateColorThemeJson (
        [this, &fileSlots] (juce::var& root)
        {
            // Only slots changed in this panel are written; the others are left as the file has
            // them, and an entry that can't be read as a slot is cleared. If this panel stored U2
            // while another instance stored U4, the file ends up with both, and reading the slots
            // back brings U4 in here.
            Theme::setCurrentSeeds (root, editedSeeds);
            for (int i = 0; i < Theme::numUserSlots; ++i)
            {
                const auto& slot = userSlots[(size_t) i];
                ThemeSeeds held;
                if (slotChanged[(size_t) i])
                    Theme::setUserSlot (root, i, slot.occupied ? &slot.seeds : nullptr);
                else if (! Theme::getUserSlot (root, i, held))
                    Theme::setUserSlot (root, i, nullptr);
            }
            readSlots (root, fileSlots);
        });

    // After a failed write the slots and their changed flags stay as they are, so the next save
    // tries them again.
    if (! written)
        return;
    userSlots = fileSlots;
    slotChanged.fill (false);
    updateUserSlotButtons();
}

// An asterisk marks an occupied slot, such as "U2*". The text is compared first, so a button is
// repainted only when its state has changed.
void ColorPanel::updateUserSlotButtons()
{
    for (int i = 0; i < Theme::numUserSlots; ++i)
    {
        auto& button = userSlotButtons[(size_t) i];
        const auto text = "U" + juce::String (i + 1) + (userSlots[(size_t) i].occupied ? "*" : "");
        if (button.getButtonText() != text)
        {
            button.setButtonText (text);
            button.repaint();
        }
    }
}

// The item ids are the results applyUserSlotMenuResult handles: 1 loads, 2 saves, 3 clears. Zero
// is not used, as JUCE returns it when a menu is dismissed. An empty slot offers only saving.
juce::PopupMenu ColorPanel::buildUserSlotMenu (int slot) const
{
    const auto name = tr ("colorpanel_user_slot_prefix") + " " + juce::String (slot + 1);
    const bool occupied = userSlots[(size_t) slot].occupied;

    juce::PopupMenu menu;
    if (occupied)
        menu.addItem (1, tr ("colorpanel_user_slot_load") + " " + name);
    menu.addItem (2, tr ("colorpanel_user_slot_save_current_to") + " " + name +
                         (occupied ? " " + tr ("colorpanel_user_slot_overwrite_suffix") : juce::String()));
    if (occupied)
    {
        menu.addSeparator();
        menu.addItem (3, tr ("colorpanel_user_slot_clear") + " " + name);
    }
    return menu;
}

void ColorPanel::handleUserSlotClicked (int slot)
{
    if (! juce::isPositiveAndBelow (slot, Theme::numUserSlots))
        return;

    // Another instance may have stored or cleared slots since: the menu offers what the file holds now.
    std::array<UserSlot, 4> fileSlots = userSlots;
    const auto file = Theme::getColorThemeFile();
    // Without a file the copy of the slots in memory stands, so nothing appears to have been
    // cleared.
    if (file != juce::File() && file.existsAsFile())
        readSlots (Theme::loadColorThemeJson(), fileSlots);
    // A slot changed here but not yet written keeps its local state; taking the file's version
    // would lose the change.
    for (int i = 0; i < Theme::numUserSlots; ++i)
        if (! slotChanged[(size_t) i])
            userSlots[(size_t) i] = fileSlots[(size_t) i];
    updateUserSlotButtons();

    auto menu = buildUserSlotMenu (slot);
    menu.setLookAndFeel (&menuLookAndFeel);

    auto& button = userSlotButtons[(size_t) slot];
    const auto screen = button.getScreenBounds();
    // The target is a strip one pixel high along the button's lower edge, so the menu opens from
    // there. Giving it a parent shows the menu inside the editor rather than in a desktop window
    // of its own.
    auto options = juce::PopupMenu::Options()
                       .withTargetScreenArea ({ screen.getX(), screen.getBottom(), screen.getWidth(), 1 })
                       .withParentComponent (getTopLevelComponent())
                       .withMinimumWidth (170)
                       .withMaximumNumColumns (1);
    // The call returns at once and the result arrives later, when the panel may already be
    // deleted; hence the SafePointer and the slot passed by value.
    menu.showMenuAsync (options,
                        [safe = juce::Component::SafePointer<ColorPanel> (this), slot] (int result)
                        {
                            if (safe != nullptr)
                                safe->applyUserSlotMenuResult (slot, result);
                        });
}

void ColorPanel::applyUserSlotMenuResult (int slot, int result)
{
    if (! juce::isPositiveAndBelow (slot, Theme::numUserSlots))
        return;
    auto& entry = userSlots[(size_t) slot];

    if (result == 1)
    {
        // Checked again because the slot may have changed while the menu was open.
        if (! entry.occupied)
            return;
        // Loading follows the same steps as a built-in preset, so it can be undone.
        editedSeeds = entry.seeds;
        syncRowsFromSeeds();
        applyEditedSeeds (true);
    }
    else if (result == 2 || result == 3)
    {
        // Clearing only drops the occupied flag. Both cases mark the slot as changed before
        // saving, since saveUserSlots would otherwise leave the file's entry in place. The write
        // happens at once instead of after the delay.
        if (result == 2)
            entry.seeds = editedSeeds;
        entry.occupied = result == 2;
        slotChanged[(size_t) slot] = true;
        updateUserSlotButtons();
        saveUserSlots();
    }
}

//==============================================================================
void ColorPanel::registerDemoTargets (TargetRegistry& registry)
{
    // The registered callbacks may be called after the panel is gone, so they hold a SafePointer
    // instead of this.
    const juce::Component::SafePointer<ColorPanel> safe (this);
    registry.registerPanel (TargetIds::panelColor, this, {});
    registry.registerButton (TargetIds::buttonColorClose, &closeButton,
                             [safe]
                             {
                                 if (safe != nullptr && safe->onClose)
                                     safe->onClose();
                             },
                             {});
    registry.registerControl (TargetIds::controlColorBackgroundStyle, &backgroundStyleDropdown,
                              backgroundStyleParameter, {}, "slider");

    // Builds a trigger that looks its button up in the live panel when it runs and clicks it, so a
    // demo takes the same onClick path as the user.
    const auto clickOf = [safe] (std::function<juce::Button*(ColorPanel&)> find)
    {
        return [safe, find]
        {
            if (safe != nullptr)
                if (auto* button = find (*safe))
                    button->triggerClick();
        };
    };

    registry.registerButton (TargetIds::buttonColorUndo, &undoButton,
                             clickOf ([] (ColorPanel& p) { return &p.undoButton; }), {});
    registry.registerButton (TargetIds::buttonColorSave, &saveButton,
                             clickOf ([] (ColorPanel& p) { return &p.saveButton; }), {});
    registry.registerButton (TargetIds::buttonColorDone, &doneButton,
                             clickOf ([] (ColorPanel& p) { return &p.doneButton; }), {});

    for (int i = 0; i < 14; ++i)
    {
        TargetRegistry::Target target;
        target.component = presetSequenceButton (i);
        target.trigger = clickOf ([i] (ColorPanel& p) { return p.presetSequenceButton (i); });
        target.kind = "button";
        target.code = 4;
        // Numbering starts at 1 in both groups: index 0 is factory preset 1, and index
        // numBuiltInThemes is user slot 1.
        const auto id = i < Theme::numBuiltInThemes
                            ? TargetIds::buttonColorFactoryPreset + juce::String (i + 1)
                            : TargetIds::buttonColorUserSlot + juce::String (i - Theme::numBuiltInThemes + 1);
        registry.setTarget (id, target);
    }
}
