/*
 * Stacks a background, a rounded surface and a rounded card around a view it does not own. Sizes
 * pass down the chain from host to surface to card to view, each resized call setting the bounds
 * of the next level. A theme refresh goes to the background and the view, while the layers between
 * them are just repainted. The card holds the view through a SafePointer, so a view that has been
 * deleted reads as null.
 */
#include "ui/graphs/StandaloneGraphWindowHost.h"

#include "ui/backgrounds/DynamicBackgroundContainer.h"

namespace NEVOWindowing
{
namespace
{
constexpr float layerCornerRadius = 15.0f;
constexpr float layerOutline = 1.4f;
constexpr int cardInset = 6;

// The cast gives null both for a null component and for one without theme support, so callers need
// no check of their own.
void refreshIfThemed (juce::Component* component)
{
    if (auto* refreshable = dynamic_cast<Theme::ThemeRefreshable*> (component))
        refreshable->refreshTheme();
}
} // namespace

//==============================================================================
StandaloneGraphWindowHost::LayerPanel::LayerPanel() : RoundedPanelBase (layerCornerRadius) {}

StandaloneGraphWindowHost::CardLayer::CardLayer()
{
    setFillTransparent (false);
    setOutlineThickness (layerOutline);
    setGlassEnabled (true);
    setGradientAlphas (0.8f, 0.3f);
    // The layer itself lets clicks pass through, while its children still receive them, so the
    // hosted view stays usable.
    setInterceptsMouseClicks (false, true);
}

StandaloneGraphWindowHost::CardLayer::~CardLayer() { setHostedComponent (nullptr); }

void StandaloneGraphWindowHost::CardLayer::setHostedComponent (juce::Component* view)
{
    // Setting the same view again changes nothing, which avoids removing and adding it anew.
    if (view == hosted.getComponent())
        return;

    if (auto* previous = hosted.getComponent())
        removeChildComponent (previous);

    hosted = view;

    if (view != nullptr)
    {
        addAndMakeVisible (view);
        // A view that arrives after the card has its size gets no resized call from the card, so
        // its bounds are set here as well.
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
    // A surface of 300 by 200 gives a card of 288 by 188 at (6, 6); below 12 pixels the card's
    // size stays at 0.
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
    // Index 0 puts the background behind the surface, which is added after it.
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
