/*
 * Renders three panels offscreen in dark and light themes, in English and Japanese, saving a
 * screenshot of each rendering. Each look gets a new processor and panel, then a LookScope that
 * applies theme and language until the loop pass ends. Most renderings are also checked by
 * counting pixels of an expected colour, or pixels unlike the background, inside a region. The
 * thresholds are loose minimums, so the tests catch missing content rather than small layout
 * shifts.
 */
#include "PreparedProcessor.h"
#include "PanelLookSupport.h"
#include "TestSupport.h"
#include "core/NEVOLimiterAudioProcessor.h"
#include "core/ProcessingFigures.h"
#include "ui/foundation/InterfaceFonts.h"
#include "ui/foundation/LanguageTexts.h"
#include "ui/foundation/LocaleManager.h"
#include "ui/foundation/ThemeColours.h"
#include "ui/panels/CrossfeedPanel.h"
#include "ui/panels/HelpPanel.h"
#include "ui/panels/OptimizationDataPanel.h"
#include "ui/widgets/ButtonTestSupport.h"
#include "ui/widgets/WidgetTestSupport.h"

#include <gtest/gtest.h>

using paneltest::Look;
using paneltest::LookScope;

namespace
{
const juce::String panelsArea { "panels" };

/** Saturated pixels of the area whose hue is that of the colour: the curve's outline and fill. */
int countHue (const juce::Image& image, juce::Colour colour, juce::Rectangle<int> region)
{
    int count = 0;
    for (int y = region.getY(); y < region.getBottom(); ++y)
        for (int x = region.getX(); x < region.getRight(); ++x)
        {
            const auto p = image.getPixelAt (x, y);
            // Hue is a circle from 0 to 1, so the shorter way round counts: 0.99 and 0.01 differ
            // by 0.98, which becomes 0.02 and matches.
            auto difference = std::abs (p.getHue() - colour.getHue());
            difference = juce::jmin (difference, 1.0f - difference);
            // Greys carry no meaningful hue, so the saturation and brightness floors keep text,
            // grid and near-black pixels from matching by chance.
            if (difference < 0.03f && p.getSaturation() > 0.45f && p.getBrightness() > 0.3f)
                ++count;
        }
    return count;
}

// The language index and the code must name the same language, since LookScope sets the parameter
// from one and loads the texts from the other.
const Look panelLooks[] { { false, 0, "en" }, { false, 2, "jp" }, { true, 0, "en" }, { true, 2, "jp" } };

juce::Image snapshot (juce::Component& component)
{
    return widgettest::paintOver (component, ThemeColours::background);
}
} // namespace

TEST (PanelScreenshots, CrossfeedPanelShowsItsThreeCurves)
{
    ScopedInterfaceFonts fonts;
    for (const auto& look : panelLooks)
    {
        auto processor = testsupport::makeProcessor();
        CrossfeedPanel panel (processor->getCrossfeedParameters(), *processor, [] { return 48000.0; });
        panel.setBounds (0, 0, 760, 560);
        // Declared after the processor and panel, so it is destroyed first, while the processor
        // its destructor uses still exists.
        LookScope scope (*processor, look, panel);

        const auto image = snapshot (panel);
        widgettest::saveScreenshotIn (panelsArea, image, "crossfeed-" + look.suffix());
        const juce::Colour curves[] { ThemeColours::responseCurveCombined, ThemeColours::responseCurveHigh,
                                      ThemeColours::responseCurveLow };
        // The curve colours are matched to graphs by index, so their order must follow getGraph
        // and their number must cover numGraphs.
        for (int i = 0; i < CrossfeedPanel::numGraphs; ++i)
            EXPECT_GT (countHue (image, curves[i], panel.getGraph (i).getBounds()), 300)
                << look.suffix() << " graph " << i;

        panel.setDashboardModeEnabled (true);
        widgettest::saveScreenshotIn (panelsArea, snapshot (panel), "crossfeed-dashboard-" + look.suffix());
    }
}

TEST (PanelScreenshots, OptimisationDrawerWideAndCompact)
{
    ScopedInterfaceFonts fonts;
    for (const auto& look : panelLooks)
    {
        auto processor = testsupport::makeProcessor();
        processor->getProcessingFigures().lastLoadPercent = 12.3;
        processor->getProcessingFigures().peakLoadPercent = 85.0;
        processor->getProcessingFigures().averageLoadPercent = 9.8;
        processor->getProcessingFigures().health.clipCount = 2;
        processor->getProcessingFigures().blocksProcessed = 5120;
        OptimizationDataPanel panel (processor->getMainParameters(), *processor);
        LookScope scope (*processor, look, panel);
        // A constant clock keeps elapsed time out of the rendering.
        panel.getContent().nowMs = [] { return 0u; };
        for (auto [w, h] : { std::pair { 760, 420 }, std::pair { 500, 600 } })
        {
            panel.setBounds (0, 0, w, h);
            panel.prepareToShow();
            const auto image = snapshot (panel);
            widgettest::saveScreenshotIn (
                panelsArea, image, "optimization-" + juce::String (w) + "x" + juce::String (h) + "-" + look.suffix());
            // Image pixels count from the panel's corner, so the content's position is added: a
            // line at (8, 200) in content at (0, 40) is sought at (8, 240).
            const auto status =
                panel.getContent().getStatusLine().getBoundsInParent() + panel.getContent().getPosition();
            EXPECT_GT (paneltest::countNear (
                           image, panel.getContent().readableStatusColour (ThemeColours::statusOrange), status, 60),
                       10)
                << look.suffix() << " " << w;
        }
    }
}

TEST (PanelScreenshots, HelpStrip)
{
    ScopedInterfaceFonts fonts;
    for (const auto& look : panelLooks)
    {
        auto processor = testsupport::makeProcessor();
        HelpPanel panel (processor->getMainParameters(), *processor);
        panel.setBounds (0, 0, 900, 60);
        LookScope scope (*processor, look, panel);
        panel.showDefaultText();
        const auto image = snapshot (panel);
        widgettest::saveScreenshotIn (panelsArea, image, "help-" + look.suffix());
        // The pixel at the left edge, halfway down the 60-pixel strip, serves as background; text
        // must make over 50 pixels differ from it.
        EXPECT_GT (widgettest::countDifferentFrom (image, image.getPixelAt (1, 30), { 100, 5, 400, 25 }), 50);
    }
}
