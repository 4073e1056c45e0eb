
/*
 * Recolours small made-up pictures through a colour map and compares the result with the same map
 * applied one pixel at a time through getPixelAt and setPixelAt. The tests start from a generated
 * source, recolour a copy of it and keep the source unchanged to build the expected picture from.
 * Between them they cover whole pictures, bands of rows, ranges past the edges, an early stop and
 * an empty map. The last two tests stand apart: one reads colours at a fixed step, the other
 * stores straight RGBA samples as premultiplied pixels.
 */
#include "ui/pixels/PictureSamples.h"
#include "ui/pixels/Recolour.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace recolourtest
{
/** A picture of few colours in runs (as the pictures repeat theirs), some of them translucent. */
juce::Image pictureOf (juce::Image::PixelFormat format, int width, int height)
{
    juce::Image picture (format, width, height, true);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            // The shade lies in 0 to 10 and holds for three pixels: at x = 6, y = 2 it is (2 + 14)
            // % 11 = 5, which gives red 115, green 155, blue 0 and alpha 155. Alpha never falls
            // below 55, so no pixel is clear and loses its colour when premultiplied.
            const auto shade = (x / 3 + y * 7) % 11;
            picture.setPixelAt (x, y,
                                juce::Colour ((juce::uint8) (shade * 23), (juce::uint8) (200 - shade * 9),
                                              (juce::uint8) (x % 2 * 120), (juce::uint8) (255 - shade * 20)));
        }
    return picture;
}

/** Swaps red and blue, and keeps the pixels whose green is above 150. */
const auto swapRedAndBlue = [] (juce::Colour colour) -> std::optional<juce::Colour>
{
    // An empty answer means that the pixel stays as it is stored; it does not mean a clear colour.
    if (colour.getGreen() > 150)
        return {};
    return juce::Colour (colour.getBlue(), colour.getGreen(), colour.getRed(), colour.getAlpha());
};

/** The picture with the map applied pixel by pixel to the rows [firstRow, endRow). */
juce::Image mappedOneByOne (const juce::Image& source, int firstRow, int endRow)
{
    // A plain copy of a juce::Image shares its pixels, so without createCopy the writes would
    // change the source while it is being read. The rows are not clamped here; callers pass a
    // range inside the picture.
    auto expected = source.createCopy();
    for (int y = firstRow; y < endRow; ++y)
        for (int x = 0; x < source.getWidth(); ++x)
            if (const auto colour = swapRedAndBlue (source.getPixelAt (x, y)))
                expected.setPixelAt (x, y, *colour);
    return expected;
}

bool samePixels (const juce::Image& a, const juce::Image& b)
{
    // Only a's size is walked, so both pictures must have the same size for the answer to mean
    // anything.
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                return false;
    return true;
}
} // namespace recolourtest

TEST (Recolour, RowsTakeTheMapsAnswerForEveryPixel)
{
    struct Case
    {
        const char* what;
        juce::Image::PixelFormat format;
        int width, height, firstRow, endRow;
    };
    const Case cases[] = {
        { "ARGB, whole", juce::Image::ARGB, 97, 41, 0, 41 },
        { "RGB, whole", juce::Image::RGB, 97, 41, 0, 41 },
        { "ARGB, a band", juce::Image::ARGB, 64, 30, 7, 19 },
        { "RGB, a band", juce::Image::RGB, 64, 30, 7, 19 },
        { "rows past the edges", juce::Image::ARGB, 20, 10, -5, 50 },
        { "no rows", juce::Image::ARGB, 20, 10, 6, 6 },
        { "one pixel", juce::Image::RGB, 1, 1, 0, 1 },
    };
    for (const auto& c : cases)
    {
        const auto source = recolourtest::pictureOf (c.format, c.width, c.height);
        auto picture = source.createCopy();
        {
            // The block ends the bitmap's access to the pixels before the picture is read again
            // for the comparison.
            const juce::Image::BitmapData bitmap (picture, juce::Image::BitmapData::readWrite);
            EXPECT_TRUE (pixels::recolourRows (bitmap, c.firstRow, c.endRow, recolourtest::swapRedAndBlue)) << c.what;
        }
        // The expected rows are clamped here because mappedOneByOne does not do it: -5 to 50 on a
        // picture 10 rows high becomes 0 to 10. The empty range 6 to 6 changes nothing, yet
        // recolourRows still has to return true for it.
        const auto expected =
            recolourtest::mappedOneByOne (source, juce::jmax (0, c.firstRow), juce::jmin (c.height, c.endRow));
        EXPECT_TRUE (recolourtest::samePixels (picture, expected)) << c.what;
    }
}

TEST (Recolour, ASingleChannelPictureTakesTheMapsAlpha)
{
    const auto source = recolourtest::pictureOf (juce::Image::SingleChannel, 33, 20);
    // A single-channel picture stores alpha alone, so swapping red and blue would show nothing;
    // this map changes the alpha instead. It always returns a colour, which is why its answer can
    // be dereferenced unchecked below.
    const auto halved = [] (juce::Colour colour) -> std::optional<juce::Colour>
    { return colour.withMultipliedAlpha (0.5f); };
    auto picture = source.createCopy(), expected = source.createCopy();
    EXPECT_TRUE (pixels::recolour (picture, halved));
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 33; ++x)
            expected.setPixelAt (x, y, *halved (source.getPixelAt (x, y)));
    EXPECT_TRUE (recolourtest::samePixels (picture, expected));
    // Rules out a pass in which the map had no effect and both pictures simply stayed as they
    // were.
    EXPECT_FALSE (recolourtest::samePixels (picture, source));
}

// Bands of a picture recoloured in turn, one reaching past each edge, make the whole picture recoloured; rows no
// band holds stay.
TEST (Recolour, BandsTogetherMakeTheWholeRecolouredPicture)
{
    for (const auto format : { juce::Image::ARGB, juce::Image::RGB })
    {
        const auto source = recolourtest::pictureOf (format, 37, 23);
        auto picture = source.createCopy();
        {
            const pixels::BandedRecolour bands (picture);
            // With 23 rows, the bands come down to rows 0 to 5, 6 to 14 and 19 to 22. Rows 15 to
            // 18 belong to no band and must keep the source's pixels.
            for (const auto& [first, end] : { std::pair { -4, 6 }, std::pair { 6, 15 }, std::pair { 19, 40 } })
                EXPECT_TRUE (bands.recolourRows (first, end, recolourtest::swapRedAndBlue));
        }
        const auto top = recolourtest::mappedOneByOne (source, 0, 15);
        auto expected = recolourtest::mappedOneByOne (source, 19, 23);
        // Drawing blends translucent pixels with what lies beneath, so the upper 15 rows are
        // cleared first; otherwise top's colours would mix with the source's. Rows 15 to 18 are
        // left as createCopy took them.
        expected.clear ({ 0, 0, 37, 15 });
        juce::Graphics (expected).drawImage (top, 0, 0, 37, 15, 0, 0, 37, 15);
        EXPECT_TRUE (recolourtest::samePixels (picture, expected)) << (format == juce::Image::RGB ? "RGB" : "ARGB");
    }
}

TEST (Recolour, AStopRequestEndsThePassAndAnEmptyMapWritesNothing)
{
    const auto source = recolourtest::pictureOf (juce::Image::ARGB, 40, 12);
    auto picture = source.createCopy();
    int rowsAsked = 0;
    // The stop request is asked before each row: three answers of false let rows 0 to 2 through,
    // and the fourth call returns true and ends the pass. The result is then false, and the rows
    // already recoloured stay so.
    EXPECT_FALSE (pixels::recolour (picture, recolourtest::swapRedAndBlue, [&] { return ++rowsAsked > 3; }));
    EXPECT_EQ (rowsAsked, 4);
    EXPECT_TRUE (recolourtest::samePixels (picture, recolourtest::mappedOneByOne (source, 0, 3)));

    // The same through a std::function, and an empty one.
    using ColourMap = std::function<std::optional<juce::Colour> (juce::Colour)>;
    auto throughFunction = source.createCopy();
    EXPECT_TRUE (pixels::recolour (throughFunction, ColourMap (recolourtest::swapRedAndBlue)));
    EXPECT_TRUE (recolourtest::samePixels (throughFunction, recolourtest::mappedOneByOne (source, 0, 12)));
    auto untouched = source.createCopy();
    // Calling an empty std::function would throw std::bad_function_call, so recolour has to notice
    // it before mapping a pixel. It still reports a finished pass.
    EXPECT_TRUE (pixels::recolour (untouched, ColourMap()));
    EXPECT_TRUE (recolourtest::samePixels (untouched, source));
}

TEST (Recolour, SampledColoursComeEveryStepPixelsRowByRow)
{
    const auto picture = recolourtest::pictureOf (juce::Image::ARGB, 10, 7);
    std::vector<juce::Colour> seen;
    pixels::forEachSampledColour (picture, 4, [&] (juce::Colour colour) { seen.push_back (colour); });
    // A step of 4 over 10 x 7 pixels takes columns 0, 4 and 8 of rows 0 and 4, six colours in all.
    // Comparing vectors checks their order too.
    const std::vector<juce::Colour> expected { picture.getPixelAt (0, 0), picture.getPixelAt (4, 0),
                                               picture.getPixelAt (8, 0), picture.getPixelAt (0, 4),
                                               picture.getPixelAt (4, 4), picture.getPixelAt (8, 4) };
    EXPECT_EQ (seen, expected);
}

TEST (PictureSamples, StoredSamplesArePremultipliedAsTheFrameworksDecoderStoresThem)
{
    // Every alpha with a few colours, each as straight R G B A samples.
    constexpr int width = 256, height = 3;
    std::vector<juce::uint8> samples ((size_t) (width * height * 4));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            auto* s = samples.data() + (size_t) ((y * width + x) * 4);
            s[0] = (juce::uint8) (255 - x);
            // The cast keeps the value modulo 256: x = 100, y = 1 gives 750, stored as 238. Alpha
            // is x itself, so each row runs through 0 to 255.
            s[1] = (juce::uint8) (x * 7 + y * 50);
            s[2] = (juce::uint8) (y * 120);
            s[3] = (juce::uint8) x;
        }
    // The picture is made without clearing, so its pixels can be relied on only once storeSamples
    // has written them.
    juce::Image picture (juce::Image::ARGB, width, height, false);
    pixels::storeSamples (picture, 0, height, samples.data(), (size_t) width * 4);
    const juce::Image::BitmapData stored (picture, juce::Image::BitmapData::readOnly);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            const auto* s = samples.data() + (size_t) ((y * width + x) * 4);
            juce::PixelARGB expected;
            // setARGB takes alpha first, while the samples hold it last.
            expected.setARGB (s[3], s[0], s[1], s[2]);
            expected.premultiply();
            // The stored value is compared directly, since getPixelAt would undo the
            // premultiplication being tested.
            ASSERT_EQ (reinterpret_cast<const juce::PixelARGB*> (stored.getPixelPointer (x, y))->getNativeARGB(),
                       expected.getNativeARGB())
                << x << ", " << y;
        }
}
