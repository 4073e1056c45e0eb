// What a layered frame keeps beside its picture.
#include "ui/pixels/LitPixels.h"

#include "ui/pixels/DotSprites.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace
{
/** A backdrop of a gradient from top to bottom (a grey line across its middle, if asked), an overlay of a faint
    vertical line and a disc as the shape, all of one size. */
struct Layers
{
    juce::Image backdrop, overlay, shape;
};
Layers layersOf (int size, juce::Colour top, juce::Colour bottom, bool lineAcross)
{
    Layers l { juce::Image (juce::Image::ARGB, size, size, true, juce::SoftwareImageType()),
               juce::Image (juce::Image::ARGB, size, size, true, juce::SoftwareImageType()),
               juce::Image (juce::Image::SingleChannel, size, size, true, juce::SoftwareImageType()) };
    juce::Graphics g (l.backdrop);
    g.setGradientFill ({ top, 0.0f, 0.0f, bottom, 0.0f, (float) size, false });
    g.fillAll();
    if (lineAcross)
    {
        g.setColour (juce::Colours::grey);
        g.drawLine (0.0f, 0.5f * (float) size, (float) size, 0.5f * (float) size);
    }
    juce::Graphics o (l.overlay);
    o.setColour (juce::Colours::white.withAlpha (0.3f));
    o.drawVerticalLine (size / 2, 0.0f, (float) size);
    juce::Graphics sh (l.shape);
    sh.setColour (juce::Colours::white);
    sh.fillEllipse (0.0f, 0.0f, (float) size, (float) size);
    return l;
}
} // namespace

// Over a backdrop of gradients and lines, what lies under the dots is kept as runs: the frame holds little more
// than its own picture (it held 16 bytes a pixel beside it), and a dot still comes out over the backdrop.
TEST (LayeredPixels, KeepsLittleMoreThanItsPictureOverGradientsAndLines)
{
    for (const int size : { 300, 1200 })
    {
        const auto [backdrop, overlay, shape] = layersOf (size, juce::Colours::darkblue, juce::Colours::black, true);
        pixels::LayeredPixels frame;
        frame.setLayers (backdrop, overlay, shape);
        const int lit[] = { size / 2 * size + size / 4 };
        const std::uint8_t coverage[] = { 255 };
        const pixels::LayeredPixels::Dots dots { lit, coverage, 1, juce::Colours::orange };
        frame.compose (&dots, 1);

        const auto picture = (std::size_t) size * (std::size_t) size * sizeof (juce::PixelARGB);
        EXPECT_LT (frame.getKeptBytes(), picture + picture / 4) << size;
        EXPECT_EQ (frame.getFrame().getPixelAt (size / 4, size / 2), juce::Colours::orange) << size;
        EXPECT_EQ (frame.getFrame().getPixelAt (size / 4, size / 4), backdrop.getPixelAt (size / 4, size / 4)) << size;
    }
}

// A frame composed over the one before it (which writes only the pixels that change) equals the frame composed
// from nothing: after dots that move in part, change colour or leave, in one layer or two (lighting pixels apart and
// alike), in frames small and large.
TEST (LayeredPixels, AFrameOverTheLastEqualsTheFrameFromNothing)
{
    struct Step
    {
        int keptOf100; // of each layer's dots, this many in a hundred stay where they were
        juce::uint32 colour, secondColour;
    };
    const std::vector<Step> steps { { 0, 0xe0f0e0a0, 0xff2040ff },   { 60, 0xe0f0e0a0, 0xff2040ff },
                                    { 100, 0xe0f0e0a0, 0xff2040ff }, { 100, 0x8040ff20, 0xff2040ff },
                                    { 100, 0x8040ff20, 0x60ff8020 }, { 50, 0x8040ff20, 0x60ff8020 },
                                    { 0, 0xff2040ff, 0x60ff8020 } };
    for (const int size : { 300, 700 })
        for (const int numLayers : { 1, 2 })
        {
            SCOPED_TRACE (juce::String (size) + ", layers " + juce::String (numLayers));
            const auto [backdrop, overlay, shape] =
                layersOf (size, juce::Colour (0x80203040), juce::Colour (0x40304020), false);
            pixels::LayeredPixels frame;
            frame.setLayers (backdrop, overlay, shape);
            std::vector<std::vector<juce::Point<float>>> centres ((size_t) numLayers);
            std::vector<pixels::DotSprites> dots ((size_t) numLayers);
            juce::Random random (size);
            for (const auto& step : steps)
            {
                std::vector<pixels::LayeredPixels::Dots> layers;
                for (size_t k = 0; k < dots.size(); ++k)
                {
                    auto& kept = centres[k];
                    kept.resize ((size_t) (kept.size() * (size_t) step.keptOf100 / 100));
                    for (int i = (int) kept.size(); i < 1500; ++i)
                        kept.push_back ({ random.nextFloat() * (float) size, random.nextFloat() * (float) size });
                    std::rotate (kept.begin(), kept.begin() + (std::ptrdiff_t) (kept.size() / 3), kept.end());
                    dots[k].setDots (size, size, 3.7f, kept.data(), (int) kept.size());
                    const auto& lit = dots[k].getLit();
                    layers.push_back ({ lit.data(), dots[k].getLitCoverages().data(), lit.size(),
                                        juce::Colour (k == 0 ? step.colour : step.secondColour) });
                }
                frame.compose (layers.data(), (int) layers.size());
                pixels::LayeredPixels fromNothing;
                fromNothing.setLayers (backdrop, overlay, shape);
                fromNothing.compose (layers.data(), (int) layers.size());

                const juce::Image::BitmapData a (frame.getFrame(), juce::Image::BitmapData::readOnly);
                const juce::Image::BitmapData b (fromNothing.getFrame(), juce::Image::BitmapData::readOnly);
                for (int y = 0; y < size; ++y)
                    ASSERT_EQ (std::memcmp (a.getLinePointer (y), b.getLinePointer (y), (size_t) size * 4), 0)
                        << "row " << y << " kept " << step.keptOf100;
            }
        }
}
