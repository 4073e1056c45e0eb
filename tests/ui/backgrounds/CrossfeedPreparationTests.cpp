#include "PictureTestSupport.h"
#include "PreparedProcessor.h"
#include "TestSupport.h"

#include "core/AnalysisWindowFactory.h"
#include "services/WorkerThreadOwner.h"
#include "ui/backgrounds/CrossfeedImageBackground.h"
#include "ui/backgrounds/EmbeddedPictureDecoding.h"
#include "ui/backgrounds/ImageRecolouring.h"
#include "ui/foundation/ThemeColours.h"

#include <BinaryData.h>

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <thread>
#include <vector>

namespace
{
using picturetest::makeImage;

struct Embedded
{
    const char* name;
    const char* data;
    int size;
};

const Embedded embeddedPictures[] = {
    { "crossfeed base", BinaryData::crossfeed_base_png, BinaryData::crossfeed_base_pngSize },
    { "crossfeed glow", BinaryData::crossfeed_glow_png, BinaryData::crossfeed_glow_pngSize },
    { "crossfeed shade", BinaryData::crossfeed_shade_png, BinaryData::crossfeed_shade_pngSize },
    { "wave 1", BinaryData::hero_wave_1_png, BinaryData::hero_wave_1_pngSize },
    { "wave 2", BinaryData::hero_wave_2_png, BinaryData::hero_wave_2_pngSize },
    { "wave 3", BinaryData::hero_wave_3_png, BinaryData::hero_wave_3_pngSize },
    { "wave 4", BinaryData::hero_wave_4_png, BinaryData::hero_wave_4_pngSize },
};

/** The number of pixels whose stored bytes differ, or -1 when format or size differ. */
int differingPixels (const juce::Image& a, const juce::Image& b)
{
    if (a.isValid() != b.isValid())
        return -1;
    if (! a.isValid())
        return 0;
    if (a.getFormat() != b.getFormat() || a.getBounds() != b.getBounds())
        return -1;
    const juce::Image::BitmapData da (a, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData db (b, juce::Image::BitmapData::readOnly);
    int differing = 0;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (std::memcmp (da.getPixelPointer (x, y), db.getPixelPointer (x, y), (size_t) da.pixelStride) != 0)
                ++differing;
    return differing;
}

juce::uint32 crc32 (const juce::uint8* data, size_t size, juce::uint32 crc = 0)
{
    crc = ~crc;
    for (size_t i = 0; i < size; ++i)
    {
        crc ^= data[i];
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

void appendBigEndian (juce::MemoryBlock& block, juce::uint32 value)
{
    const juce::uint8 bytes[] = { (juce::uint8) (value >> 24), (juce::uint8) (value >> 16), (juce::uint8) (value >> 8),
                                  (juce::uint8) value };
    block.append (bytes, 4);
}

void appendChunk (juce::MemoryBlock& png, const char* type, const juce::MemoryBlock& body)
{
    juce::MemoryBlock typed (type, 4);
    typed.append (body.getData(), body.getSize());
    appendBigEndian (png, (juce::uint32) body.getSize());
    png.append (typed.getData(), typed.getSize());
    appendBigEndian (png, crc32 (static_cast<const juce::uint8*> (typed.getData()), typed.getSize()));
}

int paethOf (int a, int b, int c)
{
    const auto p = a + b - c;
    const auto pa = std::abs (p - a), pb = std::abs (p - b), pc = std::abs (p - c);
    return pa <= pb && pa <= pc ? a : (pb <= pc ? b : c);
}

/** A PNG of raw 8-bit samples written by hand: row y uses filter filterOf (y); extra chunks (type, body)
    go before the image data, which is compressed at the given level and split over two IDAT chunks. */
juce::MemoryBlock handWrittenPng (int width, int height, int colourType, int channels,
                                  const std::vector<juce::uint8>& samples, const std::function<int (int)>& filterOf,
                                  int interlace = 0, const char* extraChunk = nullptr, int level = 6)
{
    const auto stride = width * channels;
    juce::MemoryBlock raw;
    std::vector<juce::uint8> zero ((size_t) stride, 0);
    for (int y = 0; y < height; ++y)
    {
        const auto filter = filterOf (y);
        const auto* row = samples.data() + (size_t) (y * stride);
        const auto* up = y > 0 ? row - stride : zero.data();
        std::vector<juce::uint8> out ((size_t) stride + 1);
        out[0] = (juce::uint8) filter;
        for (int i = 0; i < stride; ++i)
        {
            const int left = i >= channels ? row[i - channels] : 0;
            const int upLeft = i >= channels ? up[i - channels] : 0;
            const int predictor = filter == 1   ? left
                                  : filter == 2 ? up[i]
                                  : filter == 3 ? (left + up[i]) / 2
                                  : filter == 4 ? paethOf (left, up[i], upLeft)
                                                : 0;
            out[(size_t) i + 1] = (juce::uint8) (row[i] - predictor);
        }
        raw.append (out.data(), out.size());
    }

    juce::MemoryBlock compressed;
    {
        juce::MemoryOutputStream out (compressed, false);
        juce::GZIPCompressorOutputStream zip (out, level);
        zip.write (raw.getData(), raw.getSize());
        zip.flush();
    }

    juce::MemoryBlock png ("\x89PNG\r\n\x1a\n", 8);
    juce::MemoryBlock header;
    appendBigEndian (header, (juce::uint32) width);
    appendBigEndian (header, (juce::uint32) height);
    const juce::uint8 rest[] = { 8, (juce::uint8) colourType, 0, 0, (juce::uint8) interlace };
    header.append (rest, sizeof (rest));
    appendChunk (png, "IHDR", header);
    if (extraChunk != nullptr)
        appendChunk (png, extraChunk, juce::MemoryBlock ("comment", 7));
    const auto half = compressed.getSize() / 2;
    appendChunk (png, "IDAT", juce::MemoryBlock (compressed.getData(), half));
    appendChunk (
        png, "IDAT",
        juce::MemoryBlock (static_cast<const char*> (compressed.getData()) + half, compressed.getSize() - half));
    appendChunk (png, "IEND", {});
    return png;
}

std::vector<juce::uint8> samplesOf (int width, int height, int channels)
{
    std::vector<juce::uint8> samples ((size_t) (width * height * channels));
    juce::Random random (77);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < channels; ++c)
            {
                // Smooth ramps with some noise, and a few fully clear and fully opaque pixels.
                auto value = (x * 7 + y * 3 + c * 50 + random.nextInt (9)) & 255;
                if (c == 3 && x % 11 == 0)
                    value = (y % 2) * 255;
                samples[(size_t) ((y * width + x) * channels + c)] = (juce::uint8) value;
            }
    return samples;
}

/** The layers stacked over a picture of that size in one go, as the framework draws them. */
juce::Image stackedInOneGo (const CrossfeedImageBackground& background, int width, int height)
{
    juce::Image image (juce::Image::RGB, width, height, false);
    juce::Graphics g (image);
    g.fillAll (ThemeColours::backgroundDeep);
    g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
    for (const auto* layer : { &background.getBaseLayer(), &background.getGlowLayer(), &background.getShadeLayer() })
        g.drawImage (*layer, { 0.0f, 0.0f, (float) width, (float) height }, juce::RectanglePlacement::stretchToFit);
    return image;
}
} // namespace

TEST (EmbeddedPictureDecoding, EmbeddedPicturesDecodeAsTheFrameworkDecodesThem)
{
    for (const auto& picture : embeddedPictures)
    {
        EXPECT_TRUE (isPlainEmbeddedPng (picture.data, (size_t) picture.size)) << picture.name;
        const auto ours = decodeEmbeddedPicture (picture.data, (size_t) picture.size);
        const auto framework = juce::ImageFileFormat::loadFrom (picture.data, (size_t) picture.size);
        ASSERT_TRUE (ours.isValid()) << picture.name;
        EXPECT_EQ (differingPixels (ours, framework), 0) << picture.name;
        EXPECT_EQ ((bool) ours.getProperties()->getWithDefault ("originalImageHadAlpha", false),
                   framework.hasAlphaChannel())
            << picture.name;
    }
}

TEST (EmbeddedPictureDecoding, EveryRowFilterDecodesAsTheFrameworkDecodesIt)
{
    struct Case
    {
        const char* what;
        int colourType, channels;
        std::function<int (int)> filterOf;
    };
    const Case cases[] = {
        { "RGB, filters 0-4 in turn", 2, 3, [] (int y) { return y % 5; } },
        { "RGBA, filters 0-4 in turn", 6, 4, [] (int y) { return y % 5; } },
        { "RGBA, Paeth only", 6, 4, [] (int) { return 4; } },
        { "RGB, average only", 2, 3, [] (int) { return 3; } },
    };
    for (const auto& c : cases)
    {
        const auto png = handWrittenPng (37, 23, c.colourType, c.channels, samplesOf (37, 23, c.channels), c.filterOf);
        EXPECT_TRUE (isPlainEmbeddedPng (png.getData(), png.getSize())) << c.what;
        const auto ours = decodeEmbeddedPicture (png.getData(), png.getSize());
        const auto framework = juce::ImageFileFormat::loadFrom (png.getData(), png.getSize());
        ASSERT_TRUE (framework.isValid()) << c.what;
        EXPECT_EQ (differingPixels (ours, framework), 0) << c.what;
    }

    // What the framework writes (its own choice of filters).
    const auto written =
        picturetest::pngBytes (makeImage (juce::Image::ARGB, 64, 40,
                                          [] (int x, int y) {
                                              return juce::Colour ((juce::uint8) (x * 4), (juce::uint8) (y * 6),
                                                                   (juce::uint8) (x ^ y), (juce::uint8) (x * y));
                                          }));
    EXPECT_EQ (differingPixels (decodeEmbeddedPicture (written.getData(), written.getSize()),
                                juce::ImageFileFormat::loadFrom (written.getData(), written.getSize())),
               0);
}

TEST (EmbeddedPictureDecoding, EveryKindOfCompressedBlockInflatesAsTheFrameworkInflatesIt)
{
    struct Case
    {
        const char* what;
        int width, height, level;
        std::function<juce::uint8 (int index)> sample;
    };
    juce::Random random (5);
    std::vector<juce::uint8> noise (200 * 90 * 4);
    for (auto& value : noise)
        value = (juce::uint8) random.nextInt (256);
    const Case cases[] = {
        { "one pixel (fixed codes)", 1, 1, 6, [] (int) { return (juce::uint8) 200; } },
        { "a short ramp (fixed codes)", 9, 2, 9, [] (int i) { return (juce::uint8) i; } },
        { "noise, stored", 200, 90, 0, [&] (int i) { return noise[(size_t) i]; } },
        { "noise, fastest", 200, 90, 1, [&] (int i) { return noise[(size_t) i]; } },
        { "one colour (runs at distance 1)", 300, 80, 9, [] (int) { return (juce::uint8) 17; } },
        { "periods of 3, 5 and 7 bytes", 250, 70, 9,
          [] (int i) { return (juce::uint8) (i % 3 * 40 + i % 5 * 9 + i % 7); } },
        { "rows repeated far back", 400, 60, 9, [&] (int i) { return noise[(size_t) (i % (400 * 4 * 3))]; } },
        { "narrow, matches a hundred rows back", 20, 700, 9,
          [&] (int i) { return noise[(size_t) (i % (20 * 4 * 100))]; } },
        { "noise with long runs", 320, 100, 6,
          [&] (int i) { return (i / 97) % 3 == 0 ? (juce::uint8) 0 : noise[(size_t) (i % (int) noise.size())]; } },
    };
    for (const auto& c : cases)
    {
        std::vector<juce::uint8> samples ((size_t) (c.width * c.height * 4));
        for (size_t i = 0; i < samples.size(); ++i)
            samples[i] = c.sample ((int) i);
        const auto png = handWrittenPng (
            c.width, c.height, 6, 4, samples, [] (int) { return 0; }, 0, nullptr, c.level);
        ASSERT_TRUE (isPlainEmbeddedPng (png.getData(), png.getSize())) << c.what;
        const auto framework = juce::ImageFileFormat::loadFrom (png.getData(), png.getSize());
        ASSERT_TRUE (framework.isValid()) << c.what;
        EXPECT_EQ (differingPixels (decodeEmbeddedPicture (png.getData(), png.getSize()), framework), 0) << c.what;

        // Stored a row at a time and seven at a time through the reader's window: the same pixels.
        for (const auto rowsPerStore : { 1, 7 })
        {
            EmbeddedPngRows rows (png.getData(), png.getSize());
            auto picture = rows.createPicture();
            {
                const juce::Image::BitmapData pixels (picture, juce::Image::BitmapData::writeOnly);
                for (int y = 0; y < c.height; y += rowsPerStore)
                    ASSERT_TRUE (rows.storeNextRows (pixels, juce::jmin (rowsPerStore, c.height - y))) << c.what;
                EXPECT_FALSE (rows.storeNextRows (pixels, 1)) << c.what; // no rows left
            }
            EXPECT_EQ (differingPixels (picture, framework), 0) << c.what << ", " << rowsPerStore << " at a time";
        }

        // Read a row at a time, and all at once, into one buffer: the same rows.
        for (const auto rowsPerRead : { 1, c.height })
        {
            EmbeddedPngRows rows (png.getData(), png.getSize());
            const auto stride = (size_t) rows.getRowBytes() + 1;
            std::vector<juce::uint8> buffer (stride * (size_t) c.height);
            for (int y = 0; y < c.height; y += rowsPerRead)
                ASSERT_TRUE (rows.readRows (buffer.data() + stride * (size_t) y, juce::jmin (rowsPerRead, c.height - y),
                                            y > 0 ? buffer.data() + stride * (size_t) (y - 1) : nullptr))
                    << c.what;
            for (int y = 0; y < c.height; ++y)
                EXPECT_EQ (std::memcmp (buffer.data() + stride * (size_t) y + 1,
                                        samples.data() + (stride - 1) * (size_t) y, stride - 1),
                           0)
                    << c.what << ", row " << y;
        }
    }
}

TEST (EmbeddedPictureDecoding, RowsThatDoNotFollowThePreviousReadAreRefused)
{
    const auto png = handWrittenPng (20, 10, 2, 3, samplesOf (20, 10, 3), [] (int) { return 0; });
    EmbeddedPngRows rows (png.getData(), png.getSize());
    const auto stride = (size_t) rows.getRowBytes() + 1;
    std::vector<juce::uint8> buffer (stride * 10);
    ASSERT_TRUE (rows.readRows (buffer.data(), 2, nullptr));
    EXPECT_FALSE (rows.readRows (buffer.data() + stride * 3, 2, buffer.data() + stride));

    // Data that ends after 32 of the 64 rows its header gives, stored and compressed.
    for (const auto level : { 0, 6 })
    {
        auto cut = handWrittenPng (
            64, 32, 2, 3, samplesOf (64, 32, 3), [] (int) { return 0; }, 0, nullptr, level);
        static_cast<juce::uint8*> (cut.getData())[23] = 64; // the header's height, low byte
        EmbeddedPngRows partial (cut.getData(), cut.getSize());
        ASSERT_EQ (partial.getHeight(), 64);
        const auto rowStride = (size_t) partial.getRowBytes() + 1;
        std::vector<juce::uint8> all (rowStride * 64);
        EXPECT_TRUE (partial.readRows (all.data(), 32, nullptr)) << level;
        EXPECT_FALSE (partial.readRows (all.data() + rowStride * 32, 32, all.data() + rowStride * 31)) << level;
    }
}

TEST (EmbeddedPictureDecoding, OtherPicturesGoToTheFramework)
{
    struct Case
    {
        const char* what;
        juce::MemoryBlock data;
    };
    const auto rgb = samplesOf (16, 12, 3);
    const auto grey = samplesOf (16, 12, 1);
    auto truncated = handWrittenPng (16, 12, 2, 3, rgb, [] (int) { return 1; });
    truncated.setSize (truncated.getSize() - 40);
    const Case cases[] = {
        { "grey", handWrittenPng (16, 12, 0, 1, grey, [] (int) { return 2; }) },
        { "with a text chunk", handWrittenPng (
                                   16, 12, 2, 3, rgb, [] (int) { return 1; }, 0, "tEXt") },
        { "not a PNG", juce::MemoryBlock ("GIF89a and so on", 16) },
    };
    for (const auto& c : cases)
    {
        EXPECT_FALSE (isPlainEmbeddedPng (c.data.getData(), c.data.getSize())) << c.what;
        EXPECT_EQ (differingPixels (decodeEmbeddedPicture (c.data.getData(), c.data.getSize()),
                                    juce::ImageFileFormat::loadFrom (c.data.getData(), c.data.getSize())),
                   0)
            << c.what;
    }

    // Not read here either (the framework's reading of these broken samples is not compared).
    const auto interlaced = handWrittenPng (
        16, 12, 2, 3, rgb, [] (int) { return 0; }, 1);
    EXPECT_FALSE (isPlainEmbeddedPng (interlaced.getData(), interlaced.getSize()));
    EXPECT_FALSE (isPlainEmbeddedPng (truncated.getData(), truncated.getSize()));
    EXPECT_FALSE (decodeEmbeddedPicture (nullptr, 0).isValid());
}

TEST (ImageRecolouring, LevelsAdjustedInBandsOnSeveralThreadsEqualTheWholeAdjustment)
{
    struct Case
    {
        const char* what;
        juce::Image picture;
        float brightnessGain, alphaGain;
    };
    const Case cases[] = {
        { "base", decodeEmbeddedPicture (BinaryData::crossfeed_base_png, BinaryData::crossfeed_base_pngSize), 1.28f,
          1.0f },
        { "glow", decodeEmbeddedPicture (BinaryData::crossfeed_glow_png, BinaryData::crossfeed_glow_pngSize), 1.35f,
          1.2f },
        { "shade", decodeEmbeddedPicture (BinaryData::crossfeed_shade_png, BinaryData::crossfeed_shade_pngSize), 1.0f,
          1.62f },
        { "odd size, alpha only",
          makeImage (juce::Image::ARGB, 131, 77,
                     [] (int x, int y)
                     { return juce::Colour ((juce::uint8) x, (juce::uint8) y, 90, (juce::uint8) (x + y)); }),
          1.0f, 0.7f },
    };
    for (const auto& c : cases)
    {
        const auto whole = adjustImageLevels (c.picture, c.brightnessGain, c.alphaGain);
        auto banded = c.picture.createCopy();
        {
            const juce::Image::BitmapData pixels (banded, juce::Image::BitmapData::readWrite);
            const int bands = 5;
            std::vector<std::thread> threads;
            for (int band = 0; band < bands; ++band)
                threads.emplace_back (
                    [&, band]
                    {
                        adjustImageLevelsInPlace (pixels, pixels.height * band / bands,
                                                  pixels.height * (band + 1) / bands, c.brightnessGain, c.alphaGain);
                    });
            for (auto& thread : threads)
                thread.join();
        }
        EXPECT_EQ (differingPixels (banded, whole), 0) << c.what;
    }

    // Rows outside the range are left alone.
    auto partly = cases[0].picture.createCopy();
    {
        const juce::Image::BitmapData pixels (partly, juce::Image::BitmapData::readWrite);
        adjustImageLevelsInPlace (pixels, 10, 20, 1.28f, 1.0f);
    }
    EXPECT_EQ (partly.getPixelAt (700, 9), cases[0].picture.getPixelAt (700, 9));
    EXPECT_EQ (partly.getPixelAt (700, 20), cases[0].picture.getPixelAt (700, 20));
}

TEST (CrossfeedImageBackground, PreparedPicturesEqualTheFrameworksDecodingAndTheWholeAdjustment)
{
    CrossfeedImageBackground::releaseKeptPictures();
    juce::ImageCache::releaseUnusedImages();
    CrossfeedImageBackground::preparePicturesInBackground();
    CrossfeedImageBackground::preparePicturesInBackground(); // a second call while under way changes nothing

    CrossfeedImageBackground background;
    struct Case
    {
        const char* what;
        const char* data;
        int size;
        const juce::Image &decoded, &adjusted;
        float brightnessGain, alphaGain;
    };
    const Case cases[] = {
        { "base", BinaryData::crossfeed_base_png, BinaryData::crossfeed_base_pngSize, background.getBaseImage(),
          background.getBrightBaseImage(), 1.28f, 1.0f },
        { "glow", BinaryData::crossfeed_glow_png, BinaryData::crossfeed_glow_pngSize, background.getGlowImage(),
          background.getBrightGlowImage(), 1.35f, 1.2f },
        { "shade", BinaryData::crossfeed_shade_png, BinaryData::crossfeed_shade_pngSize, background.getShadeImage(),
          background.getAdjustedShadeImage(), 1.0f, 1.62f },
    };
    for (const auto& c : cases)
    {
        const auto framework = juce::ImageFileFormat::loadFrom (c.data, (size_t) c.size);
        EXPECT_EQ (differingPixels (c.decoded, framework), 0) << c.what;
        EXPECT_EQ (differingPixels (c.adjusted, adjustImageLevels (framework, c.brightnessGain, c.alphaGain)), 0)
            << c.what;
        EXPECT_EQ (juce::ImageCache::getFromMemory (c.data, c.size), c.decoded)
            << c.what << ": shared through the cache";
    }
    EXPECT_TRUE (picturetest::waitForImageWorkers());
}

TEST (CrossfeedImageBackground, StackedInBandsEqualsStackingInOneGo)
{
    CrossfeedImageBackground background;
    for (const auto& size : { juce::Point<int> (800, 600), juce::Point<int> (532, 400), juce::Point<int> (391, 283),
                              juce::Point<int> (1703, 97), juce::Point<int> (1200, 1300), juce::Point<int> (61, 40) })
    {
        background.rebuildComposite ({ 0, 0, size.x, size.y });
        EXPECT_EQ (differingPixels (background.getComposite(), stackedInOneGo (background, size.x, size.y)), 0)
            << size.toString();
    }
}

TEST (CrossfeedImageBackground, ANewProcessorStartsPreparingThePictures)
{
    CrossfeedImageBackground::releaseKeptPictures();
    auto& owner = WorkerThreadOwner::getInstance();
    const auto launched = owner.getNumLaunched();
    {
        auto processor = testsupport::makeProcessor();
        EXPECT_GT (owner.getNumLaunched(), launched);
        CrossfeedImageBackground background; // takes what the workers have done and does the rest
        EXPECT_TRUE (background.getBrightBaseImage().isValid());
        EXPECT_TRUE (background.getAdjustedShadeImage().isValid());
    }

    // Stopped before they are done (the processor goes at once), the workers leave the rest to the
    // next background.
    CrossfeedImageBackground::releaseKeptPictures();
    testsupport::makeProcessor().reset();
    EXPECT_EQ (owner.getNumRunning(), 0);
    CrossfeedImageBackground background;
    EXPECT_EQ (
        differingPixels (background.getBrightGlowImage(), adjustImageLevels (background.getGlowImage(), 1.35f, 1.2f)),
        0);
}
