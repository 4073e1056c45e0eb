/*
 * Builds a page with three columns of controls bound to the crossfeed parameters, next to three
 * graphs of the response they produce, and can give the whole space to an analysis host instead.
 * The constructor creates the controls, then the bindings, and finishes with one full refresh.
 * After that a parameter change only raises an atomic flag, on whatever thread it arrives; a timer
 * tick takes the flag and has the dimmed knobs, button captions and curves recomputed from the
 * current parameter values. Layout runs through resized, which chooses between the two modes, and
 * language and mode changes move themselves to the message thread before touching a component.
 */
#include "ui/panels/CrossfeedPanel.h"

#include "core/NEVOLimiterAudioProcessor.h"
#include "dsp/CrossfeedParameterTable.h"
#include "ui/foundation/InterfaceFonts.h"
#include "ui/foundation/LanguageTexts.h"
#include "ui/foundation/MessageThreadPost.h"
#include "ui/foundation/ThemeColours.h"
#include "ui/panels/CrossfeedPanelTexts.h"

namespace
{
// The values are indices into columns and into the title arrays, so a change of order has to be
// made in all of them.
enum ColumnIndex
{
    crossfeedColumn = 0,
    enhancementColumn,
    autoGainColumn
};

// A knob's range and step are its parameter's row; the rest is the page's.
struct KnobLayout
{
    // A reference into the shared table and not a copy, so range and step have a single source.
    const CrossfeedParameterRow& row;
    // The caption is what the knob is built with; localeChanged then replaces it with the
    // translation of key.
    const char* caption;
    const char* key;
    int decimals;
    ColumnIndex column;

    constexpr const char* id() const noexcept { return row.id.text(); }
};

// Finds the table row for an id by linear search. It returns a reference to the table's own
// element, which KnobLayout keeps.
constexpr const CrossfeedParameterRow& crossfeedKnobRow (ParameterIdentifier id)
{
    for (const auto& row : crossfeedParameterRows)
        if (row.id == id)
            return row;
    // knobLayouts is constexpr, and a throw cannot be part of a constant expression. An id that is
    // not in the table therefore stops the build and never reaches the running program.
    throw "not a crossfeed parameter";
}

// In the order they are built.
constexpr KnobLayout knobLayouts[] {
    { crossfeedKnobRow (ParamId::cfFeedbackDb), "FEEDBACK", "crossfeedpanel_feedback", 2, crossfeedColumn },
    { crossfeedKnobRow (ParamId::cfWetDry), "WET/DRY", "crossfeedpanel_wet_dry", 2, enhancementColumn },
    { crossfeedKnobRow (ParamId::cfBoostDb), "BOOST", "crossfeedpanel_boost", 2, crossfeedColumn },
    { crossfeedKnobRow (ParamId::cfCutoff), "CUTOFF", "crossfeedpanel_cutoff", 2, crossfeedColumn },
    { crossfeedKnobRow (ParamId::cfFocus), "FOCUS", "crossfeedpanel_focus", 2, enhancementColumn },
    { crossfeedKnobRow (ParamId::cfWidth), "WIDTH", "crossfeedpanel_width", 2, enhancementColumn },
    { crossfeedKnobRow (ParamId::cfHighShelf), "HIGH SHELF", "crossfeedpanel_high_shelf", 2, crossfeedColumn },
    { crossfeedKnobRow (ParamId::cfPeakSmoother), "PEAK SMOOTHER", "crossfeedpanel_peak_smoother", 3, autoGainColumn },
    { crossfeedKnobRow (ParamId::cfRmsSmoother), "RMS SMOOTHER", "crossfeedpanel_rms_smoother", 3, autoGainColumn },
    { crossfeedKnobRow (ParamId::cfLimiterRelease), "RELEASE", "crossfeedpanel_limiter_release", 3, autoGainColumn },
};

// These ids stand for the title rows inside the columns; setLayoutOrder has to be given the same
// ones.
const char* const columnTitleIds[] { "cf_column_crossfeed_label", "cf_column_enhancement_label",
                                     "cf_column_auto_gain_label" };
const char* const columnTitleCaptions[] { "CROSSFEED", "ENHANCEMENT", "AUTO GAIN" };
const char* const columnTitleKeys[] { "crossfeedpanel_column_crossfeed", "crossfeedpanel_column_enhancement",
                                      "crossfeedpanel_column_auto_gain" };
// Combined, high, low: the curve colours in refreshTheme and the curves in updateResponseGraphs
// are listed in the same order and matched by index alone.
const char* const legendKeys[] { "crossfeedpanel_graph_combined", "crossfeedpanel_graph_high",
                                 "crossfeedpanel_graph_low" };

const char* const regulateKey = "crossfeedpanel_regulate";
const char* const filterEnableKey = "crossfeedpanel_filter_enable";
// The position of a key is the parameter value it stands for: 0, 1 or 2.
const char* const targetRateKeys[] { "crossfeedpanel_os_off", "crossfeedpanel_os_mid", "crossfeedpanel_os_high" };

constexpr float inactiveAlpha = 0.35f;

// Returns the value in the parameter's own units, converted from the normalised 0 to 1 form. The
// fallback is used only when the tree has no such parameter.
double getParameterValueOr (const juce::AudioProcessorValueTreeState& tree, const juce::String& id, double fallback)
{
    if (auto* parameter = tree.getParameter (id))
        return parameter->convertFrom0to1 (parameter->getValue());
    return fallback;
}

// Adds a fixed 15 and 6 pixels between neighbouring rows. The auto gain column has rows of 360 in
// total and four gaps, so 15 + 360 + 24 = 399. An empty list gives 15, as the gap count is kept
// from going below zero.
int computeColumnHeight (std::initializer_list<int> rowHeights)
{
    int sum = 15;
    for (auto h : rowHeights)
        sum += h;
    return sum + 6 * juce::jmax (0, (int) rowHeights.size() - 1);
}

// The tallest of the three columns, which is why resized uses it alone to decide whether the page
// scrolls.
const int crossfeedColumnHeight = 545;
const int columnScrollBarThickness = 8;
// The heights follow the column's layout order, title first, and come to 466. A row added to the
// column needs its height added here too.
const int enhancementColumnHeight = computeColumnHeight ({ 20, 100, 30, 30, 100, 100, 30 }) + 5;
const int autoGainColumnHeight = computeColumnHeight ({ 20, 40, 100, 100, 100 });

// Accepts null, since findKnob returns that for an id without a knob. Both states set every
// property, so calls can be repeated in any order.
void setKnobActive (RotaryKnobContainer* knob, bool on)
{
    if (knob == nullptr)
        return;
    knob->setEnabled (on);
    knob->setAlpha (on ? 1.0f : inactiveAlpha);
    knob->getValueLabel().setAlpha (on ? 1.0f : inactiveAlpha);
    knob->getTitleLabel().setAlpha (1.0f);
}

void styleResponseLegendLabel (juce::Label& label, const juce::String& text)
{
    label.setText (text, juce::dontSendNotification);
    label.setJustificationType (juce::Justification::centredLeft);
    label.setFont (makeFont (12.0f, true));
    label.setInterceptsMouseClicks (false, false);
}

} // namespace

//==============================================================================
const juce::StringArray& CrossfeedPanel::getListenedParameterIds()
{
    static const juce::StringArray ids = []
    {
        juce::StringArray result;
        for (const auto& row : crossfeedParameterRows)
            if (row.shownOnPage)
                result.add (row.id);
        return result;
    }();
    return ids;
}

CrossfeedPanel::CrossfeedPanel (juce::AudioProcessorValueTreeState& tree, NEVOLimiterAudioProcessor& p,
                                std::function<double()> source)
    : RoundedPanelBase (15.0f), crossfeedTree (tree), processor (p), sampleRateSource (std::move (source))
{
    LocaleManager::getInstance().addListener (this);
    // Registered before the controls exist, which works because parameterChanged only raises a
    // flag and touches no component.
    for (const auto& id : getListenedParameterIds())
        if (crossfeedTree.getParameter (id) != nullptr)
            crossfeedTree.addParameterListener (id, this);

    setOutlineThickness (1.4f);
    setFillTransparent (true);
    setLookAndFeel (&lookAndFeel);

    for (auto& column : columns)
    {
        column = std::make_unique<InnerColumnComponent>();
        column->setTopDown (true);
    }
    for (int i = 0; i < numGraphs; ++i)
    {
        styleResponseLegendLabel (legendLabels[(size_t) i], tr (legendKeys[i]));
        auto graph = std::make_unique<FilterGraphPanel> (crossfeedTree, nullptr, true, false);
        graph->setChannelsVisible (true, false);
        graphs[(size_t) i] = std::move (graph);
    }
    // The holder is a member, so the viewport is told not to delete it. The columns are children
    // of the holder but are owned by the panel.
    columnViewport.setViewedComponent (&columnHolder, false);
    columnViewport.setScrollBarsShown (true, false);
    columnViewport.setScrollBarThickness (columnScrollBarThickness);
    columnViewport.getVerticalScrollBar().setLookAndFeel (&columnScrollLook);
    addAndMakeVisible (columnViewport);
    for (auto& column : columns)
        columnHolder.addAndMakeVisible (*column);
    for (auto& label : legendLabels)
        addAndMakeVisible (label);
    for (auto& graph : graphs)
        addAndMakeVisible (*graph);

    analysisHost = std::make_unique<PostDSPEQGraphHost> (processor.getMainParameters(), processor,
                                                         PostDSPEQGraphHost::ButtonLayout::innerColumn);
    addChildComponent (*analysisHost); // shown, with its view, in the dashboard mode only
    analysisHost->setViewTimersPaused (true);

    for (int i = 0; i < 3; ++i)
    {
        // addRowComponent gets a plain pointer and the panel keeps the title, whereas addToggle
        // and addKnob are handed the ownership.
        columnTitles[(size_t) i] = std::make_unique<LabelComponent> (columnTitleCaptions[i]);
        columnTitles[(size_t) i]->setTextColour (ThemeColours::accentPrimary);
        columns[(size_t) i]->addRowComponent (columnTitles[(size_t) i].get(), columnTitleIds[i], 20);
    }

    auto& crossfeed = *columns[crossfeedColumn];
    auto& enhancement = *columns[enhancementColumn];
    auto& autoGain = *columns[autoGainColumn];

    regulateToggle = createToggle (ParamId::cfRegulate, "REGULATE", autoGain);
    createStateButton (approachButton, ParamId::cfApproach,
                       { "crossfeedpanel_approach_modern", "crossfeedpanel_approach_classic" }, enhancement);
    filterEnableToggle = createToggle (ParamId::cfEnableFc, "FILTER ENABLE", crossfeed);
    createStateButton (warpButton, ParamId::cfLegacyWarping,
                       { "crossfeedpanel_warping_v2", "crossfeedpanel_warping_v1" }, enhancement);
    // Only a pointer is kept beside each id; the knob itself belongs to its column and is valid as
    // long as the column is.
    for (const auto& knob : knobLayouts)
        knobs.emplace_back (knob.id(), createKnob (knob.id(), knob.caption, knob.row.start, knob.row.end,
                                                   knob.row.interval, knob.decimals, *columns[(size_t) knob.column]));

    targetRateDropDown = std::make_unique<RoundedDropDownContainer>();
    targetRateDropDown->setFontHeight (13.0f);
    enhancement.addRowComponent (targetRateDropDown.get(), ParamId::cfTargetSampleRate, 30);

    // This order decides what is seen from top to bottom, so the order of creation above is free.
    // The ids have to be those the rows were added with.
    crossfeed.setLayoutOrder ({ columnTitleIds[0], ParamId::cfFeedbackDb, ParamId::cfCutoff, ParamId::cfBoostDb,
                                ParamId::cfEnableFc, ParamId::cfHighShelf });
    enhancement.setLayoutOrder ({ columnTitleIds[1], ParamId::cfWetDry, ParamId::cfApproach, ParamId::cfLegacyWarping,
                                  ParamId::cfFocus, ParamId::cfWidth, ParamId::cfTargetSampleRate });
    autoGain.setLayoutOrder ({ columnTitleIds[2], ParamId::cfRegulate, ParamId::cfPeakSmoother, ParamId::cfRmsSmoother,
                               ParamId::cfLimiterRelease });

    // The list is filled and the current item selected before the binding exists, so neither step
    // passes through it to the parameter.
    refreshTargetRateItems();
    if (auto* parameter = findParameter (ParamId::cfTargetSampleRate))
        comboAttachment = std::make_unique<ComboBoxParameterBinding> (*parameter, targetRateDropDown->getComboBox(),
                                                                      crossfeedTree.undoManager);

    // From here on the methods use the controls without null checks, so all of them have to be
    // built by now.
    refreshTheme();
    localeChanged();
    updateDependentControlStates();
    updateResponseGraphs();
    setControlsVisible (true);
    startTimer (refreshIntervalMs);
}

CrossfeedPanel::~CrossfeedPanel()
{
    // Timer and listeners go first, so that no callback starts while the parts it uses are being
    // taken down.
    stopTimer();
    LocaleManager::getInstance().removeListener (this);
    for (const auto& id : getListenedParameterIds())
        if (crossfeedTree.getParameter (id) != nullptr)
            crossfeedTree.removeParameterListener (id, this);

    // The bindings refer to the controls and have to go while those still exist.
    comboAttachment.reset();
    sliderAttachments.clear();
    buttonAttachments.clear();
    // A component must not keep pointing at a look that is destroyed before it, so the looks are
    // detached explicitly.
    columnViewport.getVerticalScrollBar().setLookAndFeel (nullptr);
    for (auto& column : columns)
        column->setLookAndFeel (nullptr);
    setLookAndFeel (nullptr);
}

juce::RangedAudioParameter* CrossfeedPanel::findParameter (const juce::String& id) const
{
    return crossfeedTree.getParameter (id);
}

// Null means that the id belongs to no knob; applyTooltips uses that to go on to the other
// controls.
RotaryKnobContainer* CrossfeedPanel::findKnob (const juce::String& parameterId) const
{
    for (const auto& [id, knob] : knobs)
        if (id == parameterId)
            return knob;
    return nullptr;
}

// The column ends up owning the toggle and the caller gets a borrowed pointer. If the tree lacks
// the parameter, the toggle is still built but has no binding.
ToggleButtonContainer* CrossfeedPanel::createToggle (const juce::String& id, const juce::String& caption,
                                                     InnerColumnComponent& column)
{
    auto toggle = std::make_unique<ToggleButtonContainer> (caption);
    toggle->setLayoutStyle (8);
    toggle->resized();
    toggle->repaint();
    if (auto* parameter = findParameter (id))
        buttonAttachments.push_back (
            std::make_unique<ButtonParameterBinding> (*parameter, toggle->toggle, crossfeedTree.undoManager));
    // Taken before the move, which leaves the unique_ptr empty.
    auto* raw = toggle.get();
    column.addToggle (std::move (toggle), id);
    return raw;
}

// Unlike createToggle, this leaves ownership with the panel, through the unique_ptr passed in, and
// gives the column only a pointer.
void CrossfeedPanel::createStateButton (std::unique_ptr<HorizontalButton>& button, const juce::String& id,
                                        const StateButtonTexts& texts, InnerColumnComponent& column)
{
    button = std::make_unique<HorizontalButton> (id);
    button->setClickingTogglesState (true);
    button->setFontHeight (14.0f);
    button->setStateTexts (tr (texts.offKey), tr (texts.onKey));
    auto* raw = button.get();
    // The safe pointer turns null when the panel is deleted. The panel owns the button, so that
    // one check also covers raw.
    button->onClick = [safe = juce::Component::SafePointer<CrossfeedPanel> (this), raw]
    {
        if (safe != nullptr)
            safe->showStateText (*raw);
    };
    if (auto* parameter = findParameter (id))
    {
        // Values above 0.5 count as on. The state is set silently and before the binding is made,
        // so it does not count as an edit.
        button->setSelected (getParameterValueOr (crossfeedTree, id, 0.0) > 0.5, juce::dontSendNotification);
        buttonAttachments.push_back (
            std::make_unique<ButtonParameterBinding> (*parameter, *button, crossfeedTree.undoManager));
    }
    column.addRowComponent (button.get(), id, 30);
}

// Works as createToggle does: the column owns the knob and the returned pointer is borrowed. The
// step limits which values can be set, while decimals only affects how they are shown.
RotaryKnobContainer* CrossfeedPanel::createKnob (const juce::String& id, const juce::String& caption, double minimum,
                                                 double maximum, double step, int decimals,
                                                 InnerColumnComponent& column)
{
    auto knob = std::make_unique<RotaryKnobContainer> (caption);
    knob->setRange (minimum, maximum, step);
    knob->setNumDecimalPlaces (decimals);
    knob->slider.setNumDecimalPlacesToDisplay (decimals);
    knob->setTextValueSuffix ({});
    if (auto* parameter = findParameter (id))
        sliderAttachments.push_back (
            std::make_unique<SliderParameterBinding> (*parameter, knob->slider, crossfeedTree.undoManager));
    auto* raw = knob.get();
    column.addKnob (std::move (knob), id);
    return raw;
}

void CrossfeedPanel::showStateText (HorizontalButton& button)
{
    // setSelected re-applies the caption of the current state without changing it.
    button.setSelected (button.getToggleState(), juce::dontSendNotification);
}

//==============================================================================
void CrossfeedPanel::resized()
{
    const int W = getWidth(), H = getHeight();

    // The host takes the width but for margins: at 600 it starts at 15 and is 575 wide. Its timers
    // resume only now that it is visible.
    if (dashboardMode)
    {
        setControlsVisible (false);
        auto& host = *analysisHost;
        const int left = juce::jmin (W, 5);
        host.setVisible (true);
        host.setBounds (left + 10, 7, juce::jmax (0, W - left - 20), juce::jmax (0, H - 7));
        host.toFront (false);
        host.setViewTimersPaused (false);
        // Reopens the view that was showing when the mode was left, unless one is already open; a
        // negative pausedView means there is none. It is cleared afterwards, so a later resize
        // does not bring back a view the user has closed.
        if (pausedView >= 0 && ! host.isViewShown())
            host.toggleView (pausedView);
        pausedView = -1;
        return;
    }

    const int hAvail = juce::jmax (0, H - 7);
    setControlsVisible (true);
    // Hidden, its views' timers are stopped; the view comes back with the host.
    if (analysisHost->isViewShown())
    {
        // Remembered before hiding, while the host still knows its active view. Later resizes find
        // no view shown and leave the stored one alone.
        pausedView = analysisHost->getActiveView();
        analysisHost->hideActiveView();
    }
    analysisHost->setVisible (false);
    analysisHost->setViewTimersPaused (true);

    // 305 is the left margin of 5 plus three columns of 100. In a narrower panel the last columns
    // shrink first: at 250 they get 100, 100 and 45.
    const int L = juce::jmin (W, 305);
    int x = juce::jmin (L, 5);
    int rest = L - x;
    const int heights[] { crossfeedColumnHeight, juce::jmax (0, enhancementColumnHeight),
                          juce::jmax (0, autoGainColumnHeight) };
    for (size_t i = 0; i < columns.size(); ++i)
    {
        const int w = juce::jmin (rest, 100);
        columns[i]->setBounds (x, 0, w, heights[i]);
        rest -= w;
        x += w;
    }
    // Lower than the columns, the page scrolls them; the bar lies in the gap before the graphs.
    const bool scrolls = hAvail < crossfeedColumnHeight;
    // The holder is only made taller than the viewport when scrolling is needed, then 545 + 7 =
    // 552; otherwise it fits exactly and no bar is wanted.
    columnHolder.setSize (L, scrolls ? crossfeedColumnHeight + 7 : hAvail);
    // At full width this ends at 305 + 8 + 1 = 314, one pixel before the graphs begin at 315.
    columnViewport.setBounds (0, 7, juce::jmin (W, L + columnScrollBarThickness + 1), hAvail);

    const int a = juce::jmax (0, W - L - 20);
    const int h = juce::jmin (juce::jmax (hAvail, 0), 545);
    // Below this size the graphs and their legends are hidden together and the columns stand
    // alone.
    const bool showGraphs = a >= 140 && h >= 210;
    for (int i = 0; i < numGraphs; ++i)
    {
        legendLabels[(size_t) i].setVisible (showGraphs);
        graphs[(size_t) i]->setVisible (showGraphs);
    }
    if (! showGraphs)
        return;

    const int gx = L + 10;
    // The 20 is the two gaps of 10 between three graphs. With h at 545 each row gets 175; with h
    // at 300 the first two get 93 and the last takes the remaining 94, so rounding loses no pixel.
    const int r = (h - 20) / 3;
    int y = 7;
    int left = h;
    for (int i = 0; i < numGraphs; ++i)
    {
        int rowHeight = i < numGraphs - 1 ? juce::jmin (left, r) : left;
        left -= rowHeight;
        // Legend and gap take up to 20 pixels of the row and the graph gets the rest, 155 of 175.
        // The minimums keep every height from going negative.
        const int labelHeight = juce::jmin (rowHeight, 18);
        legendLabels[(size_t) i].setBounds (gx, y, a, labelHeight);
        const int gap = juce::jmin (rowHeight - labelHeight, 2);
        graphs[(size_t) i]->setBounds (gx, y + labelHeight + gap, a, rowHeight - labelHeight - gap);
        y += rowHeight;
        if (i < numGraphs - 1)
        {
            const int between = juce::jmin (left, 10);
            left -= between;
            y += between;
        }
    }
}

// Hides everything, but shows only the columns: whether there is room for graphs and legends is
// for resized to decide afterwards.
void CrossfeedPanel::setControlsVisible (bool visible)
{
    columnViewport.setVisible (visible);
    for (auto& column : columns)
        column->setVisible (visible);
    if (visible)
        return;
    for (auto& label : legendLabels)
        label.setVisible (false);
    for (auto& graph : graphs)
        graph->setVisible (false);
}

void CrossfeedPanel::updateDependentControlStates()
{
    // The high shelf knob works only with the filter enabled, and the two smoothers and the
    // release only with regulation on. A missing parameter counts as off.
    const bool manualFilter = getParameterValueOr (crossfeedTree, ParamId::cfEnableFc, 0.0) > 0.5;
    const bool regulate = getParameterValueOr (crossfeedTree, ParamId::cfRegulate, 0.0) > 0.5;
    setKnobActive (findKnob (ParamId::cfHighShelf), manualFilter);
    for (const auto id : { ParamId::cfPeakSmoother, ParamId::cfRmsSmoother, ParamId::cfLimiterRelease })
        setKnobActive (findKnob (id), regulate);
}

void CrossfeedPanel::refreshTargetRateItems()
{
    juce::StringArray texts;
    for (const auto* key : targetRateKeys)
        texts.add (tr (key));

    // The first call fills the list; later ones, after a change of language, only rename what is
    // there.
    if (targetRateDropDown->getComboBox().getNumItems() > 0)
        targetRateDropDown->renameItems (texts);
    else
        targetRateDropDown->setItems (texts);

    const auto index = (int) getParameterValueOr (crossfeedTree, ParamId::cfTargetSampleRate, 0.0);
    // A value outside the list selects nothing and leaves the selection as it is.
    if (juce::isPositiveAndBelow (index, targetRateDropDown->getComboBox().getNumItems()))
        targetRateDropDown->setSelectedItemIndex (index);
}

void CrossfeedPanel::applyTooltips()
{
    auto& mainTree = processor.getMainParameters();
    for (const auto& entry : crossfeedtexts::tooltips)
    {
        // Tooltip texts are resolved against the processor's main parameters and not the crossfeed
        // tree that the controls are bound to.
        const auto text = localizedTooltipText (entry.texts, mainTree);
        const juce::String id (entry.parameterId);
        if (auto* knob = findKnob (id))
            knob->setTooltip (text);
        else if (id == ParamId::cfEnableFc)
            filterEnableToggle->setTooltip (text);
        else if (id == ParamId::cfRegulate)
            regulateToggle->setTooltip (text);
        else if (id == ParamId::cfApproach)
            approachButton->setTooltip (text);
        else if (id == ParamId::cfLegacyWarping)
            warpButton->setTooltip (text);
        else if (id == ParamId::cfTargetSampleRate)
            targetRateDropDown->setTooltip (text);
    }
}

void CrossfeedPanel::localeChanged()
{
    // On another thread the call is posted and this one ends here; the posted call then runs the
    // rest on the message thread.
    if (postUnlessOnMessageThread (this, [] (CrossfeedPanel& panel) { panel.localeChanged(); }))
        return;

    for (int i = 0; i < numGraphs; ++i)
        legendLabels[(size_t) i].setText (tr (legendKeys[i]), juce::dontSendNotification);
    for (int i = 0; i < 3; ++i)
        columnTitles[(size_t) i]->setText (tr (columnTitleKeys[i]));
    regulateToggle->setLabelText (tr (regulateKey));
    filterEnableToggle->setLabelText (tr (filterEnableKey));
    approachButton->setStateTexts (tr ("crossfeedpanel_approach_modern"), tr ("crossfeedpanel_approach_classic"));
    warpButton->setStateTexts (tr ("crossfeedpanel_warping_v2"), tr ("crossfeedpanel_warping_v1"));
    // New state texts are followed by a re-selection, which puts the caption for the current state
    // on the button.
    showStateText (*approachButton);
    showStateText (*warpButton);
    for (const auto& entry : knobLayouts)
        if (auto* knob = findKnob (entry.id()))
            knob->setLabelText (tr (entry.key));
    refreshTargetRateItems();
    applyTooltips();
    repaint();
}

void CrossfeedPanel::refreshTheme()
{
    for (auto& label : legendLabels)
    {
        label.setColour (juce::Label::textColourId, ThemeColours::accentPrimary);
        label.setColour (juce::Label::backgroundColourId, juce::Colours::transparentBlack);
    }
    for (auto& title : columnTitles)
        title->setTextColour (ThemeColours::accentPrimary);

    // The order is that of legendKeys, so each curve has the colour meant for its legend.
    const juce::Colour curveColours[] { ThemeColours::responseCurveCombined, ThemeColours::responseCurveHigh,
                                        ThemeColours::responseCurveLow };
    for (int i = 0; i < numGraphs; ++i)
    {
        graphs[(size_t) i]->setCurveColours (curveColours[i], curveColours[i]);
        graphs[(size_t) i]->repaint();
    }
    repaint();
}

//==============================================================================
CrossfeedResponseSettings CrossfeedPanel::currentResponseSettings() const
{
    CrossfeedResponseSettings settings;
    // An empty std::function throws when called, so it is tested first. A rate of zero or less is
    // replaced as well, so the computation always gets a positive rate.
    const auto rate = sampleRateSource ? sampleRateSource() : 0.0;
    settings.sampleRate = rate > 0.0 ? rate : 48000.0;
    settings.cutoffHz = getParameterValueOr (crossfeedTree, ParamId::cfCutoff, 700.0);
    settings.highShelfHz = getParameterValueOr (crossfeedTree, ParamId::cfHighShelf, 950.0);
    settings.feedbackDb = getParameterValueOr (crossfeedTree, ParamId::cfFeedbackDb, 6.0);
    settings.boostDb = getParameterValueOr (crossfeedTree, ParamId::cfBoostDb, 2.0);
    settings.enableFc = getParameterValueOr (crossfeedTree, ParamId::cfEnableFc, 1.0) > 0.5;
    settings.approach = getParameterValueOr (crossfeedTree, ParamId::cfApproach, 1.0) > 0.5;
    settings.legacyWarping = getParameterValueOr (crossfeedTree, ParamId::cfLegacyWarping, 0.0) > 0.5;
    settings.targetSampleRate =
        juce::roundToInt (getParameterValueOr (crossfeedTree, ParamId::cfTargetSampleRate, 1.0));
    return settings;
}

void CrossfeedPanel::updateResponseGraphs()
{
    // Gives up unless every graph exists, as the loop at the end uses all of them.
    for (auto& graph : graphs)
        if (graph == nullptr)
            return;

    auto response = computeCrossfeedResponse (currentResponseSettings());
    // These point into response, so they are valid only until this method returns.
    const std::vector<float>* curves[] { &response.combined, &response.high, &response.low };
    for (int i = 0; i < numGraphs; ++i)
        graphs[(size_t) i]->setTargetCorrectionCurve (response.frequencies, *curves[i], *curves[i],
                                                      "Target Correction");
}

void CrossfeedPanel::parameterChanged (const juce::String&, float)
{
    // Any thread, the audio thread included: no allocation, no lock; the timer does the work.
    refreshPending.store (true, std::memory_order_release);
}

void CrossfeedPanel::timerCallback()
{
    // Reads and clears the flag in one step, so a change arriving just after it sets the flag
    // again and is seen at the next tick. Fifty changes between two ticks cost one refresh.
    if (refreshPending.exchange (false, std::memory_order_acq_rel))
        handleParameterChange();
}

// From now on this panel's timer no longer collects the flag, so a raised flag waits until outside
// code triggers the refresh.
void CrossfeedPanel::useOwnerTick() { stopTimer(); }

// Touches components, so it belongs on the message thread. It rereads all values and does not need
// to know which parameter changed.
void CrossfeedPanel::handleParameterChange()
{
    ++refreshCount;
    updateDependentControlStates();
    showStateText (*approachButton);
    showStateText (*warpButton);
    updateResponseGraphs();
}

void CrossfeedPanel::setDashboardModeEnabled (bool enabled)
{
    if (postUnlessOnMessageThread (this,
                                   [enabled] (CrossfeedPanel& panel) { panel.setDashboardModeEnabled (enabled); }))
        return;
    // Setting the same mode again costs no layout and leaves the counter alone.
    if (enabled == dashboardMode)
        return;

    dashboardMode = enabled;
    ++dashboardLayoutCount;
    // Called directly because the size has not changed and JUCE would not call it. The mode is
    // stored first, since resized chooses its branch by it.
    resized();
    repaint();
}
