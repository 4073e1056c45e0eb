/*
 * Keeps a ring of recent sample pairs and draws them as dots in a half disc, with a 3D mode and a
 * party mode that adds links, glows and sparks. pushSample fills the ring, timerCallback projects
 * it into screenPoints about every 16 ms, and paint draws from that list, so painting does not
 * read the ring itself in the 2D view. Without party mode the dots are composed into one frame
 * image and only the changed areas are repainted; with it, links, glows, sparks and dots are drawn
 * one over the other between backdrop and overlay. The backdrop images have to be current before
 * anything else is drawn, since the pixel scale of the dots is taken from them. The container at
 * the end feeds the same samples to this view and to two companion displays.
 */
#include "core/MainParameterTable.h"
#include "ui/views/PolarSampleComponent.h"

#include "core/NEVOLimiterAudioProcessor.h"
#include "ui/foundation/ThemeColours.h"
#include "ui/foundation/VisibleInTree.h"
#include "ui/pixels/CoverTint.h"
#include "ui/views/PolarViewAngleControls.h"
#include "ui/views/StereoFieldImages.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <algorithm>
#include <cmath>

namespace
{
// One generator per thread, so a seed affects only the thread that set it.
juce::Random& sparkRandom()
{
    thread_local juce::Random random;
    return random;
}

// Rejects NaN and infinity as well as magnitudes from 2^30 up, so that an accepted coordinate
// still fits an int when it is turned into a pixel position.
bool usableCoordinate (float v) noexcept { return std::isfinite (v) && std::abs (v) < (float) (1 << 30); }
} // namespace

// Call this on the thread that runs timerCallback, otherwise the spark directions drawn there do
// not follow the seed.
void PolarSampleComponent::seedSparkRandom (juce::int64 seed) { sparkRandom().setSeed (seed); }

// Glows and sparks are emptied on each call, but links only on request, because paint rebuilds the
// first two each time while the links are refreshed at a slower rate.
void PolarSampleComponent::PartyLayers::clear (bool withLinks)
{
    if (withLinks)
    {
        for (auto& group : links)
            for (auto& bucket : group)
                for (auto& path : bucket)
                    path.clear();
        for (auto* ends : { &linkXs, &linkYs })
            for (auto& group : *ends)
                for (auto& bucket : group)
                    for (auto& line : bucket)
                        line.clear();
    }
    for (auto& group : glows)
        for (auto& path : group)
            path.clear();
    for (auto& group : sparks)
        for (auto& path : group)
            path.clear();
}

//==============================================================================
void PolarSampleComponent::PillButtonLookAndFeel::drawButtonBackground (juce::Graphics& g, juce::Button& button,
                                                                        const juce::Colour& backgroundColour, bool,
                                                                        bool)
{
    auto area = button.getLocalBounds().toFloat();
    // The insets are capped at half the size, so a tiny button gives an empty area instead of a
    // negative one. For a 32 x 16 button the area becomes 29.6 x 13.6, then 9.6 high after the
    // next two cuts, which gives a corner radius of 4.8.
    area = area.reduced (std::min (1.2f, area.getWidth() * 0.5f), std::min (1.2f, area.getHeight() * 0.5f));
    area.removeFromTop (std::min (2.0f, area.getHeight()));
    area.removeFromBottom (std::min (2.0f, area.getHeight()));

    juce::Path pill;
    pill.addRoundedRectangle (area, area.getHeight() * 0.5f);
    g.setColour (backgroundColour);
    g.fillPath (pill);
    g.setColour (ThemeColours::pillBorder);
    g.strokePath (pill, juce::PathStrokeType (1.1f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
}

//==============================================================================
PolarSampleComponent::PolarSampleComponent()
{
    // The point lists below take at most one entry per ring record, so reserving the ring's
    // capacity here keeps the tick and the paint from growing them later.
    screenPoints.reserve (capacity);
    composedFor.points.reserve (capacity);
    linkPoints.reserve (capacity);
    for (auto& centres : dotCentres)
        centres.reserve (capacity);
    particles.reserve ((size_t) maxParticles);

    for (auto* button : { &partyButton, &perspectiveButton })
    {
        button->setClickingTogglesState (true);
        // The state is set without notification and before the listener is added, so construction
        // does not run buttonClicked.
        button->setToggleState (false, juce::dontSendNotification);
        button->addListener (this);
        button->setLookAndFeel (&pillLookAndFeel);
    }
    applyButtonColours();
    partyButton.setButtonText (LocaleManager::getInstance().translate ("polarsample_party"));
    perspectiveButton.setButtonText ("3D");
    addAndMakeVisible (partyButton);
    addAndMakeVisible (perspectiveButton);

    for (auto& path : dots)
        path.preallocateSpace (1616);
    for (auto& path : stems)
        path.preallocateSpace (108);

    LocaleManager::getInstance().addListener (this);
    // Setting the size runs resized(), which measures the captions to find the button width, so
    // the texts have to be set before this.
    setSize (200, 200);
    setup3DPerspectiveControls();
    wakeTick();
}

// Starts the tick if it is wanted, stopped and the view can be seen. Repeated calls do nothing
// while the timer runs, so each event that might reveal the view can call it, paint included.
void PolarSampleComponent::wakeTick()
{
    if (tickWanted && ! isTimerRunning() && isVisibleInTree (*this))
        startTimer (16);
}

// The view can appear through its own visible flag or by being put under another parent, so both
// callbacks try to wake the tick.
void PolarSampleComponent::visibilityChanged() { wakeTick(); }

void PolarSampleComponent::parentHierarchyChanged() { wakeTick(); }

// The timer stops first so that no tick meets a half torn down view. The buttons hold a plain
// pointer to the look and feel, which has to be taken back before that object goes.
PolarSampleComponent::~PolarSampleComponent()
{
    stopTimer();
    LocaleManager::getInstance().removeListener (this);
    perspectiveAttachment.reset();
    perspectivePanel.reset();
    for (auto* button : { &partyButton, &perspectiveButton })
    {
        button->removeListener (this);
        button->setLookAndFeel (nullptr);
    }
}

// The fill is transparent in both toggle states, so the on state shows through the caption colour.
// The colours are stored in the buttons, which is why a theme change has to run this again.
void PolarSampleComponent::applyButtonColours()
{
    for (auto* button : { &partyButton, &perspectiveButton })
    {
        button->setColour (juce::TextButton::buttonColourId, juce::Colours::transparentBlack);
        button->setColour (juce::TextButton::buttonOnColourId, juce::Colours::transparentBlack);
        button->setColour (juce::TextButton::textColourOffId, ThemeColours::primaryText);
        button->setColour (juce::TextButton::textColourOnId, ThemeColours::analysisTraceAlt);
    }
}

// Switching either way empties the ring, so old samples do not show up when the view is activated
// again. A call with the current state returns early and keeps the samples.
void PolarSampleComponent::setActive (bool shouldBeActive)
{
    if (shouldBeActive == active)
        return;
    active = shouldBeActive;
    {
        const juce::ScopedLock lock (pointLock);
        // Cleared records have level 0 and project onto the centre, where addDots and
        // buildPartyLayers leave them out, so unused slots draw nothing.
        points.fill ({});
        writeIndex = 0;
        sampleCounter = 0;
        decimationCounter = 0;
    }
    // Follows the active state so that a later paint or visibility change does not restart the
    // timer through wakeTick after a deactivation.
    tickWanted = active;
    if (active)
        startTimer (16);
    else
        stopTimer();
    repaint();
}

// Stores every second call in the ring, overwriting the oldest record once it is full. The lock is
// taken after the clamping and covers just the write, which keeps it short.
void PolarSampleComponent::pushSample (float x, float y, float z) noexcept
{
    const juce::ScopedNoDenormals noDenormals;
    const auto cx = juce::jlimit (-1.0f, 1.0f, x);
    const auto cy = juce::jlimit (-1.0f, 1.0f, y);
    if (++decimationCounter < 2)
        return;
    decimationCounter = 0;
    // Any negative z becomes exactly -1, while zero and above are kept up to 1: -0.3 is stored as
    // -1, 0.4 stays 0.4 and 1.7 becomes 1.
    const auto cz = z < 0.0f ? -1.0f : std::min (z, 1.0f);

    const juce::ScopedLock lock (pointLock);
    if (writeIndex >= capacity || writeIndex < 0)
        writeIndex = 0;
    // The serial is the count of records stored before this one. Since the counter moves on
    // afterwards, the newest record has age 1 when a tick subtracts its serial.
    points[(size_t) writeIndex] = { cx, cy, cz, sampleCounter };
    writeIndex = (writeIndex + 1) % capacity;
    ++sampleCounter;
}

// Turns a pair into a polar position above the centre. Equal positive values point straight up, x
// alone leans 45 degrees to the left and y alone 45 degrees to the right. With x = y = 0.6 and r =
// 100, the level is about 0.85, so the point lies 85 above the centre.
PolarSampleComponent::Projection PolarSampleComponent::projectRecord (float x, float y, float centreX, float centreY,
                                                                      float r) noexcept
{
    Projection p;
    const auto level = std::sqrt (x * x + y * y);
    auto theta = std::atan2 (x + y, y - x);
    // Angles below the baseline are turned by half a circle into the upper half and marked as
    // reflected: x = y = -0.5 gives -90 degrees, which becomes 90. The mark later selects the
    // second colour.
    if (theta < 0.0f || theta > juce::MathConstants<float>::pi)
    {
        theta += juce::MathConstants<float>::pi;
        p.reflected = true;
    }
    // A level can reach 1.41 when both values are at full scale, so it is capped to keep the point
    // on the rim.
    p.distance = std::min (level, 1.0f) * r;
    p.x = centreX + std::cos (theta) * p.distance;
    // Screen y grows downwards, hence the subtraction.
    p.y = centreY - std::sin (theta) * p.distance;
    return p;
}

// The smaller of the room above the baseline and the room to the sides: a 200 x 200 view gives min
// (160, 90) = 90.
float PolarSampleComponent::radiusFor() const noexcept
{
    return std::min ((float) getHeight() * 0.85f - 10.0f, (float) getWidth() * 0.45f);
}

// Grows with the disc between fixed limits: a radius of 90 gives about 1.38, and from about 114
// upwards it stays at 1.75.
float PolarSampleComponent::dotDiameter() const noexcept { return juce::jlimit (1.1f, 1.75f, radiusFor() / 65.0f); }

juce::uint8 PolarSampleComponent::alphaByte (float fraction) noexcept
{
    return StereoFieldImages::alphaByte (fraction);
}

// Sorts a link into one of 8 thickness and 16 alpha steps, so that many links can share a few
// drawing passes. At half the link distance with fade 1 the squared strength is 0.25, giving
// thickness 2 and alpha 4; with fade 0.25 the alpha falls to 1.
std::pair<int, int> PolarSampleComponent::linkBuckets (float distance, float linkDistance, float fade) noexcept
{
    // Written as a negated comparison so that a NaN distance is turned away too, along with a link
    // distance of zero.
    if (! (distance < linkDistance))
        return { -1, -1 };
    const auto strength = 1.0f - distance / linkDistance;
    const auto s2 = strength * strength;
    return { juce::jlimit (0, 7, (int) (s2 * 8.0f)), juce::jlimit (0, 15, (int) (s2 * fade * 16.0f)) };
}

void PolarSampleComponent::timerCallback()
{
    // Hidden with its tile or panel: nothing to project; inactive, the tick sleeps until the view is shown.
    if (! isVisibleInTree (*this))
    {
        if (! active)
            stopTimer();
        return;
    }

    // The 3D view rebuilds its own points, so the sparks and the projected 2D points stand still
    // while it is shown.
    if (viewMode == 1)
    {
        updatePerspectivePanel();
        rebuild3DPoints();
        repaint();
        return;
    }

    const auto w = (float) getWidth(), h = (float) getHeight();

    for (auto& spark : particles)
    {
        // A spark starts with life 1 and so lasts about 50 ticks, roughly 0.8 s. Its velocity has
        // length 0.5 and is doubled here, so it travels about one unit per tick.
        spark.life -= 0.02f;
        spark.x += 2.0f * spark.vx;
        spark.y += 2.0f * spark.vy;
    }
    particles.erase (
        std::remove_if (particles.begin(), particles.end(), [] (const Particle& p) { return p.life <= 0.0f; }),
        particles.end());

    for (const auto& record : points)
    {
        // The cap holds the particle list within the storage reserved in the constructor; further
        // sparks wait for a tick in which old ones have died.
        if ((int) particles.size() >= maxParticles)
            break;
        const auto level = std::sqrt (record.x * record.x + record.y * record.y);
        // Sparks come from loud and very recent records: level above 0.7 and age below 10. A
        // record that is still young at the next tick throws another one.
        if (level <= 0.7f)
            continue;
        const auto age = (unsigned int) (sampleCounter - record.serial);
        if (age >= 10u)
            continue;
        const auto p = projectRecord (record.x, record.y, w * 0.5f, h * 0.5f, w * 0.45f);
        const auto phi = sparkRandom().nextFloat() * juce::MathConstants<float>::twoPi;
        particles.push_back ({ p.x, p.y, 0.5f * std::cos (phi), 0.5f * std::sin (phi), 1.0f, p.reflected });
    }

    // Counts ticks of the 2D view; refreshLinks measures the spacing between two link drawings
    // with it.
    ++linkTicks;
    if (w > 0.0f && h > 0.0f)
    {
        originX = w * 0.5f;
        baselineY = h * 0.85f;
        radius = std::min (h * 0.85f - 10.0f, w * 0.45f);
        // Rebuilt in ring order, not in order of age, so code that needs recent points has to look
        // at each point's age.
        screenPoints.clear();
        for (const auto& record : points)
        {
            const auto p = projectRecord (record.x, record.y, originX, baselineY, radius);
            if (usableCoordinate (p.x) && usableCoordinate (p.y))
                screenPoints.push_back ({ p.x, p.y, p.distance, p.reflected, sampleCounter - record.serial });
        }
    }
    repaintChanged();
}

// Repaints no more than has changed. Everything is marked before the first paint has set
// paintScale, in party mode and after new backdrop images; otherwise just the areas the frame
// wrote are marked, and none if the dots are the same.
void PolarSampleComponent::repaintChanged()
{
    changes.setBounds (getLocalBounds());
    // Comparing the count before and after tells whether renderBackdropImages drew new images,
    // which puts the whole view out of date.
    const auto renders = imageRenderCount;
    if (paintScale > 0.0f)
        renderBackdropImages (paintScale);
    if (partyMode || paintScale <= 0.0f || renders != imageRenderCount || ! frame.hasLayers())
        changes.addEverything();
    else if (composeFrame())
        frame.addWrites (changes, (float) backdropImage.getWidth() / (float) getWidth());
    changes.repaint (*this);
}

void PolarSampleComponent::buttonClicked (juce::Button* button)
{
    if (button == &partyButton)
    {
        partyMode = partyButton.getToggleState();
        if (active)
            startTimer (16);
        repaint();
    }
    else if (button == &perspectiveButton)
    {
        set3DMode (perspectiveButton.getToggleState() ? 1 : 0);
    }
}

void PolarSampleComponent::localeChanged()
{
    if (! juce::MessageManager::getInstance()->isThisTheMessageThread())
    {
        // The call is passed on to the message thread, and the view may be deleted before it
        // arrives there; the pointer then reads as null and the call is dropped.
        juce::Component::SafePointer<PolarSampleComponent> safe (this);
        juce::MessageManager::callAsync (
            [safe]
            {
                if (safe != nullptr)
                    safe->localeChanged();
            });
        return;
    }
    if (getParentComponent() != nullptr)
    {
        partyButton.setButtonText (LocaleManager::getInstance().translate ("polarsample_party"));
        if (perspectivePanel != nullptr)
            perspectivePanel->refreshTexts();
        // The new caption may need another button width, so the layout is done again.
        resized();
        repaint();
    }
}

void PolarSampleComponent::refreshTheme()
{
    applyButtonColours();
    // Empty images hold no colours of the old theme. With an invalid linkImage, refreshLinks draws
    // at once instead of waiting for other points or for its tick spacing.
    backdropImage = {};
    overlayImage = {};
    backgroundImage = {};
    linkImage = {};
    if (auto* refreshable = dynamic_cast<Theme::ThemeRefreshable*> (perspectivePanel.get()))
        refreshable->refreshTheme();
    repaint();
}

// Sizes follow the smaller side in relation to 200 and do not shrink below that scale. A 400 x 400
// view gives a scale of 2: margin 10, button height 32, base width 64 and a gap of 5.
void PolarSampleComponent::resized()
{
    const auto w = getWidth(), h = getHeight();
    const auto k = std::max (std::min ((float) h / 200.0f, (float) w / 200.0f), 1.0f);
    const auto margin = std::max ((int) (5.0f * k), 5);
    const auto bh = (int) ((double) k * 0.8 * 20.0);
    // Both buttons wide enough for the longer caption, as the pills fit it (squeezed to 70 % at most).
    const auto baseWidth = (int) ((double) k * 0.8 * 40.0);
    auto bw = baseWidth;
    for (auto* button : { &partyButton, &perspectiveButton })
    {
        const auto font = pillLookAndFeel.getTextButtonFont (*button, bh);
        const auto indent = std::min (juce::roundToInt (font.getHeight() * 0.6f), 2 + std::min (bh, bw) / 4);
        const auto squeezed =
            font.getStringWidthFloat (button->getButtonText()) * juce::Font::getDefaultMinimumHorizontalScaleFactor();
        // The width carries over from one button to the next and can only grow, so both end up
        // with the width the longer caption needs.
        bw = std::max (bw, (int) std::ceil (squeezed) + 2 * indent);
    }
    const auto x = std::max (w - margin - bw, margin);
    const auto gap = margin / 2 >= 3 ? margin / 2 : 2;
    partyButton.setBounds (x, margin, bw, bh);
    perspectiveButton.setBounds (x, margin + gap + bh, bw, bh);
    // In a view too small for them the buttons are left out, the lower one first.
    for (auto* button : { &partyButton, &perspectiveButton })
        button->setVisible (getLocalBounds().contains (button->getBounds()));
    // The panel is given the base width, not the one widened for the captions.
    layoutPerspectivePanel (margin, baseWidth, bh);
}

juce::Path PolarSampleComponent::halfDisc() const
{
    return StereoFieldImages::halfDisc ((float) getWidth() * 0.5f, baselineYFor(), radiusFor());
}

// Draws the backdrop and overlay again when the helper finds them out of date, and hands them to
// the frame. The count works as a version number: updateDotsFor compares it, so dots composed over
// the former images are made again.
void PolarSampleComponent::renderBackdropImages (float scale)
{
    if (StereoFieldImages::refreshHalfDiscImages (backdropImage, overlayImage, backdropKey, getWidth(), getHeight(),
                                                  scale))
    {
        ++imageRenderCount;
        // Taken from the real image size rather than from the scale, so the half disc matches the
        // image even where its size was rounded to whole pixels.
        const auto toPixels = juce::AffineTransform::scale ((float) backdropImage.getWidth() / (float) getWidth(),
                                                            (float) backdropImage.getHeight() / (float) getHeight());
        frame.setLayers (backdropImage, overlayImage, halfDisc(), toPixels);
    }
}

// Sorts the party shapes by colour group and strength, so that each bucket can be drawn in one go.
// Without links the inner loop starts at its end and the link lists stay as they are.
void PolarSampleComponent::buildPartyLayers (const juce::Rectangle<float>& area, bool withLinks)
{
    party.clear (withLinks);
    if (withLinks)
        linkSegmentCount = 0;
    const auto r = std::min (area.getHeight() * 0.85f - 10.0f, area.getWidth() * 0.45f);
    const auto linkDistance = 0.8f * r;
    const auto linkDistance2 = linkDistance * linkDistance;

    // Candidates in list order; the screen points vector keeps its capacity, so this view is allocation free.
    const auto candidateRadius = 0.05f * r;
    const auto count = screenPoints.size();
    for (size_t i = 0; i < count; ++i)
    {
        const auto& a = screenPoints[i];
        // Skips points within 5 % of the radius around the centre and those older than 90 records.
        if (! (a.radius > candidateRadius) || a.age > 90)
            continue;
        // Falls in a line with age: 0.5 at age 60 and 0.25 at age 90, the oldest one let through
        // above.
        const auto fade = std::max (1.0f - (float) a.age / 120.0f, 0.1f);

        // Links join recent dots to each other: a later entry of the ring that is older (the ring's order
        // wraps at its write position) would link the newest dots to the whole history, some 180000 links
        // a frame while audio plays, which no frame can draw in time.
        for (size_t j = withLinks ? i + 1 : count; j < count; ++j)
        {
            const auto& b = screenPoints[j];
            if (! (b.radius > candidateRadius) || b.age > 90)
                continue;
            const auto dx = b.x - a.x, dy = b.y - a.y;
            // Cheap tests come first: one axis alone can rule a pair out, then the squared
            // distance, so the square root is left to pairs that are really linked.
            if (std::abs (dx) > linkDistance || std::abs (dy) > linkDistance)
                continue;
            const auto d2 = dx * dx + dy * dy;
            if (! (d2 < linkDistance2))
                continue;
            const auto [thickness, alpha] = linkBuckets (std::sqrt (d2), linkDistance, fade);
            // A link of the faintest bucket (alpha 4 of 255, under half a pixel wide) moves no pixel by more
            // than 1.4 levels: it is left out.
            if (alpha < 1)
                continue;
            // The end farther from the centre decides the colour of the whole link; at equal
            // distance it is the second point.
            const auto group = (a.radius > b.radius ? a.reflected : b.reflected) ? 1 : 0;
            // A flat-ended stroke of one segment is the rectangle around it, added as that outline (all in one
            // turning direction, so that crossing links of a band blend once where they overlap).
            auto& path = party.links[(size_t) group][(size_t) alpha][(size_t) thickness];
            const auto length = std::sqrt (d2);
            const auto half = linkThickness (thickness) * 0.5f;
            // The offset is the link's normal, half a thickness long: for dx = 3, dy = 4 and a
            // half thickness of 0.5 it is (-0.4, 0.3). Two points on one spot have no direction,
            // so a fixed one replaces the division by zero.
            const auto nx = length > 0.0f ? -dy / length * half : 0.0f;
            const auto ny = length > 0.0f ? dx / length * half : half;
            path.startNewSubPath (a.x + nx, a.y + ny);
            path.lineTo (b.x + nx, b.y + ny);
            path.lineTo (b.x - nx, b.y - ny);
            path.lineTo (a.x - nx, a.y - ny);
            path.closeSubPath();
            // The ends are also kept as flat lists, two entries per link. The x and y lists have
            // to grow together, since fillLinks reads them by the same index and takes half their
            // size as the number of links.
            party.linkXs[(size_t) group][(size_t) alpha][(size_t) thickness].insert (
                party.linkXs[(size_t) group][(size_t) alpha][(size_t) thickness].end(), { a.x, b.x });
            party.linkYs[(size_t) group][(size_t) alpha][(size_t) thickness].insert (
                party.linkYs[(size_t) group][(size_t) alpha][(size_t) thickness].end(), { a.y, b.y });
            ++linkSegmentCount;
        }

        if (a.age < 40)
        {
            // Glows shrink and dim together with age. With r = 90 and age 30 the fade is 0.75, so
            // the size is about 1.78 and the bucket 12.
            const auto size = juce::jlimit (2.2f, 3.2f, r / 38.0f) * fade;
            const auto bucket = juce::jlimit (0, 15, (int) (fade * 16.0f));
            party.glows[a.reflected ? 1 : 0][(size_t) bucket].addEllipse (a.x - size / 2.0f, a.y - size / 2.0f, size,
                                                                          size);
        }
    }

    const auto sparkSize = juce::jlimit (0.9f, 1.35f, r / 95.0f);
    for (const auto& spark : particles)
    {
        // A spark's remaining life sets both its diameter and its bucket: at life 0.5 it has half
        // the full size and goes into bucket 8.
        const auto d = spark.life * sparkSize;
        const auto bucket = juce::jlimit (0, 15, (int) (spark.life * 16.0f));
        party.sparks[spark.reflected ? 1 : 0][(size_t) bucket].addEllipse (spark.x - d / 2.0f, spark.y - d / 2.0f, d,
                                                                           d);
    }
}

// Loads the current points into the two dot layers, in image pixels. It draws nothing itself;
// layDots and composeFrame both call it and then use the layers in their own way.
void PolarSampleComponent::addDots (float pixelScale)
{
    // The last dots leave the dots' image before the new ones are set.
    if (dotImageHoldsDots)
        for (auto& layer : dotLayers)
            layer.clearIn (dotImage);
    // composeFrame shares these layers, so dotImage may have lost its dots by the time layDots
    // runs. The lowered flag makes layDots draw them again even if its points have not changed.
    dotImageHoldsDots = false;
    const auto r = radiusFor();
    for (auto& centres : dotCentres)
        centres.clear();
    for (const auto& p : screenPoints)
        if (p.radius > 0.01f * r)
            dotCentres[p.reflected ? 1 : 0].push_back ({ p.x * pixelScale, p.y * pixelScale });
    for (size_t i = 0; i < dotLayers.size(); ++i)
        dotLayers[i].setDots (backdropImage.getWidth(), backdropImage.getHeight(), dotDiameter() * pixelScale,
                              dotCentres[i].data(), (int) dotCentres[i].size());
}

// Tells whether dots made earlier still fit and, if not, records the new state at once. A caller
// that gets true therefore has to draw them, as the next call with the same input returns false.
// Ages are not compared, because a dot looks the same at any age.
bool PolarSampleComponent::updateDotsFor (DotsFor& made, float pixelScale) const
{
    const auto colours = dotColours();
    const auto samePlace = [] (const ScreenPoint& a, const ScreenPoint& b)
    { return a.x == b.x && a.y == b.y && a.radius == b.radius && a.reflected == b.reflected; };
    if (made.imageRenderCount == imageRenderCount && made.pixelScale == pixelScale && made.colours == colours &&
        std::equal (screenPoints.begin(), screenPoints.end(), made.points.begin(), made.points.end(), samePlace))
        return false;
    made.points.assign (screenPoints.begin(), screenPoints.end());
    made.imageRenderCount = imageRenderCount;
    made.pixelScale = pixelScale;
    made.colours = colours;
    return true;
}

// Normal points first, reflected ones second, in the same order as dotCentres and dotLayers.
std::array<juce::Colour, 2> PolarSampleComponent::dotColours()
{
    return { withAlphaByte (StereoFieldImages::dotColour (ThemeColours::analysisTrace), 0xE6),
             withAlphaByte (StereoFieldImages::dotColour (ThemeColours::analysisTraceAlt), 0xEB) };
}

void PolarSampleComponent::fillLinks (juce::Image& image, float scaleX, float scaleY)
{
    // The links of one colour build up one cover (crossing links of a bucket count once), which then tints the
    // image in that colour.
    if (linkCover.getWidth() != image.getWidth() || linkCover.getHeight() != image.getHeight())
        linkCover = juce::Image (juce::Image::SingleChannel, image.getWidth(), image.getHeight(), true);
    const juce::Colour colours[] = { ThemeColours::analysisTrace, ThemeColours::analysisTraceAlt };
    for (size_t group = 0; group < 2; ++group)
    {
        // The touched area is collected for each colour on its own, so that tinting and clearing
        // cover just what this group has drawn.
        linkLines.touched = {};
        for (size_t a = 0; a < 16; ++a)
            for (size_t t = 0; t < 8; ++t)
            {
                const auto& xs = party.linkXs[group][a][t];
                const auto& ys = party.linkYs[group][a][t];
                if (xs.empty())
                    continue;
                scaledXs.resize (xs.size());
                scaledYs.resize (ys.size());
                for (size_t i = 0; i < xs.size(); ++i)
                {
                    scaledXs[i] = xs[i] * scaleX;
                    scaledYs[i] = ys[i] * scaleY;
                }
                linkLines.addSegments (linkCover, scaledXs.data(), scaledYs.data(), xs.size() / 2,
                                       linkThickness ((int) t) * scaleX,
                                       (float) alphaByte (linkAlphaFraction ((int) a)) / 255.0f, linkCover.getBounds());
            }
        if (linkLines.touched.isEmpty())
            continue;
        // The strength of the links is already in the cover, so the colour is opaque, and a
        // gradient between two equal colours gives an even tint.
        const auto colour = colours[group].withAlpha ((juce::uint8) 255);
        pixels::tintThroughCover (image, linkCover,
                                  pixels::GradientTable (juce::ColourGradient (colour, 0.0f, 0.0f, colour,
                                                                               (float) image.getWidth(), 0.0f, false)),
                                  image, linkLines.touched);
        // The cover is reused for the second colour and for the next call. What is left in it
        // would be tinted again there, in the wrong colour or as links that are gone.
        linkCover.clear (linkLines.touched);
    }
}

// Unlike the check for the dots this one compares ages too, because a link fades as its points
// grow older. When no samples arrive, the ages stand still and the links need no new drawing.
bool PolarSampleComponent::samePointsAsLinks() const noexcept
{
    const auto same = [] (const ScreenPoint& a, const ScreenPoint& b)
    { return a.x == b.x && a.y == b.y && a.radius == b.radius && a.reflected == b.reflected && a.age == b.age; };
    return linkArea == getLocalBounds().toFloat() &&
           std::equal (screenPoints.begin(), screenPoints.end(), linkPoints.begin(), linkPoints.end(), same);
}

void PolarSampleComponent::refreshLinks (float scale, juce::Rectangle<float> bounds)
{
    // The links live in an image of the display's pixels, drawn again for other points at most every third tick
    // (twenty times a second), and at once for another size, scale or theme.
    const auto iw = std::max (1, juce::roundToInt (bounds.getWidth() * scale));
    const auto ih = std::max (1, juce::roundToInt (bounds.getHeight() * scale));
    const auto fresh = ! linkImage.isValid() || linkImage.getWidth() != iw || linkImage.getHeight() != ih;
    if (fresh || (linkTicks - linkImageTicks >= linkTickSpacing && ! samePointsAsLinks()))
    {
        if (fresh)
            linkImage = juce::Image (juce::Image::ARGB, iw, ih, true);
        else
            linkImage.clear (linkImage.getBounds());
        buildPartyLayers (bounds);
        // The factors come from the rounded image size: a width of 201 at scale 1.25 gives 251
        // pixels, so x is scaled by 251 / 201 and the links fill the image exactly.
        fillLinks (linkImage, (float) iw / bounds.getWidth(), (float) ih / bounds.getHeight());
        linkImageTicks = linkTicks;
        ++linkImageFills;
        linkPoints.assign (screenPoints.begin(), screenPoints.end());
        linkArea = bounds;
    }
}

void PolarSampleComponent::paintPartyLayers (juce::Graphics& g) const
{
    const juce::Colour colours[] = { ThemeColours::analysisTrace, ThemeColours::analysisTraceAlt };
    const auto fillLayer = [&] (const auto& layer, float most)
    {
        for (size_t group = 0; group < 2; ++group)
            for (size_t a = 0; a < 16; ++a)
                if (const auto& path = layer[group][a]; ! path.isEmpty())
                {
                    // Each bucket is drawn with the alpha at its middle: sparks in bucket 8 get
                    // 8.5 / 16 * 0.8, about 0.43.
                    g.setColour (colours[group].withAlpha (alphaByte (((float) a + 0.5f) / 16.0f * most)));
                    g.fillPath (path);
                }
    };
    fillLayer (party.glows, 0.15f);
    fillLayer (party.sparks, 0.8f);
}

// Draws the dots into dotImage if they have changed and returns the box around them in the view's
// coordinates, which paint uses as a clip.
juce::Rectangle<int> PolarSampleComponent::layDots()
{
    // As in the vectorscope: dots laid in an image of the display's pixels, saturating where they pile up, the
    // reflected ones over the normal ones.
    const auto pixelScale = (float) backdropImage.getWidth() / std::max (1.0f, (float) getWidth());
    if (! updateDotsFor (laidFor, pixelScale) && dotImageHoldsDots)
        return dotBox;
    const auto iw = backdropImage.getWidth(), ih = backdropImage.getHeight();
    addDots (pixelScale);
    if (! dotImage.isValid() || dotImage.getWidth() != iw || dotImage.getHeight() != ih)
        dotImage = juce::Image (juce::Image::ARGB, std::max (1, iw), std::max (1, ih), true);
    const auto colours = dotColours();
    juce::Rectangle<int> touched;
    for (size_t i = 0; i < dotLayers.size(); ++i)
        if (const auto lit = dotLayers[i].getDotBounds(); ! lit.isEmpty())
        {
            dotLayers[i].blendInto (dotImage, colours[i]);
            dotImageHoldsDots = true;
            touched = touched.isEmpty() ? lit : touched.getUnion (lit);
        }
    // Rounded outwards so that the clip does not cut dots at the edge. Without any dots the box is
    // empty.
    dotBox = (touched.toFloat() / pixelScale).getSmallestIntegerContainer();
    return dotBox;
}

// Both the tick and paint call this. Whichever comes first after a change does the work and gets
// true; the other finds the same state and returns false.
bool PolarSampleComponent::composeFrame()
{
    // Nothing between the backdrop and the dots: the dots are composed into the frame's one image, cut by the half
    // disc, under the overlay.
    const auto pixelScale = (float) backdropImage.getWidth() / std::max (1.0f, (float) getWidth());
    if (! updateDotsFor (composedFor, pixelScale))
        return false;
    addDots (pixelScale);
    const auto colours = dotColours();
    frame.show ({ { dotLayers[0], colours[0] }, { dotLayers[1], colours[1] } });
    ++composeCount;
    return true;
}

void PolarSampleComponent::paint (juce::Graphics& g)
{
    // Being painted is a sign that the view is shown, so a tick that went to sleep while hidden
    // starts again here.
    wakeTick();
    if (getWidth() <= 0 || getHeight() <= 0)
        return;

    if (viewMode == 1)
    {
        paint3D (g);
        return;
    }

    // Kept for the ticks in between, which have no graphics context to read the scale from.
    paintScale = StereoFieldImages::physicalScale (g);
    renderBackdropImages (paintScale);
    changes.setBounds (getLocalBounds());
    changes.setShape (StereoFieldImages::halfDiscReach ((float) getWidth() * 0.5f, baselineYFor(), radiusFor()),
                      StereoFieldImages::shapeRows);
    const auto areas = changes.toDraw (*this, g);
    const auto drawInAreas = [&] (auto&& draw)
    {
        for (const auto& area : areas)
        {
            // Each area gets its own saved state, as clips only narrow: without it the second area
            // would be cut by the first.
            const juce::Graphics::ScopedSaveState inArea (g);
            g.reduceClipRegion (area);
            draw();
        }
    };
    if (! partyMode && frame.hasLayers())
    {
        // Usually the tick has composed already; this catches up when the scale or the theme has
        // changed since then.
        composeFrame();
        drawInAreas ([&] { frame.draw (g, getLocalBounds()); });
        return;
    }
    const auto drawImage = [&] (const juce::Image& image)
    { drawInAreas ([&] { StereoFieldImages::drawUnderClip (g, image, getLocalBounds()); }); };
    drawImage (backdropImage);

    // Inside the half disc: the party layers, one path a colour (and, for the links, thickness), then the dots.
    {
        // The half disc clip ends with this block, so the overlay below is drawn without it.
        juce::Graphics::ScopedSaveState save (g);
        g.reduceClipRegion (halfDisc());
        const auto bounds = getLocalBounds().toFloat();
        if (partyMode)
        {
            refreshLinks (paintScale, bounds);
            drawImage (linkImage);
            // Has to follow refreshLinks, which may fill the same layers for its image. Glows and
            // sparks are then built afresh for this paint, and the link lists are left alone.
            buildPartyLayers (bounds, false);
            paintPartyLayers (g);
        }
        // layDots divides by a scale taken from the backdrop's width, so a valid backdrop is
        // needed first. An empty dot box leaves an empty clip, and the image is then not drawn.
        if (backdropImage.isValid() && g.reduceClipRegion (layDots()))
            drawImage (dotImage);
    }
    drawImage (overlayImage);
}

//==============================================================================
SharedPolarSampleContainer::SharedPolarSampleContainer (NEVOLimiterAudioProcessor& processor)
    : StereoFieldHolder (view, 2, 16)
{
    hold ("polarsample_title");
    startTimer (16);
    view.attachParameters (processor.getMainParameters(), ParamId::polarSample3d);
}

// Passes each pair on to the three displays. The z value is fixed at -1, which the view's clamping
// leaves as it is.
void SharedPolarSampleContainer::pushSample (float left, float right)
{
    view.pushSample (left, right, -1.0f);
    parts.polarityDisplay.pushSample (left, right);
    parts.balanceDisplay.pushSample (left, right);
}

void SharedPolarSampleContainer::refreshTheme()
{
    StereoFieldHolder::refreshTheme();
    view.refreshTheme(); // its buttons' captions
}
