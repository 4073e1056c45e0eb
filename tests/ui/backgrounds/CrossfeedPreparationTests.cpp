/*
 * Checks that the crossfeed pictures reach the screen with the right pixels, whichever route
 * decodes, recolours or stacks them. Each route is compared byte for byte with a plain reference:
 * JUCE's own PNG loader, one adjustment of the whole image, or the three layers drawn one after
 * another. The decode counter, the worker owner, the image cache and the kept pictures are shared
 * by the whole process, so tests that depend on them first release what is held or note the
 * counters, and then look at the change.
 */
#include "PictureTestSupport.h"
#include "PreparedProcessor.h"
#include "TestSupport.h"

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

// Points into the binary data built into the program and owns nothing, so copying a row into a
// test's own table copies two pointers and a size.
struct Embedded
{
    const char* name;
    const char* data;
    int size;
};

// The order matters: the size and format table of the first test picks its rows from here by
// index, 0 for the base up to 6 for the fourth wave.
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
    // Two invalid images count as equal further down, so a caller that needs a real picture has to
    // check its validity itself.
    if (a.isValid() != b.isValid())
        return -1;
    if (! a.isValid())
        return 0;
    // This has to come before the pixel loop, which takes the size and the pixel stride of a and
    // uses them to read b as well.
    if (a.getFormat() != b.getFormat() || a.getBounds() != b.getBounds())
        return -1;
    const juce::Image::BitmapData da (a, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData db (b, juce::Image::BitmapData::readOnly);
    int differing = 0;
    // The stored bytes are compared rather than the colours from getPixelAt, because JUCE keeps
    // ARGB pixels premultiplied and turning them back into plain colours can round two different
    // pixels to the same value.
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (std::memcmp (da.getPixelPointer (x, y), db.getPixelPointer (x, y), (size_t) da.pixelStride) != 0)
                ++differing;
    return differing;
}

// Reflected CRC-32, one bit at a time. The value is inverted on entry and again on return, so a
// result can be handed back in as crc to carry on over the bytes that follow; with no bytes the
// crc comes back unchanged.
juce::uint32 crc32 (const juce::uint8* data, size_t size, juce::uint32 crc = 0)
{
    crc = ~crc;
    for (size_t i = 0; i < size; ++i)
    {
        crc ^= data[i];
        // Subtracting the low bit from zero gives a mask of all ones or all zeros, which applies
        // the polynomial without a branch. A crc of 1 becomes 0xedb88320, while a crc of 2 just
        // shifts down to 1.
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

/** The PNG with the chunk that starts at offset (its length field) given the checksum of what it holds now. */
void redoChecksum (juce::MemoryBlock& png, size_t offset)
{
    // A chunk is a four-byte length, a four-byte type, the data and a four-byte checksum. The
    // whole chunk must lie inside the block, since the length found at offset is used as it
    // stands.
    auto* bytes = static_cast<juce::uint8*> (png.getData());
    const auto length = (size_t) juce::ByteOrder::bigEndianInt (bytes + offset);
    // The checksum covers the type and the data but not the length field: for 13 bytes of data it
    // runs over 17 bytes from offset + 4 and is stored at offset + 21.
    const auto crc = crc32 (bytes + offset + 4, length + 4);
    for (int i = 0; i < 4; ++i)
        bytes[offset + 8 + length + (size_t) i] = (juce::uint8) (crc >> (24 - 8 * i));
}

/** The offset of the first chunk of that type (its length field). */
size_t chunkOffset (const juce::MemoryBlock& png, const char* type)
{
    const auto* bytes = static_cast<const juce::uint8*> (png.getData());
    // Chunks start after the eight-byte signature, and 12 is what a chunk takes besides its data.
    // A first chunk with 13 bytes of data therefore leads from offset 8 to 33. The loop condition
    // keeps the length and type reads inside the block.
    for (size_t offset = 8; offset + 12 <= png.getSize();)
    {
        if (std::memcmp (bytes + offset + 4, type, 4) == 0)
            return offset;
        offset += (size_t) juce::ByteOrder::bigEndianInt (bytes + offset) + 12;
    }
    // Zero can't be mistaken for a chunk, as the first one starts at 8.
    return 0;
}

/** The layers stacked over a picture of that size in one go, as the framework draws them. */
juce::Image stackedInOneGo (const CrossfeedImageBackground& background, int width, int height)
{
    // The image is created without being cleared, so the fill below has to cover it before the
    // translucent layers are blended on top.
    juce::Image image (juce::Image::RGB, width, height, false);
    juce::Graphics g (image);
    g.fillAll (ThemeColours::backgroundDeep);
    g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
    // The order is part of the result: the glow lies over the base and the shade over both.
    for (const auto* layer : { &background.getBaseLayer(), &background.getGlowLayer(), &background.getShadeLayer() })
        g.drawImage (*layer, { 0.0f, 0.0f, (float) width, (float) height }, juce::RectanglePlacement::stretchToFit);
    return image;
}
} // namespace

TEST (EmbeddedPictureDecoding, EmbeddedPicturesDecodeWithTheirSizeAndFormat)
{
    struct Case
    {
        Embedded picture;
        int width, height;
        juce::Image::PixelFormat format;
    };
    const Case cases[] = {
        { embeddedPictures[0], 1520, 1354, juce::Image::RGB },  { embeddedPictures[1], 1520, 1354, juce::Image::ARGB },
        { embeddedPictures[2], 1520, 1354, juce::Image::ARGB }, { embeddedPictures[3], 3510, 477, juce::Image::ARGB },
        { embeddedPictures[4], 2688, 721, juce::Image::ARGB },  { embeddedPictures[5], 2688, 752, juce::Image::ARGB },
        { embeddedPictures[6], 3038, 1248, juce::Image::ARGB },
    };
    for (const auto& c : cases)
    {
        // Earlier tests may have decoded pictures already, so the count is read just before the
        // call and the test looks for a rise of exactly one.
        const auto decodes = getNumEmbeddedPictureDecodes();
        const auto picture = decodeEmbeddedPicture (c.picture.data, (size_t) c.picture.size);
        EXPECT_EQ (getNumEmbeddedPictureDecodes(), decodes + 1) << c.picture.name;
        // Stops here on a failed decode, because the pixel comparison below would report no
        // difference if both decoders gave an invalid image.
        ASSERT_TRUE (picture.isValid()) << c.picture.name;
        EXPECT_EQ (picture.getBounds(), juce::Rectangle<int> (c.width, c.height)) << c.picture.name;
        EXPECT_EQ (picture.getFormat(), c.format) << c.picture.name;
        EXPECT_EQ (differingPixels (picture, juce::ImageFileFormat::loadFrom (c.picture.data, (size_t) c.picture.size)),
                   0)
            << c.picture.name;
    }
}

TEST (EmbeddedPictureDecoding, ADamagedPictureDecodesAsAnEmptyImage)
{
    const auto whole =
        picturetest::pngBytes (makeImage (juce::Image::ARGB, 64, 40,
                                          [] (int x, int y) {
                                              return juce::Colour ((juce::uint8) (x * 4), (juce::uint8) (y * 6),
                                                                   (juce::uint8) (x ^ y), (juce::uint8) (x * y));
                                          }));
    // The undamaged bytes must decode, or the failures expected below would say nothing about the
    // damage.
    ASSERT_TRUE (decodeEmbeddedPicture (whole.getData(), whole.getSize()).isValid());
    const auto header = chunkOffset (whole, "IHDR"), data = chunkOffset (whole, "IDAT");
    // A missing IDAT chunk gives offset 0, which is not greater than the header's offset, so this
    // also stops the test before the offsets are used.
    ASSERT_GT (data, header);
    const auto dataLength =
        (size_t) juce::ByteOrder::bigEndianInt (static_cast<const juce::uint8*> (whole.getData()) + data);

    struct Case
    {
        const char* what;
        std::function<void (juce::MemoryBlock&)> damage;
    };
    // The XOR with a value other than zero is sure to change the byte, whatever it held.
    const auto flip = [] (juce::MemoryBlock& png, size_t at) { static_cast<juce::uint8*> (png.getData())[at] ^= 0x5a; };
    const Case cases[] = {
        { "empty", [] (juce::MemoryBlock& png) { png.setSize (0); } },
        { "not a PNG", [] (juce::MemoryBlock& png) { png = juce::MemoryBlock ("GIF89a and so on", 16); } },
        { "the signature alone", [] (juce::MemoryBlock& png) { png.setSize (8); } },
        { "cut in the header", [] (juce::MemoryBlock& png) { png.setSize (20); } },
        { "cut in the image data", [=] (juce::MemoryBlock& png) { png.setSize (data + 8 + dataLength / 2); } },
        { "cut after the image data", [=] (juce::MemoryBlock& png) { png.setSize (data + 8 + dataLength); } },
        { "a byte of the image data changed", [=] (juce::MemoryBlock& png) { flip (png, data + 8 + dataLength / 3); } },
        { "the compressed data broken under a right checksum",
          [=] (juce::MemoryBlock& png)
          {
              // Starts at 2 to leave the two-byte zlib header intact, then changes bytes 2, 9, 16
              // and so on, so the damage lies in the compressed stream itself.
              for (size_t i = 2; i < dataLength; i += 7)
                  flip (png, data + 8 + i);
              // Without a fresh checksum the chunk could be refused for its checksum alone, and
              // the broken stream would not be put to the test.
              redoChecksum (png, data);
          } },
        { "a width of two thousand million",
          [=] (juce::MemoryBlock& png)
          {
              // The width is the first field of the header's data, stored with its top byte first.
              // Its 64 is 00 00 00 40 and becomes 7f 00 00 40, which is 2130706496.
              static_cast<juce::uint8*> (png.getData())[header + 8] = 0x7f;
              redoChecksum (png, header);
          } },
    };
    for (const auto& c : cases)
    {
        // Every case damages its own copy, so the offsets worked out from the whole picture hold
        // for each of them.
        auto damaged = whole;
        c.damage (damaged);
        EXPECT_FALSE (decodeEmbeddedPicture (damaged.getData(), damaged.getSize()).isValid()) << c.what;
    }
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
    // The gains of the first three rows are the ones the prepared pictures are checked against
    // further down. The last row has sides that don't divide evenly into the bands.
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
        // Copies of a juce::Image share their pixels, so without createCopy the recolouring would
        // also change the picture in the table, which is used again after the loop.
        auto banded = c.picture.createCopy();
        {
            const juce::Image::BitmapData pixels (banded, juce::Image::BitmapData::readWrite);
            const int bands = 5;
            std::vector<std::thread> threads;
            for (int band = 0; band < bands; ++band)
                threads.emplace_back (
                    [&, band]
                    {
                        // Neighbouring bands share their boundary, so the rows are covered once
                        // with no gap: 77 rows split at 0, 15, 30, 46, 61 and 77. The local
                        // variable pixels doesn't hide the namespace, as variables are ignored
                        // when the name before :: is looked up.
                        pixels::recolourRows (pixels, pixels.height * band / bands, pixels.height * (band + 1) / bands,
                                              levelAdjustment (pixels.pixelFormat, c.brightnessGain, c.alphaGain));
                    });
            // The threads hold references to the pixel access and to the case, so they must have
            // ended before this scope closes.
            for (auto& thread : threads)
                thread.join();
        }
        EXPECT_EQ (differingPixels (banded, whole), 0) << c.what;
    }

    // Rows outside the range are left alone.
    auto partly = cases[0].picture.createCopy();
    {
        const juce::Image::BitmapData pixels (partly, juce::Image::BitmapData::readWrite);
        pixels::recolourRows (pixels, 10, 20, levelAdjustment (pixels.pixelFormat, 1.28f, 1.0f));
    }
    // The range is half open: with 10 to 20, row 9 lies just before it and row 20 is the first one
    // after it.
    EXPECT_EQ (partly.getPixelAt (700, 9), cases[0].picture.getPixelAt (700, 9));
    EXPECT_EQ (partly.getPixelAt (700, 20), cases[0].picture.getPixelAt (700, 20));
}

TEST (CrossfeedImageBackground, PreparedPicturesEqualTheFrameworksDecodingAndTheWholeAdjustment)
{
    // The kept pictures go first, because the image cache gives up just those images that nobody
    // else refers to.
    CrossfeedImageBackground::releaseKeptPictures();
    juce::ImageCache::releaseUnusedImages();
    CrossfeedImageBackground::preparePicturesInBackground();
    CrossfeedImageBackground::preparePicturesInBackground(); // a second call while under way changes nothing

    // Built while the preparation may still be under way; the pictures have to be complete however
    // far the workers have come. It also outlives the table below, whose references are bound to
    // what its getters return.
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
        // Images compare equal when they share the same pixel data, not when their contents match,
        // so a second decode of the same bytes would fail here.
        EXPECT_EQ (juce::ImageCache::getFromMemory (c.data, c.size), c.decoded)
            << c.what << ": shared through the cache";
    }
    EXPECT_TRUE (picturetest::waitForImageWorkers());
}

TEST (CrossfeedImageBackground, StackedInBandsEqualsStackingInOneGo)
{
    CrossfeedImageBackground background;
    // The embedded pictures are 1520 by 1354, so these sizes shrink both sides, stretch one while
    // squeezing the other, or leave just a few rows. The composite has to be RGB like the
    // reference, as another format counts as a difference.
    for (const auto& size : { juce::Point<int> (800, 600), juce::Point<int> (532, 400), juce::Point<int> (391, 283),
                              juce::Point<int> (1703, 97), juce::Point<int> (1200, 1300), juce::Point<int> (61, 40) })
    {
        background.rebuildComposite ({ 0, 0, size.x, size.y });
        EXPECT_EQ (differingPixels (background.getComposite(), stackedInOneGo (background, size.x, size.y)), 0)
            << size.toString();
    }
}

TEST (CrossfeedImageBackground, AProcessorMadeAndDestroyedDecodesNoPictureAndStartsNoWorker)
{
    CrossfeedImageBackground::releaseKeptPictures();
    auto& owner = WorkerThreadOwner::getInstance();
    const auto launched = owner.getNumLaunched();
    const auto decodes = getNumEmbeddedPictureDecodes();
    // One processor is destroyed at once and the next is looked at while it lives and again after
    // its end, so work started by a constructor or a destructor would show in the counters.
    testsupport::makeProcessor().reset();
    {
        const auto processor = testsupport::makeProcessor();
        EXPECT_EQ (owner.getNumLaunched(), launched);
        EXPECT_EQ (getNumEmbeddedPictureDecodes(), decodes);
    }
    EXPECT_EQ (owner.getNumLaunched(), launched);
    EXPECT_EQ (getNumEmbeddedPictureDecodes(), decodes);

    // The first background that shows them decodes the three pictures, once.
    {
        CrossfeedImageBackground background;
        EXPECT_TRUE (background.getBrightBaseImage().isValid());
        EXPECT_TRUE (background.getAdjustedShadeImage().isValid());
        CrossfeedImageBackground another;
        // Read after the second background exists: three decodes for base, glow and shade, and
        // none added by the second.
        EXPECT_EQ (getNumEmbeddedPictureDecodes(), decodes + 3);
    }
}

TEST (CrossfeedImageBackground, WorkersStoppedBeforeTheyAreDoneLeaveTheRestToTheBackground)
{
    CrossfeedImageBackground::releaseKeptPictures();
    juce::ImageCache::releaseUnusedImages();
    CrossfeedImageBackground::preparePicturesInBackground();
    // How much the workers have finished by now depends on timing, anything from nothing to the
    // lot, and the check below must hold in each case.
    WorkerThreadOwner::getInstance().cancelAndJoinAll();
    EXPECT_EQ (WorkerThreadOwner::getInstance().getNumRunning(), 0);
    CrossfeedImageBackground background;
    EXPECT_EQ (
        differingPixels (background.getBrightGlowImage(), adjustImageLevels (background.getGlowImage(), 1.35f, 1.2f)),
        0);
}
