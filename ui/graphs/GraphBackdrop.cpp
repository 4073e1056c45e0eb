/*
 * Keeps a still picture of what lies behind a card, together with the card's own fixed layers, so
 * that later paints can copy it instead of drawing it all again. findStillBackground checks that a
 * single unmoving background is the only thing painted beneath the card, and its result is what
 * paint takes. paint rebuilds the picture when its key changes and returns false when it cannot
 * serve one. paintUnderPanel keeps nothing: it draws the siblings behind the panel afresh on each
 * call.
 */
#include "ui/graphs/GraphBackdrop.h"

#include "ui/backgrounds/DynamicBackgroundContainer.h"
#include "ui/foundation/VisibleInTree.h"
#include "ui/pixels/ClearBounds.h"
#include "ui/views/ViewBackdrop.h"

#include <cmath>
#include <cstring>

namespace
{
bool drawsPlainly (const juce::Component& c)
{
    return ! c.isTransformed() && c.getAlpha() >= 1.0f && c.getComponentEffect() == nullptr;
}

/** No visible earlier sibling of the child other than the allowed one lies over the area (the parent's coordinates). */
bool nothingEarlierOver (const juce::Component& parent, const juce::Component& child, juce::Rectangle<int> area,
                         const juce::Component* allowed)
{
    // Children are stored back to front, so siblings met before the child are painted beneath it
    // and later ones don't matter.
    for (auto* sibling : parent.getChildren())
    {
        if (sibling == &child)
            return true;
        if (sibling != allowed && sibling->isVisible() && sibling->getBounds().intersects (area))
            return false;
    }
    return false;
}

juce::uint32 floatBits (float f)
{
    // Keys compare exact bit patterns, so 1.0f becomes 0x3f800000 and the slightest change of
    // scale counts as a different key.
    juce::uint32 u;
    std::memcpy (&u, &f, sizeof u);
    return u;
}

} // namespace

DynamicBackgroundContainer* GraphBackdrop::findStillBackground (const juce::Component& panel,
                                                                const juce::Component& card)
{
    auto* parent = panel.getParentComponent();
    // Visible up to a window; not isShowing, whose question whether the window is minimised is a round trip to
    // the window system on every tick and paint.
    if (parent == nullptr || panel.getPeer() == nullptr || card.getPeer() == nullptr || ! isVisibleInTree (card))
        return nullptr;

    // The walk goes past the panel to the top-level component, since an effect, alpha or transform
    // on any ancestor would alter the card's pixels too.
    for (auto* c = &card; c != nullptr; c = c->getParentComponent())
        if (! drawsPlainly (*c) || (c != &card && c->getCachedComponentImage() != nullptr))
            return nullptr;
    if (card.getCachedComponentImage() != nullptr)
        return nullptr;

    // Climbs from the card to the panel; running out of parents means the card isn't inside this
    // panel.
    for (auto* c = &card; c != &panel; c = c->getParentComponent())
    {
        auto* up = c->getParentComponent();
        if (up == nullptr || ! nothingEarlierOver (*up, *c, c->getBounds(), nullptr))
            return nullptr;
    }

    // The first visible background before the panel; the cast (a walk of the class tree) only for visible
    // siblings while none is found.
    DynamicBackgroundContainer* background = nullptr;
    for (auto* sibling : parent->getChildren())
    {
        if (sibling == &panel)
            break;
        if (background == nullptr && sibling->isVisible())
            background = dynamic_cast<DynamicBackgroundContainer*> (sibling);
    }
    if (background == nullptr || ! background->isShowingSnapshot() || ! drawsPlainly (*background) ||
        background->getCachedComponentImage() != nullptr)
        return nullptr;
    // The key in paint follows the snapshot's pixels, not child components, so a change in a
    // visible child would leave an outdated picture.
    for (auto* child : background->getChildren())
        if (child->isVisible())
            return nullptr;
    if (! background->getBounds().contains (panel.getBounds()) ||
        ! nothingEarlierOver (*parent, panel, panel.getBounds(), background))
        return nullptr;
    return background;
}

bool GraphBackdrop::paint (juce::Graphics& g, const juce::Component& card, const DynamicBackgroundContainer& background,
                           Key key, const std::function<void (juce::Graphics&)>& paintLayers)
{
    // Only whole scales are served: 2.0 passes, while 1.5 is half a unit from the nearest whole
    // number and returns false.
    const auto scale = g.getInternalContext().getPhysicalPixelScaleFactor();
    const auto wholeScale = juce::roundToInt (scale);
    if (wholeScale < 1 || std::abs (scale - (float) wholeScale) > 1.0e-4f || card.getWidth() < 1 ||
        card.getHeight() < 1)
        return false;

    const auto& snapshot = background.getSnapshot();
    const auto place = background.getLocalArea (&card, card.getLocalBounds());
    const auto pixels = (juce::uint64) (juce::pointer_sized_uint) snapshot.getPixelData();
    // The caller's part of the key must cover everything paintLayers draws from, because an equal
    // key reuses the picture without calling it.
    key.insert (key.end(),
                { (juce::uint32) pixels, (juce::uint32) (pixels >> 32), (juce::uint32) place.getX(),
                  (juce::uint32) place.getY(), (juce::uint32) place.getWidth(), (juce::uint32) place.getHeight(),
                  (juce::uint32) background.getWidth(), (juce::uint32) background.getHeight(), floatBits (scale) });

    if (key != imageKey)
    {
        // The key is stored before the checks below, so a failed attempt leaves an invalid image
        // and the same key returns false later without trying again.
        image = {};
        imageKey = key;
        imageScale = wholeScale;
        ++generation;
        if (snapshot.getWidth() != background.getWidth() || snapshot.getHeight() != background.getHeight() ||
            ! pixels::isOpaque (snapshot, place))
            return false;

        image = juce::Image (juce::Image::ARGB, card.getWidth() * wholeScale, card.getHeight() * wholeScale, true);
        {
            juce::Graphics ig (image);
            ig.addTransform (juce::AffineTransform::scale ((float) wholeScale));
            {
                const juce::Graphics::ScopedSaveState save (ig);
                // With the card at (30, 40) in the background, this shift puts that point at the
                // image's corner. The saved state then restores the card's own coordinates for
                // paintLayers.
                ig.setOrigin (-place.getPosition());
                const_cast<DynamicBackgroundContainer&> (background).paintEntireComponent (ig, false);
            }
            paintLayers (ig);
        }
        // Opaque throughout: drawn as RGB, the image is copied rather than blended.
        image = image.convertedToFormat (juce::Image::RGB);
    }
    if (! image.isValid())
        return false;

    drawPartUnderClip (g, image, card.getLocalBounds(), wholeScale);
    return true;
}

void GraphBackdrop::paintUnderPanel (juce::Graphics& g, const juce::Component& panel, const juce::Component& card)
{
    auto* parent = panel.getParentComponent();
    if (parent == nullptr)
        return;
    const auto area = parent->getLocalArea (&card, card.getLocalBounds());
    for (auto* sibling : parent->getChildren())
    {
        if (sibling == &panel)
            break;
        if (! sibling->isVisible() || ! sibling->getBounds().intersects (area))
            continue;
        const juce::Graphics::ScopedSaveState save (g);
        // Moves the origin to the sibling's top left corner as seen from the card, as g is in the
        // card's coordinates.
        g.setOrigin (card.getLocalPoint (sibling, juce::Point<int>()));
        if (auto* cached = sibling->getCachedComponentImage())
            cached->paint (g);
        else
            sibling->paintEntireComponent (g, false);
    }
}
