// Row colours stacked over pixels in one pass against the same colours blended one table at a time.
#include "ui/pixels/RowStack.h"

#include <gtest/gtest.h>

namespace
{
/** 50 x 6 ARGB: runs of a few colours along each row (a faint backdrop, grid-like columns, a clear stretch). */
juce::Image sample()
{
    juce::Image image (juce::Image::ARGB, 50, 6, true);
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
        {
            const auto backdrop = juce::Colour (0x30, (juce::uint8) (8 * y), 0x50, (juce::uint8) (0x20 + 0x10 * y));
            image.setPixelAt (x, y,
                              x % 13 == 0 ? juce::Colour (0x66808080)
                              : x > 40    ? juce::Colours::transparentBlack
                                          : backdrop);
        }
    return image;
}

std::vector<juce::PixelARGB> table (juce::Colour colour, int rows, int alphaStep)
{
    std::vector<juce::PixelARGB> colours;
    for (int y = 0; y < rows; ++y)
        colours.push_back (colour.withAlpha ((juce::uint8) (colour.getAlpha() - alphaStep * y)).getPixelARGB());
    return colours;
}
} // namespace

TEST (RowStack, EqualsTheTablesBlendedOneAfterAnother)
{
    // A table shorter than the area (its last colour goes on), an opaque one and an empty one among them.
    const auto a = table (juce::Colour (0x90c040e0), 6, 12), b = table (juce::Colour (0x40ffd000), 3, 10),
               c = table (juce::Colour (0xff102030), 6, 0), none = std::vector<juce::PixelARGB> {};
    struct Case
    {
        const char* name;
        std::vector<const std::vector<juce::PixelARGB>*> tables;
        juce::Rectangle<int> area;
    };
    const Case cases[] = { { "two", { &a, &b }, { 0, 0, 50, 6 } },
                           { "with an empty table", { &b, &none, &a }, { 3, 1, 40, 4 } },
                           { "opaque in the middle", { &a, &c, &b }, { 10, 2, 45, 10 } },
                           { "none", {}, { 0, 0, 50, 6 } } };
    // The columns where the sample's rows change colour, for the stacks told where their runs break.
    const std::vector<int> breaks { 0, 1, 13, 14, 26, 27, 39, 40, 41 };
    for (const auto* runBreaks : { static_cast<const std::vector<int>*> (nullptr), &breaks })
        for (const auto& test : cases)
        {
            // Into the source itself and into another image, whose pixels outside the area stay.
            auto stacked = sample(), expected = sample();
            juce::Image elsewhere (juce::Image::ARGB, 50, 6, false);
            elsewhere.clear (elsewhere.getBounds(), juce::Colour (0x80406080));
            const auto before = elsewhere.getPixelAt (0, 0).getARGB();
            pixels::blendRowStack (stacked, stacked, test.area, test.tables.data(), (int) test.tables.size(),
                                   runBreaks);
            pixels::blendRowStack (elsewhere, sample(), test.area, test.tables.data(), (int) test.tables.size(),
                                   runBreaks);
            const auto area = test.area.getIntersection (expected.getBounds());
            const juce::Image::BitmapData pixels (expected, juce::Image::BitmapData::readWrite);
            for (const auto* rows : test.tables)
                for (int y = area.getY(); y < area.getBottom() && ! rows->empty(); ++y)
                    for (int x = area.getX(); x < area.getRight(); ++x)
                        reinterpret_cast<juce::PixelARGB*> (pixels.getPixelPointer (x, y))
                            ->blend ((*rows)[(size_t) std::min (y, (int) rows->size() - 1)]);
            for (int y = 0; y < stacked.getHeight(); ++y)
                for (int x = 0; x < stacked.getWidth(); ++x)
                {
                    ASSERT_EQ (stacked.getPixelAt (x, y).getARGB(), expected.getPixelAt (x, y).getARGB())
                        << test.name << (runBreaks != nullptr ? " told its breaks" : "") << " at " << x << ", " << y;
                    ASSERT_EQ (elsewhere.getPixelAt (x, y).getARGB(),
                               area.contains (x, y) ? expected.getPixelAt (x, y).getARGB() : before)
                        << test.name << " elsewhere at " << x << ", " << y;
                }
        }
}
