/*
 * Draws a two-channel level meter with few pixels repainted, along with its scale labels, its
 * gradient and a line-style slider. Levels are pulled from feed functions, smoothed by ballistics,
 * and turned into a description of what should be on screen. That description is compared with the
 * previous one, and the differences become the areas to repaint. A step normally happens in
 * advance, and the paint that follows just draws the stored description; a paint that no advance
 * prepared takes the step itself. Gradient fills, text layouts and label images are cached, and
 * are rebuilt when the values they were made from change.
 */
#include "ui/views/CompositeMeter.h"

#include "ui/foundation/InterfaceFonts.h"
#include "ui/foundation/ThemeColours.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <type_traits>
#include <utility>

namespace Gui
{
void CompositeMeter::Ballistics::reset (float value) noexcept
{
    // All three levels start equal, so a later step with this same value leaves them unchanged,
    // which is the condition isSettled tests for.
    current = peak = held = value;
    frameCount = 0;
}

// One step of smoothing; the coefficients are per call, not per unit of time, so the meter's speed
// follows how often this is called. When value equals current the difference is zero and current
// stays exactly as it is.
void CompositeMeter::Ballistics::step (float value) noexcept
{
    const auto coefficient = value > current ? attack : release;
    current = (float) ((double) current + coefficient * (double) (value - current));

    // The peak jumps up with the level at once, but falls towards it by a fixed share of the
    // remaining distance per step.
    if (current > peak)
        peak = current;
    else
        peak = (float) ((double) peak + peakFall * (double) (current - peak));

    // The count goes 1, 2, 3, 4 and trips on the fifth step, so the held value takes over the peak
    // once in five steps. This keeps the drawn number readable, and its text can be reused in
    // between.
    if (++frameCount > 4)
    {
        frameCount = 0;
        held = peak;
    }
}

// The feeds may be empty functions: a missing level feed reads as minDb and a missing readout as
// -100. maxDb has to be above minDb, because barRectangle divides by their difference.
CompositeMeter::CompositeMeter (ChannelFeeds left, ChannelFeeds right, bool showReadoutsIn, bool invertedIn,
                                bool noOverWarningIn, float minDbIn, float maxDbIn, bool horizontalIn)
    : showReadouts (showReadoutsIn), inverted (invertedIn), noOverWarning (noOverWarningIn), minDb (minDbIn),
      maxDb (maxDbIn), horizontal (horizontalIn), numberFont (makeFont (18.0f))
{
    setInterceptsMouseClicks (false, false);
    channels[0].feeds = std::move (left);
    channels[1].feeds = std::move (right);
    for (auto& channel : channels)
    {
        for (auto& b : channel.ballistics)
            b.reset (minDb);
        // -100 lies under the -99 limit in readoutShown, so no readout appears until a step has
        // read a higher one.
        channel.lastReadout = -100.0f;
    }
}

void CompositeMeter::paint (juce::Graphics& g)
{
    // The flag is cleared as it is read, so one advance covers one paint. Stepping here as well
    // would run the ballistics twice for the same frame.
    if (std::exchange (advanced, false))
        lastShown = shownNow(); // the state advance drew; the theme's colours as they are now
    else
    {
        stepAndFindChanges();
        // Where this paint's clip region leaves them out, the pixels still show the drawing before the step: what
        // changed is drawn again (on screen, without another step).
        advanced = changes.repaint (*this) && onScreen();
    }

    for (size_t i = 0; i < channels.size(); ++i)
        drawChannel (g, i, lastShown[i]);
}

void CompositeMeter::resized() { changes.setBounds (getLocalBounds()); }

// Moves the meter on by one step and asks for a repaint of what changed. The flag set at the end
// tells the next paint that its step is already done.
void CompositeMeter::advance()
{
    // Off screen every paint steps, as nothing else draws the meter.
    if (! onScreen())
    {
        repaint();
        return;
    }
    stepAndFindChanges();
    changes.repaint (*this);
    advanced = true;
}

// Needs a visible flag on this component and on all its parents, and a window peer. A minimised
// window can therefore still count as on screen.
bool CompositeMeter::onScreen() const noexcept
{
    // Not isShowing: asking the window system whether the window is minimised takes a round trip to it.
    for (auto* c = static_cast<const juce::Component*> (this); c != nullptr; c = c->getParentComponent())
        if (! c->isVisible())
            return false;
    return getPeer() != nullptr;
}

// Pulls new values from the feeds into the ballistics. A channel whose bar area is empty is passed
// over, so its levels stay as they were until it has an area again.
void CompositeMeter::step()
{
    for (size_t i = 0; i < channels.size(); ++i)
    {
        const auto bar = barArea[i], readout = readoutArea[i];
        if (bar.getWidth() <= 0 || bar.getHeight() <= 0)
            continue;
        auto& channel = channels[i];
        const auto input = [this] (const std::function<float()>& getter) { return getter ? getter() : minDb; };
        // The first ballistics drive the light bar, the second the dense bar and the third the
        // number, which follows the same feed as the light bar but keeps its own state.
        channel.ballistics[0].step (input (channel.feeds.primary));
        channel.ballistics[1].step (input (channel.feeds.secondary));
        channel.ballistics[2].step (input (channel.feeds.primary));
        if (showReadouts && readout.getWidth() > 0 && readout.getHeight() > 0)
            channel.lastReadout = channel.feeds.readout ? channel.feeds.readout() : -100.0f;
    }
}

// Builds the description of both channels from the current state without stepping it. It also lays
// out the texts, because their ink areas are needed to find the changes before anything is drawn.
std::array<CompositeMeter::Shown, 2> CompositeMeter::shownNow()
{
    // Bars are drawn with the opacity of the colour set last: opaque at first, then the last number's.
    juce::uint8 opacity = 0xff;
    std::array<Shown, 2> result;
    for (size_t i = 0; i < channels.size(); ++i)
    {
        const auto bar = barArea[i], readout = readoutArea[i];
        auto& s = result[i];
        // Opacity carries over from one channel to the next, so the order of this loop matters.
        // Example: if channel 0 shows a number at alpha 0xe6 and no readout, channel 1's bars get
        // 0xe6; if channel 0 also shows a readout, which is opaque, they get 0xff.
        s.barOpacity = opacity;
        if (bar.getWidth() <= 0 || bar.getHeight() <= 0)
            continue;

        auto& channel = channels[i];
        // A level that is not finite is shown as minDb, which gives a bar of no length.
        const auto smoothed = [this] (const Ballistics& b) { return std::isfinite (b.current) ? b.current : minDb; };
        const auto shownBar = [&] (float db)
        {
            const auto r = barRectangle (bar, db);
            return db > -99.0f && r.getWidth() > 0.0f && r.getHeight() > 0.0f ? r : juce::Rectangle<float>();
        };
        // An empty rectangle stands for a bar that is not drawn; barChange and drawChannel both
        // test for it.
        s.light = shownBar (smoothed (channel.ballistics[0]));
        s.dense = shownBar (smoothed (channel.ballistics[1]));

        // The held number; a transparent one draws nothing.
        const auto& peak = channel.ballistics[2];
        const auto d = smoothed (peak);
        const auto numberBar = barRectangle (bar, d);
        // Whether the number shows depends on the smoothed level, but its text is the held peak.
        // An inverted meter shows it only while the held peak is above 0.
        if (numberBar.getWidth() > 0.0f && numberBar.getHeight() > 0.0f && d > -99.0f &&
            ! (inverted && peak.held <= 0.0f))
        {
            s.number = true;
            s.numberColour = ! noOverWarning && peak.held > 0.01f
                                 ? juce::Colour (warningArgb)
                                 : ThemeColours::primaryText.withAlpha ((juce::uint8) 0xe6);
            // The text juce::String (held, 1) gives, without building the string each paint.
            if (! (channel.numberFor == peak.held))
            {
                // The text is formatted again only when the held value differs from the one it was
                // made for. snprintf cuts it to the buffer's size and ends it with a zero.
                channel.numberFor = peak.held;
                std::snprintf (channel.numberChars.data(), channel.numberChars.size(), "%.1f", (double) peak.held);
            }
            s.numberText = channel.numberChars;
            // A horizontal meter puts the number in at most the first 80 units of the bar's area;
            // a vertical one uses the bar's area moved up by 4.
            s.numberArea = horizontal ? juce::Rectangle<int> (bar.getX(), bar.getY(), juce::jmin (bar.getWidth(), 80),
                                                              bar.getHeight())
                                            .toFloat()
                                      : bar.translated (0, -4).toFloat();
            // drawChannel passes the same text, area and justification to draw, which then finds
            // this layout ready and does not lay the line out twice.
            channel.peakText.layOut (numberFont, s.numberText.data(), s.numberArea,
                                     horizontal ? juce::Justification::centredLeft
                                                : juce::Justification::centredBottom);
            s.numberInk = channel.peakText.ink;
            opacity = s.numberColour.getAlpha();
        }

        if (showReadouts && readout.getWidth() > 0 && readout.getHeight() > 0)
            if (const auto value = readoutShown (channel.lastReadout))
            {
                // "-inf", or a readout hidden under the over threshold, is drawn transparent
                s.readout = true;
                s.readoutColour = ThemeColours::primaryText.withAlpha (1.0f);
                // readoutFor is an optional, so while it is empty it differs from any number and
                // the first readout is formatted.
                if (channel.readoutFor != value)
                {
                    channel.readoutFor = value;
                    std::snprintf (channel.readoutChars.data(), channel.readoutChars.size(), "%d", *value);
                }
                s.readoutText = channel.readoutChars;
                s.readoutArea = readout.toFloat();
                channel.readoutText.layOut (numberFont, s.readoutText.data(), s.readoutArea,
                                            juce::Justification::centredBottom);
                s.readoutInk = channel.readoutText.ink;
                opacity = s.readoutColour.getAlpha();
            }
    }
    return result;
}

// Returns the area to repaint when a bar goes from one rectangle to another: nothing if they are
// equal, the bar that exists if the other is empty, and otherwise a strip around the moving end
// where that is enough. In doubt it returns the union of both bars.
juce::Rectangle<int> CompositeMeter::barChange (juce::Rectangle<float> before, juce::Rectangle<float> after) const
{
    if (before == after)
        return {};
    const auto whole = before.getSmallestIntegerContainer().getUnion (after.getSmallestIntegerContainer());
    if (before.isEmpty() || after.isEmpty())
        return before.isEmpty() ? after.getSmallestIntegerContainer() : before.getSmallestIntegerContainer();

    // A bar grows from a fixed end. Away from the moving end (its rounded corners, where its straight part ends
    // and the pieces drawn together start) the two drawings are the same pixels; the margin is a pixel more.
    constexpr float reach = 5.0f;
    // Both bars must be at least 2 * 5 + 2 = 12 long; in a shorter one the zone around the moving
    // end would run into the fixed end's corners.
    const auto longEnough = [&] (juce::Rectangle<float> r)
    { return (horizontal ? r.getWidth() : r.getHeight()) >= 2.0f * reach + 2.0f; };
    if (! longEnough (before) || ! longEnough (after))
        return whole;
    const auto from = [] (float v) { return (int) std::floor (v); };
    const auto to = [] (float v) { return (int) std::ceil (v); };
    if (horizontal)
    {
        // A bar that differs across its length, or whose fixed end has moved, was laid out anew,
        // so a strip at the moving end would leave old pixels behind.
        if (before.getY() != after.getY() || before.getHeight() != after.getHeight())
            return whole;
        if (inverted) // the right end is fixed
        {
            if (before.getRight() != after.getRight())
                return whole;
            const auto lo = juce::jmin (before.getX(), after.getX()), hi = juce::jmax (before.getX(), after.getX());
            return whole.withLeft (from (lo) - 1).withRight (to (hi + reach));
        }
        if (before.getX() != after.getX())
            return whole;
        const auto lo = juce::jmin (before.getRight(), after.getRight()),
                   hi = juce::jmax (before.getRight(), after.getRight());
        // Example: the right end moves from 50 to 70, so the strip runs from 45 to 71. The reach
        // goes inwards from the shorter bar, over its old corners; outside the longer bar one
        // pixel is enough.
        return whole.withLeft (from (lo - reach)).withRight (to (hi) + 1);
    }
    if (before.getX() != after.getX() || before.getWidth() != after.getWidth())
        return whole;
    if (inverted) // the top end is fixed
    {
        if (before.getY() != after.getY())
            return whole;
        const auto lo = juce::jmin (before.getBottom(), after.getBottom()),
                   hi = juce::jmax (before.getBottom(), after.getBottom());
        return whole.withTop (from (lo - reach)).withBottom (to (hi) + 1);
    }
    if (before.getBottom() != after.getBottom())
        return whole;
    const auto lo = juce::jmin (before.getY(), after.getY()), hi = juce::jmax (before.getY(), after.getY());
    // Example: with the bottom at 100, the top moves from 40 to 60. The strip runs from 39 to 65
    // and the rows from 65 down to 100 are not repainted.
    return whole.withTop (from (lo) - 1).withBottom (to (hi + reach));
}

// Steps once, replaces lastShown and collects the differences in changes. It does not ask for a
// repaint; both callers do that straight afterwards.
void CompositeMeter::stepAndFindChanges()
{
    step();
    // The old description has to be copied before the next line overwrites it, as it is the record
    // of which pixels are to be cleared.
    const auto before = lastShown;
    lastShown = shownNow();
    for (size_t i = 0; i < before.size(); ++i)
    {
        const auto& a = before[i];
        const auto& b = lastShown[i];
        if (a.barOpacity != b.barOpacity)
        {
            // A new opacity alters all pixels of a bar, not just its end, so the old and new bars
            // are added whole.
            for (const auto& r : { a.light, a.dense, b.light, b.dense })
                changes.add (r.getSmallestIntegerContainer());
        }
        else
        {
            changes.add (barChange (a.light, b.light));
            changes.add (barChange (a.dense, b.dense));
        }

        if (a.number != b.number || (b.number && (a.numberText != b.numberText || a.numberColour != b.numberColour ||
                                                  a.numberArea != b.numberArea || a.numberInk != b.numberInk)))
        {
            // The old ink is added so that the old text is cleared, and the new ink so that the
            // new text is drawn. They can differ in size, as with "-9.9" and "-10.0".
            if (a.number)
                changes.add (a.numberInk);
            if (b.number)
                changes.add (b.numberInk);
        }
        if (a.readout != b.readout ||
            (b.readout && (a.readoutText != b.readoutText || a.readoutColour != b.readoutColour ||
                           a.readoutArea != b.readoutArea || a.readoutInk != b.readoutInk)))
        {
            if (a.readout)
                changes.add (a.readoutInk);
            if (b.readout)
                changes.add (b.readoutInk);
        }
    }
}

// Gives the whole number to display, or nothing. With noOverWarning set, values of 0 and below are
// hidden: 0.4 is shown as 0, while 0.0 shows nothing. Minus infinity and NaN fail the first
// comparison and are hidden too.
std::optional<int> CompositeMeter::readoutShown (float v) const noexcept
{
    if (v > -99.0f && (! noOverWarning || v > 0.0f))
        return juce::roundToInt (v);
    return std::nullopt;
}

// Tells whether another step with the feeds' present values would leave the picture as it is. It
// calls the feeds but changes no ballistics.
bool CompositeMeter::isSettled() const
{
    // Below this nothing of a layer is drawn: no bar and no number (inverted: nothing below its floor).
    const auto quietBelow = inverted ? minDb : -99.0f;
    const auto settledOn = [quietBelow] (const Ballistics& b, float value)
    {
        // With all three levels equal to the input, a step adds zero everywhere, so exact
        // comparison is right here. The held value has to match as well, since it can lag behind
        // the peak by several steps.
        if (std::isfinite (value) && b.current == value && b.peak == value && b.held == value)
            return true;
        // Levels may still be moving where nothing is drawn. Example: a level falling from -105
        // towards -120 on a meter that is not inverted counts as settled.
        return value <= quietBelow && b.current <= quietBelow && b.peak <= quietBelow && b.held <= quietBelow;
    };

    for (const auto& channel : channels)
    {
        const auto primary = channel.feeds.primary ? channel.feeds.primary() : minDb;
        const auto secondary = channel.feeds.secondary ? channel.feeds.secondary() : minDb;
        if (! settledOn (channel.ballistics[0], primary) || ! settledOn (channel.ballistics[1], secondary) ||
            ! settledOn (channel.ballistics[2], primary))
            return false;
        // Compares what would be displayed, not the raw values: a change from -12.3 to -12.4 shows
        // -12 both times and does not unsettle the meter.
        if (showReadouts && readoutShown (channel.feeds.readout ? channel.feeds.readout() : -100.0f) !=
                                readoutShown (channel.lastReadout))
            return false;
    }
    return true;
}

// Returns the channel's gradient images, made again when the area, the scale or one of the three
// theme colours has changed. They cover the whole inner area, not the current bar, so a moving bar
// uncovers more or less of a fixed gradient and needs no new image.
CompositeMeter::BarFills& CompositeMeter::barFills (size_t channel, juce::Rectangle<float> inner, float scale)
{
    auto& f = fills[channel];
    const auto low = ThemeColours::meterGradientLow, mid = ThemeColours::meterGradientMid,
               high = ThemeColours::meterGradientHigh;
    if (f.light.isValid() && f.area == inner && juce::approximatelyEqual (f.scale, scale) && f.low == low &&
        f.mid == mid && f.high == high)
        return f;

    f.area = inner;
    f.scale = scale;
    // The combined image was made from the old fills; it is dropped here and made again by
    // bothFill when needed.
    f.both = {};
    f.low = low;
    f.mid = mid;
    f.high = high;
    // At least one pixel each way, so an empty area still gives valid images.
    const auto w = juce::jmax (1, (int) std::ceil (inner.getWidth())),
               h = juce::jmax (1, (int) std::ceil (inner.getHeight()));
    const auto local = juce::Rectangle<float> (inner.getWidth(), inner.getHeight());
    f.light = juce::Image (juce::Image::ARGB, w, h, true);
    f.dense = juce::Image (juce::Image::ARGB, w, h, true);
    {
        juce::Graphics lg (f.light);
        lg.setGradientFill (makeMeterGradient (local, horizontal, inverted, false));
        lg.fillRect (local);
    }
    {
        // The dense image holds the light gradient with the dense one on top. For opaque theme
        // colours the alphas 0.75 and 0.9 combine to 1 - 0.25 * 0.1 = 0.975.
        juce::Graphics dg (f.dense);
        dg.setGradientFill (makeMeterGradient (local, horizontal, inverted, false));
        dg.fillRect (local);
        dg.setGradientFill (makeMeterGradient (local, horizontal, inverted, true));
        dg.fillRect (local);
    }

    const auto x = juce::roundToInt (inner.getX()), y = juce::roundToInt (inner.getY());
    f.origin = { x, y };
    if (juce::approximatelyEqual (scale, 1.0f))
        return f;

    // Resampled once here as a drawing at (x, y) in the scaled context resamples them.
    const auto left = (int) std::floor ((float) x * scale), top = (int) std::floor ((float) y * scale);
    const auto placed = juce::AffineTransform::translation ((float) x, (float) y)
                            .scaled (scale)
                            .translated ((float) -left, (float) -top);
    const auto resample = [&] (const juce::Image& source)
    {
        // Example: at scale 1.5 with x = 3 and w = 10, the fill starts at pixel 4.5. left is 4, so
        // the image keeps the half pixel inside it, and its width is ceil (19.5) - 4 = 16.
        juce::Image scaled (juce::Image::ARGB, (int) std::ceil ((float) (x + w) * scale) - left,
                            (int) std::ceil ((float) (y + h) * scale) - top, true);
        juce::Graphics sg (scaled);
        sg.drawImageTransformed (source, placed);
        return scaled;
    };
    f.light = resample (f.light);
    f.dense = resample (f.dense);
    // From here on the origin is in display pixels; fillTransform divides by the scale to get back
    // to units.
    f.origin = { left, top };
    return f;
}

// Returns the light and dense fills laid over each other, kept for one opacity at a time. Each
// layer is drawn at that opacity, as drawBar would draw them one after the other, so the result
// must itself be drawn opaque.
const juce::Image& CompositeMeter::bothFill (BarFills& f, juce::uint8 opacity)
{
    if (! f.both.isValid() || f.bothOpacity != opacity)
    {
        f.both = juce::Image (juce::Image::ARGB, f.light.getWidth(), f.light.getHeight(), true);
        f.bothOpacity = opacity;
        juce::Graphics bg (f.both);
        bg.setColour (juce::Colours::black.withAlpha (opacity));
        bg.drawImageAt (f.light, 0, 0);
        bg.drawImageAt (f.dense, 0, 0);
    }
    return f.both;
}

// Draws one channel from its description: light bar, dense bar, the part they share, then the
// texts. Both bars are told to leave out the shared part, which is filled once at the end.
void CompositeMeter::drawChannel (juce::Graphics& g, size_t index, const Shown& shown)
{
    const auto bar = barArea[index];
    if (bar.getWidth() <= 0 || bar.getHeight() <= 0)
        return;

    auto& channel = channels[index];
    auto& barFill = barFills (index, innerArea (bar), g.getInternalContext().getPhysicalPixelScaleFactor());
    const auto opacity = shown.barOpacity;
    const auto& lightBar = shown.light;
    const auto& denseBar = shown.dense;

    // Where both bars are plain rectangles the dense fill over the light one is drawn in one go, from an image
    // of both at this opacity.
    const auto both = straightPart (lightBar).getIntersection (straightPart (denseBar));
    // Images are drawn with the opacity of the current colour, so black serves here just to carry
    // the alpha.
    g.setColour (juce::Colours::black.withAlpha (opacity));
    if (! lightBar.isEmpty())
        drawBar (g, lightBar, barFill.light, barFill, both);
    if (! denseBar.isEmpty())
        drawBar (g, denseBar, barFill.dense, barFill, both);
    if (! both.isEmpty())
    {
        // The opacity is already in the combined image; drawing it with the bar's colour would
        // apply it twice.
        g.setColour (juce::Colours::black);
        drawPlain (g, bothFill (barFill, opacity), barFill, both);
        g.setColour (juce::Colours::black.withAlpha (opacity));
    }

    if (shown.number)
    {
        g.setColour (shown.numberColour);
        channel.peakText.draw (g, numberFont, shown.numberText.data(), shown.numberArea,
                               horizontal ? juce::Justification::centredLeft : juce::Justification::centredBottom);
    }
    if (shown.readout)
    {
        g.setColour (shown.readoutColour);
        channel.readoutText.draw (g, numberFont, shown.readoutText.data(), shown.readoutArea,
                                  juce::Justification::centredBottom);
    }
}

// The area a full bar covers: 2 units in from each side, less 4.2 % at the fixed end when
// inverted. Example: an inverted vertical area 104 high at y = 0 gives 100 at y = 2, then 95.8 at
// y = 6.2.
juce::Rectangle<float> CompositeMeter::innerArea (juce::Rectangle<int> area) const noexcept
{
    auto inner = juce::Rectangle<float> ((float) area.getX() + 2.0f, (float) area.getY() + 2.0f,
                                         (float) juce::jmax (0, area.getWidth() - 4),
                                         (float) juce::jmax (0, area.getHeight() - 4));
    if (inverted)
    {
        if (horizontal)
            inner.setWidth (inner.getWidth() - juce::jmin (inner.getWidth(), 0.042f * inner.getWidth()));
        else
        {
            const auto s = juce::jmin (inner.getHeight(), 0.042f * inner.getHeight());
            inner.setY (inner.getY() + s);
            inner.setHeight (inner.getHeight() - s);
        }
    }
    return inner;
}

// Maps a level linearly to a bar length, clamped to the range from minDb to maxDb. Example: with a
// range of -60 to 0 and a full length of 100, a level of -15 gives 100 * 45 / 60 = 75. Inverted
// bars grow from the right or the top, others from the left or the bottom.
juce::Rectangle<float> CompositeMeter::barRectangle (juce::Rectangle<int> area, float smoothedDb) const noexcept
{
    const auto inner = innerArea (area);
    const auto d = std::isfinite (smoothedDb) ? smoothedDb : minDb;
    const auto c = juce::jmin (juce::jmax (d, minDb), maxDb);
    const auto full = horizontal ? inner.getWidth() : inner.getHeight();
    const auto length = juce::jlimit (0.0f, full, full * (c - minDb) / (maxDb - minDb));

    if (horizontal)
        return { inverted ? inner.getX() + full - length : inner.getX(), inner.getY(), length, inner.getHeight() };
    return { inner.getX(), inverted ? inner.getY() : inner.getY() + full - length, inner.getWidth(), length };
}

// Places a fill, or a piece cut from it at offset, so that its pixels land one to one on the
// display. Example: at scale 1.5 pixel 4 goes to unit 2.667, which the context's own scale turns
// back into 4.
juce::AffineTransform CompositeMeter::fillTransform (const BarFills& barFill, juce::Point<int> offset) noexcept
{
    const auto at = (barFill.origin + offset).toFloat();
    if (juce::approximatelyEqual (barFill.scale, 1.0f))
        return juce::AffineTransform::translation (at);
    return juce::AffineTransform::translation (at).scaled (1.0f / barFill.scale);
}

// Draws the part of a fill under a rectangle given in units. The part is rounded outwards to whole
// pixels and may reach past the rectangle, so callers set a clip first where the edge matters.
void CompositeMeter::drawFill (juce::Graphics& g, const juce::Image& image, const BarFills& barFill,
                               juce::Rectangle<int> within) const
{
    // Only the fill's pixels under the clip area are drawn: the image is cut to them, and so are the rows of the
    // edge table the draw builds.
    within = within.getIntersection (g.getClipBounds());
    const auto scaled = within.toFloat() * barFill.scale;
    // Goes from units to display pixels, then to pixels of the image by taking off its origin.
    const auto area = juce::Rectangle<int>::leftTopRightBottom (
                          (int) std::floor (scaled.getX()), (int) std::floor (scaled.getY()),
                          (int) std::ceil (scaled.getRight()), (int) std::ceil (scaled.getBottom()))
                          .translated (-barFill.origin.x, -barFill.origin.y)
                          .getIntersection (image.getBounds());
    if (area.isEmpty())
        return;
    if (area == image.getBounds())
        g.drawImageTransformed (image, fillTransform (barFill, {}));
    else
        g.drawImageTransformed (image.getClippedImage (area), fillTransform (barFill, area.getPosition()));
}

// Fills a rectangle of whole units from a fill image, by a direct copy of the section where that
// is possible and through a clip otherwise.
void CompositeMeter::drawPlain (juce::Graphics& g, const juce::Image& image, const BarFills& barFill,
                                juce::Rectangle<int> rectangle) const
{
    if (rectangle.isEmpty() || ! g.clipRegionIntersects (rectangle))
        return;
    // At a whole pixel scale the rectangle covers whole pixels of the fill: that section is drawn, without a clip,
    // and only its part under the clip (the framework walks every row of what it is given).
    const auto scale = juce::roundToInt (barFill.scale);
    rectangle = rectangle.getIntersection (g.getClipBounds());
    if (scale >= 1 && juce::approximatelyEqual (barFill.scale, (float) scale))
    {
        // Example: at scale 2 a rectangle from x = 10 to 15 covers display pixels 20 to 30; with
        // the origin at 4 that is 16 to 26 in the image. If the section reaches outside the image,
        // the clipped drawing below is used.
        const auto section = (rectangle * scale).translated (-barFill.origin.x, -barFill.origin.y);
        if (image.getBounds().contains (section))
        {
            g.drawImage (image, rectangle.getX(), rectangle.getY(), rectangle.getWidth(), rectangle.getHeight(),
                         section.getX(), section.getY(), section.getWidth(), section.getHeight());
            return;
        }
    }
    const juce::Graphics::ScopedSaveState saved (g);
    g.reduceClipRegion (rectangle);
    drawFill (g, image, barFill, rectangle);
}

juce::Rectangle<int> CompositeMeter::straightPart (juce::Rectangle<float> bar) const noexcept
{
    // Between its rounded ends a bar is a plain rectangle of whole pixels, where its shape covers every pixel.
    const auto whole = [] (float v) { return juce::approximatelyEqual (v, std::round (v)); };
    if (bar.isEmpty())
        return {};
    // The radius is 3, or half the bar's size where that is smaller. Example: a vertical bar from
    // 20.4 to 100 is straight from 24 to 97, while one only 4 high has no straight part at all.
    const auto corner = juce::jmin (3.0f, bar.getWidth() * 0.5f, bar.getHeight() * 0.5f);
    juce::Rectangle<int> straight;
    if (horizontal)
    {
        // The sides along the bar must lie on whole units; otherwise their edge pixels are partly
        // covered and need the shape's clip.
        if (! whole (bar.getY()) || ! whole (bar.getHeight()))
            return {};
        straight = juce::Rectangle<int>::leftTopRightBottom (
            (int) std::ceil (bar.getX() + corner), juce::roundToInt (bar.getY()),
            (int) std::floor (bar.getRight() - corner), juce::roundToInt (bar.getBottom()));
    }
    else
    {
        if (! whole (bar.getX()) || ! whole (bar.getWidth()))
            return {};
        straight = juce::Rectangle<int>::leftTopRightBottom (
            juce::roundToInt (bar.getX()), (int) std::ceil (bar.getY() + corner), juce::roundToInt (bar.getRight()),
            (int) std::floor (bar.getBottom() - corner));
    }
    return straight.getWidth() > 0 && straight.getHeight() > 0 ? straight : juce::Rectangle<int>();
}

// Draws a bar as a straight middle without a path clip and two rounded ends with one. The part in
// skip is left for the caller to fill. The pieces must not overlap, since the fills are
// translucent and a pixel drawn twice would come out denser.
void CompositeMeter::drawBar (juce::Graphics& g, juce::Rectangle<float> bar, const juce::Image& image,
                              const BarFills& barFill, juce::Rectangle<int> skip) const
{
    const auto outer = bar.getSmallestIntegerContainer();
    if (! g.clipRegionIntersects (outer))
        return;
    juce::Path shape;
    // The path is built on first use, so a repaint that touches neither end does without it.
    const auto roundedShape = [&shape, bar]() -> const juce::Path&
    {
        if (shape.isEmpty())
            shape.addRoundedRectangle (bar, 3.0f);
        return shape;
    };

    // Only the ends need the shape's clip, whose edge table would otherwise span every row of the bar.
    const auto straight = straightPart (bar);
    if (straight.isEmpty())
    {
        const juce::Graphics::ScopedSaveState saved (g);
        g.reduceClipRegion (roundedShape());
        drawFill (g, image, barFill, outer);
        return;
    }

    // The straight part less the skipped one: the pieces above, below, left and right of it.
    const auto cut = skip.getIntersection (straight);
    if (cut.isEmpty())
        drawPlain (g, image, barFill, straight);
    else
    {
        // The pieces above and below take the full width, those at the sides just the rows of the
        // cut, so no corner is drawn twice. Empty pieces return at once in drawPlain.
        drawPlain (g, image, barFill, straight.withBottom (cut.getY()));
        drawPlain (g, image, barFill, straight.withTop (cut.getBottom()));
        drawPlain (g, image, barFill, cut.withX (straight.getX()).withRight (cut.getX()));
        drawPlain (g, image, barFill, cut.withLeft (cut.getRight()).withRight (straight.getRight()));
    }

    // The ends reach from the bar's outer whole pixels to the straight part, so the partly covered
    // row or column at a fractional end belongs to them.
    const std::array<juce::Rectangle<int>, 2> ends {
        horizontal ? outer.withRight (straight.getX()) : outer.withBottom (straight.getY()),
        horizontal ? outer.withLeft (straight.getRight()) : outer.withTop (straight.getBottom())
    };
    for (const auto& end : ends)
    {
        if (end.isEmpty() || ! g.clipRegionIntersects (end))
            continue;
        const juce::Graphics::ScopedSaveState saved (g);
        // The two clips combine: the shape gives the rounded edge, and the rectangle keeps the
        // drawing off the straight part.
        g.reduceClipRegion (end);
        g.reduceClipRegion (roundedShape());
        drawFill (g, image, barFill, end);
    }
}

// Lays out a line of text unless this text is already laid out in this area. Font and
// justification are not compared, so a line has to be given the same ones each time.
void CompositeMeter::CachedLine::layOut (const juce::Font& font, const char* text, juce::Rectangle<float> newArea,
                                         juce::Justification justification)
{
    if (std::strncmp (shown.data(), text, shown.size() - 1) == 0 && newArea == area)
        return;

    // Copies one character less than the array holds and never writes the last one, which must
    // therefore be zero from the start.
    std::strncpy (shown.data(), text, shown.size() - 1);
    area = newArea;
    glyphs.clear();
    ink = {};
    if (text[0] == 0)
        return;
    // Laid out from the origin, shortened with an ellipsis if too wide, and then moved into the
    // area by the justification below.
    glyphs.addCurtailedLineOfText (font, juce::String (shown.data()), 0.0f, 0.0f, area.getWidth(), true);
    glyphs.justifyGlyphs (0, glyphs.getNumGlyphs(), area.getX(), area.getY(), area.getWidth(), area.getHeight(),
                          justification);
    // This is the area repainted when the text changes. The margin of 2 takes in edge pixels just
    // outside the glyphs' box, which would otherwise stay behind.
    ink = glyphs.getBoundingBox (0, -1, true).getSmallestIntegerContainer().expanded (2);
    if (ink.isEmpty())
        ink = area.getSmallestIntegerContainer();
}

// Draws the line in the colour the caller has set, laying it out first if needed.
void CompositeMeter::CachedLine::draw (juce::Graphics& g, const juce::Font& font, const char* text,
                                       juce::Rectangle<float> newArea, juce::Justification justification)
{
    if (text[0] == 0 || ! g.clipRegionIntersects (newArea.getSmallestIntegerContainer()))
        return;
    layOut (font, text, newArea, justification);
    glyphs.draw (g);
}

// At a whole display scale the labels are drawn once into an image of the display's size and
// copied from there; at other scales, or without an area, they are drawn directly.
void HMeterValues::paint (juce::Graphics& g)
{
    const auto scale = g.getInternalContext().getPhysicalPixelScaleFactor();
    const auto whole = juce::roundToInt (scale);
    if (whole < 1 || ! juce::approximatelyEqual (scale, (float) whole) || getWidth() <= 0 || getHeight() <= 0)
    {
        paintLabels (g);
        return;
    }
    const auto colour = ThemeColours::primaryText.withAlpha ((juce::uint8) 0xb2);
    // The size, the scale and the colour are all that the labels depend on here; a change in any
    // of them makes the image again.
    if (! labels.isValid() || labels.getWidth() != getWidth() * whole || labels.getHeight() != getHeight() * whole ||
        labelsScale != whole || labelsColour != colour)
    {
        labels = juce::Image (juce::Image::ARGB, getWidth() * whole, getHeight() * whole, true);
        labelsScale = whole;
        labelsColour = colour;
        juce::Graphics lg (labels);
        // paintLabels works in units, so the context is scaled up. Example: a component of 30 by
        // 200 at scale 2 gets an image of 60 by 400, and the drawing below halves it again.
        lg.addTransform (juce::AffineTransform::scale ((float) whole));
        paintLabels (lg);
    }
    g.drawImageTransformed (labels, juce::AffineTransform::scale (1.0f / (float) whole));
}

void HMeterValues::paintLabels (juce::Graphics& g) const
{
    const auto w = (float) juce::jmax (0, getWidth() - 4);
    const auto h = (float) juce::jmax (0, getHeight() - 4);

    g.setColour (ThemeColours::primaryText.withAlpha ((juce::uint8) 0xb2));
    g.setFont (makeFont (10.0f));

    // The labels are spread linearly, with 0 centred 2 units from the top and -48 at 2 units plus
    // the full height h. Example: with h = 192 and a font height of 10, the box is 12 high and -12
    // gets y = 2 + 48 - 6 = 44.
    for (const int v : { 0, -6, -12, -24, -36, -48 })
    {
        const auto fh = g.getCurrentFont().getHeight();
        const auto boxH = juce::roundToInt (fh * 1.2f);
        const auto boxW = juce::roundToInt (fh * 3.5f);
        const auto text = v < 0 ? juce::String (v) : juce::String ("  0");
        const auto x = (int) (w * 0.5f + 2.0f - (float) (boxW / 2) - 1.0f);
        const auto y = (int) (2.0f - (float) v * h / 48.0f - (float) (boxH / 2));
        g.drawText (text, x, y, boxW, boxH, juce::Justification::centred, false);
    }
}
} // namespace Gui

// Runs from the low colour at the end a bar grows from to the high colour at the far end, so
// inverting the meter swaps the two points. The middle colour sits halfway along the area given,
// whatever the bar's length.
juce::ColourGradient makeMeterGradient (juce::Rectangle<float> area, bool horizontal, bool inverted, bool dense)
{
    // Multiplies the alpha the theme colours already have instead of replacing it.
    const auto alpha = dense ? 0.9f : 0.75f;
    const auto low = ThemeColours::meterGradientLow.withMultipliedAlpha (alpha);
    const auto high = ThemeColours::meterGradientHigh.withMultipliedAlpha (alpha);
    const auto mid = ThemeColours::meterGradientMid.withMultipliedAlpha (alpha);

    juce::Point<float> p1, p2;
    if (horizontal)
    {
        p1 = inverted ? area.getTopRight() : area.getTopLeft();
        p2 = inverted ? area.getTopLeft() : area.getTopRight();
    }
    else
    {
        p1 = inverted ? area.getTopLeft() : area.getBottomLeft();
        p2 = inverted ? area.getBottomLeft() : area.getTopLeft();
    }

    juce::ColourGradient gradient (low, p1, high, p2, false);
    gradient.addColour (0.5, mid);
    return gradient;
}

// Draws a thin track, tick marks on both sides of it and one thumb at sliderPos. The direction
// comes from the slider's own style; styles not listed as horizontal are drawn as vertical.
void HorizontalLineSliderLookAndFeel::drawLinearSlider (juce::Graphics& g, int x, int y, int width, int height,
                                                        float sliderPos, float, float, juce::Slider::SliderStyle,
                                                        juce::Slider& slider)
{
    const auto style = slider.getSliderStyle();
    const bool isHorizontal = style == juce::Slider::LinearHorizontal || style == juce::Slider::LinearBar ||
                              style == juce::Slider::TwoValueHorizontal || style == juce::Slider::ThreeValueHorizontal;
    const auto text = ThemeColours::primaryText;
    const auto fx = (float) x, fy = (float) y, fw = (float) width, fh = (float) height;

    juce::Rectangle<float> thumb;
    if (isHorizontal)
    {
        const auto cy = fy + fh / 2.0f;
        // The track is a quarter of the height thick, up to 3: a height of 8 gives 2, and from 12
        // on it stays at 3.
        const auto t = juce::jmin (fh * 0.25f, 3.0f);
        g.setColour (text.withAlpha ((juce::uint8) 0x38));
        g.fillRoundedRectangle ({ fx, cy - t / 2.0f, fw, t }, 3.0f);

        g.setColour (text.withAlpha ((juce::uint8) 0x99));
        // Eleven ticks mark the tenths of the length. Those on either side cover the distance from
        // 7 to 13 from the centre line, leaving a gap beside the track.
        for (int i = 0; i <= 10; ++i)
        {
            const auto tx = fx + (float) i * fw / 10.0f;
            g.fillRect (tx, cy + 7.0f, 1.0f, 6.0f);
            g.fillRect (tx, cy - 13.0f, 1.0f, 6.0f);
        }
        const auto th = horizontalThumbHeight (fh);
        thumb = { sliderPos - 1.5f, cy - th / 2.0f, 3.0f, th };
    }
    else
    {
        const auto cx = fx + fw / 2.0f;
        const auto t = juce::jmin (fw * 0.25f, 3.0f);
        g.setColour (text.withAlpha ((juce::uint8) 0x38));
        g.fillRoundedRectangle ({ cx - t / 2.0f, fy, t, fh }, 3.0f);

        g.setColour (text.withAlpha ((juce::uint8) 0x99));
        for (int i = 0; i <= 10; ++i)
        {
            const auto ty = (fy + fh) - (float) i * fh / 10.0f;
            g.fillRect (cx + 7.0f, ty, 6.0f, 1.0f);
            g.fillRect (cx - 13.0f, ty, 6.0f, 1.0f);
        }
        // The thumb is centred on sliderPos and reaches 2 units past each side of the slider's
        // area.
        thumb = { fx - 2.0f, sliderPos - 1.5f, fw + 4.0f, 3.0f };
    }

    // Tested after the track and ticks are drawn, so a slider with this property set loses just
    // its thumb.
    if ((bool) slider.getProperties().getWithDefault ("hideSliderThumb", false))
        return;

    g.setColour (text.withAlpha ((juce::uint8) 0x99));
    g.fillRoundedRectangle (thumb, 1.5f);
    juce::Path outline;
    outline.addRoundedRectangle (thumb, 1.5f);
    g.strokePath (outline, juce::PathStrokeType (0.8f));
}
