#include "ui/graphs/StandaloneGraphWindowHost.h"

#include "ui/backgrounds/DynamicBackgroundContainer.h"
#include "ui/foundation/ThemeColours.h"
#include "ui/graphs/CurveGradientFill.h"

namespace NEVOWindowing
{
namespace
{
constexpr float layerCornerRadius = 15.0f;
constexpr float layerOutline = 1.4f;
constexpr int cardInset = 6;

void refreshIfThemed (juce::Component* component)
{
    if (auto* refreshable = dynamic_cast<Theme::ThemeRefreshable*> (component))
        refreshable->refreshTheme();
}

/** What a layer's surface is drawn from (the panel's own settings). */
struct LayerLook
{
    float cornerRadius, outlineThickness;
    bool fillTransparent, glassEnabled, useCustomGradient;
    float gradientTopAlpha, gradientBottomAlpha;
};

bool hasFilledPanelAbove (const juce::Component& layer)
{
    for (auto* ancestor = layer.getParentComponent(); ancestor != nullptr; ancestor = ancestor->getParentComponent())
        if (auto* panel = dynamic_cast<const RoundedPanelBase*> (ancestor); panel != nullptr && panel->countsAsFilled())
            return true;
    return false;
}

/** As g.setGradientFill (gradient) then g.fillRoundedRectangle (bounds, radius), the area's gradient straight into
    the target's pixels where it can go there. */
void fillRoundedGradient (juce::Graphics& g, juce::Rectangle<float> bounds, float radius,
                          const juce::ColourGradient& gradient)
{
    juce::Path shape;
    shape.addRoundedRectangle (bounds, radius);
    if (g.isClipEmpty() || CurveGradientFill::fill (g, shape, gradient))
        return;
    g.setGradientFill (gradient);
    g.fillPath (shape);
}

/** RoundedPanelBase's surface for a panel whose surface is not kept in an image, with its large fills drawn
    through the direct gradient fill: the same pixels. */
void paintLayerSurface (juce::Graphics& g, const RoundedPanelBase& layer, const LayerLook& look)
{
    const auto w = (float) layer.getWidth(), h = (float) layer.getHeight();
    const bool backing = look.glassEnabled && ThemeColours::sunlightPanelBackingEnabled && layer.countsAsFilled();
    const bool stacked = backing && hasFilledPanelAbove (layer);
    const juce::Rectangle<float> bounds (0.0f, 0.0f, w, h);
    const auto radius = juce::jmin (look.cornerRadius, w * 0.5f, h * 0.5f);

    if (backing)
        fillRoundedGradient (
            g, bounds, radius,
            juce::ColourGradient (
                stacked ? ThemeColours::panelTintA34TonedStacked : ThemeColours::panelTintA34TonedBaseV2, 0.0f, 0.0f,
                stacked ? ThemeColours::panel3f1e4fA48TonedStacked : ThemeColours::panel3f1e4fA48TonedBase, w, h,
                false));

    if (! look.fillTransparent)
    {
        if (look.useCustomGradient)
        {
            const auto& palette = Theme::ThemeManager::getInstance().getPalette();
            fillRoundedGradient (g, bounds, radius,
                                 juce::ColourGradient (palette.backgroundTinted.withAlpha (look.gradientTopAlpha), 0.0f,
                                                       0.0f, palette.panelTint.withAlpha (look.gradientBottomAlpha), w,
                                                       h, false));
        }
        else if (! backing)
        {
            fillRoundedGradient (g, bounds, radius,
                                 juce::ColourGradient (ThemeColours::panelTintA34, 0.0f, 0.0f,
                                                       ThemeColours::panel3f1e4fA48, w, h, false));
        }
    }

    if (look.outlineThickness > 0.0f)
    {
        juce::ColourGradient outline (ThemeColours::accentSecondaryMutedA52, 0.0f, 0.0f,
                                      ThemeColours::secondary6b1ae5A96, w, h, false);
        outline.addColour (0.08, ThemeColours::colourDcdcdcA60);
        outline.addColour (0.87, ThemeColours::colour747474A70);
        // As g.drawRoundedRectangle: the stroke of the rounded rectangle at the context's pixel scale.
        juce::Path shape, stroke;
        shape.addRoundedRectangle (bounds, radius);
        juce::PathStrokeType (look.outlineThickness)
            .createStrokedPath (stroke, shape, {}, g.getInternalContext().getPhysicalPixelScaleFactor());
        if (! g.isClipEmpty() && ! stroke.isEmpty() && ! CurveGradientFill::fill (g, stroke, outline))
        {
            g.setGradientFill (outline);
            g.fillPath (stroke);
        }
    }
}
} // namespace

//==============================================================================
StandaloneGraphWindowHost::LayerPanel::LayerPanel() : RoundedPanelBase (layerCornerRadius) {}

void StandaloneGraphWindowHost::LayerPanel::paint (juce::Graphics& g)
{
    if (getWidth() <= 0 || getHeight() <= 0)
        return RoundedPanelBase::paint (g);
    paintLayerSurface (g, *this,
                       { cornerRadius, outlineThickness, fillTransparent, glassEnabled, useCustomGradient,
                         gradientTopAlpha, gradientBottomAlpha });
}

StandaloneGraphWindowHost::CardLayer::CardLayer()
{
    setFillTransparent (false);
    setOutlineThickness (layerOutline);
    setGlassEnabled (true);
    setGradientAlphas (0.8f, 0.3f);
    setInterceptsMouseClicks (false, true);
}

StandaloneGraphWindowHost::CardLayer::~CardLayer() { setHostedComponent (nullptr); }

void StandaloneGraphWindowHost::CardLayer::setHostedComponent (juce::Component* view)
{
    if (view == hosted.getComponent())
        return;

    if (auto* previous = hosted.getComponent())
        removeChildComponent (previous);

    hosted = view;

    if (view != nullptr)
    {
        addAndMakeVisible (view);
        view->setBounds (0, 0, getWidth(), getHeight());
    }
}

void StandaloneGraphWindowHost::CardLayer::resized()
{
    if (auto* view = hosted.getComponent())
        view->setBounds (0, 0, getWidth(), getHeight());
}

void StandaloneGraphWindowHost::CardLayer::refreshTheme()
{
    refreshIfThemed (hosted.getComponent());
    repaint();
}

//==============================================================================
StandaloneGraphWindowHost::SurfaceLayer::SurfaceLayer()
{
    setFillTransparent (false);
    setOutlineThickness (layerOutline);
    setGlassEnabled (true);
    setInterceptsMouseClicks (false, true);
    addAndMakeVisible (card);
}

void StandaloneGraphWindowHost::SurfaceLayer::resized()
{
    card.setBounds (cardInset, cardInset, juce::jmax (0, getWidth() - 2 * cardInset),
                    juce::jmax (0, getHeight() - 2 * cardInset));
}

void StandaloneGraphWindowHost::SurfaceLayer::refreshTheme()
{
    refreshIfThemed (card.getHostedComponent());
    card.repaint();
    repaint();
}

//==============================================================================
StandaloneGraphWindowHost::StandaloneGraphWindowHost (juce::AudioProcessorValueTreeState& state, juce::Component* view)
{
    background = std::make_unique<DynamicBackgroundContainer> (state, true);
    addAndMakeVisible (*background, 0);
    addAndMakeVisible (surface);
    surface.card.setHostedComponent (view);
}

StandaloneGraphWindowHost::~StandaloneGraphWindowHost()
{
    // The view belongs to the window: only take it out.
    surface.card.setHostedComponent (nullptr);
}

void StandaloneGraphWindowHost::resized()
{
    if (background != nullptr)
        background->setBounds (getLocalBounds());
    surface.setBounds (getLocalBounds());
}

void StandaloneGraphWindowHost::refreshTheme()
{
    if (background != nullptr)
        background->refreshTheme();
    refreshIfThemed (surface.card.getHostedComponent());
    surface.card.repaint();
    surface.repaint();
    repaint();
}
} // namespace NEVOWindowing
