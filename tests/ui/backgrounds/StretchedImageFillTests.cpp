/*
 * Checks a direct image stretcher against the framework's own drawImage(), which serves as the
 * reference: both paint the same noisy picture over copies of the same noisy start and must give
 * identical bytes. Everything but the picture and the area reaches the stretcher through the
 * Graphics object, so the helper sets transform, clip, quality and opacity alike for both. The
 * second test covers the calls the stretcher turns down, which must return false and leave the
 * target as it was.
 */
#include "ui/backgrounds/StretchedImageFill.h"

#include "../foundation/FrameBlitTestSupport.h"

#include <gtest/gtest.h>

namespace
{
/** A picture with every byte in use: noise over a gradient, with clear, part and fully opaque pixels. */
juce::Image noisyPicture (juce::Image::PixelFormat format, int width, int height, int seed)
{
    juce::Image image (format, width, height, true, juce::SoftwareImageType());
    juce::Random random (seed);
    const juce::Image::BitmapData data (image, juce::Image::BitmapData::writeOnly);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            // Column 35 divides by both 7 and 5 and comes out clear, because the test for 7 stands
            // first; column 10 is opaque, and column 11 gets a random alpha.
            const auto alpha = (juce::uint8) (x % 7 == 0 ? 0 : x % 5 == 0 ? 255 : random.nextInt (256));
            const auto level = [&] { return (juce::uint8) random.nextInt (256); };
            // The order in which the three level() calls run is up to the compiler, so the same
            // seed may give other colours elsewhere. The comparison does not depend on it: a test
            // makes each picture once and hands it to both draws.
            data.setPixelColour (x, y, juce::Colour (level(), level(), level(), alpha));
        }
    return image;
}

struct StretchCase
{
    const char* name;
    juce::Image::PixelFormat sourceFormat;
    juce::Point<int> sourceSize, targetSize;
    // In units before scale is applied: 80 x 70 at scale 2 covers 160 x 140 pixels. clip uses the
    // same units.
    juce::Rectangle<float> area;
    float scale = 1.0f, opacity = 1.0f;
    juce::Rectangle<int> clip {}; // empty: none
    juce::Graphics::ResamplingQuality quality = juce::Graphics::highResamplingQuality;
};

constexpr auto argb = juce::Image::ARGB, rgb = juce::Image::RGB;
constexpr auto medium = juce::Graphics::mediumResamplingQuality;

const StretchCase stretchCases[] = {
    { "down, ARGB", argb, { 152, 135 }, { 80, 60 }, { 0, 0, 80, 60 } },
    { "down, RGB", rgb, { 152, 135 }, { 80, 61 }, { 0, 0, 80, 61 } },
    { "up, ARGB, medium", argb, { 40, 30 }, { 97, 83 }, { 0, 0, 97, 83 }, 1, 1, {}, medium },
    { "up, RGB", rgb, { 31, 45 }, { 90, 70 }, { 0, 0, 90, 70 } },
    { "a band of rows", argb, { 152, 135 }, { 80, 61 }, { 0, 0, 80, 61 }, 1, 1, { 0, 17, 80, 12 } },
    { "a clip inside", rgb, { 64, 64 }, { 100, 90 }, { 0, 0, 100, 90 }, 1, 1, { 13, 9, 51, 40 } },
    { "fractional area", argb, { 50, 40 }, { 90, 80 }, { 3.3f, 2.7f, 70.4f, 61.9f } },
    { "area past the edges", rgb, { 50, 40 }, { 90, 80 }, { -12.5f, -7.25f, 120.0f, 99.0f } },
    { "part opaque", argb, { 60, 50 }, { 77, 66 }, { 0, 0, 77, 66 }, 1, 0.55f },
    { "part opaque, RGB", rgb, { 60, 50 }, { 77, 66 }, { 1.5f, 0, 70, 66 }, 1, 0.3f },
    { "at 1.5x", argb, { 120, 100 }, { 150, 120 }, { 0, 0, 100, 80 }, 1.5f },
    { "at 2x, clipped", rgb, { 120, 100 }, { 160, 140 }, { 0, 0, 80, 70 }, 2, 1, { 5, 6, 40, 30 } },
};

juce::Image drawn (const StretchCase& c, const juce::Image& source, const juce::Image& start, bool direct)
{
    auto target = start.createCopy();
    juce::Graphics g (target);
    // Comes before the clip, so that the clip is scaled too: { 5, 6, 40, 30 } at 2x limits drawing
    // to the pixels { 10, 12, 80, 60 }.
    g.addTransform (juce::AffineTransform::scale (c.scale));
    if (! c.clip.isEmpty())
        g.reduceClipRegion (c.clip);
    g.setImageResamplingQuality (c.quality);
    g.setOpacity (c.opacity);
    if (direct)
        EXPECT_TRUE (StretchedImageFill::draw (g, source, c.area));
    else
        g.drawImage (source, c.area, juce::RectanglePlacement::stretchToFit);
    return target;
}
} // namespace

TEST (StretchedImageFill, MatchesTheFrameworkByteForByte)
{
    for (const auto& c : stretchCases)
    {
        SCOPED_TRACE (c.name);
        const auto source = noisyPicture (c.sourceFormat, c.sourceSize.x, c.sourceSize.y, c.sourceSize.x);
        const auto start = noisyPicture (juce::Image::RGB, c.targetSize.x, c.targetSize.y, 7);
        const auto framework = drawn (c, source, start, false);
        const auto direct = drawn (c, source, start, true);
        EXPECT_EQ (frameblittest::differingBytes (framework, direct), 0);
        EXPECT_GT (frameblittest::differingBytes (framework, start), 0); // the case draws something
    }
}

TEST (StretchedImageFill, RefusesWhatItDoesNotDrawAsTheFrameworkDoes)
{
    const auto source = noisyPicture (juce::Image::ARGB, 40, 30, 3);
    const auto refused = [&] (juce::Image::PixelFormat targetFormat, juce::Graphics::ResamplingQuality quality,
                              juce::Rectangle<float> area, const juce::Image& picture)
    {
        juce::Image target (targetFormat, 60, 50, true, juce::SoftwareImageType());
        // Taken before any drawing, so that a refusal after some pixels were already written would
        // show up below.
        const auto before = target.createCopy();
        juce::Graphics g (target);
        g.setImageResamplingQuality (quality);
        const auto drawnAnything = StretchedImageFill::draw (g, picture, area);
        EXPECT_EQ (frameblittest::differingBytes (before, target), 0);
        return ! drawnAnything;
    };
    const auto high = juce::Graphics::highResamplingQuality;
    EXPECT_TRUE (refused (juce::Image::ARGB, high, { 0, 0, 60, 50 }, source)); // ARGB target
    EXPECT_TRUE (refused (juce::Image::RGB, juce::Graphics::lowResamplingQuality, { 0, 0, 60, 50 }, source)); // low
    // The area has the picture's own 40 x 30 size, so nothing is stretched.
    EXPECT_TRUE (refused (juce::Image::RGB, high, { 5, 5, 40, 30 }, source)); // a move only
    EXPECT_TRUE (refused (juce::Image::RGB, high, { 0, 0, 60, 50 },
                          juce::Image (juce::Image::SingleChannel, 10, 10, true, juce::SoftwareImageType())));
    EXPECT_TRUE (refused (juce::Image::RGB, high, { 0, 0, 60, 50 }, {}));

    // A static switch shared by the whole program, so it has to be turned on again; EXPECT, unlike
    // ASSERT, goes on after a failure and reaches that line.
    StretchedImageFill::enabled = false;
    EXPECT_TRUE (refused (juce::Image::RGB, high, { 0, 0, 60, 50 }, source));
    StretchedImageFill::enabled = true;
}
