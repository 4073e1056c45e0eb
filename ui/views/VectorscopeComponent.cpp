/*
 * Shows stereo sample pairs as dots in a diamond, with the two channels turned by 45 degrees.
 * Pushing thins the pairs into a ring and moves a version number on; the timer sees the new
 * version and repaints what changed. Both the timer path and paint go the same way: render the
 * backdrop and overlay if size or colours changed, compose the dots between them, then lay the
 * result over the view's own backdrop where that is possible. Counters of renders and compositions
 * tell each step whether its last result still holds, so they must move on with each change.
 */
#include "ui/views/VectorscopeComponent.h"

#include "ui/foundation/ThemeColours.h"
#include "ui/foundation/VisibleInTree.h"
#include "ui/views/StereoFieldImages.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <algorithm>
#include <cmath>

VectorscopeComponent::VectorscopeComponent()
    : rotationCos (std::cos (juce::MathConstants<float>::pi / 4.0f)),
      rotationSin (std::sin (juce::MathConstants<float>::pi / 4.0f))
{
    // Compose adds at most one centre per stored pair, so room made here spares it from allocating
    // while drawing.
    dotCentres.reserve (capacity);
    setSize (200, 200);
}

VectorscopeComponent::~VectorscopeComponent() { stopTimer(); }

// Either switch empties the ring and restarts the thinning, so no pairs from an earlier run
// remain. The version moves on as well, otherwise compose would take the emptied ring for the
// frame it made last.
void VectorscopeComponent::setActive (bool shouldBeActive)
{
    if (shouldBeActive == active)
        return;
    active = shouldBeActive;
    points.fill ({});
    ++pointsVersion;
    writeIndex = 0;
    decimationCounter = 0;
    if (active)
        startTimer (33);
    else
        stopTimer();
}

void VectorscopeComponent::pushSample (float left, float right) noexcept
{
    const juce::ScopedNoDenormals noDenormals;
    if (! active)
        return;
    if (++decimationCounter < 2)
        return;
    decimationCounter = 0;
    points[(size_t) writeIndex] = { juce::jlimit (-1.0f, 1.0f, left), juce::jlimit (-1.0f, 1.0f, right) };
    writeIndex = (writeIndex + 1) % capacity;
    ++pointsVersion;
}

// Keeps the second of every two pairs. The counter is shared with pushSample and carries over
// between calls: from 0, a block of 5 keeps pairs 1 and 3 and leaves the counter at 1, so the next
// block keeps its pair 0.
void VectorscopeComponent::pushSamples (const StereoSample* pairs, int count) noexcept
{
    const juce::ScopedNoDenormals noDenormals;
    if (! active)
        return;
    for (int i = 0; i < count; ++i)
    {
        if (++decimationCounter < 2)
            continue;
        decimationCounter = 0;
        points[(size_t) writeIndex] = { juce::jlimit (-1.0f, 1.0f, pairs[i].left),
                                        juce::jlimit (-1.0f, 1.0f, pairs[i].right) };
        writeIndex = (writeIndex + 1) % capacity;
        ++pointsVersion;
    }
}

// Without new pairs since the last composition the frame would come out the same: it is left as it is.
void VectorscopeComponent::timerCallback()
{
    // Comes before the version check, so that opaqueness is followed even while no pairs arrive.
    updateOpaqueness();
    if (pointsVersion != composedFor.pointsVersion)
        repaintChanged();
}

void VectorscopeComponent::followSizeAndOpaqueness()
{
    // The change tracker is built with settings that depend on opaqueness, so a flip replaces it;
    // bounds and shape must then be set again, which is why they follow.
    if (changesWhileOpaque != isOpaque())
    {
        changesWhileOpaque = isOpaque();
        changes = ChangedAreas (changesWhileOpaque ? opaqueChanges : StereoFieldImages::translucentChanges);
    }
    changes.setBounds (getLocalBounds());
    if (! changesWhileOpaque)
        changes.setShape (diamond (StereoFieldImages::rimReach), StereoFieldImages::shapeRows);
}

void VectorscopeComponent::repaintChanged()
{
    followSizeAndOpaqueness();
    // If the count moves during the call below, the images are new and the whole component is
    // repainted; only with unchanged images can the repaint be limited to the pixels the frame
    // wrote.
    const auto renders = imageRenderCount;
    if (paintScale > 0.0f && isVisibleInTree (*this))
        renderBackdropImages (paintScale);
    bool laidWhole = true;
    if (paintScale > 0.0f && renders == imageRenderCount && frame.hasLayers() && isVisibleInTree (*this))
    {
        compose();
        laidWhole = false;
        layOverBackdrop (paintScale, laidWhole);
    }
    // The frame's writes are in image pixels, so the ratio brings them to component units: a 400
    // pixel image across a width of 200 gives 2.
    if (laidWhole)
        changes.addEverything();
    else
        frame.addWrites (changes, (float) backdropImage.getWidth() / (float) std::max (1, getWidth()));
    changes.repaint (*this);
}

float VectorscopeComponent::dotDiameter() const noexcept
{
    // Grows with the shorter side between two limits: a side of 200 gives about 1.38, below about
    // 167 it stays at 1.15 and above about 268 at 1.85.
    return juce::jlimit (1.15f, 1.85f, (float) std::min (getWidth(), getHeight()) / 145.0f);
}

// Turns the square of clamped pairs by 45 degrees; the factor 0.7071 brings its corners, at a
// distance of 1.414, onto the diamond's tips. At 200 by 200 the radius is 99, so (1, 1) lands at
// (100, 199), the bottom tip, and (1, -1) at the right one.
juce::Point<float> VectorscopeComponent::project (Point p) const noexcept
{
    const auto w = (float) getWidth(), h = (float) getHeight();
    const auto r = std::max (std::min (w, h) * 0.5f - 1.0f, 0.0f);
    return { (rotationCos * p.x - rotationSin * p.y) * r * 0.7071f + w * 0.5f,
             (rotationCos * p.y + rotationSin * p.x) * r * 0.7071f + h * 0.5f };
}

juce::Path VectorscopeComponent::diamond (float grownBy) const
{
    const auto w = (float) getWidth(), h = (float) getHeight();
    // Moving a 45 degree edge outwards by some distance moves the tips by that distance times the
    // square root of 2: growing by 1 turns a reach of 99 into about 100.4.
    const auto r = std::max (std::min (w, h) * 0.5f - 1.0f, 0.0f) + grownBy * juce::MathConstants<float>::sqrt2;
    const auto cx = w * 0.5f, cy = h * 0.5f;
    juce::Path d;
    d.startNewSubPath (cx, cy - r);
    d.lineTo (cx + r, cy);
    d.lineTo (cx, cy + r);
    d.lineTo (cx - r, cy);
    d.closeSubPath();
    return d;
}

void VectorscopeComponent::paint (juce::Graphics& g)
{
    const auto scale = StereoFieldImages::physicalScale (g);
    // Kept for the timer path, which has no Graphics to ask for the scale.
    paintScale = scale;
    renderBackdropImages (scale);
    if (! backdropImage.isValid() || ! frame.hasLayers())
        return;

    compose();
    bool laidWhole = false;
    // Zero means there is no image with the view's backdrop already in it; the frame is then drawn
    // by itself, over whatever has to be painted beneath it.
    const int whole = layOverBackdrop (scale, laidWhole);
    if (whole == 0)
        overBackdrop.paintUnderIfOpaque (g, *this);
    followSizeAndOpaqueness();
    for (const auto& area : changes.toDraw (*this, g))
    {
        const juce::Graphics::ScopedSaveState inArea (g);
        g.reduceClipRegion (area);
        if (whole != 0)
            overBackdrop.draw (g, *this, whole);
        else
            frame.draw (g, getLocalBounds());
    }
}

// Backdrop, dots and overlay are composed in one image; the dots are laid in its pixels, so that they stay sharp at
// any scale, and cut by the diamond. The same pairs in the same images and colour give the frame composed last.
void VectorscopeComponent::compose()
{
    const auto colour = withAlphaByte (StereoFieldImages::dotColour (ThemeColours::analysisTrace), 0xE0);
    const ComposedFor now { pointsVersion, imageRenderCount, colour.getARGB() };
    if (now == composedFor)
        return;
    composedFor = now;
    ++composeCount;
    const auto pixelScale = (float) backdropImage.getWidth() / std::max (1.0f, (float) getWidth());
    dotCentres.clear();
    // Ring order doesn't matter, as all dots share one colour. Pairs next to zero are skipped, so
    // that empty slots and silence leave no dot in the centre.
    for (const auto& p : points)
    {
        if (std::abs (p.x) + std::abs (p.y) < 0.00001f)
            continue;
        dotCentres.push_back (project (p) * pixelScale);
    }
    dots.setDots (backdropImage.getWidth(), backdropImage.getHeight(), dotDiameter() * pixelScale, dotCentres.data(),
                  (int) dotCentres.size());
    frame.show ({ { dots, colour } });
}

void VectorscopeComponent::setViewBackdrop (const ViewBackdrop* newBackdrop)
{
    if (overBackdrop.bind (newBackdrop))
        updateOpaqueness();
}

void VectorscopeComponent::updateOpaqueness() { overBackdrop.updateOpaqueness (*this, paintScale); }

int VectorscopeComponent::layOverBackdrop (float physical, bool& laidWhole)
{
    bool whole = false;
    const int scale = overBackdrop.prepare (*this, physical, frame.getImage().getBounds(), whole);
    if (scale == 0)
        return 0;
    // A partial lay covers only the last composition's changes, so it is enough when at most one
    // was missed. Last laid at 7, composition 8 can be laid in part, but 9 needs the whole; new
    // images always do.
    whole = whole || overBackdropRender != imageRenderCount || overBackdropCompose < composeCount - 1;
    if (whole || overBackdropCompose != composeCount)
        frame.layOver (overBackdrop.laid, overBackdrop.under, whole);
    laidWhole = whole;
    overBackdropRender = imageRenderCount;
    overBackdropCompose = composeCount;
    return scale;
}

// Returns early while pixel size and colour key are unchanged. Otherwise both images are made anew
// and the render count moves on, which makes compose and layOverBackdrop redo their work.
void VectorscopeComponent::renderBackdropImages (float scale)
{
    const auto w = getWidth(), h = getHeight();
    if (w <= 0 || h <= 0)
        return;
    if (scale <= 0.0f)
        scale = 1.0f;

    // At least one pixel each way, since a small scale could round a side down to zero.
    const auto iw = std::max (1, juce::roundToInt ((float) w * scale));
    const auto ih = std::max (1, juce::roundToInt ((float) h * scale));
    const auto key = StereoFieldImages::analysisColourKey();
    if (backdropImage.isValid() && backdropImage.getWidth() == iw && backdropImage.getHeight() == ih &&
        key == backdropKey)
        return;

    backdropKey = key;
    backdropImage = juce::Image (juce::Image::ARGB, iw, ih, true, juce::NativeImageType());
    overlayImage = juce::Image (juce::Image::ARGB, iw, ih, true, juce::NativeImageType());
    ++imageRenderCount;

    const auto fw = (float) w, fh = (float) h;
    const auto r = std::max (std::min (fw, fh) * 0.5f - 1.0f, 0.0f);
    const auto cx = fw / 2.0f, cy = fh / 2.0f;
    const auto d = diamond();
    const auto shade = ThemeColours::analysisShade, trace = ThemeColours::analysisTrace,
               grid = ThemeColours::analysisGrid;

    {
        juce::Graphics g (backdropImage);
        g.addTransform (juce::AffineTransform::scale (scale));

        juce::ColourGradient gradient (withAlphaByte (shade, 76), cx, cy - r, withAlphaByte (shade, 20), cx, cy + r,
                                       false);
        gradient.addColour (0.4, withAlphaByte (trace, 18));
        gradient.addColour (1.0, withAlphaByte (shade, 46));
        g.setGradientFill (gradient);
        g.fillPath (d);

        // Clipped so that the ends of the cross lines don't stick out past the diamond's tips.
        juce::Graphics::ScopedSaveState save (g);
        g.reduceClipRegion (d);
        g.setColour (withAlphaByte (grid, 119));
        g.drawLine (cx, cy - r, cx, cy + r, 0.8f);
        g.drawLine (cx - r, cy, cx + r, cy, 0.8f);
    }

    {
        juce::Graphics g (overlayImage);
        g.addTransform (juce::AffineTransform::scale (scale));
        {
            // The clip is limited to this inner scope: the rim below is stroked centred on the
            // edge, and its outer half would be cut off otherwise.
            juce::Graphics::ScopedSaveState save (g);
            g.reduceClipRegion (d);
            g.setGradientFill (juce::ColourGradient (withAlphaByte (shade, 0), cx, cy - 0.18f * r,
                                                     withAlphaByte (shade, 56), cx, cy + r, false));
            g.fillPath (d);
        }
        const juce::PathStrokeType rim (2.4f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded);
        g.setColour (withAlphaByte (shade, 122));
        g.strokePath (d, rim, juce::AffineTransform::translation (0.0f, 0.8f));
        g.setColour (withAlphaByte (grid, 184));
        g.strokePath (d, juce::PathStrokeType (1.05f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    }
    // The diamond is in component units and the images in pixels, so the path goes along with the
    // same scaling the drawing used.
    frame.setLayers (backdropImage, overlayImage, d, juce::AffineTransform::scale (scale));
}

//==============================================================================
SharedVectorscopeContainer::SharedVectorscopeContainer (NEVOLimiterAudioProcessor&) : StereoFieldHolder (scope, 1, 33)
{
    hold ("vectorscope_lissajous");
    startTimer (33);
}

// Follows opaqueness from here too, as the scope's own timer is stopped while it is inactive.
void SharedVectorscopeContainer::timerCallback()
{
    scope.updateOpaqueness();
    StereoFieldHolder::timerCallback();
}
