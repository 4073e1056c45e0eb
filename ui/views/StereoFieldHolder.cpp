#include "ui/views/StereoFieldHolder.h"

#include "ui/foundation/LocaleManager.h"
#include "ui/foundation/ThemeColours.h"
#include "ui/foundation/VisibleInTree.h"
#include "ui/widgets/ControlFit.h"

#include <algorithm>

StereoFieldHolderLayout StereoFieldHolderLayout::compute (int width, int height, int viewWidthFactor, int titleWidth)
{
    const auto laidOut = [&] (bool title, bool balance)
    { return computeWith (width, height, viewWidthFactor, title, balance); };
    // The title, then the balance meter, goes where keeping it would leave the view below the smallest side and
    // smaller than without it; one that went comes back where the view keeps that side with it after all. The
    // title also goes where its text does not fit over the view.
    const auto titleFits = titleWidth <= laidOut (true, true).title.getWidth();
    auto title = titleFits, balance = true;
    const auto keeps = [&] (bool withTitle, bool withBalance, bool withoutTitle, bool withoutBalance)
    {
        const auto with = laidOut (withTitle, withBalance).s;
        return with >= smallestSide || with >= laidOut (withoutTitle, withoutBalance).s;
    };
    title = title && keeps (true, true, false, true);
    balance = keeps (title, true, title, false);
    title = title || (titleFits && ! balance && keeps (true, false, false, false));

    auto l = laidOut (title, balance);
    if (! title)
        l.title = laidOut (true, balance).title; // the box it would have
    if (! balance)
        l.balance = laidOut (title, true).balance;
    return l;
}

StereoFieldHolderLayout StereoFieldHolderLayout::computeWith (int width, int height, int viewWidthFactor,
                                                              bool withTitle, bool withBalance)
{
    StereoFieldHolderLayout l;
    l.showTitle = withTitle;
    l.showBalance = withBalance;
    const auto chromeHeight = (withTitle ? 28 : 0) + (withBalance ? 44 : 0);
    l.s = std::max (std::min ((width - 48) / viewWidthFactor, height - chromeHeight), 0);
    const auto bw = viewWidthFactor * l.s + 48, bh = l.s + chromeHeight;
    l.blockWidth = bw;
    l.blockHeight = bh;
    const auto x0 = (width - bw) / 2, y0 = (height - bh) / 2;

    const auto titleH = withTitle ? 20 : 0;
    const auto gap1 = withTitle ? 8 : 0;
    const auto rest = bh - titleH - gap1;
    const auto yScope = y0 + titleH + gap1;
    const auto balanceH = withBalance ? 36 : 0;
    const auto gap2 = withBalance ? 8 : 0;
    const auto scopeH = rest - balanceH - gap2;
    const auto polarityW = std::min (bw, 40);
    const auto gap3 = std::min (bw - polarityW, 8);
    const auto scopeW = bw - polarityW - gap3;

    // The title is centred over the view and may reach past it as far as the holder allows on both sides.
    const auto centre = x0 + scopeW / 2;
    const auto titleRoom = std::max (scopeW, 2 * std::min (centre, width - centre));

    l.view = { x0, yScope, scopeW, scopeH };
    l.title = { centre - titleRoom / 2, y0, titleRoom, 20 };
    l.polarity = { x0 + bw - polarityW, yScope, 40, scopeH };
    // As wide as the view; where the view has no height, as the holder's width would make it.
    const auto balanceW = scopeH > 0 ? scopeW : viewWidthFactor * std::max ((width - 48) / viewWidthFactor, 0);
    l.balance = { x0, yScope + rest - balanceH, balanceW, 36 };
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
    const auto l = StereoFieldHolderLayout::compute (holderToFill.getWidth(), holderToFill.getHeight(), viewWidthFactor,
                                                     ControlFit::squeezedLabelWidth (titleLabel));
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

//==============================================================================
void StereoFieldHolder::hold (const char* titleKey)
{
    parts.addTo (*this, heldView);
    parts.setTitleKey (titleKey);
}

void StereoFieldHolder::visibilityChanged()
{
    if (isVisible())
        startTimer (interval);
    else
        stopTimer();
}

// The view and the two displays repaint themselves when what they show moves.
void StereoFieldHolder::timerCallback()
{
    if (isVisibleInTree (*this))
    {
        parts.updateMeters();
        parts.followLanguage();
    }
}

void StereoFieldHolder::refreshTheme()
{
    parts.refreshTitleColour();
    repaint();
}
