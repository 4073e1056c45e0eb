/*
 * Joins a juce::Slider to the title, icon, value label and text editor laid around and over it.
 * The slider holds the value: a change it announces reaches sliderValueChanged, which rewrites the
 * label, while the nested look-and-feel reads the slider directly when drawing the track. Layout
 * runs through resized(), where the icon takes its share of the row first and the slider gets the
 * rest. The label and the typed-entry editor both take the slider's bounds, so opening the editor
 * hides the label and closing it brings the label back.
 */
#include "ui/widgets/HorizontalSliderContainer.h"

#include "ui/widgets/VerticalOnlyViewport.h"
#include "ui/foundation/ColourAlpha.h"
#include "ui/foundation/InterfaceFonts.h"
#include "ui/foundation/ThemeColours.h"
#include "ui/widgets/IconRecolouring.h"
#include "ui/widgets/ValueEntryLabel.h"

#include <cmath>

HorizontalSliderContainer::HorizontalSliderContainer (const juce::String& titleText)
    : lookAndFeel (std::make_unique<HorizontalSliderLookAndFeel> (this))
{
    titleLabel.setText (titleText, juce::dontSendNotification);
    titleLabel.setJustificationType (juce::Justification::centred);
    titleLabel.setFont (makeFont (14.0f));

    slider.setLookAndFeel (lookAndFeel.get());
    setupSlider();
    slider.addListener (this);
    // Mouse events on the slider go to the slider, not to its parent. Listening here lets
    // mouseDown, mouseUp and mouseDoubleClick see them too.
    slider.addMouseListener (this, false);

    valueLabel = std::make_unique<juce::Label>();
    valueLabel->setJustificationType (juce::Justification::centred);
    valueLabel->setFont (makeFont (12.0f, true));
    // The label lies over the whole track, so it must let clicks through or the slider could not
    // be dragged.
    valueLabel->setInterceptsMouseClicks (false, false);

    // The order sets the stacking: the value label comes after the slider and is drawn on top of
    // it. The title starts hidden, and resized() shows it when showTitleLabel is set.
    addAndMakeVisible (slider);
    addChildComponent (titleLabel);
    addAndMakeVisible (*valueLabel);

    refreshTheme();
    updateValueText();
}

// Undoes the links to the slider while all members are still alive, the parameter binding first.
// The editor's callbacks capture this, so they are cleared too: an editor losing focus as it is
// destroyed would otherwise call closeDirectEditor on a container that is being torn down.
HorizontalSliderContainer::~HorizontalSliderContainer()
{
    attachment.reset();
    slider.removeListener (this);
    slider.removeMouseListener (this);
    slider.setLookAndFeel (nullptr);
    if (directEditor != nullptr)
    {
        directEditor->onFocusLost = nullptr;
        directEditor->onReturnKey = nullptr;
        directEditor->onEscapeKey = nullptr;
    }
}

void HorizontalSliderContainer::setupSlider()
{
    slider.setSliderStyle (juce::Slider::LinearHorizontal);
    slider.setRange (0.0, 1.0, 0.0);
    slider.setValue (0.5, juce::dontSendNotification);
    slider.textFromValueFunction = [] (double value) { return juce::String (value, 2); };
    // Limits are read at call time, so a range set later is respected. The finite check comes
    // first because jlimit lets NaN through; it also sends infinity to the minimum rather than the
    // maximum.
    slider.valueFromTextFunction = [this] (const juce::String& text)
    {
        auto value = text.getDoubleValue();
        if (! std::isfinite (value))
            value = slider.getMinimum();
        return juce::jlimit (slider.getMinimum(), slider.getMaximum(), value);
    };
}

void HorizontalSliderContainer::attachToParameter (juce::AudioProcessorValueTreeState& state,
                                                   const juce::String& parameterID)
{
    // The old binding goes before the new one is built. Plain assignment would create the second
    // while the first was still attached, leaving two on the slider for a moment.
    attachment.reset();
    attachment = bindParameter (state, parameterID, slider);
    updateValueText();
}

void HorizontalSliderContainer::setBipolar (bool shouldBeBipolar)
{
    bipolar = shouldBeBipolar;
    updateValueText();
    slider.repaint();
}

// Takes an IconPosition as a plain int; a value other than noIcon or iconLeft is laid out on the
// right. A new position changes the slider's width, hence the call to resized().
void HorizontalSliderContainer::setIconPosition (int position)
{
    iconPosition = position;
    updateIcon();
    resized();
    repaint();
}

// Needs no new layout: the space for the icon depends on iconPosition alone and is reserved even
// while there is no SVG.
void HorizontalSliderContainer::setIconSvg (const juce::String& svgText)
{
    iconSvg = svgText;
    updateIcon();
    repaint();
}

void HorizontalSliderContainer::setShowTitleLabel (bool show)
{
    showTitleLabel = show;
    resized();
}

void HorizontalSliderContainer::setFillBackground (bool fill)
{
    fillBackground = fill;
    repaint();
}

void HorizontalSliderContainer::setTitleText (const juce::String& text)
{
    titleLabel.setText (text, juce::dontSendNotification);
    // Layout runs again because the title font is fitted to the new text there.
    resized();
}

void HorizontalSliderContainer::showValueLabel()
{
    if (valueLabel != nullptr && ! valueLabel->isVisible())
    {
        valueLabel->setVisible (true);
        valueLabel->setInterceptsMouseClicks (false, false);
    }
}

void HorizontalSliderContainer::hideValueLabel()
{
    if (valueLabel != nullptr && valueLabel->isVisible())
    {
        valueLabel->setVisible (false);
        valueLabel->setInterceptsMouseClicks (false, false);
    }
}

// Hiding holds until the next value change or the closing of the typed-entry editor, as both show
// the label again.
void HorizontalSliderContainer::setValueLabelVisible (bool visible)
{
    if (visible)
        showValueLabel();
    else
        hideValueLabel();
}

// JUCE asks the component under the mouse for its tooltip, so the children that cover this one
// need the text as well.
void HorizontalSliderContainer::setTooltip (const juce::String& text)
{
    juce::SettableTooltipClient::setTooltip (text);
    slider.setTooltip (text);
    titleLabel.setTooltip (text);
}

// Labels and the editor store the colours given to them, so they must be set again after a theme
// change. The track and the icon's circle read theirs while drawing and need only a repaint.
void HorizontalSliderContainer::refreshTheme()
{
    titleLabel.setColour (juce::Label::textColourId, ThemeColours::textStrongCopy);
    slider.setColour (juce::Slider::textBoxTextColourId, ThemeColours::textStrongCopy);

    if (valueLabel != nullptr)
    {
        valueLabel->setColour (juce::Label::textColourId, ThemeColours::textOnThemeCopyV7);
        valueLabel->setColour (juce::Label::backgroundColourId, ThemeColours::transparentV8);
        valueLabel->setColour (juce::Label::outlineColourId, ThemeColours::transparentV8);
    }

    if (directEditor != nullptr)
    {
        directEditor->setColour (juce::TextEditor::backgroundColourId, ThemeColours::transparentV9);
        directEditor->setColour (juce::TextEditor::textColourId, ThemeColours::textOnThemeCopyV8);
        directEditor->setColour (juce::TextEditor::outlineColourId, ThemeColours::transparentV11);
        directEditor->setColour (juce::TextEditor::focusedOutlineColourId, ThemeColours::transparentV11);
    }

    updateIcon();
    slider.repaint();
    repaint();
}

void HorizontalSliderContainer::updateValueText()
{
    if (valueLabel == nullptr)
        return;

    const auto v = slider.getValue();
    juce::String text;
    if (bipolar)
    {
        // Counts on a 0 to 1 range centred on 0.5: 0.75 reads +50% and 0.25 reads -50%. Going
        // through an integer also removes a negative zero, so 0.498 gives 0%, not -0%.
        const auto n = (juce::int64) std::round ((v - 0.5) * 200.0); // halves away from zero
        text = (n > 0 ? "+" : "") + juce::String (n) + "%";
    }
    else
    {
        text = juce::String (v, 2);
    }

    if (text != valueLabel->getText())
        valueLabel->setText (text, juce::dontSendNotification);
}

void HorizontalSliderContainer::sliderValueChanged (juce::Slider*)
{
    updateValueText();
    showValueLabel();
}

void HorizontalSliderContainer::updateIcon()
{
    // Dropping the old drawable first leaves icon null when there is no text or position, and
    // paint() then skips the circle as well.
    icon.reset();
    if (iconSvg.isNotEmpty() && iconPosition != noIcon)
        icon = createRecolouredDrawable (iconSvg, ThemeColours::textOnTheme);
}

// Places the icon and cuts its strip off the row the caller will give to the slider. A row 24 high
// gives an icon of 20 at y 2; with 1 pixel outside it and 4 towards the slider, the strip is 25
// wide. The row must start at y 0, since iy is not offset by the row's own y. The size stays at
// least 1, and the cut never exceeds the row's width.
void HorizontalSliderContainer::layoutIconRow (juce::Rectangle<int>& row)
{
    iconBounds = {};
    if (iconPosition == noIcon)
        return;

    const auto size = juce::jmax (juce::jmin (row.getHeight() - 2, 20), 1);
    const auto iy = (row.getHeight() - size) / 2;
    if (iconPosition == iconLeft)
    {
        iconBounds = { row.getX() + 1, iy, size, size };
        row.removeFromLeft (juce::jmin (row.getWidth(), size + 5));
    }
    else
    {
        iconBounds = { row.getRight() - size - 1, iy, size, size };
        row.removeFromRight (juce::jmin (row.getWidth(), size + 5));
    }
}

// Measures at 14 each time, not at the current size, so the title grows back when the label
// widens. Text 140 wide in a label of 100 gets height 10; text 300 wide would get 4.7 and stops at
// 8. The division cannot meet a zero width, because it runs only when the text is wider than the
// label.
void HorizontalSliderContainer::fitTitleFont()
{
    const auto plain = makeFont (14.0f);
    const auto textWidth = std::ceil (plain.getStringWidthFloat (titleLabel.getText()));
    const auto labelWidth = (float) titleLabel.getWidth();
    auto height = 14.0f;
    if (textWidth > labelWidth)
        height = juce::jmax (labelWidth / textWidth * 14.0f, 8.0f);
    titleLabel.setFont (makeFont (height));
}

void HorizontalSliderContainer::resized()
{
    // Removes the slider's built-in text box, so the track has the full bounds and the overlaid
    // label shows the value.
    slider.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);

    const auto w = getWidth();
    const auto h = getHeight();
    if (showTitleLabel)
    {
        // With the default gap of 4 and title height of 16, a height of 44 leaves 24 for the
        // slider and puts the title at y 28. A component too short for both still gives the slider
        // 1 pixel.
        const auto sliderH = juce::jmax (h - titleGap - titleLabelHeight, 1);
        juce::Rectangle<int> row (0, 0, w, sliderH);
        layoutIconRow (row);
        slider.setBounds (row);
        titleLabel.setBounds (0, sliderH + titleGap, w, titleLabelHeight);
        titleLabel.setVisible (true);
        // Must follow setBounds, since the fit reads the label's width.
        fitTitleFont();
    }
    else
    {
        juce::Rectangle<int> row (0, 0, w, h);
        layoutIconRow (row);
        slider.setBounds (row);
        titleLabel.setVisible (false);
    }

    if (valueLabel != nullptr)
        valueLabel->setBounds (slider.getBounds());
}

void HorizontalSliderContainer::paint (juce::Graphics& g)
{
    if (fillBackground)
        g.fillAll (ThemeColours::fixedErrorA20);

    if (iconPosition != noIcon && iconBounds.getWidth() > 0 && iconBounds.getHeight() > 0 && icon != nullptr)
    {
        const auto b = iconBounds.toFloat();
        g.setColour (ThemeColours::greyMidA30);
        g.fillEllipse (b);
        g.setColour (withAlphaByte (ThemeColours::textOnTheme, 0x38));
        // The half-pixel inset keeps the 1 pixel ring inside iconBounds. The glyph below is inset
        // by 5, so a 20 pixel circle holds a 10 pixel glyph.
        g.drawEllipse (b.getX() + 0.5f, b.getY() + 0.5f, juce::jmax (b.getWidth() - 1.0f, 0.0f),
                       juce::jmax (b.getHeight() - 1.0f, 0.0f), 1.0f);
        icon->drawWithin (g,
                          { b.getX() + 5.0f, b.getY() + 5.0f, juce::jmax (b.getWidth() - 10.0f, 0.0f),
                            juce::jmax (b.getHeight() - 10.0f, 0.0f) },
                          juce::RectanglePlacement::centred, 1.0f);
    }
}

void HorizontalSliderContainer::setDragScrollSuspended (bool suspended)
{
    auto* viewport = findParentComponentOfClass<VerticalOnlyViewport>();
    if (viewport == nullptr)
        return;

    // The flag lives on the viewport, so repeated calls in the same direction do nothing. Resuming
    // restores savedScrollOnDragMode, which is only read here and must already hold the mode to
    // return to.
    if (suspended && ! viewport->dragScrollSuspended)
    {
        viewport->dragScrollSuspended = true;
        viewport->setScrollOnDragMode (juce::Viewport::ScrollOnDragMode::never);
    }
    else if (! suspended && viewport->dragScrollSuspended)
    {
        viewport->dragScrollSuspended = false;
        viewport->setScrollOnDragMode (viewport->savedScrollOnDragMode);
    }
}

void HorizontalSliderContainer::mouseDown (const juce::MouseEvent&) { setDragScrollSuspended (true); }

void HorizontalSliderContainer::mouseUp (const juce::MouseEvent&) { setDragScrollSuspended (false); }

void HorizontalSliderContainer::mouseDoubleClick (const juce::MouseEvent& e)
{
    // Accepts double-clicks passed on from the slider as well as those on the container's own
    // area, such as the icon.
    if (e.eventComponent == &slider || e.eventComponent == this)
        showDirectEditor();
}

void HorizontalSliderContainer::showDirectEditor()
{
    hideValueLabel();

    auto editor = std::make_unique<juce::TextEditor> ("SliderDirectEditor");
    editor->setFont (makeFont (16.0f, true));
    editor->setColour (juce::TextEditor::backgroundColourId, ThemeColours::transparentV9);
    editor->setColour (juce::TextEditor::textColourId, ThemeColours::textOnThemeCopyV8);
    editor->setColour (juce::TextEditor::outlineColourId, ThemeColours::transparentV11);
    editor->setColour (juce::TextEditor::focusedOutlineColourId, ThemeColours::transparentV11);
    editor->setJustification (juce::Justification::centred);
    editor->setMultiLine (false);
    editor->setReturnKeyStartsNewLine (false);
    // The editor works on the raw value even in bipolar mode: at 0.75 the label reads +50% but the
    // editor opens with 0.75.
    editor->setText (juce::String (slider.getValue(), 2), false);
    editor->setSelectAllWhenFocused (true);
    editor->setOpaque (false);
    editor->setBounds (slider.getBounds());
    editor->onReturnKey = [this] { closeDirectEditor (true); };
    editor->onEscapeKey = [this] { closeDirectEditor (false); };
    editor->onFocusLost = [this] { closeDirectEditor (true); };

    // An earlier editor may still be open. Its focus callback is cleared before removal, or losing
    // focus would commit its text and bring the value label back under the new editor.
    if (directEditor != nullptr)
    {
        directEditor->onFocusLost = nullptr;
        removeChildComponent (directEditor.get());
    }
    directEditor = std::move (editor);
    addAndMakeVisible (*directEditor);
    directEditor->toFront (true);
    // Comes last because a component must be showing before it can take keyboard focus.
    directEditor->grabKeyboardFocus();
}

// Ends the edit by Return, Escape or loss of focus. The editor is only detached, not deleted,
// because this runs inside one of its own callbacks; it is freed when the next one opens or the
// container dies. A detached editor has no parent, so a second call returns at once.
void HorizontalSliderContainer::closeDirectEditor (bool commit)
{
    if (directEditor == nullptr || directEditor->getParentComponent() != this)
        return;

    // Removing the editor takes its focus away; that must not commit a cancelled edit.
    directEditor->onFocusLost = nullptr;

    if (commit)
    {
        // Text that is not a number reads as 0 before clamping, and with the default range a typed
        // 3 becomes 1.
        const auto value =
            juce::jlimit (slider.getMinimum(), slider.getMaximum(), directEditor->getText().getDoubleValue());
        // The slider takes the value at once but tells its listeners later, so the label is
        // rewritten below without waiting for sliderValueChanged.
        slider.setValue (value, juce::sendNotificationAsync);
    }

    removeChildComponent (directEditor.get());
    showValueLabel();
    updateValueText();
    repaint();
}

// Ignores the slider positions passed in and works out the fill from the value's linear share of
// the range.
void HorizontalSliderContainer::HorizontalSliderLookAndFeel::drawLinearSlider (juce::Graphics& g, int x, int y,
                                                                               int width, int height, float, float,
                                                                               float, juce::Slider::SliderStyle,
                                                                               juce::Slider& slider)
{
    const auto w = (float) juce::jmax (width, 1);
    const auto h = (float) juce::jmax (height, 1);
    const auto fx = (float) x, fy = (float) y;

    g.setColour (ThemeColours::greyMidA30);
    g.fillRoundedRectangle (fx, fy, w, h, h * 0.5f);

    const auto range = slider.getMaximum() - slider.getMinimum();
    // An empty range or a non-finite share counts as 0, and the result is held between 0 and 1, so
    // the fill cannot leave the track.
    auto p = range > 0.0 ? (slider.getValue() - slider.getMinimum()) / range : 0.0;
    if (! std::isfinite (p) || p < 0.0)
        p = 0.0;
    p = juce::jmin (p, 1.0);

    if (owner != nullptr && owner->isBipolar())
    {
        g.setColour (ThemeColours::textOnThemeA40V2);
        g.fillRect (juce::Rectangle<float> (fx + w * 0.5f - 1.0f, fy, 2.0f, h));

        // Within 0.005 of the centre only the centre line is drawn: 0.504 shows no bar.
        if (std::abs (p - 0.5) > 0.005)
        {
            // For a track 200 wide and 24 high, 0.75 gives a bar of 50 with corners of 12. At 0.52
            // the bar is 4 long and its corners shrink to 2, so they never exceed half its length.
            const auto length = (float) std::abs (p - 0.5) * w;
            const auto corner = juce::jmin (length * 0.5f, h * 0.5f);
            juce::Path fill;
            if (p >= 0.5)
            {
                // Only the right-hand corners are rounded, so the bar meets the centre line with a
                // square edge. The gradient spans the whole track, which keeps the colour at a
                // given point fixed as the bar grows.
                fill.addRoundedRectangle (fx + w * 0.5f, fy, length, h, corner, corner, false, true, false, true);
                g.setGradientFill (juce::ColourGradient (ThemeColours::accentPrimaryA85V8, fx, fy,
                                                         ThemeColours::accentPrimaryBrightA75V3, fx + (float) width,
                                                         fy + (float) height, false));
            }
            else
            {
                // The mirror case: the bar starts left of the centre by its own length, from 50 to
                // 100 for a value of 0.25 on a track of 200, and rounds its left corners.
                fill.addRoundedRectangle (fx + w * 0.5f - length, fy, length, h, corner, corner, true, false, true,
                                          false);
                g.setGradientFill (juce::ColourGradient (ThemeColours::accentVioletA85V3, fx, fy,
                                                         ThemeColours::accentVioletA55, fx + (float) width,
                                                         fy + (float) height, false));
            }
            g.fillPath (fill);
        }
        return;
    }

    // Draws nothing at the minimum; at 0.3 on a track of 200 the fill is 60 wide.
    if (p * w > 0.0)
    {
        g.setGradientFill (juce::ColourGradient (ThemeColours::accentPrimaryA85V8, fx, fy,
                                                 ThemeColours::accentPrimaryBrightA75V3, fx + (float) width,
                                                 fy + (float) height, false));
        g.fillRoundedRectangle (fx, fy, (float) p * w, h, h * 0.5f);
    }
}

// The slider that asks for the label takes ownership of it. The callbacks capture the label's raw
// pointer but are stored in the label itself, so they cannot outlive it.
juce::Label* HorizontalSliderContainer::HorizontalSliderLookAndFeel::createSliderTextBox (juce::Slider&)
{
    auto* label = new ValueEntryLabel();
    label->setJustificationType (juce::Justification::centred);
    label->setColour (juce::Label::textColourId, ThemeColours::fixedFfff00V7);
    label->setColour (juce::Label::backgroundColourId, ThemeColours::fixedErrorV3);
    label->setColour (juce::Label::outlineColourId, ThemeColours::fixedErrorV3);
    label->setFont (makeFont (14.0f, true));
    label->setOpaque (true);
    // A single or a double click opens the editor, and losing focus keeps the typed text.
    label->setEditable (true, true, false);
    label->setInterceptsMouseClicks (true, true);
    label->setVisible (true);

    // Copies the pointer now, so a later change to owner does not reach labels already made.
    auto* container = owner;
    label->onEditorShow = [label, container]
    {
        label->setVisible (true);
        label->toFront (true);
        label->setOpaque (true);
        label->repaint();
        if (container != nullptr)
            container->hideValueLabel();
        if (auto* editor = label->getCurrentTextEditor())
        {
            editor->setColour (juce::TextEditor::textColourId, ThemeColours::fixedFfff00V7);
            editor->setColour (juce::TextEditor::backgroundColourId, ThemeColours::fixedErrorV3);
            editor->setColour (juce::TextEditor::outlineColourId, ThemeColours::fixedErrorV3);
            editor->setOpaque (true);
            editor->setBounds (label->getLocalBounds());
            editor->selectAll();
            editor->grabKeyboardFocus();
        }
    };
    // Reverses onEditorShow: this label disappears and the container's value label returns.
    label->onEditorHide = [label, container]
    {
        label->setVisible (false);
        if (container != nullptr)
            container->showValueLabel();
    };
    label->onTextChange = [] {};
    return label;
}
