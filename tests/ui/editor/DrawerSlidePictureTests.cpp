// The settings drawer half-way through its slide over a striped parent against reference pictures at 1x and
// 2x display scale: the frosted backdrop and the panel as a running slide paints them.
#include "PreparedProcessor.h"
#include "ReferencePicture.h"
#include "TestSupport.h"
#include "ui/SlideTestSupport.h"
#include "ui/editor/RightSlidePanelHost.h"
#include "ui/panels/SettingsGeneralPanel.h"

#include <gtest/gtest.h>

TEST (DrawerSlidePicture, HalfWayInMatchesTheReferenceAtOneAndTwoTimesScale)
{
    LocaleManager::getInstance().loadEmbeddedLanguage ("en");
    for (const auto scale : { 1, 2 })
    {
        SCOPED_TRACE (scale);
        auto processor = testsupport::makePreparedProcessor();
        slidetest::ManualClock clock;
        slidetest::StripedParent parent;
        parent.setSize (960, 780);

        RightSlidePanelHost host;
        host.setClock (clock.clock());
        host.setContent (std::make_unique<SettingsGeneralPanel> (processor->getMainParameters()));
        parent.addChildComponent (host);
        host.updateSlideBounds();
        host.show();
        clock.advance (150);
        host.advanceAnimation();

        juce::Image image (juce::Image::ARGB, 420 * scale, 740 * scale, true);
        {
            juce::Graphics g (image);
            g.fillAll (juce::Colour (0xff101018)); // opaque, so the comparison sees no rounding of faint alpha
            g.addTransform (juce::AffineTransform::scale ((float) scale));
            host.paintEntireComponent (g, true);
        }
        EXPECT_EQ (testsupport::compareWithReferencePicture (image, "drawer-half-way-" + juce::String (scale) + "x"),
                   juce::String());
        host.setVisible (false);
        parent.removeChildComponent (&host);
    }
}
