#include "ui/views/BandedComponentImage.h"

#include "ReferencePicture.h"

#include <gtest/gtest.h>

namespace
{
/** A mostly clear component: a text and a thin bar in one corner, at a colour it takes. */
struct Sparse : juce::Component
{
    juce::Colour colour { 0xc0e0d040 };
    int paints = 0;

    void paint (juce::Graphics& g) override
    {
        ++paints;
        g.setColour (colour);
        g.setFont (14.0f);
        g.drawText ("-12.5", 4, 2, 60, 16, juce::Justification::centredLeft);
        g.fillRect (juce::Rectangle<float> (70.5f, 30.25f, 3.0f, 40.0f));
    }
};

/** The component painted through its cached image over a backdrop at the scale, in a parent at an offset. */
juce::Image paintAt (juce::Component& parent, float scale)
{
    juce::Image image (juce::Image::ARGB, juce::roundToInt (120.0f * scale), juce::roundToInt (90.0f * scale), true);
    juce::Graphics g (image);
    g.fillAll (juce::Colour (0xff182028));
    g.addTransform (juce::AffineTransform::scale (scale));
    parent.paintEntireComponent (g, true);
    return image;
}
} // namespace

TEST (BandedComponentImage, DrawsWhatTheFrameworksBufferedImageDraws)
{
    for (const auto scale : { 1.0f, 2.0f, 1.5f })
        for (const auto alpha : { 1.0f, 0.5f })
        {
            SCOPED_TRACE (juce::String (scale) + " alpha " + juce::String (alpha));
            juce::Component parentA, parentB;
            Sparse standard, banded;
            for (const auto& [parent, child] :
                 { std::pair<juce::Component*, Sparse*> { &parentA, &standard }, { &parentB, &banded } })
            {
                parent->setSize (120, 90);
                parent->addAndMakeVisible (*child);
                child->setBounds (7, 5, 101, 79); // odd: at 1.5 its picture is a part of a pixel larger
                child->setAlpha (alpha);
            }
            standard.setBufferedToImage (true);
            BandedComponentImage::install (banded);
            EXPECT_EQ (testsupport::differingPixels (paintAt (parentA, scale), paintAt (parentB, scale)), 0);
        }
}

TEST (BandedComponentImage, PaintsAgainOnlyAfterARepaintAndDrawsOnlyWhereItIsNotClear)
{
    juce::Component parent;
    parent.setSize (120, 90);
    Sparse sparse;
    parent.addAndMakeVisible (sparse);
    sparse.setBounds (7, 5, 100, 80);
    BandedComponentImage::install (sparse);
    BandedComponentImage::install (sparse); // a second install keeps the first
    auto* cached = dynamic_cast<BandedComponentImage*> (sparse.getCachedComponentImage());
    ASSERT_NE (cached, nullptr);

    const auto first = paintAt (parent, 2.0f);
    paintAt (parent, 2.0f);
    EXPECT_EQ (sparse.paints, 1);
    int area = 0;
    for (const auto& band : cached->getBands())
        area += band.getWidth() * band.getHeight();
    EXPECT_LT (area, 200 * 160 / 4) << "the text and the bar, not the clear rest";

    sparse.colour = juce::Colour (0xff40a0e0);
    sparse.repaint (0, 0, 10, 10); // any part paints the whole picture again
    const auto recoloured = paintAt (parent, 2.0f);
    EXPECT_EQ (sparse.paints, 2);
    EXPECT_GT (testsupport::differingPixels (first, recoloured), 0);
    EXPECT_EQ (recoloured.getPixelAt (2 * 71 + 14, 2 * 50), juce::Colour (0xff40a0e0));

    BandedComponentImage::install (sparse, false);
    EXPECT_EQ (sparse.getCachedComponentImage(), nullptr);
}
