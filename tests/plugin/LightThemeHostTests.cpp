#include "plugin/HostedEditor.h"
#include "plugin/Vst3TestHost.h"
#include "ui/foundation/ThemePersistence.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

// The built bundle in a host whose user's fresh settings folder holds a light built-in colour theme. The top bar
// fills nothing: under it the background picture stays near black, and the product's name on it must read there
// (not take the light theme's dark text).

namespace lightthemehost
{
/** Relative luminance (WCAG 2) of an sRGB colour. */
double luminanceOf (juce::Colour colour)
{
    const auto linear = [] (juce::uint8 channel)
    {
        const auto c = (double) channel / 255.0;
        return c <= 0.03928 ? c / 12.92 : std::pow ((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear (colour.getRed()) + 0.7152 * linear (colour.getGreen()) + 0.0722 * linear (colour.getBlue());
}

/** The contrast of the area's text to its ground: its brightest pixels (the 98th percentile) against the typical
    one (the median), whichever of the two is the lighter. */
double textContrast (const juce::Image& image, juce::Rectangle<int> area)
{
    std::vector<double> levels;
    area = area.getIntersection (image.getBounds());
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            levels.push_back (luminanceOf (image.getPixelAt (x, y)));
    if (levels.empty())
        return 1.0;
    std::sort (levels.begin(), levels.end());
    const auto ground = levels[levels.size() / 2], ink = levels[(levels.size() - 1) * 98 / 100];
    return (std::max (ground, ink) + 0.05) / (std::min (ground, ink) + 0.05);
}

TEST (LightThemeInHost, TheProductsNameReadsOnTheTopBar)
{
    if (! hostededitor::hasDisplay())
        GTEST_SKIP() << "needs an X display: run the tests under xvfb-run";
    hostededitor::ignoreXErrorsAsHostsDo();

    // Built-in theme 8, as the colour panel stores it, before the module loads.
    ASSERT_TRUE (Theme::updateColorThemeJson ([] (juce::var& root)
                                              { Theme::setCurrentSeeds (root, Theme::getBuiltInThemeSeeds (7)); }));
    vst3test::hostTheProbeBundle (true);
    auto instance = vst3test::createInstance (48000.0, 256);
    ASSERT_NE (instance, nullptr);
    instance->prepareToPlay (48000.0, 256);
    {
        hostededitor::EditorProbe probe;
        ASSERT_TRUE (probe.isAvailable()) << "the bundle exports no editor probe";
        hostededitor::AudioThread audio (*instance, 256);
        hostededitor::OpenEditor open (*instance);
        ASSERT_NE (open.editor, nullptr);
        hostededitor::drainMessages();
        testsupport::pumpMessages (200);

        const auto written = juce::File::createTempFile (".png");
        probe.op ("snapshot", { { "path", written.getFullPathName() } });
        const auto image = juce::ImageFileFormat::loadFrom (written);
        ASSERT_TRUE (image.isValid());
        ASSERT_GE (image.getWidth(), 900);
        const auto folder = juce::File (testpaths::screenshotDir).getChildFile ("plugin");
        ASSERT_TRUE (folder.createDirectory());
        EXPECT_TRUE (written.moveFileTo (folder.getChildFile ("hosted-crossfeed-page-theme-8.png")));

        // The logo and "CROSSFEED 2" at the top bar's left end (960 units wide).
        const auto scale = (float) image.getWidth() / 960.0f;
        const auto name = (juce::Rectangle<float> (8.0f, 6.0f, 230.0f, 28.0f) * scale).toNearestInt();
        const auto under = juce::Colour (image.getPixelAt (name.getX() + 2, name.getY() + 2));
        EXPECT_LT (luminanceOf (under), 0.1) << "the strip under the top bar is dark";
        EXPECT_GE (textContrast (image, name), 4.5) << "the product's name reads on it";
    }
    instance->releaseResources();
    instance.reset();
    vst3test::hostTheProbeBundle (false);
    testsupport::pumpMessages (50);
}
} // namespace lightthemehost
