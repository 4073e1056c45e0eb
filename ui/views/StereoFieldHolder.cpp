#include "ui/views/StereoFieldHolder.h"

#include "ui/foundation/LocaleManager.h"
#include "ui/foundation/ThemeColours.h"

#include <algorithm>
#include <cmath>

StereoFieldHolderLayout StereoFieldHolderLayout::compute (int width, int height, int viewWidthFactor, int titleWidth)
{
    auto l = computeWith (width, height, viewWidthFactor, titleWidth, true);
    return ! l.titleHidden ? l : computeWith (width, height, viewWidthFactor, 0, false);
}

StereoFieldHolderLayout StereoFieldHolderLayout::computeWith (int width, int height, int viewWidthFactor,
                                                              int titleWidth, bool withTitle)
{
    StereoFieldHolderLayout l;
    l.showTitle = withTitle;
    const auto chromeHeight = [&l] { return (l.showTitle ? 28 : 0) + (l.showBalance ? 44 : 0); };
    const auto side = [&] { return std::max (std::min ((width - 48) / viewWidthFactor, height - chromeHeight()), 0); };
    const auto lowForTheView = [&] { return height - chromeHeight() < smallestSide && side() < smallestSide; };
    if (lowForTheView())
        l.showTitle = false;
    if (lowForTheView())
        l.showBalance = false;

    l.s = side();
    const auto bw = viewWidthFactor * l.s + 48, bh = l.s + chromeHeight();
    l.blockWidth = bw;
    l.blockHeight = bh;
    const auto x0 = (width - bw) / 2, y0 = (height - bh) / 2;

    const auto titleH = l.showTitle ? 20 : 0;
    const auto gap1 = l.showTitle ? 8 : 0;
    const auto rest = bh - titleH - gap1;
    const auto yScope = y0 + titleH + gap1;
    const auto balanceH = l.showBalance ? 36 : 0;
    const auto gap2 = l.showBalance ? 8 : 0;
    const auto scopeH = rest - balanceH - gap2;
    const auto polarityW = std::min (bw, 40);
    const auto gap3 = std::min (bw - polarityW, 8);
    const auto scopeW = bw - polarityW - gap3;

    // The title is centred over the view and may reach past it as far as the holder allows on both sides.
    const auto centre = x0 + scopeW / 2;
    const auto titleRoom = std::max (scopeW, 2 * std::min (centre, width - centre));
    if (l.showTitle && titleWidth > titleRoom)
    {
        l.showTitle = false;
        l.titleHidden = true; // laid out again without the title's row
    }

    l.view = { x0, yScope, scopeW, scopeH };
    l.title = l.showTitle ? juce::Rectangle<int> (centre - titleRoom / 2, y0, titleRoom, 20) : juce::Rectangle<int>();
    l.polarity = { x0 + bw - polarityW, yScope, 40, scopeH };
    l.balance =
        l.showBalance ? juce::Rectangle<int> (x0, yScope + rest - balanceH, scopeW, 36) : juce::Rectangle<int>();
    return l;
}

//==============================================================================
void StereoFieldHolderParts::addTo (juce::Component& holderToFill, juce::Component& view)
{
    holder = &holderToFill;
    auto& h = holderToFill;
    h.addAndMakeVisible (view);
    h.addAndMakeVisible (polarityDisplay);
    h.addAndMakeVisible (balanceDisplay);
    h.addAndMakeVisible (titleLabel);
}

void StereoFieldHolderParts::setTitle (const juce::String& text)
{
    titleLabel.setText (text, juce::dontSendNotification);
    titleLabel.setJustificationType (juce::Justification::centred);
    refreshTitleColour();
    if (holder != nullptr && ! holder->getBounds().isEmpty())
        holder->resized(); // a longer title may not fit where the last one did
}

void StereoFieldHolderParts::setTitleKey (const char* key)
{
    titleKey = key;
    titleLanguage = LocaleManager::getInstance().getCurrentLanguage();
    setTitle (tr (key));
}

void StereoFieldHolderParts::followLanguage()
{
    if (titleKey != nullptr && LocaleManager::getInstance().getCurrentLanguage() != titleLanguage)
        setTitleKey (titleKey);
}

void StereoFieldHolderParts::layOut (const juce::Component& holderToFill, juce::Component& view, int viewWidthFactor)
{
    auto& lf = titleLabel.getLookAndFeel();
    const auto titleWidth =
        titleLabel.getText().isEmpty()
            ? 0
            : (int) std::ceil (lf.getLabelFont (titleLabel).getStringWidthFloat (titleLabel.getText())) +
                  lf.getLabelBorderSize (titleLabel).getLeftAndRight();
    const auto l = StereoFieldHolderLayout::compute (holderToFill.getWidth(), holderToFill.getHeight(), viewWidthFactor,
                                                     titleWidth);
    view.setBounds (l.view);
    titleLabel.setBounds (l.title);
    titleLabel.setVisible (l.showTitle);
    polarityDisplay.setBounds (l.polarity);
    balanceDisplay.setBounds (l.balance);
    balanceDisplay.setVisible (l.showBalance);
}

void StereoFieldHolderParts::updateMeters()
{
    polarityDisplay.update();
    balanceDisplay.update();
}

void StereoFieldHolderParts::refreshTitleColour()
{
    titleLabel.setColour (juce::Label::textColourId, ThemeColours::primaryText);
}
