#include "ui/views/StereoFieldHolder.h"

#include "ui/foundation/LocaleManager.h"
#include "ui/foundation/ThemeColours.h"

#include <algorithm>

StereoFieldHolderLayout StereoFieldHolderLayout::compute (int width, int height, int viewWidthFactor)
{
    StereoFieldHolderLayout l;
    l.s = std::max (std::min ((width - 48) / viewWidthFactor, height - 72), 0);
    const auto bw = viewWidthFactor * l.s + 48, bh = l.s + 72;
    l.blockWidth = bw;
    l.blockHeight = bh;
    const auto x0 = (width - bw) / 2, y0 = (height - bh) / 2;

    const auto titleH = std::min (bh, 20);
    const auto gap1 = std::min (bh - titleH, 8);
    const auto rest = bh - titleH - gap1;
    const auto yScope = y0 + titleH + gap1;
    const auto balanceH = std::min (rest, 36);
    const auto gap2 = std::min (rest - balanceH, 8);
    const auto scopeH = rest - balanceH - gap2;
    const auto polarityW = std::min (bw, 40);
    const auto gap3 = std::min (bw - polarityW, 8);
    const auto scopeW = bw - polarityW - gap3;

    l.view = { x0, yScope, scopeW, scopeH };
    l.title = { x0, y0, scopeW, 20 };
    l.polarity = { x0 + bw - polarityW, yScope, 40, scopeH };
    l.balance = { x0, yScope + rest - balanceH, scopeW, 36 };
    return l;
}

//==============================================================================
void StereoFieldHolderParts::addTo (juce::Component& holder, juce::Component& view)
{
    holder.addAndMakeVisible (view);
    holder.addAndMakeVisible (polarityDisplay);
    holder.addAndMakeVisible (balanceDisplay);
    holder.addAndMakeVisible (titleLabel);
}

void StereoFieldHolderParts::setTitle (const juce::String& text)
{
    titleLabel.setText (text, juce::dontSendNotification);
    titleLabel.setJustificationType (juce::Justification::centred);
    refreshTitleColour();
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

void StereoFieldHolderParts::layOut (const juce::Component& holder, juce::Component& view, int viewWidthFactor)
{
    const auto l = StereoFieldHolderLayout::compute (holder.getWidth(), holder.getHeight(), viewWidthFactor);
    view.setBounds (l.view);
    titleLabel.setBounds (l.title);
    polarityDisplay.setBounds (l.polarity);
    balanceDisplay.setBounds (l.balance);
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
