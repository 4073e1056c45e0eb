// What a layered frame keeps beside its picture.
#include "ui/pixels/LitPixels.h"

#include <gtest/gtest.h>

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
