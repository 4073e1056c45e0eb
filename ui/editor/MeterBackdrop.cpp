/*
 * Keeps a ready-made copy of the still background behind the meters, so that a meter repaint
 * becomes an image copy. follow() places the component and update() decides whether it is opaque;
 * paint() then copies from the kept image, paints the layers beneath itself, or draws nothing
 * while transparent. The opacity check and the image both rest on keptSnapshot, so
 * findOpaqueStillBackground() has to run before imageFor().
 */
#include "ui/editor/MeterBackdrop.h"

#include "ui/backgrounds/DynamicBackgroundContainer.h"
#include "ui/graphs/GraphBackdrop.h"
#include "ui/pixels/ClearBounds.h"

#include <cmath>
#include <vector>

MeterBackdrop::MeterBackdrop() { setInterceptsMouseClicks (false, false); }

void MeterBackdrop::follow (juce::Component* meters)
{
    auto* parent = getParentComponent();
    // The meters must be a sibling, because their bounds are copied without conversion and the
    // stacking is compared by index in the same parent.
    const bool shown = parent != nullptr && meters != nullptr && meters->getParentComponent() == parent &&
                       meters->isVisible() && ! meters->getBounds().isEmpty();
    if (! shown)
    {
        setVisible (false);
        // Runs after hiding, so it turns the component transparent; the snapshot and the image are
        // then let go and take no memory while the meters are hidden.
        update();
        keptSnapshot = {};
        checkedPlace = {};
        image = {};
        return;
    }

    setBounds (meters->getBounds());
    if (parent->getIndexOfChildComponent (this) + 1 != parent->getIndexOfChildComponent (meters))
        toBehind (meters);
    setVisible (true);
    update();
}

DynamicBackgroundContainer* MeterBackdrop::findOpaqueStillBackground()
{
    auto* background = GraphBackdrop::findStillBackground (*this, *this);
    if (background == nullptr)
        return nullptr;

    const auto& snapshot = background->getSnapshot();
    const auto place = background->getLocalArea (this, getLocalBounds());
    // The pixels are examined again only for another snapshot or place, which keeps repeated calls
    // cheap.
    if (snapshot.getPixelData() != keptSnapshot.getPixelData() || place != checkedPlace)
    {
        keptSnapshot = snapshot;
        checkedPlace = place;
        // The place is in the background's coordinates but is used on the snapshot's pixels, so
        // the result holds only when both have the same size.
        checkedOpaque = snapshot.getWidth() == background->getWidth() &&
                        snapshot.getHeight() == background->getHeight() && pixels::isOpaque (snapshot, place);
    }
    return checkedOpaque ? background : nullptr;
}

void MeterBackdrop::update()
{
    const bool still = isVisible() && findOpaqueStillBackground() != nullptr;
    if (still != isOpaque())
    {
        setOpaque (still);
        if (! still)
            image = {};
        repaint();
    }
}

const juce::Image& MeterBackdrop::imageFor (DynamicBackgroundContainer& background, int scale)
{
    const auto place = background.getLocalArea (this, getLocalBounds());
    if (image.isValid() && imageSnapshot == keptSnapshot.getPixelData() && imagePlace == place && imageScale == scale)
        return image;

    imageSnapshot = keptSnapshot.getPixelData();
    imagePlace = place;
    imageScale = scale;
    // One column wider than shown: a scaled draw covers the last column inside its clip only 255/256, which would
    // keep a trace of what the memory held before. Cleared, so that nothing left there can show.
    image = juce::Image (juce::Image::RGB, getWidth() * scale + 1, getHeight() * scale, true);
    {
        juce::Graphics ig (image);
        ig.addTransform (juce::AffineTransform::scale ((float) scale));
        // Set after the scale, so the shift is in unscaled units: with the place at (100, 40) and
        // scale 2, background point (100, 40) lands on pixel (0, 0) and (101, 40) on (2, 0).
        ig.setOrigin (-place.getPosition());
        background.paintEntireComponent (ig, false);
    }
    ++imageRenders;
    return image;
}

void MeterBackdrop::paint (juce::Graphics& g)
{
    if (! isOpaque())
        return;

    const auto physical = g.getInternalContext().getPhysicalPixelScaleFactor();
    const auto scale = juce::roundToInt (physical);
    // Looked up again because the background can change between update() and this paint; it also
    // refreshes the snapshot that imageFor() uses as its key.
    auto* background = findOpaqueStillBackground();
    if (background != nullptr && (scale < 1 || std::abs (physical - (float) scale) > 1.0e-4f))
    {
        // A scale between whole numbers: the picture under is painted as it is.
        paintUnder (g);
        return;
    }
    if (background != nullptr)
    {
        // Only the part inside the area: the framework bounds an image's drawing by the whole image's rows.
        const auto area = g.getClipBounds().getIntersection (getLocalBounds());
        if (area.isEmpty())
            return;
        const auto& kept = imageFor (*background, scale);
        // The image is in physical pixels: at scale 2 an area at (10, 5) of 20 x 8 takes the part
        // at (20, 10) of 40 x 16, and the transform below brings it back to (10, 5).
        const auto part = kept.getClippedImage (area * scale);
        if (scale == 1)
            g.drawImageAt (part, area.getX(), area.getY());
        else
            g.drawImageTransformed (
                part, juce::AffineTransform::translation ((float) (area.getX() * scale), (float) (area.getY() * scale))
                          .scaled (1.0f / (float) scale));
        return;
    }

    // The background changed since the last update: this frame paints what lies under, the next ones nothing.
    paintUnder (g);
    // Posted, since update() may change the opacity and ask for a repaint, which does not belong
    // inside a paint. The component may be gone by then, hence the safe pointer.
    juce::MessageManager::callAsync (
        [safe = SafePointer<MeterBackdrop> (this)]
        {
            if (safe != nullptr)
                safe->update();
        });
}

void MeterBackdrop::paintUnder (juce::Graphics& g)
{
    std::vector<juce::Component*> ancestors;
    for (auto* c = getParentComponent(); c != nullptr; c = c->getParentComponent())
        ancestors.push_back (c);
    // Collected from the parent outwards, so walked backwards to paint the outermost ancestor
    // first.
    for (auto it = ancestors.rbegin(); it != ancestors.rend(); ++it)
    {
        const juce::Graphics::ScopedSaveState save (g);
        // The ancestor's origin seen from here, so that its paint() draws in its own coordinates;
        // the saved state undoes the shift before the next one.
        g.setOrigin (getLocalPoint (*it, juce::Point<int>()));
        (*it)->paint (g);
    }
    GraphBackdrop::paintUnderPanel (g, *this, *this);
}
