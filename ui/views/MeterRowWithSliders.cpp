/*
 * Lays out the meter panel in its row form. The panel's constructor has the base class create
 * three sections, its resized() shares the width among them, and each section then stacks a title
 * row over two horizontal bars with readouts at their left. The sections must exist before any
 * callback or layout reaches the panel, because both are passed on to them without a null check.
 */
#include "ui/views/MeterRowWithSliders.h"

#include "core/NEVOLimiterAudioProcessor.h"

// The getters arrive interleaved, left and right in turn, while the base takes the three left
// feeds and then the three right ones. The literal true before horizontalIn turns the readouts on,
// and the last one selects the row form.
MeterRowSectionWithSlider::MeterRowSectionWithSlider (const juce::String& titleIn, Getter l1, Getter r1, Getter l2,
                                                      Getter r2, Getter l3, Getter r3,
                                                      juce::AudioProcessorValueTreeState* treeIn,
                                                      const juce::String& parameterIdIn, bool noOverWarningIn,
                                                      bool invertedIn, bool horizontalIn)
    : MeterSectionBase (titleIn, { std::move (l1), std::move (l2), std::move (l3) },
                        { std::move (r1), std::move (r2), std::move (r3) }, treeIn, parameterIdIn, noOverWarningIn,
                        invertedIn, true, horizontalIn, true),
      horizontal (horizontalIn)
{
}

void MeterRowSectionWithSlider::setRowDismissCallback (std::function<void()> callback)
{
    installArrowCallback (std::move (callback), false);
}

void MeterRowSectionWithSlider::resized()
{
    // Heights are dealt out from the top, and each piece is limited to what is left, so a short
    // section ends with empty bars instead of negative heights. At a height of 80 the bars start
    // at 25 and 49 and are 20 high.
    const auto w = getWidth(), h = getHeight();
    const auto titleH = juce::jmin (20, h);
    auto rest = h - titleH;
    const bool dismiss = static_cast<bool> (arrowCallback);
    const auto avail = dismiss ? w - 30 : w;

    auto titleW = textWidth (titleFont(), title) + 10;
    if (! hasParameter)
        titleLabel.setBounds (32, 0, titleW, titleH);
    else
    {
        // The title gives way first and the value second. With 200 pixels available and a 40 pixel
        // value, the title gets at most 123, the value starts at 160 and ends exactly at 200.
        auto valueW = juce::jmax (0, valueTextWidth) + 10;
        const auto space = juce::jmax (0, avail - 32);
        titleW = juce::jmax (0, juce::jmin (titleW, space - valueW - 5));
        const auto valueX = titleW + 37;
        if (avail < valueX + valueW)
            valueW = juce::jmax (0, avail - valueX);
        titleLabel.setBounds (32, 0, titleW, titleH);
        valueLabel.setBounds (valueX, 0, valueW, titleH);
    }

    if (dismiss && arrowButton != nullptr)
        arrowButton->setBounds (w - 27, (titleH - 24) / 2, 24, 24);

    const auto gap = juce::jmin (5, rest);
    const auto y1 = titleH + gap;
    rest -= gap;
    const auto h0 = juce::jmin (20, rest);
    rest -= h0;

    const auto labelW = juce::jmin (43, w);
    const auto barW = w - labelW;
    const auto gap2 = juce::jmin (4, rest);
    const auto y2 = y1 + h0 + gap2;
    const auto h1 = juce::jmin (20, rest - gap2);

    // The slider is centred on the gap between the bars: with y1 at 25 it spans 35 to 59, around
    // the gap from 45 to 49.
    if ((hasParameter || trackOnly) && slider != nullptr)
        slider->setBounds (labelW + 22, y1 + h0 - 10, barW - 22, 24);

    // The meter covers the whole section from its origin, so the bar and readout areas can use the
    // section's own coordinates.
    meter.setBounds (0, 0, w, h);
    meter.barArea = { juce::Rectangle<int> (labelW, y1, barW, h0), juce::Rectangle<int> (labelW, y2, barW, h1) };
    meter.readoutArea = { juce::Rectangle<int> (0, y1, labelW, h0), juce::Rectangle<int> (0, y2, labelW, h1) };
}

//==============================================================================
MeterRowWithSliders::MeterRowWithSliders (const juce::String&, NEVOLimiterAudioProcessor& p,
                                          juce::AudioProcessorValueTreeState& tree, juce::LookAndFeel*, Source sourceIn)
    : MeterPanelBase (p, tree, sourceIn, sourceIn == Source::main ? 1 : 2, true,
                      &NEVOLimiterAudioProcessor::setRegisteredMeterRow)
{
    createSections (inputSection, outputSection, reductionSection, true);
}

MeterRowWithSliders::~MeterRowWithSliders() = default;

void MeterRowWithSliders::setRowDismissCallback (std::function<void()> callback)
{
    // Copied before the move below, which leaves the parameter without its callback.
    rowToggleCallback = callback;
    reductionSection->setRowDismissCallback (std::move (callback));
}

void MeterRowWithSliders::resized()
{
    const auto area = getSectionArea();
    const auto mx = area.getX(), my = area.getY(), w = area.getWidth(), h = area.getHeight();
    // The 12 pixels are the two gaps of 6. At a width of 310 the first two sections get 99 each,
    // and the last takes the remaining 100, rounding included.
    const auto each = juce::jmax (0, (w - 12) / 3);

    const auto w1 = juce::jmin (w, each);
    inputSection->setBounds (mx, my, w1, h);
    const auto g1 = juce::jmin (w - w1, 6);
    const auto x2 = mx + w1 + g1;
    const auto rest = w - w1 - g1;
    const auto w2 = juce::jmin (each, rest);
    outputSection->setBounds (x2, my, w2, h);
    const auto g2 = juce::jmin (rest - w2, 6);
    reductionSection->setBounds (x2 + w2 + g2, my, rest - w2 - g2, h);
    placeLocks();
}
