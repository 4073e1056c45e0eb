#include "ui/views/StereoFieldFrame.h"

#include "ui/foundation/FrameBlit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace
{
juce::PixelARGB premultiplied (juce::Random& random)
{
    const auto alpha = (juce::uint8) random.nextInt (256);
    return juce::Colour ((juce::uint8) random.nextInt (256), (juce::uint8) random.nextInt (256),
                         (juce::uint8) random.nextInt (256), alpha)
        .getPixelARGB();
}
} // namespace

TEST (StereoFieldFrame, ALitPixelIsComposedAsBlendByBlend)
{
    juce::Random random (31);
    const std::array<int, 6> levels { 0, 1, 127, 254, 255, 255 };
    for (int i = 0; i < 200000; ++i)
    {
        std::array<juce::PixelARGB, 4> colours;
        std::array<int, 4> coverages;
        for (size_t j = 0; j < colours.size(); ++j)
        {
            colours[j] = premultiplied (random);
            const auto pick = random.nextInt (4);
            coverages[j] = pick == 0 ? 0 : (pick == 1 ? 255 : random.nextInt (256));
        }
        if (i % 7 == 0)
            colours[0] = juce::Colours::white.getPixelARGB();
        const auto back = premultiplied (random), over = premultiplied (random);
        const auto level = i % 3 == 0 ? levels[(size_t) random.nextInt ((int) levels.size())] : random.nextInt (256);
        const auto count = random.nextInt (5);
        const auto fast = StereoFieldFrame::composeLit (back, over, level, colours.data(), coverages.data(), count);
        const auto slow =
            StereoFieldFrame::composeLitReference (back, over, level, colours.data(), coverages.data(), count);
        ASSERT_EQ (fast.getNativeARGB(), slow.getNativeARGB()) << i;
    }
}

namespace
{
// Rows of one colour between two edges, with a few other pixels in and around them, clear beyond; every
// fourth row wholly clear or wholly of one colour.
/** The frame's clip shape over width x height: 0 a rectangle past every side, 1 a diamond, 2 an ellipse. */
juce::Path frameShape (int kind, float w, float h)
{
    juce::Path shape;
    if (kind == 0)
        shape.addRectangle (-1.0f, -1.0f, w + 2.0f, h + 2.0f);
    else if (kind == 1)
    {
        shape.startNewSubPath (w * 0.5f, 0.5f);
        shape.lineTo (w - 0.5f, h * 0.5f);
        shape.lineTo (w * 0.5f, h - 0.5f);
        shape.lineTo (0.5f, h * 0.5f);
        shape.closeSubPath();
    }
    else
        shape.addEllipse (1.0f, 1.0f, w - 2.0f, h - 2.0f);
    return shape;
}

juce::Image rowsOfOneColour (int width, int height, juce::Random& random)
{
    juce::Image image (juce::Image::ARGB, width, height, true, juce::SoftwareImageType());
    const juce::Image::BitmapData data (image, juce::Image::BitmapData::writeOnly);
    for (int y = 0; y < height; ++y)
    {
        auto* row = reinterpret_cast<juce::PixelARGB*> (data.getLinePointer (y));
        const auto kind = random.nextInt (4);
        if (kind == 0)
            continue;
        const auto colour = premultiplied (random);
        const auto left = kind == 1 ? 0 : random.nextInt (width / 2),
                   right = kind == 1 ? width : width - random.nextInt (width / 2);
        for (int x = left; x < right; ++x)
            row[x] = colour;
        for (int n = random.nextInt (6); --n >= 0;)
            row[random.nextInt (width)] = premultiplied (random);
    }
    return image;
}

std::vector<juce::Point<float>> someDots (int width, int height, int count, juce::Random& random)
{
    std::vector<juce::Point<float>> dots;
    for (int i = 0; i < count; ++i)
        dots.push_back (
            { random.nextFloat() * (float) (width + 4) - 2.0f, random.nextFloat() * (float) (height + 4) - 2.0f });
    return dots;
}

juce::String firstDifference (const juce::Image& a, const juce::Image& b)
{
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                return juce::String (x) + "," + juce::String (y) + ": " + a.getPixelAt (x, y).toDisplayString (true) +
                       " against " + b.getPixelAt (x, y).toDisplayString (true);
    return {};
}

juce::PixelARGB pixelAt (const juce::Image& image, int x, int y)
{
    const juce::Image::BitmapData data (image, juce::Image::BitmapData::readOnly);
    return *reinterpret_cast<const juce::PixelARGB*> (data.getPixelPointer (x, y));
}

// The shape's coverage per pixel as an image fill uses it: 255 where it blends unscaled.
struct ShapeLevels
{
    std::vector<int> levels;
    int width;
    int* row = nullptr;

    void setEdgeTableYPos (int y) noexcept { row = levels.data() + y * width; }
    void handleEdgeTablePixel (int x, int level) noexcept { row[x] = level; }
    void handleEdgeTablePixelFull (int x) noexcept { row[x] = 255; }
    void handleEdgeTableLine (int x, int count, int level) noexcept
    {
        std::fill (row + x, row + x + count, level >= 0xfe ? 255 : level);
    }
    void handleEdgeTableLineFull (int x, int count) noexcept { std::fill (row + x, row + x + count, 255); }
};

struct FrameCase
{
    const char* name;
    int width, height;
    int shape; // 0 the whole image, 1 a diamond, 2 an ellipse
    float diameter;
};
} // namespace

TEST (StereoFieldFrame, LitPixelsAreComposedFromTheirOwnLayersAndGoneDotsLeaveTheFrameAsWithout)
{
    const FrameCase cases[] = {
        { "small1x", 37, 29, 0, 1.85f },    { "small2x", 74, 58, 0, 3.7f },  { "diamond1x", 200, 200, 1, 1.4f },
        { "diamond2x", 400, 400, 1, 3.7f }, { "ellipse", 123, 77, 2, 2.5f }, { "wide", 300, 40, 0, 3.0f },
        { "oneColumn", 1, 50, 0, 2.0f },    { "oneRow", 70, 1, 1, 2.0f },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        juce::Random random (c.width * 131 + c.height);
        const auto backdrop = rowsOfOneColour (c.width, c.height, random);
        const auto overlay = rowsOfOneColour (c.width, c.height, random);
        const auto w = (float) c.width, h = (float) c.height;
        const auto shape = frameShape (c.shape, w, h);

        ShapeLevels levels { std::vector<int> ((size_t) (c.width * c.height), 0), c.width };
        juce::EdgeTable ({ 0, 0, c.width, c.height }, shape, {}).iterate (levels);

        StereoFieldFrame without, with;
        without.setLayers (backdrop, overlay, shape, {});
        with.setLayers (backdrop, overlay, shape, {});
        const auto clean = without.getImage().createCopy();

        DotLayer first, second;
        const auto colourA = juce::Colour (0xe0a0f0c0), colourB = juce::Colour (0x80ff4020);
        for (int frame = 0; frame < 4; ++frame)
        {
            first.begin (c.width, c.height, c.diameter);
            second.begin (c.width, c.height, c.diameter);
            const auto a = someDots (c.width, c.height, 1 + c.width * c.height / 40, random);
            const auto b = someDots (c.width, c.height, 1 + c.width * c.height / 80, random);
            first.addAll (a.data(), (int) a.size());
            second.addAll (b.data(), (int) b.size());
            with.begin();
            with.addDots (first, colourA);
            if (frame % 2 == 1)
                with.addDots (second, colourB);
            with.finish();

            // Each pixel inside the shape is its backdrop with the dots within the shape's coverage, under its
            // overlay; the others are as without dots.
            const juce::PixelARGB colours[] { colourA.getPixelARGB(), colourB.getPixelARGB() };
            const auto& image = with.getImage();
            for (int y = 0; y < c.height; ++y)
                for (int x = 0; x < c.width; ++x)
                {
                    const int coverages[] { first.coverageAt (x, y), frame % 2 == 1 ? second.coverageAt (x, y) : 0 };
                    const auto expected =
                        (coverages[0] == 0 && coverages[1] == 0) || levels.levels[(size_t) (y * c.width + x)] == 0
                            ? pixelAt (clean, x, y)
                            : StereoFieldFrame::composeLitReference (pixelAt (backdrop, x, y), pixelAt (overlay, x, y),
                                                                     levels.levels[(size_t) (y * c.width + x)], colours,
                                                                     coverages, 2);
                    ASSERT_EQ (pixelAt (image, x, y).getNativeARGB(), expected.getNativeARGB())
                        << x << "," << y << " in frame " << frame;
                }
        }
        with.begin();
        with.finish();
        EXPECT_EQ (firstDifference (with.getImage(), clean), juce::String());
    }
}

namespace
{
// A target of premultiplied pixels of every kind: clear, opaque and in between.
juce::Image someTarget (juce::Image::PixelFormat format, int width, int height, juce::Random& random)
{
    juce::Image image (format, width, height, true, juce::SoftwareImageType());
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            const auto pick = random.nextInt (4);
            const auto alpha = pick == 0 ? 0 : (pick == 1 ? 255 : random.nextInt (256));
            image.setPixelAt (x, y,
                              juce::Colour ((juce::uint8) random.nextInt (256), (juce::uint8) random.nextInt (256),
                                            (juce::uint8) random.nextInt (256), (juce::uint8) alpha));
        }
    return image;
}

struct DrawCase
{
    const char* name;
    int scale;          // the frame's pixels per unit
    float contextScale; // the context's
    juce::Point<float> origin;
    int clip; // 0 none, 1 a hole, 2 a part, 3 two parts
    float opacity;
    juce::Image::PixelFormat format;
};
} // namespace

TEST (StereoFieldFrame, ADirectDrawBlendsAsTheFrameworksDrawImage)
{
    const DrawCase draws[] = {
        { "1x", 1, 1.0f, {}, 0, 1.0f, juce::Image::ARGB },
        { "2x", 2, 2.0f, {}, 0, 1.0f, juce::Image::ARGB },
        { "moved", 1, 1.0f, { 3.0f, 5.0f }, 0, 1.0f, juce::Image::ARGB },
        { "moved2x", 2, 2.0f, { -2.0f, 1.0f }, 0, 1.0f, juce::Image::ARGB },
        { "nearlyWhole", 1, 1.0f, { 0.1f, 2.05f }, 0, 1.0f, juce::Image::ARGB },
        { "halfPixel", 1, 1.0f, { 0.5f, 0.0f }, 0, 1.0f, juce::Image::ARGB },
        { "hole", 1, 1.0f, {}, 1, 1.0f, juce::Image::ARGB },
        { "hole2x", 2, 2.0f, { 1.0f, 0.0f }, 1, 1.0f, juce::Image::ARGB },
        { "part", 1, 1.0f, {}, 2, 1.0f, juce::Image::ARGB },
        { "twoParts2x", 2, 2.0f, {}, 3, 1.0f, juce::Image::ARGB },
        { "translucent", 1, 1.0f, {}, 0, 0.6f, juce::Image::ARGB },
        { "invisible", 1, 1.0f, {}, 0, 0.0f, juce::Image::ARGB },
        { "rgb", 1, 1.0f, {}, 0, 1.0f, juce::Image::RGB },
        { "stretched", 2, 1.5f, {}, 0, 1.0f, juce::Image::ARGB },
    };
    const FrameCase frames[] = {
        { "diamond", 60, 60, 1, 1.85f }, { "ellipse", 47, 33, 2, 2.5f }, { "whole", 41, 23, 0, 3.0f },
        { "oneRow", 30, 1, 0, 2.0f },    { "wide", 130, 18, 1, 3.7f },
    };
    const auto defaultFrom = StereoFieldFrame::directFrom;
    for (const auto direct : { true, false })
        for (const auto& c : frames)
            for (const auto& d : draws)
            {
                SCOPED_TRACE (juce::String (c.name) + " " + d.name + (direct ? " direct" : ""));
                StereoFieldFrame::directFrom = direct ? 0 : defaultFrom;
                juce::Random random (c.width * 7 + c.height);
                const auto w = c.width * d.scale, h = c.height * d.scale;
                const auto backdrop = rowsOfOneColour (w, h, random);
                const auto overlay = rowsOfOneColour (w, h, random);
                const auto fw = (float) c.width, fh = (float) c.height;
                const auto shape = frameShape (c.shape, fw, fh);

                StereoFieldFrame frame, eager; // eager: of the default size from which rows go straight
                frame.setLayers (backdrop, overlay, shape, juce::AffineTransform::scale ((float) d.scale));
                StereoFieldFrame::directFrom = defaultFrom;
                eager.setLayers (backdrop, overlay, shape, juce::AffineTransform::scale ((float) d.scale));
                DotLayer first, second;
                const auto target = someTarget (d.format, (int) std::ceil ((fw + 8.0f) * d.contextScale),
                                                (int) std::ceil ((fh + 8.0f) * d.contextScale), random);
                for (int n = 0; n < 3; ++n)
                {
                    first.begin (w, h, c.diameter * (float) d.scale);
                    second.begin (w, h, c.diameter * (float) d.scale);
                    const auto a = someDots (w, h, 1 + w * h / 30, random);
                    const auto b = someDots (w, h, 1 + w * h / 60, random);
                    first.addAll (a.data(), (int) a.size());
                    second.addAll (b.data(), (int) b.size());
                    for (auto* f : { &frame, &eager })
                    {
                        f->begin();
                        if (n != 1)
                            f->addDots (first, juce::Colour (0xe0a0f0c0));
                        if (n != 0)
                            f->addDots (second, juce::Colour (0x80ff4020));
                        f->finish();
                    }

                    juce::Image drawn[2];
                    for (int framework = 0; framework < 2; ++framework)
                    {
                        drawn[framework] = target.createCopy();
                        FrameBlit::enabled = framework == 0;
                        {
                            juce::Graphics g (drawn[framework]);
                            g.addTransform (juce::AffineTransform::scale (d.contextScale));
                            g.addTransform (juce::AffineTransform::translation (d.origin));
                            if (d.clip == 1)
                                g.excludeClipRegion ({ c.width / 3, 0, std::max (1, c.width / 4), c.height / 2 + 1 });
                            else if (d.clip == 2)
                                g.reduceClipRegion ({ 2, 1, c.width / 2, c.height });
                            else if (d.clip == 3)
                            {
                                juce::RectangleList<int> parts ({ 0, 0, c.width / 3, c.height });
                                parts.addWithoutMerging ({ c.width / 2, c.height / 3, c.width, c.height });
                                g.reduceClipRegion (parts);
                            }
                            g.setOpacity (d.opacity);
                            frame.draw (g, { 0.0f, 0.0f, fw, fh });
                        }
                        FrameBlit::enabled = true;
                    }
                    ASSERT_EQ (firstDifference (drawn[0], drawn[1]), juce::String()) << "frame " << n;
                    ASSERT_EQ (firstDifference (frame.getImage(), eager.getImage()), juce::String()) << "frame " << n;
                }
            }
}

namespace
{
// Runs of rows of one colour (as a slow gradient gives them) inside a diamond, with a few other pixels on each row.
juce::Image runsOfRows (int width, int height, juce::Random& random)
{
    juce::Image image (juce::Image::ARGB, width, height, true, juce::SoftwareImageType());
    const juce::Image::BitmapData data (image, juce::Image::BitmapData::writeOnly);
    auto colour = premultiplied (random);
    for (int y = 0, left = 0; y < height; ++y, --left)
    {
        if (left <= 0)
        {
            colour = premultiplied (random);
            left = 1 + random.nextInt (12);
        }
        auto* row = reinterpret_cast<juce::PixelARGB*> (data.getLinePointer (y));
        const auto half = std::min (y, height - 1 - y) * width / height;
        for (int x = width / 2 - half; x < width / 2 + half; ++x)
            row[x] = colour;
        for (int n = random.nextInt (4); --n >= 0;)
            row[random.nextInt (width)] = premultiplied (random);
    }
    return image;
}
} // namespace

// A frame large enough that its dots are summed by rows, drawn straight and through the framework, at the densities
// of a quiet and of a full scope (dots piled up), with one layer and with two.
TEST (StereoFieldFrame, ALargeFrameDrawnStraightIsTheFrameworksDraw)
{
    constexpr int width = 420, height = 400;
    const auto defaultFrom = StereoFieldFrame::directFrom;
    for (const auto scale : { 1, 2 })
    {
        SCOPED_TRACE (scale);
        juce::Random random (77 + scale);
        const auto w = width * scale, h = height * scale;
        const auto backdrop = runsOfRows (w, h, random);
        const auto overlay = runsOfRows (w, h, random);
        const auto shape = frameShape (1, (float) width, (float) height);
        StereoFieldFrame frame, eager;
        StereoFieldFrame::directFrom = 0;
        frame.setLayers (backdrop, overlay, shape, juce::AffineTransform::scale ((float) scale));
        StereoFieldFrame::directFrom = 1 << 30;
        eager.setLayers (backdrop, overlay, shape, juce::AffineTransform::scale ((float) scale));
        StereoFieldFrame::directFrom = defaultFrom;
        const auto target = someTarget (juce::Image::ARGB, w + 6, h + 6, random);
        DotLayer first, second;
        for (int n = 0; n < 6; ++n)
        {
            SCOPED_TRACE (n);
            const auto dots = n % 3 == 0 ? 300 : (n % 3 == 1 ? 4000 : 60000);
            first.begin (w, h, 1.85f * (float) scale);
            second.begin (w, h, 1.85f * (float) scale);
            const auto a = someDots (w, h, dots, random);
            const auto b = someDots (w, h, dots / 3, random);
            first.addAll (a.data(), (int) a.size());
            second.addAll (b.data(), (int) b.size());
            for (auto* f : { &frame, &eager })
            {
                f->begin();
                f->addDots (first, juce::Colour (0xe0a0f0c0));
                if (n >= 3)
                    f->addDots (second, juce::Colour (0xeb40c0ff));
                f->finish();
            }
            juce::Image drawn[2];
            for (int framework = 0; framework < 2; ++framework)
            {
                drawn[framework] = target.createCopy();
                FrameBlit::enabled = framework == 0;
                {
                    juce::Graphics g (drawn[framework]);
                    g.addTransform (juce::AffineTransform::scale ((float) scale));
                    g.addTransform (juce::AffineTransform::translation (3.0f / (float) scale, 2.0f / (float) scale));
                    (framework == 0 ? frame : eager).draw (g, { 0.0f, 0.0f, (float) width, (float) height });
                }
                FrameBlit::enabled = true;
            }
            ASSERT_EQ (firstDifference (drawn[0], drawn[1]), juce::String());
            ASSERT_EQ (firstDifference (frame.getImage(), eager.getImage()), juce::String());
        }
    }
}
