/*
 * Lays out a vertical level meter with bars, slider, value field and a bottom row of readouts or a
 * badge, and sets three such sections side by side as a panel. Both resized() methods fit their
 * parts to the space given: a low section gives up its bottom row or its slider, a narrow panel
 * gives up whole sections. Meter values, ticking, locks and language changes come through the base
 * classes, so the code here deals mostly with geometry.
 */
#include "ui/views/MeterContainerWithSliders.h"

#include "core/NEVOLimiterAudioProcessor.h"
#include "ui/foundation/InterfaceFonts.h"
#include "ui/foundation/LocaleManager.h"
#include "ui/foundation/ThemeColours.h"
#include "ui/views/ComponentPicture.h"

//==============================================================================
MeterSectionWithSlider::MeterSectionWithSlider (const juce::String& titleIn, Getter l1, Getter r1, Getter l2, Getter r2,
                                                Getter l3, Getter r3, juce::AudioProcessorValueTreeState* treeIn,
                                                const juce::String& parameterIdIn, bool noOverWarningIn,
                                                bool invertedIn, const juce::String& badge)
    : MeterSectionBase (titleIn, { std::move (l1), std::move (l2), std::move (l3) },
                        { std::move (r1), std::move (r2), std::move (r3) }, treeIn, parameterIdIn, noOverWarningIn,
                        invertedIn, badge.isEmpty(), false, false),
      badgeText (badge)
{
    badgeLabel.setFont (makeFont (12.0f, true));
    badgeLabel.setJustificationType (juce::Justification::centred);
    badgeLabel.setBorderSize ({});
    badgeLabel.setColour (juce::Label::textColourId, ThemeColours::primaryText);
    badgeLabel.setTooltip (tr ("loudnessmeter_true_peak_tooltip"));
    ComponentPicture::install (badgeLabel); // a fixed text under a meter repainted every frame
    // The label becomes a child only when the section is built with a badge; otherwise resized()
    // gives the same row to the readouts.
    if (badgeText.isNotEmpty())
    {
        badgeLabel.setText (badgeText, juce::dontSendNotification);
        addAndMakeVisible (badgeLabel);
    }
}

// Swaps the text without a new layout: resized() reads badgeText to settle whether the bottom row
// holds the badge or the readouts.
void MeterSectionWithSlider::setBadgeText (const juce::String& text)
{
    badgeText = text;
    if (text.isNotEmpty())
    {
        badgeLabel.setText (text, juce::dontSendNotification);
        repaint();
    }
}

void MeterSectionWithSlider::refreshTexts()
{
    MeterSectionBase::refreshTexts();
    badgeLabel.setTooltip (tr ("loudnessmeter_true_peak_tooltip"));
}

void MeterSectionWithSlider::setRowToggleCallback (std::function<void()> callback)
{
    installArrowCallback (std::move (callback), true);
}

// Works from the top down: `rest` is the height still free and each row takes at most that much,
// so a tiny section gets no negative heights. At a height of 150 with a parameter, the title takes
// 20, the value 18 and the gap 2, which leaves 110.
void MeterSectionWithSlider::resized()
{
    constexpr int minimumBarHeight = 60, minimumSliderHeight = 24;
    const auto w = getWidth(), h = getHeight();
    const auto titleH = juce::jmin (20, h);
    auto rest = h - titleH;

    if (arrowCallback && arrowButton != nullptr)
        arrowButton->setBounds (w - juce::jmin (26, w) + 2, (titleH - 24) / 2, 24, 24);

    const auto titleW = textWidth (titleFont(), title) + 10;
    // Centred, but pushed right to clear titleLeftInset while the text still fits. With w 101 and
    // an inset of 23, a 60-wide title moves from 20 to 23; a 90-wide one can only move from 5 to
    // 11, where it ends at the right edge.
    titleLabel.setBounds (juce::jmax (w / 2 - titleW / 2, juce::jmin (titleLeftInset, w - titleW)), 0, titleW, titleH);

    auto y = titleH;
    if (hasParameter)
    {
        const auto vh = juce::jmin (rest, 18);
        valueLabel.setBounds (0, titleH, w, vh);
        y += vh;
        rest -= vh;
    }

    const auto gap = juce::jmin (rest, 2);
    rest -= gap;
    const auto top = y + gap;
    // A low section keeps its bars 60 pixels high as long as it can: the readouts under them go first.
    const auto readoutH = rest - 25 >= minimumBarHeight ? 25 : 0;
    // A rest of 110 gives 25 to the readouts and 85 to the bars; a rest of 80 would leave the bars
    // 55, so the readouts go and the bars take all 80.
    const auto barH = rest - readoutH;
    const auto readoutY = top + barH;

    // Two 48-pixel columns with 5 between them fill a 101-pixel section exactly: 0 to 48 and 53 to
    // 101. The slider, 20 wide, is centred on the space between them.
    const auto w0 = juce::jmin (48, w);
    const auto x1 = w0 + juce::jmin (5, w - w0);
    const auto w1 = juce::jmin (48, w - x1);

    // The meter covers the whole section, so barArea and readoutArea below can be given in the
    // section's own coordinates.
    meter.setBounds (0, 0, w, h);
    scale.setBounds (0, top, w, barH);

    if ((hasParameter || trackOnly) && slider != nullptr)
    {
        // Too short to drag, the slider is left out, keeping the shortest box it could be dragged in; the value
        // above it still takes typed values.
        slider->setBounds ((x1 + w0) / 2 - 10, top + 15, 20, juce::jmax (barH - 40, minimumSliderHeight));
        // The bars must be at least 64 high: at 85 the slider gets 45, at 60 it would get 20 and
        // is hidden.
        slider->setVisible (barH - 40 >= minimumSliderHeight);
    }

    meter.barArea = { juce::Rectangle<int> (0, top, w0, barH), juce::Rectangle<int> (x1, top, w1, barH) };
    if (badgeText.isEmpty())
        meter.readoutArea = { juce::Rectangle<int> (0, readoutY, w0, readoutH),
                              juce::Rectangle<int> (x1, readoutY, w1, readoutH) };
    else
    {
        meter.readoutArea = {};
        badgeLabel.setBounds (0, readoutY, juce::jmin (101, w), 25); // its whole box, also when left out
        badgeLabel.setVisible (readoutH > 0);
    }
}

//==============================================================================
MeterContainerWithSliders::MeterContainerWithSliders (const juce::String&, NEVOLimiterAudioProcessor& p,
                                                      juce::AudioProcessorValueTreeState& tree, juce::LookAndFeel*,
                                                      Source sourceIn)
    : MeterPanelBase (p, tree, sourceIn, sourceIn == Source::main ? 0 : 2, false,
                      sourceIn == Source::main ? &NEVOLimiterAudioProcessor::setRegisteredMeterContainer : nullptr)
{
    createSections (inputSection, outputSection, reductionSection, juce::String());
}

MeterContainerWithSliders::~MeterContainerWithSliders() = default;

void MeterContainerWithSliders::setRowToggleCallback (std::function<void()> callback)
{
    // The panel takes a copy first, because the move below gives the parameter's content away.
    rowToggleCallback = callback;
    reductionSection->setRowToggleCallback (std::move (callback));
}

void MeterContainerWithSliders::resized()
{
    // The sections at their whole width, 6 apart; one that would reach past the area is left out (GR first,
    // then the output), with its lock.
    const auto area = getSectionArea();
    // The sections start 107 apart, at 0, 107 and 214, and so need 315 pixels. In an area 300 wide
    // the third would end at 315 and is hidden, while the second ends at 208 and stays. The locks
    // are placed after this loop because placeLocks() reads the new bounds.
    auto x = area.getX();
    for (auto* section : { inputSection.get(), outputSection.get(), reductionSection.get() })
    {
        section->setBounds (x, area.getY(), 101, area.getHeight());
        section->setVisible (section->getRight() <= area.getRight());
        x += 101 + 6;
    }
    // In the 20-pixel title row, clear of the value under it; the title starts past the lock.
    placeLocks (2);
    inputLock->setVisible (inputSection->isVisible());
    outputLock->setVisible (outputSection->isVisible());
}
