#include "ui/widgets/RoundedPanelBase.h"

#include "ui/foundation/ThemeColours.h"
#include "ui/foundation/ThemeManager.h"

RoundedPanelBase::RoundedPanelBase (float radius) : cornerRadius (radius) {}

void RoundedPanelBase::paintContent (juce::Graphics&) {}

void RoundedPanelBase::setOutlineThickness (float thickness)
{
    outlineThickness = thickness;
    repaint();
}

void RoundedPanelBase::setGradientAlphas (float topAlpha, float bottomAlpha)
{
    useCustomGradient = true;
    gradientTopAlpha = juce::jlimit (0.0f, 1.0f, topAlpha);
    gradientBottomAlpha = juce::jlimit (0.0f, 1.0f, bottomAlpha);
    repaint();
}

void RoundedPanelBase::setGlassEnabled (bool enabled)
{
    glassEnabled = enabled;
    repaint();
}

void RoundedPanelBase::setFillTransparent (bool transparent)
{
    fillTransparent = transparent;
    repaint();
}

bool RoundedPanelBase::isBackingActive() const noexcept
{
    return glassEnabled && ThemeColours::sunlightPanelBackingEnabled && countsAsFilled();
}

bool RoundedPanelBase::hasFilledAncestor() const
{
    for (auto* ancestor = getParentComponent(); ancestor != nullptr; ancestor = ancestor->getParentComponent())
        if (auto* panel = dynamic_cast<const RoundedPanelBase*> (ancestor); panel != nullptr && panel->countsAsFilled())
            return true;
    return false;
}

void RoundedPanelBase::paint (juce::Graphics& g)
{
    const auto w = (float) getWidth();
    const auto h = (float) getHeight();
    const juce::Rectangle<float> bounds (0.0f, 0.0f, w, h);
    const auto radius = juce::jmin (cornerRadius, w * 0.5f, h * 0.5f);

    const auto backing = isBackingActive();
    if (backing)
    {
        const auto stacked = hasFilledAncestor();
        g.setGradientFill (juce::ColourGradient (
            stacked ? ThemeColours::panelTintA34TonedStacked : ThemeColours::panelTintA34TonedBaseV2, 0.0f, 0.0f,
            stacked ? ThemeColours::panel3f1e4fA48TonedStacked : ThemeColours::panel3f1e4fA48TonedBase, w, h, false));
        g.fillRoundedRectangle (bounds, radius);
    }

    if (! fillTransparent)
    {
        if (useCustomGradient)
        {
            const auto& palette = Theme::ThemeManager::getInstance().getPalette();
            g.setGradientFill (juce::ColourGradient (palette.backgroundTinted.withAlpha (gradientTopAlpha), 0.0f, 0.0f,
                                                     palette.panelTint.withAlpha (gradientBottomAlpha), w, h, false));
            g.fillRoundedRectangle (bounds, radius);
        }
        else if (! backing)
        {
            g.setGradientFill (juce::ColourGradient (ThemeColours::panelTintA34, 0.0f, 0.0f,
                                                     ThemeColours::panel3f1e4fA48, w, h, false));
            g.fillRoundedRectangle (bounds, radius);
        }
    }

    if (outlineThickness > 0.0f)
    {
        juce::ColourGradient outline (ThemeColours::accentSecondaryMutedA52, 0.0f, 0.0f,
                                      ThemeColours::secondary6b1ae5A96, w, h, false);
        outline.addColour (0.08, ThemeColours::colourDcdcdcA60);
        outline.addColour (0.87, ThemeColours::colour747474A70);
        g.setGradientFill (outline);
        g.drawRoundedRectangle (bounds, radius, outlineThickness);
    }

    paintContent (g);
}
