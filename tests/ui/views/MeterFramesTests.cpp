// Whole frames of the meter panels, painted with their pixels drawn straight into the picture and painted all by the
// framework, must be the same to the bit.
#include "MeterTestSupport.h"
#include "ui/foundation/FrameBlit.h"
#include "ui/foundation/FrameBlitTestSupport.h"

namespace
{
/** Paints a frame of the panel at the scale; `byFramework` leaves every draw of FrameBlit to the framework. */
juce::Image paintFrame (juce::Component& panel, int scale, bool byFramework)
{
    juce::Image image (juce::Image::ARGB, panel.getWidth() * scale, panel.getHeight() * scale, true);
    FrameBlit::enabled = ! byFramework;
    {
        juce::Graphics g (image);
        g.fillAll (juce::Colour (0xff101018));
        g.addTransform (juce::AffineTransform::scale ((float) scale));
        panel.paintEntireComponent (g, true);
    }
    FrameBlit::enabled = true;
    return image;
}

template <typename Panel>
void expectTheFrameworksFrames (int width, int height)
{
    for (const auto scale : { 1, 2 })
    {
        SCOPED_TRACE (scale);
        auto processor = testsupport::makeProcessor();
        metertest::Parent parent;
        Panel fast ({}, *processor, processor->getMainParameters(), nullptr, Panel::Source::main);
        Panel framework ({}, *processor, processor->getMainParameters(), nullptr, Panel::Source::main);
        parent.setSize (width, height * 2);
        for (auto* panel : { &fast, &framework })
        {
            parent.addAndMakeVisible (*panel);
            panel->setSize (width, height);
        }
        for (int frame = 0; frame < 4; ++frame)
        {
            SCOPED_TRACE (frame);
            for (auto* panel : { &fast, &framework })
            {
                for (size_t i = 0; i < 12; ++i)
                    panel->meterValues[i] = -40.0f + 9.0f * (float) frame + 2.5f * (float) i;
                for (size_t i = 12; i < 18; ++i)
                    panel->meterValues[i] = 0.7f * (float) (frame + (int) i - 11);
            }
            EXPECT_EQ (
                frameblittest::differingPixels (paintFrame (fast, scale, false), paintFrame (framework, scale, true)),
                0);
        }
        parent.removeAllChildren();
    }
}
} // namespace

TEST (MeterFrames, TheMeterRowPaintsTheFrameworksPixels) { expectTheFrameworksFrames<MeterRowWithSliders> (766, 80); }

TEST (MeterFrames, TheColumnContainerPaintsTheFrameworksPixels)
{
    expectTheFrameworksFrames<MeterContainerWithSliders> (315, 295);
}
