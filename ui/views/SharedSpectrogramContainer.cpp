/*
 * Shows a spectrogram with two layers of controls over it: a settings overlay opened by the gear
 * button, and a small 3D view card that fades in while the mouse is over the container. Samples
 * come in through pumpSamples and go straight to the spectrogram view. Drop-downs and sliders are
 * bound to plug-in parameters, and some drop-downs also push their choice to the view through a
 * change handler. The constructor builds the controls, binds them and only then lays them out,
 * because the layout code uses the buttons, panels and rows without null checks. A timer drives
 * the card's fade, and it stops while the container is hidden.
 */
#include "core/MainParameterTable.h"
#include "ui/views/SharedSpectrogramContainer.h"

#include "dsp/AnalysisWorkerThread.h"

#include "core/StateChunkReader.h"
#include "ui/foundation/ViewBackground.h"
#include "ui/foundation/InterfaceFonts.h"
#include "ui/foundation/ThemeColours.h"

#include <cmath>

namespace
{
const char* const spectrogramGearIcon =
    R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 24 24"><path fill="#ffffff" fill-rule="evenodd" d="M10.3 2h3.4l.5 2.6a7.6 7.6 0 0 1 1.9 1.1l2.5-.9 1.7 2.9-2 1.7a7.7 7.7 0 0 1 0 2.2l2 1.7-1.7 2.9-2.5-.9a7.6 7.6 0 0 1-1.9 1.1l-.5 2.6h-3.4l-.5-2.6a7.6 7.6 0 0 1-1.9-1.1l-2.5.9-1.7-2.9 2-1.7a7.7 7.7 0 0 1 0-2.2l-2-1.7 1.7-2.9 2.5.9a7.6 7.6 0 0 1 1.9-1.1zM12 8.6a3.4 3.4 0 1 0 0 6.8 3.4 3.4 0 0 0 0-6.8z"/></svg>)";
const char* const spectrogramCloseIcon =
    R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 24 24"><path fill="none" stroke="#ffffff" stroke-width="2.4" stroke-linecap="round" d="M6 6l12 12M18 6L6 18"/></svg>)";

// Captions stay white whatever the theme.
const juce::Colour settingsCaptionColour { 0xffffffff };

// The position in this table is the setting index used throughout: captionKeys, comboParameterIds,
// settingItems, settingBoxes, settingLabels and the switch in installHandler must all keep the
// same order. A new setting has to be added to each of them at the same position.
const char* const captionKeys[SharedSpectrogramContainer::numSettings] = {
    "spectrogram_setting_fft_size",   "spectrogram_setting_window",    "spectrogram_setting_average",
    "spectrogram_setting_release",    "spectrogram_setting_history",   "spectrogram_setting_slices",
    "spectrogram_setting_fade",       "spectrogram_setting_intensity", "spectrogram_setting_db_floor",
    "spectrogram_setting_projection", "spectrogram_setting_placement"
};

// Same order as captionKeys. Attachment slots do not follow this order; see comboOrder in
// setupSettingsOverlay.
const ParameterIdentifier comboParameterIds[11] = { ParamId::spectrogramFftSize,   ParamId::spectrogramWindowType,
                                                    ParamId::spectrogramAveraging, ParamId::spectrogramRelease,
                                                    ParamId::spectrogramHistory,   ParamId::spectrogramSlices,
                                                    ParamId::spectrogramFade,      ParamId::spectrogramIntensity,
                                                    ParamId::spectrogramDbFloor,   ParamId::spectrogramProjection,
                                                    ParamId::spectrogramPlacement };

// Row order for the view card: it must match rowCaptionKeys and the setups table in
// setupSettingsOverlay, where rows 0 and 1 also get a centred fill.
const ParameterIdentifier rowParameterIds[5] = { ParamId::spectrogramYaw, ParamId::spectrogramPitch,
                                                 ParamId::spectrogramRoll, ParamId::spectrogramDepth,
                                                 ParamId::spectrogramPerspective };
const char* const rowCaptionKeys[5] = { "spectrogram_setting_yaw", "spectrogram_setting_pitch",
                                        "spectrogram_setting_roll", "spectrogram_setting_view_depth",
                                        "spectrogram_setting_perspective" };

// The history drop-down lists exactly the parameter's choices, so item i is choice i.
constexpr int historyValues[] = { 30, 45, 60, 75, 90, 120, 150, 180, 240, 300, 360, 420, 480, 540 };
// Must stay in step with the texts of setting 5 in settingItems: the item with id 3 reads "80" and
// yields 80 here.
constexpr int sliceValues[] = { 40, 60, 80, 100, 120, 160, 200, 240, 280, 320, 360 };
// Fractions behind the percentage texts of setting 6, entry for entry: id 8 reads "38%" and yields
// 0.38.
constexpr float fadeValues[] = { 0.05f, 0.1f,  0.15f, 0.2f, 0.25f, 0.3f, 0.35f, 0.38f,
                                 0.4f,  0.45f, 0.5f,  0.6f, 0.7f,  0.8f, 0.9f,  1.0f };
// Lower ends of the dB range, matching the texts of setting 8; the upper end is fixed at 0 dB
// where they are used.
constexpr float floorValues[] = { -40.0f, -60.0f, -80.0f, -100.0f, -120.0f };

// Turns a combo box id into a table value. Ids count from 1, and a box with no selection reports
// 0, so 0 and ids past the end give the fallback. With sliceValues, id 1 gives 40, id 11 gives
// 360, and id 0 or 12 gives the fallback.
template <typename T, size_t n>
T valueForId (const T (&values)[n], int id, T fallback)
{
    return (id >= 1 && id <= (int) n) ? values[id - 1] : fallback;
}

// Lists the texts of one drop-down. The position of a text is the choice number of the bound
// parameter, since selectFromParameter uses the parameter value as an item index, so reordering
// texts changes what a stored value means. Translated lists are built afresh on each call, which
// is why localeChanged can call this again after a language switch. An unknown index gives an
// empty list.
juce::StringArray settingItems (int index)
{
    switch (index)
    {
        case 0: return { "1024", "2048" };
        case 1: return SharedSpectrogramContainer::getWindowTypeNames();
        case 2: return { "0.02", "0.1", "0.2", "0.3", "0.5", "0.7", "0.9", "1.0" };
        case 3:
            return { "10ms", "50ms", "100ms", "150ms", "200ms", "250ms", "300ms", "350ms", "400ms", "450ms", "500ms" };
        case 4: return { "30", "45", "60", "75", "90", "120", "150", "180", "240", "300", "360", "420", "480", "540" };
        case 5: return { "40", "60", "80", "100", "120", "160", "200", "240", "280", "320", "360" };
        case 6:
            return { "5%",  "10%", "15%", "20%", "25%", "30%", "35%", "38%",
                     "40%", "45%", "50%", "60%", "70%", "80%", "90%", "100%" };
        case 7: return { "40%", "50%", "60%", "70%", "80%", "90%", "100%" };
        case 8: return { "-40", "-60", "-80", "-100", "-120" };
        case 9: return { tr ("spectrogram_projection_classic"), tr ("spectrogram_projection_true_3d") };
        case 10:
            return { tr ("spectrogram_placement_envelope_grid"), tr ("spectrogram_placement_envelope_fit"),
                     tr ("spectrogram_placement_front_grid"), tr ("spectrogram_placement_front_anchor") };
        default: return {};
    }
}

// Scales the existing alpha instead of replacing it, so a theme colour that is already translucent
// stays proportionally so: alpha 200 with factor 0.45 becomes 90. The cap at 255 keeps a factor
// above 1 from wrapping around in the 8-bit cast.
juce::Colour withScaledAlpha (juce::Colour colour, float factor)
{
    return colour.withAlpha ((juce::uint8) std::min (255, juce::roundToInt ((float) colour.getAlpha() * factor)));
}

bool enabledWithParents (const juce::Component& component)
{
    for (auto* c = &component; c != nullptr; c = c->getParentComponent())
        if (! c->isEnabled())
            return false;
    return true;
}
} // namespace

// Maps the window drop-down's id to the index the view expects, which is the id minus one: id 1
// gives 0 and id 8 gives 7. Id 3 has no case of its own because it shares the default, so an empty
// selection (id 0) also ends up on index 2, the Hann entry of getWindowTypeNames.
int windowIndexForSelectionId (int selectionId)
{
    switch (selectionId)
    {
        case 1: return 0;
        case 2: return 1;
        case 4: return 3;
        case 5: return 4;
        case 6: return 5;
        case 7: return 6;
        case 8: return 7;
        default: return 2;
    }
}

// The order of the keys is the window index that windowIndexForSelectionId returns, so entries can
// be translated freely but not moved.
juce::StringArray SharedSpectrogramContainer::getWindowTypeNames()
{
    auto& locale = LocaleManager::getInstance();
    juce::StringArray names;
    for (auto* key :
         { "spectrogram_window_rectangular", "spectrogram_window_triangular", "spectrogram_window_hann",
           "spectrogram_window_hamming", "spectrogram_window_blackman", "spectrogram_window_blackman_harris",
           "spectrogram_window_flat_top", "spectrogram_window_kaiser" })
        names.add (locale.translate (key));
    return names;
}

//==============================================================================

SharedSpectrogramContainer::SharedSpectrogramContainer (juce::AudioProcessorValueTreeState& stateToUse,
                                                        bool wantsBackground)
    : state (stateToUse), withBackground (wantsBackground)
{
    for (int i = 0; i < numViewRows; ++i)
    {
        // Initial names only: configureViewRow replaces them with translated captions during
        // setupSettingsOverlay.
        static const char* const names[] = { "Yaw", "Pitch", "Roll", "Depth", "Perspective" };
        viewRows[(size_t) i] = std::make_unique<SpectrogramViewControlRow> (names[i], sliderLookAndFeel);
    }

    // Passing true counts the child components as part of the container, so the card does not fade
    // out when the mouse moves onto one of its sliders. Held as a function object, so the hover
    // test can be exchanged; timerCallback treats an empty one as not hovered.
    hoverProbe = [this] { return isMouseOver (true); };

    if (withBackground)
    {
        // The factory may return null, so the background stays optional even when it was asked
        // for, and resized checks for it again.
        background = makeViewBackground (state, true);
        if (background != nullptr)
        {
            addAndMakeVisible (*background);
            background->toBack();
        }
    }

    spectrogram.setActive (true);
    // Has to come before setupSettingsOverlay, which reads yaw, pitch, roll, depth and perspective
    // back from the view as the initial and reset values of the rows.
    spectrogram.attachParameters (state);
    addAndMakeVisible (spectrogram);

    setupSettingsOverlay();

    LocaleManager::getInstance().addListener (this);
    // Called directly to fill in the translated texts once. It uses both buttons without a null
    // check, so it must follow setupSettingsOverlay.
    localeChanged();
    startTimer (55);
}

// Takes things apart before the members die: first the timer, then the parameter attachments,
// which refer to the combo boxes and sliders, then the callbacks. The attachments go in the order
// in which they were made, with slot 10 after the sliders.
SharedSpectrogramContainer::~SharedSpectrogramContainer()
{
    stopTimer();
    for (int i = 0; i < 10; ++i)
        comboAttachments[(size_t) i].reset();
    for (auto& attachment : sliderAttachments)
        attachment.reset();
    comboAttachments[10].reset();

    if (settingsButton != nullptr)
        settingsButton->onClick = nullptr;
    if (closeButton != nullptr)
        closeButton->onClick = nullptr;
    for (auto& box : settingBoxes)
        box.getComboBox().onChange = nullptr;
    for (auto& row : viewRows)
        row->slider.onValueChange = nullptr;
    LocaleManager::getInstance().removeListener (this);
}

// Moves waiting samples from the ring to the view, using the caller's reader slot. One call takes
// at most 8192, so a long backlog is spread over several calls instead of blocking one of them;
// with 10000 waiting, this call asks for 8192. The view may receive them in several chunks.
void SharedSpectrogramContainer::pumpSamples (StereoSampleRing& ring, int readerSlot)
{
    const auto n = std::min (ring.getNumAvailable (readerSlot), 8192);
    if (n <= 0)
        return;
    NEVOVisualization::drainRingChunks (
        ring, readerSlot, n, [this] (const StereoSample* pairs, int count) { spectrogram.pushSamples (pairs, count); });
}

//==============================================================================
// Settings overlay

void SharedSpectrogramContainer::addSettingsLabel (int index, const juce::String& key)
{
    auto& label = settingLabels[(size_t) index];
    addAndMakeVisible (label);
    label.setText (LocaleManager::getInstance().translate (key), juce::dontSendNotification);
    label.setFont (makeFont (14.0f));
    label.setJustificationType (juce::Justification::centred);
    label.setColour (juce::Label::textColourId, settingsCaptionColour);
}

void SharedSpectrogramContainer::addSettingsDropDown (int index, const juce::StringArray& items)
{
    auto& box = settingBoxes[(size_t) index];
    addAndMakeVisible (box);
    box.setItems (items);
    box.setFontHeight (14.0f);
}

// Shows a parameter's current choice in its box. The normalised value is clamped to 0..1,
// converted to the real range, snapped to a legal step and used as a zero-based item index, so
// value 2 selects the third item. The selection is made silently, so no change handler runs. An
// index without an item has id 0, which clears the selection, and a missing parameter leaves the
// box as it is.
void SharedSpectrogramContainer::selectFromParameter (RoundedDropDownContainer& box, const juce::String& parameterId)
{
    auto* parameter = dynamic_cast<juce::RangedAudioParameter*> (state.getParameter (parameterId));
    if (parameter == nullptr)
        return;
    const auto& range = parameter->getNormalisableRange();
    const auto value =
        range.snapToLegalValue (range.convertFrom0to1 (juce::jlimit (0.0f, 1.0f, parameter->getValue())));
    const auto index = (int) value;
    auto& combo = box.getComboBox();
    combo.setSelectedId (combo.getItemId (index), juce::dontSendNotification);
}

// Does for a slider row what selectFromParameter does for a box. The slider must already have its
// range, because it clamps what it is given.
void SharedSpectrogramContainer::setRowFromParameter (SpectrogramViewControlRow& row, const juce::String& parameterId)
{
    auto* parameter = dynamic_cast<juce::RangedAudioParameter*> (state.getParameter (parameterId));
    if (parameter == nullptr)
        return;
    const auto& range = parameter->getNormalisableRange();
    row.slider.setValue (
        range.snapToLegalValue (range.convertFrom0to1 (juce::jlimit (0.0f, 1.0f, parameter->getValue()))),
        juce::dontSendNotification);
    // The silent setValue does not fire onValueChange, so the value text has to be refreshed by
    // hand.
    row.refreshValueText();
}

// Connects one drop-down to the view. It is called for settings 0 to 8; settings 9 and 10 have no
// handler and work through their parameter attachment alone.
void SharedSpectrogramContainer::installHandler (int index)
{
    auto& combo = settingBoxes[(size_t) index].getComboBox();
    combo.onChange = [safe = juce::Component::SafePointer<SharedSpectrogramContainer> (this), index]
    {
        // The handler does nothing until the container sits inside a parent. That includes the
        // whole constructor, so the restored values of the FFT size, window and floor are applied
        // explicitly at the end of setupSettingsOverlay.
        if (safe == nullptr || safe->getParentComponent() == nullptr)
            return;
        auto& view = safe->spectrogram;
        const auto id = safe->settingBoxes[(size_t) index].getComboBox().getSelectedId();
        switch (index)
        {
            case 0: safe->applyFftSizeSelection(); break;
            case 1: view.setWindowType (windowIndexForSelectionId (id)); break;
            // Averaging and release are passed as zero-based positions, not as the values shown in
            // the texts; the view gives them their meaning. An empty selection passes -1.
            case 2: view.setAveragingIndex (id - 1); break;
            case 3: view.setReleaseIndex (id - 1); break;
            case 4:
                // The view's buffer sets the upper limit: choosing 540 with a capacity of 300
                // gives 300 rows.
                view.setHistoryRows (std::min (view.getHistoryCapacity(), valueForId (historyValues, id, 60)));
                view.repaint();
                break;
            case 5:
                view.setSliceCount (valueForId (sliceValues, id, 80));
                view.repaint();
                break;
            case 6:
                view.setFade (std::min (1.0f, valueForId (fadeValues, id, 0.38f)));
                view.repaint();
                break;
            case 7:
                // Computes the value instead of using a table: id 1 gives 0.4, id 4 gives 0.7 and
                // id 7 gives 1.0, matching the texts "40%" to "100%". An empty selection would
                // give 0.3 and is raised to 0.4.
                view.setIntensity (juce::jlimit (0.4f, 1.0f, 0.1f * (float) id + 0.3f));
                view.repaint();
                break;
            case 8:
                view.setDbRange (valueForId (floorValues, id, -100.0f), 0.0f);
                view.repaint();
                break;
            default: break;
        }
    };
}

// Reads the transform size from the item's text, so these texts must remain plain numbers and
// powers of two: "1024" gives order 10 and "2048" gives order 11. Text without a positive number
// leaves the view unchanged.
void SharedSpectrogramContainer::applyFftSizeSelection()
{
    auto& box = settingBoxes[0];
    const auto text = box.getItemText (box.getComboBox().getSelectedItemIndex());
    const auto size = text.getIntValue();
    if (size <= 0)
        return;
    const auto order = (int) std::log2 ((double) size);
    // The window goes along with the new order, so both boxes must already be filled and selected
    // when this runs.
    spectrogram.setFftOrder (order, windowIndexForSelectionId (settingBoxes[1].getComboBox().getSelectedId()));
}

// Sets up one row and places it on the view card, so viewControlPanel must exist first. The range
// is set before the value because the slider clamps to its range.
void SharedSpectrogramContainer::configureViewRow (SpectrogramViewControlRow& row, const juce::String& caption,
                                                   double minimum, double maximum, double interval, double value,
                                                   int rowDecimals)
{
    row.nameLabel.setText (caption, juce::dontSendNotification);
    row.slider.setRange (minimum, maximum, interval);
    row.resetValue = juce::jlimit (minimum, maximum, row.resetValue);
    row.refreshValueText();
    row.decimals = rowDecimals;
    row.slider.setNumDecimalPlacesToDisplay (std::max (0, rowDecimals));
    row.refreshValueText();
    row.slider.setValue (value, juce::dontSendNotification);
    row.refreshValueText();
    // The value given here becomes the reset target for a double click on the row or on its
    // slider. A later setRowFromParameter moves the slider but not this target.
    row.resetValue = juce::jlimit (minimum, maximum, value);
    row.slider.setDoubleClickReturnValue (true, row.resetValue);
    row.setTooltip (caption);
    viewControlPanel->addAndMakeVisible (row);
}

// Builds the controls in a fixed order: create the components, fill the boxes and rows, show the
// parameter values, bind the attachments, add the remaining handlers, then apply and lay out. The
// closing call to setSettingsOverlayVisible triggers the first layout, which needs everything made
// before it.
void SharedSpectrogramContainer::setupSettingsOverlay()
{
    auto& locale = LocaleManager::getInstance();
    const juce::Component::SafePointer<SharedSpectrogramContainer> safe (this);

    settingsButton = std::make_unique<ToggleIconButtonComponent>();
    settingsButton->setIconSvg (spectrogramGearIcon);
    settingsButton->setIconPadding (4.0f);
    settingsButton->setClickingTogglesState (true);
    settingsButton->setTooltip (locale.translate ("spectrogram_settings_tooltip"));
    settingsButton->onClick = [safe]
    {
        // JUCE flips the toggle state before it calls onClick, so the state read here is already
        // the wanted one.
        if (safe != nullptr && safe->getParentComponent() != nullptr)
            safe->setSettingsOverlayVisible (safe->settingsButton->getToggleState());
    };
    addAndMakeVisible (*settingsButton);

    viewControlPanel = std::make_unique<ViewControlPanel>();
    // The card starts invisible and lets clicks pass through to whatever lies below; timerCallback
    // raises the alpha and turns clicks on.
    viewControlPanel->setAlpha (0.0f);
    viewControlPanel->setBufferedToImage (true);
    viewControlPanel->setInterceptsMouseClicks (false, false);
    addAndMakeVisible (*viewControlPanel);

    closeButton = std::make_unique<ToggleIconButtonComponent>();
    closeButton->setButtonStyle (3);
    closeButton->setIconPadding (6.0f);
    closeButton->setIconSvg (spectrogramCloseIcon);
    closeButton->setClickingTogglesState (false);
    closeButton->setTooltip (locale.translate ("spectrogram_close_settings_tooltip"));
    closeButton->onClick = [safe]
    {
        if (safe != nullptr && safe->getParentComponent() != nullptr)
            safe->setSettingsOverlayVisible (false);
    };
    addAndMakeVisible (*closeButton);

    for (auto& layer : overlayLayers)
    {
        layer = std::make_unique<RoundedPanelBase> (15.0f);
        addAndMakeVisible (*layer);
    }

    for (int i = 0; i < numSettings; ++i)
    {
        addSettingsLabel (i, captionKeys[i]);
        addSettingsDropDown (i, settingItems (i));
        selectFromParameter (settingBoxes[(size_t) i], comboParameterIds[i]);
        // Settings 4 to 7 get their handlers further down, once the attachments exist.
        if (i <= 3 || i == 8)
            installHandler (i);
    }

    struct RowSetup
    {
        double minimum, maximum, interval, value;
        int decimals;
    };
    // Minimum, maximum, step, current value and decimals for each row. The current value is read
    // from the view and also serves as the reset value; setRowFromParameter then puts the
    // parameter's own value on the slider.
    const RowSetup setups[] = { { -180, 180, 0.1, spectrogram.getYaw(), 1 },
                                { -180, 180, 0.1, spectrogram.getPitch(), 1 },
                                { 0, 360, 0.1, spectrogram.getRoll(), 1 },
                                { 0, 540, 1, spectrogram.getDepth(), 0 },
                                { 0.5, 2.5, 0.01, spectrogram.getPerspective(), 2 } };
    for (int i = 0; i < numViewRows; ++i)
    {
        auto& row = *viewRows[(size_t) i];
        const auto& setup = setups[i];
        configureViewRow (row, locale.translate (rowCaptionKeys[i]), setup.minimum, setup.maximum, setup.interval,
                          setup.value, setup.decimals);
        // Only yaw and pitch have ranges that are symmetrical about zero, so only their bars grow
        // from the middle.
        if (i < 2)
            row.setCentredFill (0.0);
        setRowFromParameter (row, rowParameterIds[i]);
    }

    // Maps attachment slots to settings: slots 0 to 7 match, slot 8 holds setting 9 and slot 9
    // holds setting 10. Setting 8, the dB floor, goes into slot 10 after the sliders are bound.
    // Use this mapping, not the setting index, when touching a single attachment.
    const int comboOrder[10] = { 0, 1, 2, 3, 4, 5, 6, 7, 9, 10 };
    for (int a = 0; a < 10; ++a)
    {
        const auto index = comboOrder[a];
        // The old attachment is released before its successor is made, so two never drive the same
        // box at once. A parameter missing from the state leaves the slot empty, and the box then
        // works without one.
        comboAttachments[(size_t) a].reset();
        if (state.getParameter (comboParameterIds[index]) != nullptr)
            comboAttachments[(size_t) a] =
                bindParameter (state, comboParameterIds[index], settingBoxes[(size_t) index].getComboBox());
    }
    for (int i = 0; i < numViewRows; ++i)
    {
        sliderAttachments[(size_t) i].reset();
        if (state.getParameter (rowParameterIds[i]) != nullptr)
            sliderAttachments[(size_t) i] = bindParameter (state, rowParameterIds[i], viewRows[(size_t) i]->slider);
    }
    comboAttachments[10].reset();
    if (state.getParameter (comboParameterIds[8]) != nullptr)
        comboAttachments[10] = bindParameter (state, comboParameterIds[8], settingBoxes[8].getComboBox());

    for (int i : { 4, 5, 6, 7 })
        installHandler (i);

    // Brings the boxes and sliders back to the parameter values after binding, silently, so that
    // neither the handlers nor onValueChange run.
    for (int i : { 4, 5, 6, 7, 9, 10 })
        selectFromParameter (settingBoxes[(size_t) i], comboParameterIds[i]);
    for (int i = 0; i < numViewRows; ++i)
        setRowFromParameter (*viewRows[(size_t) i], rowParameterIds[i]);

    // The attachments skip a selection that already matches, so a restored size, window or floor
    // would be shown but never applied: apply those three once now.
    applyFftSizeSelection();
    // Set separately because applyFftSizeSelection passes the window on only when the size text
    // gives a valid number.
    spectrogram.setWindowType (windowIndexForSelectionId (settingBoxes[1].getComboBox().getSelectedId()));
    spectrogram.setDbRange (valueForId (floorValues, settingBoxes[8].getComboBox().getSelectedId(), -100.0f), 0.0f);

    setSettingsOverlayVisible (false);
}

// Single place where the overlay opens and closes, used by the gear, the close button and the
// setup. The settingsOpen flag also tells timerCallback to fade the view card out while the
// overlay is open.
void SharedSpectrogramContainer::setSettingsOverlayVisible (bool shouldBeOpen)
{
    settingsOpen = shouldBeOpen;
    // The gear is updated silently: after a click on the close button it has to pop out again
    // without its onClick calling back into this method.
    if (settingsButton != nullptr)
        settingsButton->setToggleState (shouldBeOpen, juce::dontSendNotification);
    for (auto& layer : overlayLayers)
        if (layer != nullptr)
            layer->setVisible (shouldBeOpen);
    if (closeButton != nullptr)
        closeButton->setVisible (shouldBeOpen);
    for (auto* control : getSettingsControls())
        control->setVisible (shouldBeOpen);
    resized();
    repaint();
}

// Lists the labels and boxes so that visibility and stacking order can be changed in one loop. The
// pointers refer to members of this container and are not owned by the list.
std::vector<juce::Component*> SharedSpectrogramContainer::getSettingsControls()
{
    std::vector<juce::Component*> controls;
    for (int i = 0; i < numSettings; ++i)
    {
        controls.push_back (&settingLabels[(size_t) i]);
        controls.push_back (&settingBoxes[(size_t) i]);
    }
    return controls;
}

// Places the overlay in the top right of the area, at most 300 wide and 254 high including an 8
// pixel margin. For an area at x 8 with width 484, x0 is 192, the panel covers x 200 to 484, and
// the content starts at 212 and is 260 wide. That gives three columns of (260 - 20) / 3 = 80 with
// gaps of 10.
void SharedSpectrogramContainer::layoutSettingsOverlay (juce::Rectangle<int> area)
{
    const int outer = std::min (300, std::max (0, area.getWidth() - 16));
    const int x0 = area.getX() + area.getWidth() - outer, y0 = area.getY();
    const int pw = std::max (0, outer - 16), ph = std::max (0, std::min (254, area.getHeight()) - 16);
    for (auto& layer : overlayLayers)
    {
        layer->setBounds (x0 + 8, y0 + 8, pw, ph);
        layer->toFront (false);
    }

    const int cx = x0 + 20, cy = y0 + 20, cw = std::max (0, pw - 24), ch = std::max (0, ph - 24);
    closeButton->setBounds (cx + cw - 24, cy, 24, 24);

    const int colW = (cw - 20) / 3;
    int columnX[3], columnW[3];
    {
        int left = cw;
        int x = cx;
        for (int c = 0; c < 3; ++c)
        {
            if (c > 0)
            {
                const int gap = std::min (10, left);
                x += gap;
                left -= gap;
            }
            columnW[c] = std::min (left, colW);
            if (c == 0)
                columnW[c] = std::min (cw, colW);
            columnX[c] = x;
            x += columnW[c];
            left -= columnW[c];
        }
    }
    // Heights are taken from what is left, so a short area shrinks the lower rows instead of
    // letting them run over the edge. The full content height of 214 fits exactly four rows of 46
    // and three gaps of 10; with only 100, the rows become 46, 44, 0 and 0.
    int rowY[4], rowH[4];
    {
        int left = ch;
        int y = cy;
        for (int r = 0; r < 4; ++r)
        {
            if (r > 0)
            {
                const int gap = std::min (10, left);
                y += gap;
                left -= gap;
            }
            rowH[r] = std::min (46, left);
            rowY[r] = y;
            y += rowH[r];
            left -= rowH[r];
        }
    }

    for (int i = 0; i < numSettings; ++i)
    {
        // Fills the grid row by row: setting 4 lands in row 1, column 1, and setting 10 in row 3,
        // column 1.
        const int r = i / 3, c = i % 3;
        const int x = columnX[c], y = rowY[r], w = columnW[c], h = rowH[r];
        const int lh = std::min (18, h);
        settingLabels[(size_t) i].setBounds (x, y, w, lh);
        // Box 2 sits in the top right cell, where the close button is, and gives up 20 pixels of
        // width to it.
        settingBoxes[(size_t) i].setBounds (x, y + lh, i == 2 ? std::max (0, w - 20) : w, std::min (28, h - lh));
    }

    // The panels were just brought to the front and would cover the controls, so the controls are
    // raised after them and the two buttons last.
    for (auto* control : getSettingsControls())
        control->toFront (false);
    settingsButton->toFront (false);
    closeButton->toFront (false);
}

//==============================================================================
// Holder

void SharedSpectrogramContainer::visibilityChanged()
{
    if (isVisible())
        startTimer (55);
    else
        stopTimer();
}

void SharedSpectrogramContainer::paint (juce::Graphics& g)
{
    // Darkens the background by about a quarter (alpha 0x40 of 0xff).
    if (withBackground)
        g.fillAll (juce::Colour (0x40000000));
}

void SharedSpectrogramContainer::setLabelKeepOut (juce::Rectangle<int> area) { spectrogram.setLabelKeepOut (area); }

// Lays out the view, the card, the gear and the overlay. The card comes before the overlay because
// both calls raise their components, and the later one ends up on top.
void SharedSpectrogramContainer::resized()
{
    const int w = getWidth(), h = getHeight();
    if (background != nullptr)
        background->setBounds (0, 0, w, h);
    spectrogram.setBounds (0, 0, w, h);

    layoutViewControls (getLocalBounds());

    // Scales the gear with the smaller of the two size ratios. At 510 by 375 the scale is 1.5, so
    // band and size both reach their limit of 30, and the button sits at x = 510 - 15 - 30 = 465
    // and y = 3.
    const float s = juce::jlimit (0.8f, 1.5f, std::min ((float) h / 250.0f, (float) w / 340.0f));
    const int band = juce::jlimit (18, 30, juce::roundToInt (22.0f * s));
    const int size = juce::jlimit (24, 30, juce::roundToInt (30.0f * s));
    const int x = w - juce::roundToInt (10.0f * s) - size;
    const int y = 3 + (band - size) / 2;
    settingsButton->setBounds (x, y, size, size);

    layoutSettingsOverlay ({ 8, 8, std::max (0, w - 16), std::max (0, h - 16) });
}

void SharedSpectrogramContainer::applyCaptionStyle()
{
    for (auto& label : settingLabels)
        label.setColour (juce::Label::textColourId, settingsCaptionColour);
}

// Passes a theme change on to the parts that keep their own colours. The row sliders are buffered
// to images, so they need a repaint of their own to drop the old picture.
void SharedSpectrogramContainer::refreshTheme()
{
    applyCaptionStyle();
    settingsButton->refreshTheme();
    closeButton->refreshTheme();
    for (auto& row : viewRows)
    {
        row->applyTheme();
        row->slider.repaint();
        row->valueLabel.repaint();
        row->repaint();
    }
    repaint();
}

// Rewrites every translated text. A call from another thread is posted to the message thread
// instead, since JUCE components may only be changed there, and the safe pointer drops the posted
// call if the container has gone in the meantime.
void SharedSpectrogramContainer::localeChanged()
{
    if (! juce::MessageManager::existsAndIsCurrentThread())
    {
        juce::MessageManager::callAsync (
            [safe = juce::Component::SafePointer<SharedSpectrogramContainer> (this)]
            {
                if (safe != nullptr)
                    safe->localeChanged();
            });
        return;
    }

    auto& locale = LocaleManager::getInstance();
    applyCaptionStyle();
    settingsButton->setTooltip (locale.translate ("spectrogram_settings_tooltip"));
    closeButton->setTooltip (locale.translate ("spectrogram_close_settings_tooltip"));
    for (int i = 0; i < numSettings; ++i)
        settingLabels[(size_t) i].setText (locale.translate (captionKeys[i]), juce::dontSendNotification);
    for (int i = 0; i < numViewRows; ++i)
        viewRows[(size_t) i]->nameLabel.setText (locale.translate (rowCaptionKeys[i]), juce::dontSendNotification);
    for (int i = 0; i < numViewRows; ++i)
        viewRows[(size_t) i]->setTooltip (locale.translate (rowCaptionKeys[i]));

    // The boxes whose items are words: the window type, the projection and the placement.
    for (const auto index : { 1, 9, 10 })
    {
        auto& box = settingBoxes[(size_t) index];
        // The selection is remembered by position, because the texts themselves change with the
        // language. An empty selection (-1) becomes the first item, and the new selection is
        // silent, so changing the language does not count as a user's choice.
        const auto selected = std::max (0, box.getComboBox().getSelectedItemIndex());
        box.setItems (settingItems (index));
        box.getComboBox().setSelectedItemIndex (std::min (selected, box.getComboBox().getNumItems() - 1),
                                                juce::dontSendNotification);
    }

    resized();
    repaint();
}

//==============================================================================
// 3D view card

void SharedSpectrogramContainer::layoutViewControls (juce::Rectangle<int> area)
{
    const int w = area.getWidth(), h = area.getHeight();
    viewControlsFit = w >= 360 && h >= 260;
    viewControlPanel->setVisible (viewControlsFit && viewControlsAlpha > 0.01f);
    if (! viewControlsFit)
        viewControlPanel->setBounds (0, 0, 0, 0);
    viewControlBounds = {};
    if (! viewControlsFit)
        return;

    // At 900 by 520 the scale is 1, so the margin is 8, the top strip 46, the bottom strip 18 and
    // the card width 112. The card is 5 * 46 + 4 * 4 + 2 * 8 = 262 high and its corner is at x
    // 780, y 54.
    const float s =
        (w <= 0 || h <= 0) ? 1.0f : juce::jlimit (0.8f, 1.35f, std::min ((float) h / 520.0f, (float) w / 900.0f));
    const auto r = [s] (float v, int lo, int hi) { return juce::jlimit (lo, hi, juce::roundToInt (v * s)); };
    // Each size is scaled and then held between its own limits, so the parts do not all shrink or
    // grow at the same rate.
    const int e = r (8, 6, 12), t = r (46, 42, 58), b = r (18, 12, 28);
    const int o = r (112, 96, 132), rowH = r (46, 42, 52), u = r (4, 3, 6);
    const int px = r (9, 8, 12), py = r (8, 7, 11);

    const int availW = std::max (0, w - 2 * e);
    int availH = std::max (0, h - 2 * e);
    const int top = std::min (availH, t);
    availH -= top;
    const int bottom = std::min (availH, b);
    availH -= bottom;

    const int panelH = std::min (availH, 5 * rowH + 4 * u + 2 * py);
    const int panelW = std::min (availW, o);
    viewControlBounds = { area.getX() + e + availW - panelW, area.getY() + e + top, panelW, panelH };
    viewControlPanel->setBounds (viewControlBounds);

    // Row positions are relative to the card, not to the container. As in the overlay, each row
    // takes its height from what is left, so the last rows lose height first when the card is too
    // short.
    const int innerW = std::max (0, panelW - 2 * px);
    int left = std::max (0, panelH - 2 * py);
    int y = py;
    for (int i = 0; i < numViewRows; ++i)
    {
        if (i > 0)
        {
            const int gap = std::min (left, u);
            y += gap;
            left -= gap;
        }
        const int height = std::min (left, rowH);
        viewRows[(size_t) i]->setBounds (px, y, innerW, height);
        viewRows[(size_t) i]->setVisible (true);
        y += height;
        left -= height;
    }

    viewControlPanel->toFront (false);
    settingsButton->toFront (false);
}

// Moves the card one step towards shown or hidden on each tick. At 0.14 per 55 ms tick a full fade
// takes eight ticks, about 0.44 seconds, and the min and max stop it exactly at the target.
void SharedSpectrogramContainer::timerCallback()
{
    if (viewControlPanel == nullptr)
        return;

    const bool hovered = hoverProbe != nullptr && hoverProbe();
    const float target = (viewControlsFit && ! settingsOpen && ! viewControlBounds.isEmpty() && hovered) ? 1.0f : 0.0f;
    if (std::abs (viewControlsAlpha - target) > 0.001f)
        viewControlsAlpha = target > viewControlsAlpha ? std::min (target, viewControlsAlpha + 0.14f)
                                                       : std::max (target, viewControlsAlpha - 0.14f);

    // The card becomes visible as soon as the target is 1 and stays visible while it fades out. If
    // it no longer fits, it disappears at once.
    const bool shown = viewControlsFit && (target == 1.0f || viewControlsAlpha > 0.01f);
    if (viewControlPanel->isVisible() != shown)
        viewControlPanel->setVisible (shown);
    if (std::abs (viewControlPanel->getAlpha() - viewControlsAlpha) > 0.001f)
        viewControlPanel->setAlpha (viewControlsAlpha);

    // Clicks count only above alpha 0.35, reached on the third tick of a fade-in (0.42), so a
    // barely visible card does not take clicks meant for the spectrogram. The setting is passed on
    // only when it changes.
    const bool interactive = shown && viewControlsAlpha > 0.35f;
    if (interactive != viewControlsInteractive)
    {
        viewControlsInteractive = interactive;
        viewControlPanel->setInterceptsMouseClicks (interactive, interactive);
    }
    if (shown)
        viewControlPanel->toFront (false);
    settingsButton->toFront (false);
}

// Draws the card as a translucent rounded panel with diagonal gradients from the top left to the
// bottom right corner. The theme's own alpha is scaled, so the spectrogram shows through.
void SharedSpectrogramContainer::ViewControlPanel::paint (juce::Graphics& g)
{
    const float w = (float) getWidth(), h = (float) getHeight();
    if (w <= 0 || h <= 0)
        return;

    juce::ColourGradient fill (withScaledAlpha (ThemeColours::panelFillTop, 0.76f), 0, 0,
                               withScaledAlpha (ThemeColours::panelFillBottom, 0.76f), w, h, false);
    g.setGradientFill (fill);
    g.fillRoundedRectangle (0, 0, w, h, 15.0f);

    juce::ColourGradient outline (withScaledAlpha (ThemeColours::panelOutlineStart, 0.78f), 0, 0,
                                  withScaledAlpha (ThemeColours::panelOutlineEnd, 0.78f), w, h, false);
    outline.addColour (0.08, withScaledAlpha (ThemeColours::panelOutlineHighlight, 0.78f));
    outline.addColour (0.87, withScaledAlpha (ThemeColours::panelOutlineShade, 0.78f));
    g.setGradientFill (outline);
    g.drawRoundedRectangle (0.5f, 0.5f, w - 1.0f, h - 1.0f, 15.0f, 1.4f);
}

// Draws a thin bar with a round thumb. All rows share this look-and-feel, so the choice between a
// bar from the left and one from a centre point comes from the slider's own properties, written by
// setCentredFill.
void SharedSpectrogramContainer::MiniSliderLnF::drawLinearSlider (juce::Graphics& g, int x, int y, int width,
                                                                  int height, float sliderPos, float, float,
                                                                  juce::Slider::SliderStyle, juce::Slider& slider)
{
    const float a = enabledWithParents (slider) ? 1.0f : 0.45f;
    const float cy = (float) y + (float) height * 0.5f;
    const float fx = (float) x, fw = (float) width;

    g.setColour (withScaledAlpha (ThemeColours::sliderTrack, a));
    g.fillRoundedRectangle (fx, cy - 1.5f, fw, 3.0f, 1.5f);

    const auto& properties = slider.getProperties();
    const bool centred = (bool) properties.getWithDefault ("centeredFill", false);
    const double minimum = slider.getMinimum(), maximum = slider.getMaximum();
    // An empty range falls through to the plain bar, which avoids a division by zero in the centre
    // calculation.
    if (centred && maximum > minimum)
    {
        const double centreValue = (double) properties.getWithDefault ("centerValue", minimum);
        // For a range of -180 to 180 with centre 0 this is 0.5, so on an 80 pixel track the mark
        // sits at 40. A thumb at 60 fills 40 to 60 in the normal colour, and one at 20 fills 20 to
        // 40 in the negative colour.
        const float c = (float) juce::jlimit (0.0, 1.0, (centreValue - minimum) / (maximum - minimum));
        const float cx = fx + c * fw;
        const float thumbX = sliderPos < fx ? fx : std::min (fx + fw, sliderPos);
        g.setColour (withScaledAlpha (ThemeColours::sliderCentreMark, a));
        g.fillRect (cx - 0.75f, cy - 6.0f, 1.5f, 12.0f);
        if (std::abs (thumbX - cx) > 0.0f)
        {
            g.setColour (
                withScaledAlpha (thumbX >= cx ? ThemeColours::sliderFill : ThemeColours::sliderFillNegative, a));
            g.fillRoundedRectangle (std::min (cx, thumbX), cy - 1.5f, std::abs (thumbX - cx), 3.0f, 1.5f);
        }
    }
    else
    {
        g.setColour (withScaledAlpha (ThemeColours::sliderFill, a));
        g.fillRoundedRectangle (fx, cy - 1.5f, juce::jlimit (0.0f, fw, sliderPos - fx), 3.0f, 1.5f);
    }

    g.setColour (withScaledAlpha (ThemeColours::sliderThumbRing, a));
    g.fillEllipse (sliderPos - 6.0f, cy - 6.0f, 12.0f, 12.0f);
    g.setColour (withScaledAlpha (ThemeColours::sliderThumbCore, a));
    // The core is one pixel smaller in radius than the ellipse below it, which leaves a thin ring
    // visible.
    g.fillEllipse (sliderPos - 5.0f, cy - 5.0f, 10.0f, 10.0f);
}

//==============================================================================

SharedSpectrogramContainer::SpectrogramViewControlRow::SpectrogramViewControlRow (const juce::String& rowName,
                                                                                  MiniSliderLnF& rowLookAndFeel)
{
    nameLabel.setText (rowName, juce::dontSendNotification);
    nameLabel.setFont (makeFont (11.0f, true));
    nameLabel.setJustificationType (juce::Justification::centredLeft);
    addAndMakeVisible (nameLabel);

    valueLabel.setFont (makeFont (11.0f, true));
    valueLabel.setJustificationType (juce::Justification::centredRight);
    // One click starts editing, and losing focus keeps the typed text instead of discarding it, so
    // clicking elsewhere commits it too.
    valueLabel.setEditable (true, false, false);
    valueLabel.setMouseCursor (juce::MouseCursor::IBeamCursor);
    valueLabel.onTextChange = [this] { commitTypedValue(); };
    addAndMakeVisible (valueLabel);

    slider.setSliderStyle (juce::Slider::LinearHorizontal);
    slider.setTextBoxStyle (juce::Slider::NoTextBox, true, 0, 0);
    slider.setBufferedToImage (true);
    slider.setMouseCursor (juce::MouseCursor::LeftRightResizeCursor);
    slider.setLookAndFeel (&rowLookAndFeel);
    slider.onValueChange = [this] { refreshValueText(); };
    addAndMakeVisible (slider);
    applyTheme();
}

SharedSpectrogramContainer::SpectrogramViewControlRow::~SpectrogramViewControlRow()
{
    valueLabel.onTextChange = nullptr;
    slider.onValueChange = nullptr;
    // A JUCE component must not keep pointing at a look-and-feel that is destroyed, so the shared
    // one is detached here.
    if (&slider.getLookAndFeel() != &juce::LookAndFeel::getDefaultLookAndFeel())
        slider.setLookAndFeel (nullptr);
}

void SharedSpectrogramContainer::SpectrogramViewControlRow::setCentredFill (double centre)
{
    slider.getProperties().set ("centeredFill", true);
    slider.getProperties().set ("centerValue", centre);
    slider.repaint();
}

// Shows the slider's value unless the user is typing, so an incoming parameter change cannot
// overwrite a half-finished entry. The row is laid out again only when the text differs, because
// the width of the value field depends on it.
void SharedSpectrogramContainer::SpectrogramViewControlRow::refreshValueText()
{
    if (valueLabel.isBeingEdited())
        return;
    const auto text = juce::String (slider.getValue(), decimals);
    if (text != valueLabel.getText())
    {
        valueLabel.setText (text, juce::dontSendNotification);
        resized();
    }
}

void SharedSpectrogramContainer::SpectrogramViewControlRow::commitTypedValue()
{
    const auto text = valueLabel.getText().trim();
    // A text the framework's conversion would overflow on counts as no number.
    if (text.containsAnyOf ("0123456789") && StateChunk::isNumberTextSafe (text))
    {
        const auto value = text.getDoubleValue();
        // Out-of-range input is clamped: typing -200 into a row with range -180 to 180 gives -180.
        // The slider takes the value at once and only the notification is asynchronous, so the
        // refresh below already shows the new value.
        if (std::isfinite (value))
            slider.setValue (juce::jlimit (slider.getMinimum(), slider.getMaximum(), value),
                             juce::sendNotificationAsync);
    }
    // Rewrite the field from the slider even when the value did not change.
    valueLabel.setText ({}, juce::dontSendNotification);
    refreshValueText();
}

void SharedSpectrogramContainer::SpectrogramViewControlRow::applyTheme()
{
    nameLabel.setColour (juce::Label::textColourId, ThemeColours::primaryText.withAlpha ((juce::uint8) 0xd1));
    valueLabel.setColour (juce::Label::textColourId, ThemeColours::primaryText.withAlpha ((juce::uint8) 0xf0));
    valueLabel.setColour (juce::Label::textWhenEditingColourId, ThemeColours::editorText);
    valueLabel.setColour (juce::TextEditor::textColourId, ThemeColours::editorText);
    valueLabel.setColour (juce::Label::backgroundWhenEditingColourId, ThemeColours::editorBackground);
    valueLabel.setColour (juce::TextEditor::backgroundColourId, ThemeColours::editorBackground);
    valueLabel.setColour (juce::Label::outlineWhenEditingColourId, ThemeColours::editorOutline);
    slider.repaint();
    valueLabel.repaint();
    repaint();
}

// JUCE looks up the tooltip of the component directly under the mouse, so the children, which
// cover the row, each need the text as well.
void SharedSpectrogramContainer::SpectrogramViewControlRow::setTooltip (const juce::String& text)
{
    juce::SettableTooltipClient::setTooltip (text);
    nameLabel.setTooltip (text);
    valueLabel.setTooltip (text);
    slider.setTooltip (text);
}

// Handles double clicks that reach the row itself; the slider handles its own with the same reset
// value.
void SharedSpectrogramContainer::SpectrogramViewControlRow::mouseDoubleClick (const juce::MouseEvent&)
{
    slider.setValue (resetValue, juce::sendNotificationAsync);
}

// Gives the value field as much width as its text needs plus 8, but at least 28 and at most half
// the row or 30, whichever is larger. In a row 94 wide, a 20 pixel text gets 28 and a 50 pixel
// text is held to 47; the name takes the rest. The slider fills the space below the 15 pixel text
// line.
void SharedSpectrogramContainer::SpectrogramViewControlRow::resized()
{
    const int w = getWidth(), h = getHeight();
    const int lh = std::min (h, 15);
    // An empty field is measured as if it held four digits, so it keeps a usable width.
    const auto text = valueLabel.getText().isEmpty() ? juce::String ("0000") : valueLabel.getText();
    const int tw = (int) std::ceil (valueLabel.getFont().getStringWidthFloat (text));
    const int hi = std::max (30, w / 2);
    const int v = tw + 8;
    const int valueW = std::min (w, v < 28 ? 28 : std::min (hi, v));
    valueLabel.setBounds (w - valueW, 0, valueW, lh);
    nameLabel.setBounds (0, 0, w - valueW, lh);
    slider.setBounds (0, lh + 1, std::max (0, w), std::max (0, h - lh - 2));
}
