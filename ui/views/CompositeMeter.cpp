#include "ui/views/CompositeMeter.h"

#include "ui/foundation/InterfaceFonts.h"
#include "ui/foundation/ThemeColours.h"
#include "ui/foundation/FrameBlit.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <type_traits>

namespace Gui
{
void CompositeMeter::Ballistics::reset (float value) noexcept
{
    current = peak = held = value;
    frameCount = 0;
}

void CompositeMeter::Ballistics::step (float value) noexcept
{
    const auto coefficient = value > current ? attack : release;
    current = (float) ((double) current + coefficient * (double) (value - current));

    if (current > peak)
        peak = current;
    else
        peak = (float) ((double) peak + peakFall * (double) (current - peak));

    if (++frameCount > 4)
    {
        frameCount = 0;
        held = peak;
    }
}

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
        channel.lastReadout = -100.0f;
    }
}

void CompositeMeter::paint (juce::Graphics& g)
{
    // Bars are drawn with the opacity of the colour set last: opaque at first, then the last number's.
    juce::uint8 opacity = 0xff;
    for (size_t i = 0; i < channels.size(); ++i)
        drawChannel (g, i, barArea[i], readoutArea[i], opacity);
}

std::optional<int> CompositeMeter::readoutShown (float v) const noexcept
{
    if (v > -99.0f && (! noOverWarning || v > 0.0f))
        return juce::roundToInt (v);
    return std::nullopt;
}

bool CompositeMeter::isSettled() const
{
    // Below this nothing of a layer is drawn: no bar and no number (inverted: nothing below its floor).
    const auto quietBelow = inverted ? minDb : -99.0f;
    const auto settledOn = [quietBelow] (const Ballistics& b, float value)
    {
        if (std::isfinite (value) && b.current == value && b.peak == value && b.held == value)
            return true;
        return value <= quietBelow && b.current <= quietBelow && b.peak <= quietBelow && b.held <= quietBelow;
    };

    for (const auto& channel : channels)
    {
        const auto primary = channel.feeds.primary ? channel.feeds.primary() : minDb;
        const auto secondary = channel.feeds.secondary ? channel.feeds.secondary() : minDb;
        if (! settledOn (channel.ballistics[0], primary) || ! settledOn (channel.ballistics[1], secondary) ||
            ! settledOn (channel.ballistics[2], primary))
            return false;
        if (showReadouts && readoutShown (channel.feeds.readout ? channel.feeds.readout() : -100.0f) !=
                                readoutShown (channel.lastReadout))
            return false;
    }
    return true;
}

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
    f.both = {};
    f.low = low;
    f.mid = mid;
    f.high = high;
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
        juce::Image scaled (juce::Image::ARGB, (int) std::ceil ((float) (x + w) * scale) - left,
                            (int) std::ceil ((float) (y + h) * scale) - top, true);
        juce::Graphics sg (scaled);
        sg.drawImageTransformed (source, placed);
        return scaled;
    };
    f.light = resample (f.light);
    f.dense = resample (f.dense);
    f.origin = { left, top };
    return f;
}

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

void CompositeMeter::drawChannel (juce::Graphics& g, size_t index, juce::Rectangle<int> bar,
                                  juce::Rectangle<int> readout, juce::uint8& opacity)
{
    if (bar.getWidth() <= 0 || bar.getHeight() <= 0)
        return;

    auto& channel = channels[index];
    auto& barFill = barFills (index, innerArea (bar), g.getInternalContext().getPhysicalPixelScaleFactor());
    const auto advance = [this] (Ballistics& b, const std::function<float()>& getter)
    {
        b.step (getter ? getter() : minDb);
        return std::isfinite (b.current) ? b.current : minDb;
    };
    const auto shown = [&] (float db)
    {
        const auto r = barRectangle (bar, db);
        return db > -99.0f && r.getWidth() > 0.0f && r.getHeight() > 0.0f ? r : juce::Rectangle<float>();
    };
    const auto lightBar = shown (advance (channel.ballistics[0], channel.feeds.primary));
    const auto denseBar = shown (advance (channel.ballistics[1], channel.feeds.secondary));

    // Where both bars are plain rectangles the dense fill over the light one is drawn in one go, from an image
    // of both at this opacity.
    const auto both = straightPart (lightBar).getIntersection (straightPart (denseBar));
    g.setColour (juce::Colours::black.withAlpha (opacity));
    if (! lightBar.isEmpty())
        drawBar (g, lightBar, barFill.light, barFill, both);
    if (! denseBar.isEmpty())
        drawBar (g, denseBar, barFill.dense, barFill, both);
    if (! both.isEmpty())
    {
        g.setColour (juce::Colours::black);
        drawPlain (g, bothFill (barFill, opacity), barFill, both);
        g.setColour (juce::Colours::black.withAlpha (opacity));
    }

    if (const auto numberOpacity = drawNumber (g, channel.ballistics[2], channel.feeds.primary, bar, channel.peakText))
        opacity = *numberOpacity;
    if (showReadouts && readout.getWidth() > 0 && readout.getHeight() > 0)
        if (const auto readoutOpacity = drawReadout (g, channel, readout))
            opacity = *readoutOpacity;
}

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

std::optional<juce::uint8> CompositeMeter::drawNumber (juce::Graphics& g, Ballistics& ballistics,
                                                       const std::function<float()>& getter, juce::Rectangle<int> area,
                                                       CachedLine& number)
{
    ballistics.step (getter ? getter() : minDb);

    const auto d = std::isfinite (ballistics.current) ? ballistics.current : minDb;
    const auto bar = barRectangle (area, d);
    if (bar.getWidth() <= 0.0f || bar.getHeight() <= 0.0f)
        return std::nullopt;

    // A transparent number draws nothing: skip its layout.
    if (d <= -99.0f || (inverted && ballistics.held <= 0.0f))
        return std::nullopt;

    auto colour = ThemeColours::primaryText.withAlpha ((juce::uint8) 0xe6);
    if (! noOverWarning && ballistics.held > 0.01f)
        colour = juce::Colour (warningArgb);

    g.setColour (colour);
    // The text juce::String (held, 1) gives, without building the string each paint.
    char text[32];
    std::snprintf (text, sizeof text, "%.1f", (double) ballistics.held);
    if (horizontal)
        number.draw (g, numberFont, text,
                     juce::Rectangle<int> (area.getX(), area.getY(), juce::jmin (area.getWidth(), 80), area.getHeight())
                         .toFloat(),
                     juce::Justification::centredLeft);
    else
        number.draw (g, numberFont, text, area.translated (0, -4).toFloat(), juce::Justification::centredBottom);
    return colour.getAlpha();
}

juce::AffineTransform CompositeMeter::fillTransform (const BarFills& barFill, juce::Point<int> offset) noexcept
{
    const auto at = (barFill.origin + offset).toFloat();
    if (juce::approximatelyEqual (barFill.scale, 1.0f))
        return juce::AffineTransform::translation (at);
    return juce::AffineTransform::translation (at).scaled (1.0f / barFill.scale);
}

void CompositeMeter::drawFill (juce::Graphics& g, const juce::Image& image, const BarFills& barFill,
                               juce::Rectangle<int> within) const
{
    // Only the fill's pixels under the clip area are drawn: the image is cut to them, and so are the rows of the
    // edge table the draw builds.
    const auto scaled = within.toFloat() * barFill.scale;
    const auto area = juce::Rectangle<int>::leftTopRightBottom (
                          (int) std::floor (scaled.getX()), (int) std::floor (scaled.getY()),
                          (int) std::ceil (scaled.getRight()), (int) std::ceil (scaled.getBottom()))
                          .translated (-barFill.origin.x, -barFill.origin.y)
                          .getIntersection (image.getBounds());
    if (area.isEmpty())
        return;
    if (area == image.getBounds())
        FrameBlit::drawTransformed (g, image, fillTransform (barFill, {}));
    else
        FrameBlit::drawTransformed (g, image.getClippedImage (area), fillTransform (barFill, area.getPosition()));
}

void CompositeMeter::drawPlain (juce::Graphics& g, const juce::Image& image, const BarFills& barFill,
                                juce::Rectangle<int> rectangle) const
{
    if (rectangle.isEmpty())
        return;
    // At a whole pixel scale the rectangle covers whole pixels of the fill, drawn straight into the target.
    const auto scale = juce::roundToInt (barFill.scale);
    if (scale >= 1 && juce::approximatelyEqual (barFill.scale, (float) scale) &&
        FrameBlit::blitTransformed (g, image, fillTransform (barFill, {}),
                                    (rectangle * scale).translated (-barFill.origin.x, -barFill.origin.y)))
        return;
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
    const auto corner = juce::jmin (3.0f, bar.getWidth() * 0.5f, bar.getHeight() * 0.5f);
    juce::Rectangle<int> straight;
    if (horizontal)
    {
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

void CompositeMeter::drawBar (juce::Graphics& g, juce::Rectangle<float> bar, const juce::Image& image,
                              const BarFills& barFill, juce::Rectangle<int> skip) const
{
    juce::Path shape;
    shape.addRoundedRectangle (bar, 3.0f);
    const auto outer = bar.getSmallestIntegerContainer();

    // Only the ends need the shape's clip, whose edge table would otherwise span every row of the bar.
    const auto straight = straightPart (bar);
    if (straight.isEmpty())
    {
        const juce::Graphics::ScopedSaveState saved (g);
        g.reduceClipRegion (shape);
        drawFill (g, image, barFill, outer);
        return;
    }

    // The straight part less the skipped one: the pieces above, below, left and right of it.
    const auto cut = skip.getIntersection (straight);
    if (cut.isEmpty())
        drawPlain (g, image, barFill, straight);
    else
    {
        drawPlain (g, image, barFill, straight.withBottom (cut.getY()));
        drawPlain (g, image, barFill, straight.withTop (cut.getBottom()));
        drawPlain (g, image, barFill, cut.withX (straight.getX()).withRight (cut.getX()));
        drawPlain (g, image, barFill, cut.withLeft (cut.getRight()).withRight (straight.getRight()));
    }

    const std::array<juce::Rectangle<int>, 2> ends {
        horizontal ? outer.withRight (straight.getX()) : outer.withBottom (straight.getY()),
        horizontal ? outer.withLeft (straight.getRight()) : outer.withTop (straight.getBottom())
    };
    for (const auto& end : ends)
    {
        if (end.isEmpty())
            continue;
        const juce::Graphics::ScopedSaveState saved (g);
        g.reduceClipRegion (end);
        g.reduceClipRegion (shape);
        drawFill (g, image, barFill, end);
    }
}

std::optional<juce::uint8> CompositeMeter::drawReadout (juce::Graphics& g, Channel& channel, juce::Rectangle<int> area)
{
    const auto v = channel.feeds.readout ? channel.feeds.readout() : -100.0f;
    channel.lastReadout = v;

    const auto shown = readoutShown (v);
    if (! shown.has_value())
        return std::nullopt; // "-inf", or a readout hidden under the over threshold, is drawn transparent
    const auto colour = ThemeColours::primaryText.withAlpha (1.0f);
    g.setColour (colour);
    char text[32];
    std::snprintf (text, sizeof text, "%d", *shown);
    channel.readoutText.draw (g, numberFont, text, area.toFloat(), juce::Justification::centredBottom);
    return colour.getAlpha();
}

void CompositeMeter::CachedLine::draw (juce::Graphics& g, const juce::Font& font, const char* text,
                                       juce::Rectangle<float> newArea, juce::Justification justification)
{
    if (text[0] == 0 || ! g.clipRegionIntersects (newArea.getSmallestIntegerContainer()))
        return;

    if (std::strncmp (shown.data(), text, shown.size()) != 0 || newArea != area)
    {
        std::strncpy (shown.data(), text, shown.size() - 1);
        area = newArea;
        glyphs.clear();
        glyphs.addCurtailedLineOfText (font, juce::String (shown.data()), 0.0f, 0.0f, area.getWidth(), true);
        glyphs.justifyGlyphs (0, glyphs.getNumGlyphs(), area.getX(), area.getY(), area.getWidth(), area.getHeight(),
                              justification);
    }
    glyphs.draw (g);
}

void HMeterValues::paint (juce::Graphics& g)
{
    const auto w = (float) juce::jmax (0, getWidth() - 4);
    const auto h = (float) juce::jmax (0, getHeight() - 4);

    g.setColour (ThemeColours::primaryText.withAlpha ((juce::uint8) 0xb2));
    g.setFont (makeFont (10.0f));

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

juce::ColourGradient makeMeterGradient (juce::Rectangle<float> area, bool horizontal, bool inverted, bool dense)
{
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
        const auto t = juce::jmin (fh * 0.25f, 3.0f);
        g.setColour (text.withAlpha ((juce::uint8) 0x38));
        g.fillRoundedRectangle ({ fx, cy - t / 2.0f, fw, t }, 3.0f);

        g.setColour (text.withAlpha ((juce::uint8) 0x99));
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
        thumb = { fx - 2.0f, sliderPos - 1.5f, fw + 4.0f, 3.0f };
    }

    if ((bool) slider.getProperties().getWithDefault ("hideSliderThumb", false))
        return;

    g.setColour (text.withAlpha ((juce::uint8) 0x99));
    g.fillRoundedRectangle (thumb, 1.5f);
    juce::Path outline;
    outline.addRoundedRectangle (thumb, 1.5f);
    g.strokePath (outline, juce::PathStrokeType (0.8f));
}
