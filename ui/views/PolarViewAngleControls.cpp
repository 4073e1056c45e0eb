/*
 * Draws and runs a translucent panel of five labelled slider rows: yaw, pitch, roll, a fixed view
 * depth and perspective. A change, whether dragged, typed or sent by a bound parameter, goes
 * through the row's slider. The slider's callback refreshes the value text, then reports to the
 * panel, which passes four current values to its owner, and last writes to the parameter unless
 * the change came from there. Rows are configured before they are connected, because connecting
 * replaces the reset value and the starting value that configuring sets.
 */
#include "ui/views/PolarViewAngleControls.h"

#include "core/StateChunkReader.h"
#include "ui/foundation/InterfaceFonts.h"
#include "ui/foundation/LocaleManager.h"
#include "ui/foundation/ThemeColours.h"
#include "core/MainParameterTable.h"

#include <cmath>
#include <limits>

namespace
{
juce::Colour scaledAlpha (juce::Colour colour, float factor)
{
    return colour.withAlpha ((juce::uint8) std::min (255, juce::roundToInt ((float) colour.getAlpha() * factor)));
}

juce::Colour positiveFill() { return ThemeColours::accentPrimary.withAlpha ((juce::uint8) 178); }
juce::Colour negativeFill() { return ThemeColours::accentVioletA85V2; }
} // namespace

//==============================================================================
void PolarPerspectiveSliderLookAndFeel::drawLinearSlider (juce::Graphics& g, int x, int y, int width, int height,
                                                          float sliderPos, float, float, juce::Slider::SliderStyle,
                                                          juce::Slider& slider)
{
    const auto a = slider.isEnabled() ? 1.0f : 0.34f;
    // Both property names must match those PolarPerspectiveControlRow::configure sets. A slider
    // without them is filled from its left end.
    const auto centred = (bool) slider.getProperties().getWithDefault ("centeredFill", false);
    const auto minimum = slider.getMinimum(), maximum = slider.getMaximum();
    const auto centre = (double) slider.getProperties().getWithDefault ("centerValue", minimum);
    const auto fx = (float) x, fw = (float) width;
    const auto cy = (float) y + (float) height / 2.0f;
    const auto text = ThemeColours::primaryText;

    g.setColour (scaledAlpha (text.withAlpha ((juce::uint8) 0x2E), a));
    g.fillRoundedRectangle (fx, cy - 1.5f, fw, 3.0f, 1.5f);

    if (centred && minimum < maximum)
    {
        // The centre's share of the range gives its pixel: 0 in -180 to 180 lies at 0.5, the
        // middle of the track. The range check above keeps this from dividing by zero, and the
        // clamp holds a centre outside the range at the track's nearer end.
        const auto cx = fx + fw * (float) juce::jlimit (0.0, 1.0, (centre - minimum) / (maximum - minimum));
        const auto p = juce::jlimit (fx, fx + fw, sliderPos);
        g.setColour (scaledAlpha (text.withAlpha ((juce::uint8) 0x66), a));
        g.fillRect (cx - 0.75f, cy - 6.0f, 1.5f, 12.0f);
        // At the centre itself there is no bar to fill. Otherwise the bar spans from the centre to
        // the thumb, so its left edge is whichever of the two is smaller, and its colour tells the
        // side.
        if (p != cx)
        {
            g.setColour (scaledAlpha (p > cx ? positiveFill() : negativeFill(), a));
            g.fillRoundedRectangle (std::min (cx, p), cy - 1.5f, std::abs (p - cx), 3.0f, 1.5f);
        }
    }
    else
    {
        g.setColour (scaledAlpha (positiveFill(), a));
        g.fillRoundedRectangle (fx, cy - 1.5f, juce::jlimit (0.0f, fw, sliderPos - fx), 3.0f, 1.5f);
    }

    // The smaller accent disc covers the text-coloured one except for a ring one unit wide.
    g.setColour (scaledAlpha (text, a));
    g.fillEllipse (sliderPos - 6.0f, cy - 6.0f, 12.0f, 12.0f);
    g.setColour (scaledAlpha (ThemeColours::accentPrimary, a));
    g.fillEllipse (sliderPos - 5.0f, cy - 5.0f, 10.0f, 10.0f);
}

//==============================================================================
PolarPerspectiveControlRow::PolarPerspectiveControlRow (const juce::String& name, juce::LookAndFeel& sliderLook)
{
    const auto font = makeFont (11.0f, true);
    nameLabel.setText (name, juce::dontSendNotification);
    nameLabel.setFont (font);
    nameLabel.setJustificationType (juce::Justification::centredLeft);
    addAndMakeVisible (nameLabel);

    valueLabel.setFont (font);
    valueLabel.setJustificationType (juce::Justification::centredRight);
    // A single click opens the editor, and losing the focus keeps the typed text instead of
    // discarding it.
    valueLabel.setEditable (true, false, false);
    valueLabel.setMouseCursor (juce::MouseCursor::IBeamCursor);
    valueLabel.onTextChange = [this] { commitTypedValue(); };
    addAndMakeVisible (valueLabel);

    slider.setSliderStyle (juce::Slider::LinearHorizontal);
    slider.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    // The cached image is redrawn only after a repaint, so a change of theme colours has to ask
    // for one, as applyColours does.
    slider.setBufferedToImage (true);
    slider.setMouseCursor (juce::MouseCursor::LeftRightResizeCursor);
    slider.setLookAndFeel (&sliderLook);
    slider.onValueChange = [this] { sliderChanged(); };
    // A drag is a single gesture on the parameter: opened here, fed by sliderChanged while the
    // button is down, and closed in onDragEnd. An unconnected row has no attachment, hence the
    // null checks.
    slider.onDragStart = [this]
    {
        if (attachment != nullptr)
            attachment->beginGesture();
    };
    slider.onDragEnd = [this]
    {
        if (attachment != nullptr)
            attachment->endGesture();
    };
    addAndMakeVisible (slider);

    applyColours();
}

PolarPerspectiveControlRow::~PolarPerspectiveControlRow()
{
    // The binding goes first because its callback captures this row and moves the slider. The look
    // and feel belongs to someone else, so the slider must let go of it before it is destroyed.
    attachment.reset();
    slider.setLookAndFeel (nullptr);
}

// Recomputes both label colours from the theme and the given alpha, so a dimmed row must pass its
// alpha on each call. With 107/255 the name's 209 becomes 88 and the value's 240 becomes 101.
void PolarPerspectiveControlRow::applyColours (float labelAlpha)
{
    inertAlpha = labelAlpha;
    const auto text = ThemeColours::primaryText;
    nameLabel.setColour (juce::Label::textColourId,
                         text.withAlpha ((juce::uint8) juce::roundToInt (0xD1 * labelAlpha)));
    valueLabel.setColour (juce::Label::textColourId,
                          text.withAlpha ((juce::uint8) juce::roundToInt (0xF0 * labelAlpha)));
    valueLabel.setColour (juce::Label::textWhenEditingColourId, text);
    valueLabel.setColour (juce::Label::backgroundWhenEditingColourId, ThemeColours::editorBackground);
    valueLabel.setColour (juce::Label::outlineWhenEditingColourId,
                          ThemeColours::accentPrimary.withAlpha ((juce::uint8) 0xBF));
    slider.repaint();
    repaint();
}

void PolarPerspectiveControlRow::configure (double minimum, double maximum, double interval, double value,
                                            int decimalPlaces, bool centred)
{
    // The range has to be in place before the value is set, since the slider constrains a value to
    // its current range.
    slider.setRange (minimum, maximum, interval);
    slider.setNumDecimalPlacesToDisplay (std::max (decimalPlaces, 0));
    decimals = decimalPlaces;
    // A double click or an alt-click returns to the value given here, until connectToParameter
    // puts the parameter's default in its place.
    slider.setDoubleClickReturnValue (true, value, juce::ModifierKeys::altModifier);
    if (centred)
    {
        slider.getProperties().set ("centeredFill", true);
        slider.getProperties().set ("centerValue", 0.0);
    }
    slider.setValue (value, juce::dontSendNotification);
    refreshValueLabel();
}

void PolarPerspectiveControlRow::refreshValueLabel()
{
    // A value arriving from elsewhere must not overwrite what the user is typing.
    if (valueLabel.isBeingEdited())
        return;
    valueLabel.setText (juce::String (slider.getValue(), std::max (decimals, 0)), juce::dontSendNotification);
}

// Turns the typed text into a slider value held within the range, so 200 typed for yaw gives 180.
// Text that yields no finite number is dropped and the slider's current value shown again. The
// change is announced asynchronously and reaches the parameter through sliderChanged.
void PolarPerspectiveControlRow::commitTypedValue()
{
    const auto text = valueLabel.getText().trim();
    // A text the number reader would overflow on counts like a non-finite one.
    const auto value =
        StateChunk::isNumberTextSafe (text) ? text.getDoubleValue() : std::numeric_limits<double>::quiet_NaN();
    if (! std::isfinite (value))
    {
        refreshValueLabel();
        return;
    }
    slider.setValue (juce::jlimit (slider.getMinimum(), slider.getMaximum(), value), juce::sendNotificationAsync);
}

void PolarPerspectiveControlRow::sliderChanged()
{
    refreshValueLabel();
    // The listener is told even when the value came from the parameter, so automation moves the
    // view as well. Only the write back below is held off by ignoreCallbacks.
    if (onValueChanged != nullptr)
        onValueChanged ((float) slider.getValue());
    if (attachment != nullptr && ! ignoreCallbacks)
    {
        // While the mouse is down, onDragStart has already opened the gesture. A change without
        // it, such as a typed one, has to be a complete gesture of its own.
        if (slider.isMouseButtonDown())
            attachment->setValueAsPartOfGesture ((float) slider.getValue());
        else
            attachment->setValueAsCompleteGesture ((float) slider.getValue());
    }
}

void PolarPerspectiveControlRow::connectToParameter (juce::RangedAudioParameter& parameter,
                                                     juce::UndoManager* undoManager)
{
    // Assigning the new binding alone would leave the old one alive while the new one is built,
    // with both driving the same slider.
    attachment.reset();
    // The parameter reports its default normalised from 0 to 1, while the slider works in the
    // parameter's own units.
    const auto defaultValue = parameter.convertFrom0to1 (juce::jlimit (0.0f, 1.0f, parameter.getDefaultValue()));
    slider.setDoubleClickReturnValue (true, (double) defaultValue, juce::ModifierKeys::altModifier);
    attachment = std::make_unique<ParameterBinding> (
        parameter,
        [this] (float value)
        {
            // The flag holds only during this call, so the notification must be synchronous. An
            // asynchronous one would reach sliderChanged after the flag is restored and write the
            // value back as a new user gesture.
            const juce::ScopedValueSetter<bool> ignoring (ignoreCallbacks, true);
            slider.setValue ((double) value, juce::sendNotificationSync);
            // The slider sends nothing when it already holds the value, so the text is refreshed
            // directly too.
            refreshValueLabel();
        },
        undoManager);
    attachment->sendInitialUpdate();
}

void PolarPerspectiveControlRow::resized()
{
    const auto w = getWidth(), h = getHeight();
    // Half the width, at least 30 and at most 40, or 44 with two or more decimals, but never wider
    // than the row. A width of 100 with one decimal gives 40, and 50 gives 30.
    const auto v = std::min (w, std::min (std::max (30, w / 2), decimals < 2 ? 40 : 44));
    const auto t = std::min (h, 15);
    valueLabel.setBounds (w - v, 0, v, t);
    nameLabel.setBounds (0, 0, w - v, t);
    // One unit stays free above and below the slider: a height of 30 gives it 13 units from y =
    // 16.
    slider.setBounds (0, t + 1, std::max (w, 0), std::max (h - t - 2, 0));
}

//==============================================================================
PolarPerspectiveControlPanel::PolarPerspectiveControlPanel (float yaw, float pitch, float roll, float perspective,
                                                            ChangeCallback callback)
    : yawRow (tr ("spectrogram_setting_yaw"), lookAndFeel), pitchRow (tr ("spectrogram_setting_pitch"), lookAndFeel),
      rollRow (tr ("spectrogram_setting_roll"), lookAndFeel),
      viewDepthRow (tr ("spectrogram_setting_view_depth"), lookAndFeel),
      perspectiveRow (tr ("spectrogram_setting_perspective"), lookAndFeel), onChange (std::move (callback))
{
    yawRow.configure (-180.0, 180.0, 0.1, yaw, 1, true);
    pitchRow.configure (-180.0, 180.0, 0.1, pitch, 1, true);
    rollRow.configure (0.0, 360.0, 0.1, roll, 1, false);
    // View depth is for display only: fixed at 1, disabled, not editable, and left out of the
    // callbacks and parameter connections below.
    viewDepthRow.configure (0.0, 1.0, 1.0, 1.0, 0, false);
    viewDepthRow.getSlider().setEnabled (false);
    viewDepthRow.getValueLabel().setEditable (false, false, false);
    viewDepthRow.applyColours (107.0f / 255.0f);
    perspectiveRow.configure (0.5, 2.5, 0.01, perspective, 2, false);

    for (auto* row : { &yawRow, &pitchRow, &rollRow, &viewDepthRow, &perspectiveRow })
        addAndMakeVisible (*row);

    // Whichever row changes, the owner receives all four values together. These callbacks are set
    // after configuring, which is silent anyway, so construction never calls onChange.
    for (auto* row : { &yawRow, &pitchRow, &rollRow, &perspectiveRow })
        row->onValueChanged = [this] (float)
        {
            if (onChange != nullptr)
                onChange ((float) yawRow.getSlider().getValue(), (float) pitchRow.getSlider().getValue(),
                          (float) rollRow.getSlider().getValue(), (float) perspectiveRow.getSlider().getValue());
        };
    setBufferedToImage (true);
}

void PolarPerspectiveControlPanel::refreshTexts()
{
    const std::pair<PolarPerspectiveControlRow*, const char*> rows[] {
        { &yawRow, "spectrogram_setting_yaw" },
        { &pitchRow, "spectrogram_setting_pitch" },
        { &rollRow, "spectrogram_setting_roll" },
        { &viewDepthRow, "spectrogram_setting_view_depth" },
        { &perspectiveRow, "spectrogram_setting_perspective" },
    };
    for (const auto& [row, key] : rows)
        row->getNameLabel().setText (tr (key), juce::dontSendNotification);
}

// Cleared before the rows are destroyed, so nothing they still send reaches the owner.
PolarPerspectiveControlPanel::~PolarPerspectiveControlPanel() { onChange = nullptr; }

void PolarPerspectiveControlPanel::connectToParameters (juce::AudioProcessorValueTreeState& tree)
{
    const std::pair<PolarPerspectiveControlRow*, const char*> rows[] = {
        { &yawRow, ParamId::polarSampleYaw.text() },
        { &pitchRow, ParamId::polarSamplePitch.text() },
        { &rollRow, ParamId::polarSampleRoll.text() },
        { &perspectiveRow, ParamId::polarSamplePerspective.text() }
    };
    for (const auto& [row, id] : rows)
        if (auto* parameter = tree.getParameter (id))
            row->connectToParameter (*parameter, tree.undoManager);
}

// Moves the sliders without notification, so neither onChange nor the parameters hear of it and
// the owner can call this from its own change handler without a loop. The texts must therefore be
// refreshed by hand.
void PolarPerspectiveControlPanel::setValues (float yaw, float pitch, float roll, float perspective)
{
    const std::pair<PolarPerspectiveControlRow*, float> rows[] = {
        { &yawRow, yaw }, { &pitchRow, pitch }, { &rollRow, roll }, { &perspectiveRow, perspective }
    };
    for (const auto& [row, value] : rows)
    {
        row->getSlider().setValue ((double) value, juce::dontSendNotification);
        row->refreshValueLabel();
    }
}

void PolarPerspectiveControlPanel::refreshTheme()
{
    for (auto* row : { &yawRow, &pitchRow, &rollRow, &perspectiveRow })
        row->applyColours();
    viewDepthRow.applyColours (107.0f / 255.0f);
    repaint();
}

void PolarPerspectiveControlPanel::resized()
{
    const auto w = getWidth(), h = getHeight();
    // The height left between margins of 8 is shared by five rows and four gaps of 4. A height of
    // 196 leaves 180, so each row gets (180 - 16) / 5 = 32 and the rows start 36 apart.
    auto d = h >= 17 ? h - 16 : 0;
    const auto e = std::max (1, (d - 16) / 5);
    auto y = 8;
    for (auto* row : { &yawRow, &pitchRow, &rollRow, &viewDepthRow, &perspectiveRow })
    {
        // Rows and gaps take only what is left, so a low panel never overflows: at a height of 20
        // the first row gets 1, its gap 3, and the others have no height.
        const auto rowHeight = std::min (d, e);
        row->setBounds (9, y, w >= 19 ? w - 18 : 0, rowHeight);
        d -= rowHeight;
        const auto gap = std::min (d, 4);
        d -= gap;
        y += rowHeight + gap;
    }
}

void PolarPerspectiveControlPanel::paint (juce::Graphics& g)
{
    const auto w = (float) getWidth(), h = (float) getHeight();
    g.setGradientFill (juce::ColourGradient (scaledAlpha (ThemeColours::panelTintA34, 0.76f), 0.0f, 0.0f,
                                             scaledAlpha (ThemeColours::panel3f1e4fA48, 0.76f), w, h, false));
    g.fillRoundedRectangle (0.0f, 0.0f, w, h, 15.0f);

    juce::ColourGradient border (scaledAlpha (ThemeColours::accentSecondaryMutedA52, 0.78f), 0.0f, 0.0f,
                                 scaledAlpha (ThemeColours::secondary6b1ae5A96, 0.78f), w, h, false);
    border.addColour (0.08, scaledAlpha (ThemeColours::colourDcdcdcA60, 0.78f));
    border.addColour (0.87, scaledAlpha (ThemeColours::colour747474A70, 0.78f));
    g.setGradientFill (border);
    // The half-unit inset keeps the outline near the panel's edge, and the limits stop a tiny
    // panel from giving a negative size.
    g.drawRoundedRectangle (0.5f, 0.5f, std::max (w - 1.0f, 0.0f), std::max (h - 1.0f, 0.0f), 15.0f, 1.4f);
}
