#pragma once

#include "ui/backgrounds/BackgroundClock.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <vector>

namespace bgtest
{
/** The injected millisecond counter: tests set it; it wraps as a uint32 does. */
inline std::atomic<juce::uint32> counterNow { 0 };

/** Installs the injected counter for the scope, starting at the given value. */
struct ScopedCounter
{
    explicit ScopedCounter (juce::uint32 start)
    {
        counterNow = start;
        BackgroundClock::setCounter ([] { return counterNow.load(); });
    }
    ~ScopedCounter() { BackgroundClock::setCounter (nullptr); }

    void set (juce::uint32 value) { counterNow = value; }
    void advance (juce::uint32 ms) { counterNow = counterNow.load() + ms; }
};

/** Paints the component (sized width x height) into a fresh software ARGB image. */
inline juce::Image render (juce::Component& component, int width, int height)
{
    component.setSize (width, height);
    juce::Image image (juce::Image::ARGB, width, height, true, juce::SoftwareImageType());
    juce::Graphics g (image);
    component.paint (g);
    return image;
}

/** The raw bytes of an image, row by row. */
inline std::vector<juce::uint8> bytesOf (const juce::Image& image)
{
    const juce::Image::BitmapData data (image, juce::Image::BitmapData::readOnly);
    std::vector<juce::uint8> bytes;
    for (int y = 0; y < image.getHeight(); ++y)
        bytes.insert (bytes.end(), data.getLinePointer (y),
                      data.getLinePointer (y) + image.getWidth() * data.pixelStride);
    return bytes;
}

/** One fill that the recording context saw, in the user coordinates of the call. */
struct RecordedFill
{
    enum Kind
    {
        rectangle,
        path,
        image
    };

    Kind kind;
    juce::FillType fill;
    float opacity;
    juce::AffineTransform transform; // the context's transform at the call, the path's own one applied after
    juce::Rectangle<float> rect;     // for rectangles
    juce::Path shape;                // for paths (untransformed)
    juce::AffineTransform pathTransform;

    juce::Colour colour() const { return fill.colour; }
};

/**
    A graphics context that draws nothing and records every fill with its fill type and transform, so
    a test can check the geometry and colours that a paint routine asked for.
*/
class RecordingContext : public juce::LowLevelGraphicsContext
{
public:
    explicit RecordingContext (juce::Rectangle<int> clip) : clipBounds (clip) { states.push_back ({}); }

    std::vector<RecordedFill> fills;

    // A vector device, so the styles hand it their drawing calls rather than a cached frame.
    bool isVectorDevice() const override { return true; }
    void setOrigin (juce::Point<int> o) override { addTransform (juce::AffineTransform::translation (o)); }
    void addTransform (const juce::AffineTransform& t) override
    {
        state().transform = t.followedBy (state().transform);
    }
    float getPhysicalPixelScaleFactor() override { return 1.0f; }
    bool clipToRectangle (const juce::Rectangle<int>&) override { return true; }
    bool clipToRectangleList (const juce::RectangleList<int>&) override { return true; }
    void excludeClipRectangle (const juce::Rectangle<int>&) override {}
    void clipToPath (const juce::Path&, const juce::AffineTransform&) override {}
    void clipToImageAlpha (const juce::Image&, const juce::AffineTransform&) override {}
    bool clipRegionIntersects (const juce::Rectangle<int>&) override { return true; }
    juce::Rectangle<int> getClipBounds() const override { return clipBounds; }
    bool isClipEmpty() const override { return clipBounds.isEmpty(); }
    void saveState() override { states.push_back (states.back()); }
    void restoreState() override
    {
        if (states.size() > 1)
            states.pop_back();
    }
    void beginTransparencyLayer (float) override { saveState(); }
    void endTransparencyLayer() override { restoreState(); }
    void setFill (const juce::FillType& f) override { state().fill = f; }
    void setOpacity (float o) override { state().opacity = o; }
    void setInterpolationQuality (juce::Graphics::ResamplingQuality) override {}
    void fillRect (const juce::Rectangle<int>& r, bool) override { record (RecordedFill::rectangle, r.toFloat()); }
    void fillRect (const juce::Rectangle<float>& r) override { record (RecordedFill::rectangle, r); }
    void fillRectList (const juce::RectangleList<float>& list) override
    {
        for (const auto& r : list)
            record (RecordedFill::rectangle, r);
    }
    void fillPath (const juce::Path& p, const juce::AffineTransform& t) override
    {
        record (RecordedFill::path, {});
        fills.back().shape = p;
        fills.back().pathTransform = t;
    }
    void drawImage (const juce::Image& image, const juce::AffineTransform&) override
    {
        record (RecordedFill::image, image.getBounds().toFloat());
    }
    void drawLine (const juce::Line<float>& line) override
    {
        juce::Path p;
        p.addLineSegment (line, 1.0f);
        fillPath (p, {});
    }
    void setFont (const juce::Font& f) override { font = f; }
    const juce::Font& getFont() override { return font; }
    void drawGlyph (int, const juce::AffineTransform&) override {}

private:
    struct State
    {
        juce::AffineTransform transform;
        juce::FillType fill;
        float opacity = 1.0f;
    };

    State& state() { return states.back(); }

    void record (RecordedFill::Kind kind, juce::Rectangle<float> r)
    {
        fills.push_back ({ kind, state().fill, state().opacity, state().transform, r, {}, {} });
    }

    juce::Rectangle<int> clipBounds;
    std::vector<State> states;
    juce::Font font;
};

/** Runs the component's paint through a recording context. */
inline std::vector<RecordedFill> record (juce::Component& component, int width, int height)
{
    component.setSize (width, height);
    RecordingContext context ({ 0, 0, width, height });
    juce::Graphics g (context);
    component.paint (g);
    return std::move (context.fills);
}
} // namespace bgtest
