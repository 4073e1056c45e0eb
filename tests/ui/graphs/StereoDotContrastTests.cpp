#include "AnalysisWindowTestSupport.h"
#include "GraphPanelTestSupport.h"
#include "ScreenshotSupport.h"
#include "ui/foundation/ThemePersistence.h"
#include "ui/views/PolarSampleComponent.h"
#include "ui/views/StereoViewTestSupport.h"
#include "ui/views/VectorscopeComponent.h"
#include "ui/widgets/WidgetTestSupport.h"

#include <cmath>

// The vectorscope's and the polar sample view's dots at -20 dBFS, in a graph tile and in their windows, on every
// built-in theme: enough of the pixels the dots change reach 3:1 against what was there before.
namespace stereodotcontrast
{
constexpr int pairsPerFeed = 4096;
constexpr float level = 0.1f; // -20 dBFS

/** Signals at -20 dBFS: a 1 kHz tone at 48 kHz in both channels, and two independent noises of that RMS. */
struct Signal
{
    const char* name;
    std::pair<float, float> (*pair) (int index, juce::Random& random);
};

const Signal signals[] = {
    { "tone",
      [] (int i, juce::Random&)
      {
          const auto v = level * (float) std::sin (juce::MathConstants<double>::twoPi * 1000.0 * i / 48000.0);
          return std::pair { v, v };
      } },
    { "decorrelated",
      [] (int, juce::Random& random)
      {
          const auto a = level * std::sqrt (3.0f);
          return std::pair { (random.nextFloat() * 2.0f - 1.0f) * a, (random.nextFloat() * 2.0f - 1.0f) * a };
      } },
};

/** One of the two dot views inside its holder, whatever hosts the holder. */
struct DotView
{
    GraphKind kind;
    AnalysisWindowKind windowKind;
    const char* name;
    /** The view component inside the holder. */
    juce::Component& (*view) (juce::Component& holder);
    /** Empties the view (as a host does when it switches it off and on). */
    void (*clear) (juce::Component& holder);
    /** Hands a pair to the view as its hosts do, without moving the meters. */
    void (*push) (juce::Component& holder, float left, float right);
    /** The view's own tick, which places the stored pairs. */
    void (*tick) (juce::Component& holder);
    /** The holder inside the view's analysis window. */
    juce::Component* (*windowHolder) (juce::Component* window);
};

SharedVectorscopeContainer& scopeHolder (juce::Component& c) { return dynamic_cast<SharedVectorscopeContainer&> (c); }
SharedPolarSampleContainer& polarHolder (juce::Component& c) { return dynamic_cast<SharedPolarSampleContainer&> (c); }

const DotView dotViews[] = {
    { GraphKind::vectorscope, AnalysisWindowKind::vectorscope, "vectorscope",
      [] (juce::Component& h) -> juce::Component& { return scopeHolder (h).getScope(); },
      [] (juce::Component& h)
      {
          scopeHolder (h).getScope().setActive (false);
          scopeHolder (h).getScope().setActive (true);
      },
      [] (juce::Component& h, float l, float r) { scopeHolder (h).getScope().pushSample (l, r); },
      [] (juce::Component&) {},
      [] (juce::Component* w) -> juce::Component*
      { return dynamic_cast<NEVOWindowing::VectorscopeWindow&> (*w).getView(); } },
    { GraphKind::polarSample, AnalysisWindowKind::polarSample, "polar-sample",
      [] (juce::Component& h) -> juce::Component& { return polarHolder (h).getView(); },
      [] (juce::Component& h)
      {
          polarHolder (h).getView().setActive (false);
          polarHolder (h).getView().setActive (true);
      },
      [] (juce::Component& h, float l, float r) { polarHolder (h).getView().pushSample (l, r, -1.0f); },
      [] (juce::Component& h) { polarHolder (h).getView().timerCallback(); },
      [] (juce::Component* w) -> juce::Component*
      { return dynamic_cast<NEVOWindowing::PolarSampleWindow&> (*w).getView(); } },
};

/** The ten built-in themes, then the pictures' light theme (the default seeds on a light background). */
std::vector<std::pair<juce::String, ThemeSeeds>> themes()
{
    std::vector<std::pair<juce::String, ThemeSeeds>> list;
    for (int i = 0; i < Theme::numBuiltInThemes; ++i)
        list.emplace_back ("theme " + juce::String (i + 1), Theme::getBuiltInThemeSeeds (i));
    ThemeSeeds light;
    light.backgroundBase = juce::Colour (0xfff2f0f5);
    list.emplace_back ("light", light);
    return list;
}

/** Paints the host without dots and with a signal's dots, and measures the dots' contrast inside the view. Saves
    the picture with dots when a name is given. */
template <typename Snapshot>
stereoviewtest::DotContrast measure (juce::Component& root, juce::Component& holder, const DotView& dots,
                                     const Signal& signal, Snapshot&& snapshot, const juce::String& savedAs = {})
{
    dots.clear (holder);
    dots.tick (holder);
    const auto without = snapshot();

    juce::Random random (11);
    for (int i = 0; i < pairsPerFeed; ++i)
    {
        const auto [l, r] = signal.pair (i, random);
        dots.push (holder, l, r);
    }
    dots.tick (holder);
    const auto with = snapshot();
    if (savedAs.isNotEmpty())
        testsupport::saveScreenshot (with, "finish", savedAs);

    auto& view = dots.view (holder);
    return stereoviewtest::measureDotContrast (without, with, root.getLocalArea (&view, view.getLocalBounds()));
}

/** "-dark" for the default theme and "-light" for the light one, whose pictures are kept; empty for the others. */
juce::String pictureName (const juce::String& themeName)
{
    return themeName == "theme 1" ? "-dark" : themeName == "light" ? "-light" : "";
}

/** A sizeable share of the dots' pixels clear 3:1: at least 16 pixels (a -20 dBFS tone lands on a few places only)
    and a third of those the dots changed (the rest are the antialiased rims of single dots). */
::testing::AssertionResult clearlyVisible (const stereoviewtest::DotContrast& c)
{
    if (c.contrasting >= 16 && c.contrasting * 3 >= c.dotPixels)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << c.contrasting << " of " << c.dotPixels << " dot pixels reach 3:1";
}

using StereoDotContrastTiles = graphpaneltest::GraphPanelTest;
using StereoDotContrastWindows = windowtest::WindowTest;
} // namespace stereodotcontrast

using namespace stereodotcontrast;

TEST_F (StereoDotContrastTiles, DotsAtMinus20dBFSStandOutOnEveryTheme)
{
    widgettest::DefaultThemeAfterTest restoreTheme;
    auto& p = makePanel (GraphLayout::PanelMode::full, 900, 560);
    parent.setVisible (true);
    for (const auto& dots : dotViews)
        p.addGraph (dots.kind);
    ASSERT_EQ (p.getNumTiles(), 2);

    for (const auto& [themeName, seeds] : themes())
    {
        Theme::ThemeManager::getInstance().applySeedsLive (processor->getMainParameters().state, seeds, &parent);
        const auto paint = [this] { return widgettest::paintOver (parent, ThemeColours::background); };
        for (const auto& signal : signals)
        {
            for (const auto& dots : dotViews)
            {
                SCOPED_TRACE (themeName + ", " + dots.name + ", " + signal.name);
                auto& holder = *p.findTile (dots.kind)->getContent();
                EXPECT_TRUE (clearlyVisible (measure (parent, holder, dots, signal, paint)));
            }
            // Both tiles now show the signal.
            if (const auto picture = pictureName (themeName); picture.isNotEmpty())
                testsupport::saveScreenshot (paint(), "finish", "dots-tiles-" + juce::String (signal.name) + picture);
        }
    }
}

TEST_F (StereoDotContrastWindows, DotsAtMinus20dBFSStandOutOnEveryTheme)
{
    widgettest::DefaultThemeAfterTest restoreTheme;
    for (const auto& dots : dotViews)
    {
        auto* window = processor->getAnalysisWindows().open (dots.windowKind);
        ASSERT_NE (window, nullptr);
        testsupport::pumpMessages (5);
        auto* holderInWindow = dots.windowHolder (window);
        ASSERT_NE (holderInWindow, nullptr);
        auto& holder = *holderInWindow;

        for (const auto& [themeName, seeds] : themes())
        {
            Theme::ThemeManager::getInstance().applySeedsLive (processor->getMainParameters().state, seeds, window);
            for (const auto& signal : signals)
            {
                SCOPED_TRACE (themeName + ", " + dots.name + ", " + signal.name);
                const auto picture = pictureName (themeName);
                EXPECT_TRUE (clearlyVisible (measure (
                    *window, holder, dots, signal,
                    [&] { return window->createComponentSnapshot (window->getLocalBounds(), true, 1.0f); },
                    picture.isEmpty() ? picture
                                      : "dots-window-" + juce::String (dots.name) + "-" + signal.name + picture)));
            }
        }
    }
}
