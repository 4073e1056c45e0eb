#include "ui/views/ComponentPicture.h"

#include "support/ReferencePicture.h"

#include <gtest/gtest.h>

namespace
{
/** A mostly clear component: a text and a thin bar in one corner, at colours it takes. */
struct Sparse : juce::Component
{
    juce::Colour colour { 0xc0e0d040 }, barColour { 0xc0e0d040 };
    int paints = 0;

    void paint (juce::Graphics& g) override
    {
        ++paints;
        g.setColour (colour);
        g.setFont (14.0f);
        g.drawText ("-12.5", 4, 2, 60, 16, juce::Justification::centredLeft);
        g.setColour (barColour);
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

const testsupport::PictureTolerance exactly { 0, 0.0, 0 };
} // namespace

// Whole and after a part of it changed, at whole and other scales, opaque and not, the kept picture draws what the
// framework's own buffered image draws.
TEST (ComponentPicture, DrawsWhatTheFrameworksBufferedImageDraws)
{
    for (const auto scale : { 1.0f, 2.0f, 1.5f })
        for (const auto alpha : { 1.0f, 0.5f })
        {
            SCOPED_TRACE (juce::String (scale) + " alpha " + juce::String (alpha));
            juce::Component parentA, parentB;
            Sparse standard, kept;
            for (const auto& [parent, child] :
                 { std::pair<juce::Component*, Sparse*> { &parentA, &standard }, { &parentB, &kept } })
            {
                parent->setSize (120, 90);
                parent->addAndMakeVisible (*child);
                child->setBounds (7, 5, 101, 79); // odd: at 1.5 its picture is a part of a pixel larger
                child->setAlpha (alpha);
            }
            standard.setBufferedToImage (true);
            ComponentPicture::install (kept);
            EXPECT_EQ (testsupport::compareImages (paintAt (parentB, scale), paintAt (parentA, scale), exactly), "");

            // The kept picture is told the bar changed; the framework's is painted all again.
            standard.barColour = kept.barColour = juce::Colour (0xff40a0e0);
            kept.repaint (60, 20, 30, 60);
            standard.repaint();
            EXPECT_EQ (testsupport::compareImages (paintAt (parentB, scale), paintAt (parentA, scale), exactly), "")
                << "after a part changed";
        }
}

TEST (ComponentPicture, PaintsAgainOnlyWhereAskedAndDrawsOnlyWhereItIsNotClear)
{
    juce::Component parent;
    parent.setSize (120, 90);
    Sparse sparse;
    parent.addAndMakeVisible (sparse);
    sparse.setBounds (7, 5, 100, 80);
    ComponentPicture::install (sparse);
    ComponentPicture::install (sparse); // a second install keeps the first
    auto* cached = dynamic_cast<ComponentPicture*> (sparse.getCachedComponentImage());
    ASSERT_NE (cached, nullptr);

    const auto first = paintAt (parent, 2.0f);
    paintAt (parent, 2.0f);
    EXPECT_EQ (sparse.paints, 1);
    int area = 0;
    for (const auto& box : cached->getBoxes())
        area += box.getWidth() * box.getHeight();
    EXPECT_LT (area, 100 * 80 / 4) << "the text and the bar, not the clear rest";

    // The bar's area asks to repaint: the bar takes the new colour, the text outside that area keeps its pixels.
    sparse.colour = sparse.barColour = juce::Colour (0xff40a0e0);
    sparse.repaint (60, 20, 30, 60);
    const auto recoloured = paintAt (parent, 2.0f);
    EXPECT_EQ (sparse.paints, 2);
    EXPECT_EQ (recoloured.getPixelAt (2 * (7 + 71), 2 * (5 + 50)), juce::Colour (0xff40a0e0));
    const juce::Rectangle<int> text (2 * 7, 2 * 5, 2 * 60, 2 * 20);
    EXPECT_EQ (testsupport::compareImages (recoloured.getClippedImage (text), first.getClippedImage (text), exactly),
               "");

    ComponentPicture::install (sparse, false);
    EXPECT_EQ (sparse.getCachedComponentImage(), nullptr);
}
