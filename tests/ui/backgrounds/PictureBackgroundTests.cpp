/*
 * Tests the picture backgrounds from the embedded PNG files up to finished paintings. The first
 * tests check the files and the functions that scale or shift their colours, mostly on small
 * images whose results can be worked out by hand. The CrossfeedImageBackground tests then follow
 * its layers: brightened copies first, and after a theme message and a paint, a worker's
 * recoloured pictures, which arrive through the message loop. Order matters there: set the seeds,
 * pump the loop, paint, pump again. The theme and the kept pictures outlive a single background,
 * so tests restore, release or reuse them on purpose.
 */
#include "PictureTestSupport.h"
#include "platform/MessageLoop.h"
#include "ReferencePicture.h"
#include "TestSupport.h"

#include "ui/backgrounds/BackgroundStyleBase.h"
#include "ui/backgrounds/CrossfeedImageBackground.h"
#include "ui/backgrounds/HeroBackground.h"
#include "ui/backgrounds/ImageRecolouring.h"
#include "ui/foundation/ThemeColours.h"
#include "ui/foundation/ThemeTestSupport.h"

#include <BinaryData.h>

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

namespace
{
using picturetest::hueDistance;
using picturetest::makeImage;

// The alpha type matters: with juce::uint8 the Colour constructor reads 0 to 255, whereas a float
// would select the one that reads 0 to 1.
juce::Colour hsb (float h, float s, float b, juce::uint8 alpha = 255) { return juce::Colour (h, s, b, alpha); }

/** Teal and blue accents, then amber and red: both accents differ between the two. */
ThemeSeeds seedsA()
{
    ThemeSeeds seeds;
    seeds.accentPrimary = juce::Colour (0xff20c0a0);
    seeds.accentSecondary = juce::Colour (0xff2060e0);
    return seeds;
}

ThemeSeeds seedsB()
{
    ThemeSeeds seeds;
    seeds.accentPrimary = juce::Colour (0xffe0a020);
    seeds.accentSecondary = juce::Colour (0xffc02040);
    return seeds;
}

/** Reads the header of an embedded PNG: size, bit depth, colour type, interlace. */
struct PngHeader
{
    // Colour type and interlace start at -1 because 0 is a real value for both in a PNG; data too
    // short to read therefore cannot pass as a valid header.
    int width = 0, height = 0, bitDepth = 0, colourType = -1, interlace = -1;
};

PngHeader readPngHeader (const char* data, int size)
{
    PngHeader header;
    // The last byte read is at offset 28, so 29 bytes are the least that will do.
    if (size < 29)
        return header;
    const auto* bytes = reinterpret_cast<const juce::uint8*> (data);
    // A PNG opens with an 8-byte signature, then the length and name of the IHDR chunk, 4 bytes
    // each, which puts the width at offset 16. Its numbers are big-endian.
    header.width = (int) juce::ByteOrder::bigEndianInt (bytes + 16);
    header.height = (int) juce::ByteOrder::bigEndianInt (bytes + 20);
    header.bitDepth = bytes[24];
    header.colourType = bytes[25];
    header.interlace = bytes[28];
    return header;
}
} // namespace

TEST (PictureArtwork, EmbeddedPicturesHaveTheSizesAndFormatsOfTheirRoles)
{
    struct Case
    {
        const char* name;
        const char* data;
        int size;
        int width, height, colourType;
    };
    // Colour type 2 is RGB without alpha and 6 is RGB with alpha. The three crossfeed layers share
    // one size, so that they line up when stretched over the same area.
    const Case cases[] {
        { "crossfeed base", BinaryData::crossfeed_base_png, BinaryData::crossfeed_base_pngSize, 1520, 1354, 2 },
        { "crossfeed glow", BinaryData::crossfeed_glow_png, BinaryData::crossfeed_glow_pngSize, 1520, 1354, 6 },
        { "crossfeed shade", BinaryData::crossfeed_shade_png, BinaryData::crossfeed_shade_pngSize, 1520, 1354, 6 },
        { "wave 1", BinaryData::hero_wave_1_png, BinaryData::hero_wave_1_pngSize, 3510, 477, 6 },
        { "wave 2", BinaryData::hero_wave_2_png, BinaryData::hero_wave_2_pngSize, 2688, 721, 6 },
        { "wave 3", BinaryData::hero_wave_3_png, BinaryData::hero_wave_3_pngSize, 2688, 752, 6 },
        { "wave 4", BinaryData::hero_wave_4_png, BinaryData::hero_wave_4_pngSize, 3038, 1248, 6 },
    };

    for (const auto& c : cases)
    {
        const auto header = readPngHeader (c.data, c.size);
        EXPECT_EQ (header.width, c.width) << c.name;
        EXPECT_EQ (header.height, c.height) << c.name;
        EXPECT_EQ (header.bitDepth, 8) << c.name;
        EXPECT_EQ (header.colourType, c.colourType) << c.name;
        EXPECT_EQ (header.interlace, 0) << c.name;

        // The header only says what the file claims; decoding it as well proves the data is whole
        // enough to load and that an alpha channel survives just where one is expected.
        const auto image = juce::ImageCache::getFromMemory (c.data, c.size);
        ASSERT_TRUE (image.isValid()) << c.name;
        EXPECT_EQ (image.getFormat(), c.colourType == 2 ? juce::Image::RGB : juce::Image::ARGB) << c.name;
    }
}

TEST (PictureArtwork, GlowIsMostlyTransparentAndShadeIsColourlessAndNeverFullyOpaqueOrClear)
{
    const auto glow =
        juce::ImageCache::getFromMemory (BinaryData::crossfeed_glow_png, BinaryData::crossfeed_glow_pngSize);
    const auto shade =
        juce::ImageCache::getFromMemory (BinaryData::crossfeed_shade_png, BinaryData::crossfeed_shade_pngSize);

    // Every third pixel in both directions is read, 507 x 452 = 229164 samples, which keeps the
    // test quick.
    int transparent = 0, samples = 0;
    int shadeExtremes = 0, shadeColoured = 0;
    for (int y = 0; y < 1354; y += 3)
        for (int x = 0; x < 1520; x += 3)
        {
            ++samples;
            if (glow.getPixelAt (x, y).getAlpha() == 0)
                ++transparent;

            const auto s = shade.getPixelAt (x, y);
            if (s.getAlpha() == 0 || s.getAlpha() == 255)
                ++shadeExtremes;
            if (s.getRed() != s.getGreen() || s.getGreen() != s.getBlue())
                ++shadeColoured;
        }

    const auto fraction = (double) transparent / samples;
    EXPECT_GT (fraction, 0.5);
    EXPECT_LT (fraction, 0.7);
    // Each sampled shade pixel must have an alpha from 1 to 254 and equal red, green and blue, so
    // the layer darkens or lightens without tinting.
    EXPECT_EQ (shadeExtremes, 0);
    EXPECT_EQ (shadeColoured, 0);
}

TEST (ImageRecolouring, AdjustImageLevelsScalesBrightnessAndAlpha)
{
    // The expected values follow from the gains: 0.5 x 1.28 = 0.64, and 0.9 x 1.35 = 1.215 is cut
    // to 1. Alpha 100 x 1.62 = 162, while 200 x 1.62 = 324 is cut to 255.
    struct Case
    {
        const char* what;
        juce::Image::PixelFormat format;
        juce::Colour pixel;
        float brightnessGain, alphaGain;
        float expectedBrightness;
        int expectedAlpha;
    };
    const Case cases[] {
        { "brightness only", juce::Image::ARGB, hsb (0.75f, 1.0f, 0.5f, 200), 1.28f, 1.0f, 0.64f, 200 },
        { "brightness capped at 1", juce::Image::RGB, hsb (0.75f, 1.0f, 0.9f), 1.35f, 1.0f, 1.0f, 255 },
        { "alpha only", juce::Image::ARGB, hsb (0.0f, 0.0f, 0.4f, 100), 1.0f, 1.62f, 0.4f, 162 },
        { "alpha clamped", juce::Image::ARGB, hsb (0.0f, 0.0f, 0.4f, 200), 1.0f, 1.62f, 0.4f, 255 },
        { "alpha gain ignored on RGB", juce::Image::RGB, hsb (0.3f, 0.5f, 0.5f), 1.0f, 1.62f, 0.5f, 255 },
    };

    for (const auto& c : cases)
    {
        const auto source = makeImage (c.format, 4, 4, [&] (int, int) { return c.pixel; });
        const auto result = adjustImageLevels (source, c.brightnessGain, c.alphaGain);
        ASSERT_TRUE (result.isValid()) << c.what;
        // Comparing two juce::Image objects asks whether they share the same pixel data, not
        // whether they look alike. Inequality here means the source was left alone and a new image
        // was made.
        EXPECT_NE (result, source) << c.what << ": a copy";
        const auto out = result.getPixelAt (1, 1);
        // The tolerances allow for 8-bit channels, which in ARGB images are also stored multiplied
        // by alpha.
        EXPECT_NEAR (out.getBrightness(), c.expectedBrightness, 0.02f) << c.what;
        EXPECT_NEAR (out.getAlpha(), c.expectedAlpha, 1) << c.what;
        EXPECT_LT (hueDistance (out.getHue(), c.pixel.getHue()), 0.01f) << c.what;
    }

    // A null image goes in and a null image comes out.
    EXPECT_FALSE (adjustImageLevels ({}, 1.28f, 1.0f).isValid());

    const auto plain = makeImage (juce::Image::ARGB, 3, 3, [] (int x, int) { return hsb (0.1f * x, 1.0f, 0.5f, 90); });
    // Gains of 1 still give a separate copy, but one with exactly the same colours.
    const auto copy = adjustImageLevels (plain, 1.0f, 1.0f);
    EXPECT_NE (copy, plain);
    for (int x = 0; x < 3; ++x)
        EXPECT_EQ (copy.getPixelAt (x, 0).getARGB(), plain.getPixelAt (x, 0).getARGB());
}

TEST (ImageRecolouring, WholePicturesEqualTheirPixelsMappedOneByOne)
{
    // The embedded pictures (RGB and ARGB), with many colours and repeats, and one with more colours than fit: each
    // pixel of the whole result equals the result for a one-pixel image of it, so no pixel takes another's result.
    const juce::Image pictures[] = {
        juce::ImageFileFormat::loadFrom (BinaryData::crossfeed_base_png, BinaryData::crossfeed_base_pngSize),
        juce::ImageFileFormat::loadFrom (BinaryData::crossfeed_glow_png, BinaryData::crossfeed_glow_pngSize),
        juce::ImageFileFormat::loadFrom (BinaryData::crossfeed_shade_png, BinaryData::crossfeed_shade_pngSize),
        // Every pixel a colour of its own: more colours than the table has entries.
        makeImage (juce::Image::ARGB, 600, 600,
                   [] (int x, int y)
                   {
                       return juce::Colour ((juce::uint8) x, (juce::uint8) y, (juce::uint8) ((x * 7) ^ (y * 3)),
                                            (juce::uint8) (64 + (x / 256) * 64 + (y / 256) * 32));
                   }),
    };
    const auto darkTarget = hsb (0.72f, 0.9f, 0.5f), lightTarget = hsb (0.85f, 0.8f, 0.9f);
    for (const auto& picture : pictures)
    {
        // The analysis comes from the whole picture and is passed to the one-pixel calls as well.
        // Analysing a single pixel would yield other clusters and so another mapping.
        const auto analysis = analyseImageHues (picture);
        struct Mapping
        {
            const char* what;
            std::function<juce::Image (const juce::Image&)> apply;
        };
        const Mapping mappings[] = {
            { "brightness and alpha", [] (const juce::Image& i) { return adjustImageLevels (i, 1.35f, 1.2f); } },
            { "alpha", [] (const juce::Image& i) { return adjustImageLevels (i, 1.0f, 1.62f); } },
            { "remap",
              [&] (const juce::Image& i) { return remapImageColours (i, analysis, darkTarget, lightTarget, 1.28f); } },
            { "remap, gain 1",
              [&] (const juce::Image& i) { return remapImageColours (i, analysis, darkTarget, lightTarget, 1.0f); } },
        };
        for (const auto& mapping : mappings)
        {
            const auto whole = mapping.apply (picture);
            int differing = 0;
            juce::Image one (picture.getFormat(), 1, 1, false);
            // Each sample runs the mapping on an image of its own, so only every 23rd row and
            // every third column is checked.
            for (int y = 0; y < picture.getHeight(); y += 23)
                for (int x = 0; x < picture.getWidth(); x += 3)
                {
                    {
                        const juce::Image::BitmapData in (picture, x, y, 1, 1);
                        const juce::Image::BitmapData out (one, juce::Image::BitmapData::writeOnly);
                        // Copies the stored bytes as they are. Going through getPixelAt and
                        // setPixelAt would undo and redo the multiplication by alpha and could
                        // change a translucent pixel. The inner block ends both accesses before
                        // the image is mapped.
                        std::memcpy (out.data, in.data, (size_t) in.pixelStride);
                    }
                    const auto mapped = mapping.apply (one);
                    const juce::Image::BitmapData a (whole, x, y, 1, 1);
                    const juce::Image::BitmapData b (mapped, juce::Image::BitmapData::readOnly);
                    // Compares stored bytes with no tolerance, so even a rounding difference of
                    // one step counts. Mismatches are counted and reported once per mapping
                    // instead of once per pixel.
                    if (std::memcmp (a.data, b.data, (size_t) a.pixelStride) != 0)
                        ++differing;
                }
            EXPECT_EQ (differing, 0) << mapping.what;
        }
    }
}

TEST (ImageRecolouring, TwoHueBandsGiveADarkAndALightClusterAtTheirHues)
{
    // Left half: hue 0.1 at brightness 0.4; right half: hue 0.6 at brightness 0.9; all fully saturated.
    const auto image = makeImage (juce::Image::RGB, 64, 64,
                                  [] (int x, int) { return x < 32 ? hsb (0.1f, 1.0f, 0.4f) : hsb (0.6f, 1.0f, 0.9f); });
    // The two brightnesses lie on either side of the split, so each band should fill one cluster:
    // dark near hue 0.1 and light near 0.6.
    const auto analysis = analyseImageHues (image);

    EXPECT_LT (hueDistance (analysis.dark.hue, 0.1f), 0.01f);
    EXPECT_LT (hueDistance (analysis.light.hue, 0.6f), 0.01f);
    EXPECT_NEAR (analysis.dark.brightness, 0.4f, 0.01f);
    EXPECT_NEAR (analysis.light.brightness, 0.9f, 0.01f);
    EXPECT_NEAR (analysis.dark.saturation, 1.0f, 0.01f);
    // 16 x 16 samples, half per band, each weighing saturation x brightness.
    EXPECT_NEAR (analysis.dark.weight, 128 * 0.4f, 1.0f);
    // That makes about 51.2 for the dark band and 115.2 for the light one; the tolerances absorb
    // the rounding of the colours to bytes.
    EXPECT_NEAR (analysis.light.weight, 128 * 0.9f, 1.5f);
    EXPECT_EQ (analysis.light.colour.getAlpha(), 255);
}

TEST (ImageRecolouring, OneHueBandSplitsAtBrightnessPointThreeFive)
{
    // One hue (0.75); rows above 24 at brightness 0.2, the rest at 0.8; a few rows just at the split.
    const auto image = makeImage (juce::Image::RGB, 64, 64,
                                  [] (int, int y)
                                  {
                                      // 0.36 lies just above the split at 0.35. Were those rows
                                      // counted as dark, the dark brightness would rise from 0.2
                                      // to about 0.26 and the test would fail.
                                      const auto b = y < 24 ? 0.2f : (y < 32 ? 0.36f : 0.8f);
                                      return hsb (0.75f, 1.0f, b);
                                  });
    const auto analysis = analyseImageHues (image);

    EXPECT_LT (hueDistance (analysis.dark.hue, 0.75f), 0.01f);
    EXPECT_LT (hueDistance (analysis.light.hue, 0.75f), 0.01f);
    EXPECT_NEAR (analysis.dark.brightness, 0.2f, 0.01f);
    // Rows 24, 28 (0.36) and 32 ... 60 (0.8) sampled: (2 x 0.36^2 + 8 x 0.8^2) / (2 x 0.36 + 8 x 0.8).
    const auto expectedLight = (2 * 0.36f * 0.36f + 8 * 0.8f * 0.8f) / (2 * 0.36f + 8 * 0.8f);
    // With the numbers filled in, this is 5.3792 / 7.12 = 0.756, a mean in which brighter samples
    // weigh more.
    EXPECT_NEAR (analysis.light.brightness, expectedLight, 0.01f);
}

TEST (ImageRecolouring, GreyPictureGivesTheDefaultAnalysisAndIsLeftAsItIs)
{
    // Grey has no saturation, so each sample weighs 0 and neither cluster gathers anything. The
    // clusters then keep weight 0 and opaque black.
    const auto grey = makeImage (juce::Image::ARGB, 32, 32,
                                 [] (int x, int y) { return juce::Colour::greyLevel ((float) (x + y) / 64.0f); });
    const auto analysis = analyseImageHues (grey);

    EXPECT_EQ (analysis.dark.weight, 0.0f);
    EXPECT_EQ (analysis.light.weight, 0.0f);
    EXPECT_EQ (analysis.dark.colour.getARGB(), 0xff000000u);
    EXPECT_EQ (analysis.light.colour.getARGB(), 0xff000000u);

    const auto result = remapImageColours (grey, analysis, juce::Colour (0xff511ce3), juce::Colour (0xffc315ff), 1.28f);
    // Equality means shared pixel data: with nothing to move, the source is handed back and the
    // gain of 1.28 is not applied. A grey pixel inside a coloured picture is treated differently,
    // as the next test shows.
    EXPECT_EQ (result, grey) << "the source itself, not brightened";
    EXPECT_FALSE (remapImageColours ({}, analysis, {}, {}, 1.0f).isValid());
}

TEST (ImageRecolouring, PixelAtAClusterHueMovesToTheTargetHueWithItsAlpha)
{
    // Two bands as above, and one translucent pixel at the dark band's hue.
    auto image = makeImage (juce::Image::ARGB, 64, 64,
                            [] (int x, int) { return x < 32 ? hsb (0.1f, 1.0f, 0.4f) : hsb (0.6f, 1.0f, 0.9f); });
    // Samples are taken at every fourth pixel of a 64 x 64 image, so the pixels at 5 and 6 fall
    // between them and leave the analysis as it would be for the two bands alone.
    image.setPixelAt (5, 5, hsb (0.1f, 1.0f, 0.5f, 128));
    image.setPixelAt (6, 6, juce::Colour (0xff808080)); // grey: only brightened

    const auto analysis = analyseImageHues (image);
    const auto darkTarget = hsb (0.3f, 1.0f, 0.5f);
    const auto lightTarget = hsb (0.9f, 1.0f, 1.0f);
    // Pixels near the dark cluster's hue should go to hue 0.3 and those near the light one's to
    // 0.9, with brightness multiplied by 1.2.
    const auto result = remapImageColours (image, analysis, darkTarget, lightTarget, 1.2f);
    ASSERT_TRUE (result.isValid());
    ASSERT_NE (result, image);

    const auto moved = result.getPixelAt (5, 5);
    EXPECT_LT (hueDistance (moved.getHue(), 0.3f), 0.01f);
    EXPECT_NEAR (moved.getAlpha(), 128, 1);
    // The gain applies to the pixel's own brightness: 0.5 x 1.2 = 0.6. The target's brightness is
    // not taken over.
    EXPECT_NEAR (moved.getBrightness(), 0.6f, 0.02f);

    const auto light = result.getPixelAt (50, 5);
    EXPECT_LT (hueDistance (light.getHue(), 0.9f), 0.01f);
    // 0.9 x 1.2 = 1.08 is cut to 1.
    EXPECT_NEAR (light.getBrightness(), 1.0f, 0.01f);

    // 128 / 255 = 0.502 becomes about 0.602. The saturation must stay at exactly 0, or a neutral
    // pixel would pick up a tint.
    EXPECT_NEAR (result.getPixelAt (6, 6).getBrightness(), 0.502f * 1.2f, 0.01f);
    EXPECT_EQ (result.getPixelAt (6, 6).getSaturation(), 0.0f);
}

TEST (ImageRecolouring, StopRequestAbandonsTheRecolouring)
{
    const auto image = makeImage (juce::Image::RGB, 32, 32,
                                  [] (int x, int) { return x < 16 ? hsb (0.1f, 1.0f, 0.4f) : hsb (0.6f, 1.0f, 0.9f); });
    int asked = 0;
    // The callback says no three times and yes on the fourth call, so the work is stopped after it
    // has begun.
    const auto result = remapImageColours (image, analyseImageHues (image), hsb (0.3f, 1.0f, 0.5f),
                                           hsb (0.9f, 1.0f, 1.0f), 1.0f, [&asked] { return ++asked > 3; });
    EXPECT_FALSE (result.isValid());
    // Exactly 4 calls means that after the first yes the work ends without asking again.
    EXPECT_EQ (asked, 4);
}

//==============================================================================
TEST (CrossfeedImageBackground, BeforeTheFirstThemeMessageTheBrightenedCopiesAreShown)
{
    // The loop is not pumped in this test, so no theme message reaches the background and it stays
    // with its own colours.
    CrossfeedImageBackground background;
    ASSERT_TRUE (background.getBaseImage().isValid());
    ASSERT_TRUE (background.getGlowImage().isValid());
    ASSERT_TRUE (background.getShadeImage().isValid());
    EXPECT_FALSE (background.isRecolourEnabled());

    // These compare pixel data identity: the layers are the brightened copies themselves, not
    // equal-looking duplicates.
    EXPECT_EQ (background.getBaseLayer(), background.getBrightBaseImage());
    EXPECT_EQ (background.getGlowLayer(), background.getBrightGlowImage());
    EXPECT_EQ (background.getShadeLayer(), background.getAdjustedShadeImage());

    // The copies carry the gains: base brightness x 1.28, glow alpha x 1.2, shade alpha x 1.62.
    const auto base = background.getBaseImage().getPixelAt (700, 300);
    EXPECT_NEAR (background.getBrightBaseImage().getPixelAt (700, 300).getBrightness(),
                 juce::jmin (base.getBrightness() * 1.28f, 1.0f), 0.01f);
    const auto shade = background.getShadeImage().getPixelAt (20, 20);
    EXPECT_NEAR (background.getAdjustedShadeImage().getPixelAt (20, 20).getAlpha(),
                 juce::jmin (255, juce::roundToInt (shade.getAlpha() * 1.62f)), 1);

    // The composite is checked only after this paint, because stacking the layers depends on the
    // painted size.
    const auto picture = picturetest::paintInto (background, 380, 339);
    ASSERT_TRUE (background.getComposite().isValid());
    // RGB has no alpha, so the stacked picture covers whatever lies behind it, which the alpha of
    // 255 in the painted result confirms.
    EXPECT_EQ (background.getComposite().getFormat(), juce::Image::RGB);
    EXPECT_EQ (background.getComposite().getBounds(), juce::Rectangle<int> (0, 0, 380, 339));
    EXPECT_EQ (picture.getPixelAt (190, 170).getAlpha(), 255);
    EXPECT_EQ (background.getNumRecoloursStarted(), 0);
    picturetest::writeScreenshot (picture, "crossfeed-image-own-colours");
}

TEST (CrossfeedImageBackground, ALaterBackgroundReusesTheCopiesAndTheStackedPictureOfItsSize)
{
    // Holding these images keeps their pixel data alive after the first background is gone. A
    // match later on is then the same data, not a new image that landed at a freed address.
    juce::Image firstBrightBase, firstComposite;
    {
        CrossfeedImageBackground first;
        picturetest::paintInto (first, 380, 339);
        firstBrightBase = first.getBrightBaseImage();
        firstComposite = first.getComposite();
    }

    CrossfeedImageBackground later;
    // The copies are shared from construction on, whereas the stacked picture can only be matched
    // once a paint has given the size.
    EXPECT_EQ (later.getBrightBaseImage(), firstBrightBase);
    picturetest::paintInto (later, 380, 339);
    EXPECT_EQ (later.getComposite(), firstComposite);

    // The reused picture is what stacking the layers again gives, pixel for pixel.
    juce::Image fresh (juce::Image::RGB, 380, 339, false);
    {
        juce::Graphics g (fresh);
        // Follows the same recipe: the deep background colour, then base, glow and shade in that
        // order with high-quality scaling. The upper layers are translucent, so another order or
        // quality would change pixels.
        g.fillAll (ThemeColours::backgroundDeep);
        g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
        for (const auto* layer : { &later.getBaseLayer(), &later.getGlowLayer(), &later.getShadeLayer() })
            g.drawImage (*layer, { 0.0f, 0.0f, 380.0f, 339.0f }, juce::RectanglePlacement::stretchToFit);
    }
    for (int y = 0; y < 339; y += 7)
        for (int x = 0; x < 380; x += 5)
            ASSERT_EQ (later.getComposite().getPixelAt (x, y).getARGB(), fresh.getPixelAt (x, y).getARGB())
                << x << ", " << y;

    // Another size is stacked anew.
    picturetest::paintInto (later, 200, 150);
    // The comparison is by identity, so the new size must have its own image and not a rescaled
    // view of the kept one.
    EXPECT_NE (later.getComposite(), firstComposite);
    EXPECT_EQ (later.getComposite().getBounds(), juce::Rectangle<int> (0, 0, 200, 150));
}

TEST (CrossfeedImageBackground, ReleasedKeptPicturesAreMadeAgainTheSame)
{
    // The old images are held here on purpose: their data cannot be freed and its address reused,
    // so the inequalities below reliably mean new images.
    juce::Image keptShade, keptComposite;
    {
        CrossfeedImageBackground first;
        picturetest::paintInto (first, 120, 90);
        keptShade = first.getAdjustedShadeImage();
        keptComposite = first.getComposite();
    }

    // Called once the first background is gone and before the next is built, so that the later one
    // has to make its copies anew.
    CrossfeedImageBackground::releaseKeptPictures();
    CrossfeedImageBackground later;
    picturetest::paintInto (later, 120, 90);
    EXPECT_NE (later.getAdjustedShadeImage(), keptShade);
    EXPECT_NE (later.getComposite(), keptComposite);
    // New objects, same content: releasing the pictures must cost only time and must not alter
    // what is shown.
    for (int y = 0; y < 90; y += 3)
        for (int x = 0; x < 120; x += 3)
            ASSERT_EQ (later.getComposite().getPixelAt (x, y).getARGB(), keptComposite.getPixelAt (x, y).getARGB())
                << x << ", " << y;
}

TEST (CrossfeedImageBackground, ZeroSizePaintsOnlyTheDeepBackground)
{
    CrossfeedImageBackground background;
    // The component has no size, but paint is called directly with an 8 x 8 target, so its fill
    // still shows. No composite may be made for an empty area.
    juce::Image image (juce::Image::ARGB, 8, 8, true, juce::SoftwareImageType());
    {
        juce::Graphics g (image);
        background.paint (g);
    }
    EXPECT_FALSE (background.getComposite().isValid());
    EXPECT_EQ (image.getPixelAt (4, 4).getARGB(), ThemeColours::backgroundDeep.getARGB());
}

TEST (CrossfeedImageBackground, HiddenBackgroundStartsNoWorkerUntilPainted)
{
    // Declared before the background and therefore destroyed after it, so the background is
    // already gone when this object's destructor runs.
    const themetest::DefaultThemeAfterTest restoreTheme;
    CrossfeedImageBackground background;
    background.setSize (304, 271);

    Theme::ThemeManager::getInstance().setSeeds (seedsA());
    // The theme message arrives through the message loop. Without this wait, recolouring would not
    // yet be enabled.
    platform::runMessageLoopFor (30);

    // The request is noted as pending but waits, since an unpainted background would spend a
    // worker on a picture nobody sees.
    EXPECT_TRUE (background.isRecolourEnabled());
    EXPECT_TRUE (background.isRecolourPending());
    EXPECT_EQ (background.getNumRecoloursStarted(), 0) << "not showing: nothing runs";

    picturetest::paintInto (background, 304, 271);
    // The paint turns the pending request into a running one. The loop is not pumped before these
    // checks, so they see the state ahead of the result's delivery.
    EXPECT_EQ (background.getNumRecoloursStarted(), 1);
    EXPECT_TRUE (background.isRecolourInFlight());
    EXPECT_FALSE (background.isRecolourPending());

    int contentChanges = 0;
    // Set after the paint, so the counter sees only what the worker's result causes.
    background.onContentChanged = [&contentChanges] { ++contentChanges; };
    ASSERT_TRUE (picturetest::waitForImageWorkers());
    EXPECT_FALSE (background.isRecolourInFlight());
    EXPECT_EQ (background.getNumResultsAccepted(), 1);
    // Base and glow arrive together as one result, hence one notification and not one per layer.
    EXPECT_EQ (contentChanges, 1);
    // The layers now point at the recoloured images in place of the brightened copies.
    EXPECT_EQ (background.getBaseLayer(), background.getRecolouredBaseImage());
    EXPECT_EQ (background.getGlowLayer(), background.getRecolouredGlowImage());
    ASSERT_TRUE (background.getRecolouredGlowImage().isValid());

    picturetest::writeScreenshot (picturetest::paintInto (background, 760, 677), "crossfeed-image-recoloured");
}

TEST (CrossfeedImageBackground, AccentChangeDuringARecolourRejectsTheFirstResultAndAcceptsTheSecond)
{
    const themetest::DefaultThemeAfterTest restoreTheme;
    auto& manager = Theme::ThemeManager::getInstance();
    CrossfeedImageBackground background;

    manager.setSeeds (seedsA());
    platform::runMessageLoopFor (30);
    picturetest::paintInto (background, 304, 271); // starts the worker with the accents of A
    ASSERT_EQ (background.getNumRecoloursStarted(), 1);

    // The loop has not run since the worker started, so its result is still undelivered when the
    // accents change. That result is then out of date and has to be turned down.
    manager.setSeeds (seedsB()); // before the worker's result is delivered
    ASSERT_TRUE (testsupport::pumpUntil ([&] { return background.getNumResultsAccepted() == 1; }, 60000));
    // Waits until no worker is left, so the counts below are final and a third run would show up.
    ASSERT_TRUE (picturetest::waitForImageWorkers());

    EXPECT_EQ (background.getNumResultsRejected(), 1);
    EXPECT_EQ (background.getNumResultsAccepted(), 1);
    // The test does not paint again after the change: the second run follows from the rejected one
    // without a further paint.
    EXPECT_EQ (background.getNumRecoloursStarted(), 2);
    EXPECT_FALSE (background.isRecolourInFlight());

    // The accepted picture is the one made with B's accents.
    const auto& base = background.getBaseImage();
    // Recomputes the picture from the original base, since the remapping applies the gain of 1.28
    // itself and the brightened copy would get it twice. ThemeColours holds B's accents by now;
    // the secondary accent is the dark target and the primary the light one.
    const auto expected = remapImageColours (base, analyseImageHues (base), ThemeColours::accentSecondary,
                                             ThemeColours::accentPrimary, 1.28f);
    const auto& shown = background.getRecolouredBaseImage();
    ASSERT_TRUE (shown.isValid());
    // Exact colours at three far-apart points suffice to tell A's accents from B's, because the
    // same function made both pictures.
    for (const auto& point :
         { juce::Point<int> (100, 100), juce::Point<int> (760, 677), juce::Point<int> (1400, 1200) })
        EXPECT_EQ (shown.getPixelAt (point.x, point.y).getARGB(), expected.getPixelAt (point.x, point.y).getARGB());
}

TEST (CrossfeedImageBackground, DeletedWhileRecolouringDropsTheResult)
{
    const themetest::DefaultThemeAfterTest restoreTheme;
    {
        // The inner block destroys the background after its worker has started and before the loop
        // runs again, so the result is delivered when its owner no longer exists.
        CrossfeedImageBackground background;
        Theme::ThemeManager::getInstance().setSeeds (seedsB());
        platform::runMessageLoopFor (30);
        picturetest::paintInto (background, 100, 90);
        ASSERT_EQ (background.getNumRecoloursStarted(), 1);
    }
    // The wait must still succeed: the orphaned work has to end and its result be dropped without
    // touching the deleted background.
    EXPECT_TRUE (picturetest::waitForImageWorkers());
}

TEST (PictureBackgroundReferencePictures, EveryPictureStyleAtOneAndTwiceTheScale)
{
    // The crossfeed picture in its own brightened colours (before any theme message) and the four wave arts,
    // in the default theme.
    Theme::ThemeManager::getInstance().setSeeds (ThemeSeeds());
    // Index 22 is the first name and 26 the last, so this order must follow the style numbers: 25
    // - 22 = 3 picks hero-wave-3.
    const char* const names[] = { "crossfeed", "hero-wave-1", "hero-wave-2", "hero-wave-3", "hero-wave-4" };
    for (int index = 22; index <= 26; ++index)
        for (const float scale : { 1.0f, 2.0f })
        {
            // A new style for each scale, so nothing prepared for one scale is carried over to the
            // next.
            auto style = createBackgroundStyle (index, true);
            style->setSize (320, 260);
            juce::Image image (juce::Image::ARGB, juce::roundToInt (320 * scale), juce::roundToInt (260 * scale), true,
                               juce::SoftwareImageType());
            {
                juce::Graphics g (image);
                // The component keeps its 320 x 260 layout and only the drawing is enlarged, to
                // 640 x 520 pixels at twice the scale, as on a high-density display.
                g.addTransform (juce::AffineTransform::scale (scale));
                style->paint (g);
            }
            // Builds names such as background-hero-wave-3-x2, which select the stored picture for
            // that style and scale.
            const auto name = juce::String ("background-") + names[index - 22] + "-x" + juce::String ((int) scale);
            EXPECT_EQ (testsupport::compareWithReferencePicture (image, name), "") << name;
        }
}
