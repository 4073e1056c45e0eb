#pragma once

#include "ui/views/ChangedAreas.h"
#include "ui/widgets/AppDesLookAndFeel.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <cmath>
#include <functional>
#include <limits>
#include <optional>
#include <vector>

namespace Gui
{
/**
    A passive two-channel meter bar. Each channel pulls three dB values through its getters and
    smooths them on every step: a light bar, a denser bar over it, a held peak number and a readout.
    A paint steps unless advance stepped since the last one. Vertical or horizontal; the inverted form
    (gain reduction) hangs from the top or grows leftwards from the right end. The owner sets the bar
    and readout areas and advances it on its tick.
*/
class CompositeMeter : public juce::Component
{
public:
    struct ChannelFeeds
    {
        std::function<float()> primary, secondary, readout;
    };

    /** One-pole smoothing with a peak that falls slowly and a held copy taken every fifth step. */
    struct Ballistics
    {
        // 1 - e^(-T/tau) for T = 1000/60 ms and tau = 5, 200 and 380 ms.
        static inline const double attack = 1.0 - std::exp (-10.0 / 3.0);
        static inline const double release = 1.0 - std::exp (-1.0 / 12.0);
        static inline const double peakFall = 1.0 - std::exp (-1.0 / 22.8);

        float current = -100.0f, peak = -100.0f, held = -100.0f;
        int frameCount = 0;

        void reset (float value) noexcept;
        void step (float value) noexcept;
    };

    /** A line of text laid out once and drawn again while its text and area stay the same. */
    struct CachedLine
    {
        std::array<char, 32> shown {};
        juce::Rectangle<float> area;
        juce::GlyphArrangement glyphs;
        juce::Rectangle<int> ink; // the pixels the glyphs may touch

        /** Lays the text out as Graphics::drawText does (ellipsis when too long) unless the text and the area are
            those of the last layout. */
        void layOut (const juce::Font& font, const char* text, juce::Rectangle<float> area,
                     juce::Justification justification);

        /** Draws the text, laying it out only when the text or the area changed. */
        void draw (juce::Graphics& g, const juce::Font& font, const char* text, juce::Rectangle<float> area,
                   juce::Justification justification);
    };

    struct Channel
    {
        ChannelFeeds feeds;
        std::array<Ballistics, 3> ballistics; // primary bar, secondary bar, peak number
        float lastReadout = -100.0f;
        CachedLine peakText, readoutText;
        float numberFor = std::numeric_limits<float>::quiet_NaN(); // the held value numberChars shows
        std::array<char, 32> numberChars {};
        std::optional<int> readoutFor; // the number readoutChars shows
        std::array<char, 32> readoutChars {};
    };

    CompositeMeter (ChannelFeeds left, ChannelFeeds right, bool showReadouts, bool inverted, bool noOverWarning,
                    float minDb, float maxDb, bool horizontal);

    void paint (juce::Graphics& g) override;
    void resized() override;

    /** True when a paint would draw what the last one drew: every layer has settled on its finite input or
        stays below what it draws, and the readouts read as before. Owners skip the repaint of their tick then. */
    bool isSettled() const;

    /** On screen, steps every layer on its inputs as a paint does and repaints only what that changes: the
        moving ends of the bars, a number or readout whose text or colour changed; the next paint draws without
        stepping. Off screen, repaints it all as the paint steps. */
    void advance();

    /** Where the drawing changed: the last advance, or a paint that stepped, repainted what it found there. */
    const ChangedAreas& getChangedAreas() const noexcept { return changes; }

    std::array<Channel, 2> channels;
    bool showReadouts, inverted, noOverWarning;
    float minDb, maxDb;
    bool horizontal;
    std::array<juce::Rectangle<int>, 2> barArea, readoutArea;

    static constexpr juce::uint32 warningArgb = 0xe6d9204c;

    /** The rectangle the bar of a smoothed value takes inside a bar area (empty for no bar). */
    juce::Rectangle<float> barRectangle (juce::Rectangle<int> area, float smoothedDb) const noexcept;

    /** The area the bar runs in: the bar area less its 2 px inset and, inverted, the 4.2 % reserve. */
    juce::Rectangle<float> innerArea (juce::Rectangle<int> area) const noexcept;

private:
    /** The number a readout of this value shows; none when it shows nothing. */
    std::optional<int> readoutShown (float value) const noexcept;

    /** What a paint draws of a channel. */
    struct Shown
    {
        juce::Rectangle<float> light, dense;
        juce::uint8 barOpacity = 0xff;
        bool number = false, readout = false;
        juce::Colour numberColour, readoutColour;
        std::array<char, 32> numberText {}, readoutText {};
        juce::Rectangle<float> numberArea, readoutArea;
        juce::Rectangle<int> numberInk, readoutInk;
    };

    /** Visible with every parent, in a window. */
    bool onScreen() const noexcept;
    /** Steps the layers of every channel with a bar area on their inputs, as each paint does. */
    void step();
    /** What a paint draws now; lays the texts out. */
    std::array<Shown, 2> shownNow();
    /** Steps and tells the changed areas where the drawing now differs from the last one. */
    void stepAndFindChanges();
    /** The pixels in which a bar drawn at one rectangle differs from it drawn at the other. */
    juce::Rectangle<int> barChange (juce::Rectangle<float> before, juce::Rectangle<float> after) const;

    /** The gradient fills of one bar area, rendered once: the light layer, and the light layer with the
        denser one over it. Bars are filled with these images instead of rebuilding the gradients each paint. */
    struct BarFills
    {
        juce::Rectangle<float> area;
        float scale = 1.0f;
        juce::Point<int> origin; // the images' top left in pixels of the scaled context
        juce::Colour low, mid, high;
        juce::Image light, dense;
        juce::Image both; // light, then dense over it, both at bothOpacity
        juce::uint8 bothOpacity = 0;
    };

    /** The fills of a bar area. At another pixel scale than 1 they hold the fills resampled to the scale, as a
        drawing of the unscaled fills would show them, so that each paint draws them without resampling. */
    BarFills& barFills (size_t channel, juce::Rectangle<float> inner, float scale);
    static const juce::Image& bothFill (BarFills& fills, juce::uint8 opacity);

    /** Draws what is shown of a channel. */
    void drawChannel (juce::Graphics& g, size_t index, const Shown& shown);
    static juce::AffineTransform fillTransform (const BarFills& barFill, juce::Point<int> offset) noexcept;
    /** Draws the fill's pixels under a rectangle of the component, through the clip set. */
    void drawFill (juce::Graphics& g, const juce::Image& image, const BarFills& barFill,
                   juce::Rectangle<int> within) const;
    /** Draws the fill over a rectangle of whole pixels. */
    void drawPlain (juce::Graphics& g, const juce::Image& image, const BarFills& barFill,
                    juce::Rectangle<int> rectangle) const;
    /** The part of a bar between its rounded ends, in whole pixels; empty when its sides are not on whole pixels. */
    juce::Rectangle<int> straightPart (juce::Rectangle<float> bar) const noexcept;
    /** Fills a bar's rounded rectangle with one of its fills, leaving out the skipped part of its straight part. */
    void drawBar (juce::Graphics& g, juce::Rectangle<float> bar, const juce::Image& image, const BarFills& barFill,
                  juce::Rectangle<int> skip) const;
    std::array<BarFills, 2> fills;
    std::array<Shown, 2> lastShown;
    ChangedAreas changes;
    bool advanced = false; // stepped since the last paint, which draws without a step
    const juce::Font numberFont;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CompositeMeter)
};

/** A vertical dB scale: 0, -6, -12, -24, -36 and -48, linear in dB from the top to the bottom inset. At a whole
    pixel scale it is drawn from an image of the display's pixels, made again when the size, scale or colour
    changes. */
class HMeterValues : public juce::Component
{
public:
    void paint (juce::Graphics& g) override;

private:
    void paintLabels (juce::Graphics& g) const;

    juce::Image labels;
    int labelsScale = 0;
    juce::Colour labelsColour;
};
} // namespace Gui

/** The meter bar fill: low end, middle at 0.5 and high end, spanning the whole area. */
juce::ColourGradient makeMeterGradient (juce::Rectangle<float> area, bool horizontal, bool inverted, bool dense);

/** The thin gain-slider track between two meter bars, with tick marks and a narrow thumb. */
class HorizontalLineSliderLookAndFeel : public AppDesLookAndFeel
{
public:
    void drawLinearSlider (juce::Graphics&, int x, int y, int width, int height, float sliderPos, float minSliderPos,
                           float maxSliderPos, juce::Slider::SliderStyle, juce::Slider&) override;

protected:
    /** Height of the thumb of a horizontal slider. */
    virtual float horizontalThumbHeight (float) const { return 12.0f; }
};

/** The row form: a horizontal thumb up to 26 px high. */
class HorizontalRowLineSliderLookAndFeel : public HorizontalLineSliderLookAndFeel
{
protected:
    float horizontalThumbHeight (float height) const override { return juce::jmin (26.0f, height - 4.0f); }
};
