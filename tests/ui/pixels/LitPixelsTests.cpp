// What a layered frame keeps beside its picture.
#include "ui/pixels/LitPixels.h"

#include "ui/pixels/DotSprites.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

// Over a backdrop of gradients and lines, what lies under the dots is kept as runs: the frame holds little more
// than its own picture (it held 16 bytes a pixel beside it), and a dot still comes out over the backdrop.
TEST (LayeredPixels, KeepsLittleMoreThanItsPictureOverGradientsAndLines)
{
    for (const int size : { 300, 1200 })
    {
        juce::Image backdrop (juce::Image::ARGB, size, size, true, juce::SoftwareImageType());
        juce::Image overlay (juce::Image::ARGB, size, size, true, juce::SoftwareImageType());
        juce::Image shape (juce::Image::SingleChannel, size, size, true, juce::SoftwareImageType());
        {
            juce::Graphics g (backdrop);
            g.setGradientFill (
                { juce::Colours::darkblue, 0.0f, 0.0f, juce::Colours::black, 0.0f, (float) size, false });
            g.fillAll();
            g.setColour (juce::Colours::grey);
            g.drawLine (0.0f, 0.5f * (float) size, (float) size, 0.5f * (float) size);
            juce::Graphics o (overlay);
            o.setColour (juce::Colours::white.withAlpha (0.3f));
            o.drawVerticalLine (size / 2, 0.0f, (float) size);
            juce::Graphics s (shape);
            s.setColour (juce::Colours::white);
            s.fillEllipse (0.0f, 0.0f, (float) size, (float) size);
        }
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

namespace
{
std::vector<pixels::LayeredPixels::Dots> layersOf (const std::vector<pixels::DotSprites>& sprites,
                                                   const std::vector<juce::Colour>& colours)
{
    std::vector<pixels::LayeredPixels::Dots> layers;
    for (size_t k = 0; k < sprites.size(); ++k)
        layers.push_back ({ sprites[k].getLit().data(), sprites[k].getLitCoverages().data(), sprites[k].getLit().size(),
                            colours[k] });
    return layers;
}
} // namespace

// A frame composed over the one before it (which writes only the pixels that change) equals the frame composed
// from nothing: after dots that move in part, change colour, leave, or come in any order, in one or two layers.
TEST (LayeredPixels, AFrameOverTheLastEqualsTheFrameFromNothing)
{
    struct Step
    {
        int keptOf100; // of each layer's dots, this many in a hundred stay where they were
        juce::uint32 secondColour;
    };
    struct Case
    {
        const char* name;
        int size, layers;
        bool allAtOnce;
        std::vector<Step> steps;
    };
    const Case cases[] = {
        { "one layer, all at once", 700, 1, true, { { 0, 0 }, { 60, 0 }, { 100, 0 }, { 0, 0 } } },
        { "one layer, one by one", 300, 1, false, { { 0, 0 }, { 60, 0 }, { 30, 0 } } },
        { "two layers",
          700,
          2,
          true,
          { { 0, 0xff2040ff }, { 60, 0xff2040ff }, { 100, 0x8040ff20 }, { 50, 0x8040ff20 } } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        juce::Image backdrop (juce::Image::ARGB, c.size, c.size, true, juce::SoftwareImageType());
        juce::Image overlay (juce::Image::ARGB, c.size, c.size, true, juce::SoftwareImageType());
        juce::Image shape (juce::Image::SingleChannel, c.size, c.size, true, juce::SoftwareImageType());
        {
            juce::Graphics g (backdrop);
            g.setGradientFill (
                { juce::Colour (0x80203040), 0.0f, 0.0f, juce::Colour (0x40304020), 0.0f, (float) c.size, false });
            g.fillAll();
            juce::Graphics o (overlay);
            o.setColour (juce::Colours::white.withAlpha (0.3f));
            o.drawVerticalLine (c.size / 2, 0.0f, (float) c.size);
            juce::Graphics s (shape);
            s.setColour (juce::Colours::white);
            s.fillEllipse (0.0f, 0.0f, (float) c.size, (float) c.size);
        }
        pixels::LayeredPixels frame;
        frame.setLayers (backdrop, overlay, shape);
        std::vector<std::vector<juce::Point<float>>> centres ((size_t) c.layers);
        juce::Random random (c.size);
        for (const auto& step : c.steps)
        {
            std::vector<pixels::DotSprites> sprites ((size_t) c.layers);
            for (size_t k = 0; k < sprites.size(); ++k)
            {
                auto& kept = centres[k];
                kept.resize ((size_t) (kept.size() * (size_t) step.keptOf100 / 100));
                for (int i = (int) kept.size(); i < 1500; ++i)
                    kept.push_back ({ random.nextFloat() * (float) c.size, random.nextFloat() * (float) c.size });
                std::rotate (kept.begin(), kept.begin() + (std::ptrdiff_t) (kept.size() / 3), kept.end());
                sprites[k].begin (c.size, c.size, 3.7f);
                if (c.allAtOnce)
                    sprites[k].addAll (kept.data(), (int) kept.size());
                else
                    for (const auto& p : kept)
                        sprites[k].add (p.x, p.y);
            }
            const auto layers = layersOf (sprites, { juce::Colour (0xe0f0e0a0), juce::Colour (step.secondColour) });
            frame.compose (layers.data(), (int) layers.size());
            pixels::LayeredPixels fromNothing;
            fromNothing.setLayers (backdrop, overlay, shape);
            fromNothing.compose (layers.data(), (int) layers.size());

            const juce::Image::BitmapData a (frame.getFrame(), juce::Image::BitmapData::readOnly);
            const juce::Image::BitmapData b (fromNothing.getFrame(), juce::Image::BitmapData::readOnly);
            for (int y = 0; y < c.size; ++y)
                ASSERT_EQ (std::memcmp (a.getLinePointer (y), b.getLinePointer (y), (size_t) c.size * 4), 0)
                    << "row " << y << " kept " << step.keptOf100;
        }
    }
}
