// The meter row and the column meter container against reference pictures painted from fixed readings, at 1x
// and 2x display scale, so that a change to how they draw cannot change what they show.
#include "MeterTestSupport.h"

#include "ReferencePicture.h"

namespace
{
/** Fixed readings: levels spread between -36 and -3 dB, and three reductions. */
void setFixedReadings (MeterPanelBase& panel)
{
    for (size_t i = 0; i < 12; ++i)
        panel.meterValues[i] = -36.0f + 3.0f * (float) i;
    for (size_t i = 12; i < 18; ++i)
        panel.meterValues[i] = 0.5f + 1.25f * (float) (i - 12);
}

template <typename Panel>
void expectReferencePicture (int width, int height, const juce::String& name)
{
    LocaleManager::getInstance().loadEmbeddedLanguage ("en");
    for (const auto scale : { 1, 2 })
    {
        SCOPED_TRACE (scale);
        auto processor = testsupport::makeProcessor();
        metertest::Parent parent;
        Panel panel ({}, *processor, processor->getMainParameters(), nullptr, Panel::Source::main);
        parent.setSize (width, height);
        parent.addAndMakeVisible (panel);
        panel.setSize (width, height);
        setFixedReadings (panel);

        juce::Image image (juce::Image::ARGB, width * scale, height * scale, true);
        {
            juce::Graphics g (image);
            g.fillAll (juce::Colour (0xff101018));
            g.addTransform (juce::AffineTransform::scale ((float) scale));
            panel.paintEntireComponent (g, true);
        }
        EXPECT_EQ (testsupport::compareWithReferencePicture (image, name + "-" + juce::String (scale) + "x"),
                   juce::String());
        parent.removeAllChildren();
    }
}
} // namespace

TEST (MeterPanelPicture, TheRowMatchesTheReferenceAtOneAndTwoTimesScale)
{
    expectReferencePicture<MeterRowWithSliders> (766, 80, "meter-row");
}

TEST (MeterPanelPicture, TheColumnContainerMatchesTheReferenceAtOneAndTwoTimesScale)
{
    expectReferencePicture<MeterContainerWithSliders> (315, 295, "meter-column");
}
