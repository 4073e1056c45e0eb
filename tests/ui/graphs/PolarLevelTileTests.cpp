// The polar level view in a tile of the graphs page, as a window shows it: a window paints again only what its
// components asked to repaint, and a view that does not ask keeps the picture it had. Noise through the processor,
// the panel's pump and every running timer ticking once a frame (called directly), at every tile size the page and
// the inspector column give the view.
#include "ComponentSearch.h"
#include "GraphPanelTestSupport.h"
#include "core/MainParameterTable.h"
#include "platform/MessageTimer.h"
#include "ui/foundation/ThemeColours.h"
#include "ui/views/MeterPanelBase.h"
#include "ui/views/PolarLevelComponent.h"
#include "ui/widgets/WidgetTestSupport.h"

#include <array>
#include <chrono>
#include <cmath>
#include <thread>
#include <vector>

namespace
{
using graphpaneltest::GraphPanelTest;
using Mode = GraphLayout::PanelMode;

constexpr double sampleRate = 48000.0;
constexpr int blockSize = 256;
constexpr int blocksPerFrame = 3; // 16 ms of audio a frame

/** Keeps what the window's components ask to repaint, as the window's peer gathers it. */
struct RepaintRecorder : juce::CachedComponentImage
{
    juce::RectangleList<int> areas;
    juce::Rectangle<int> whole;

    void paint (juce::Graphics&) override {}
    bool invalidateAll() override
    {
        areas.add (whole);
        return true;
    }
    bool invalidate (const juce::Rectangle<int>& area) override
    {
        areas.add (area);
        return true;
    }
    void releaseResources() override {}
};

/** The fixture's parent made a window stand-in: it keeps a picture at the scale and paints into it, each frame,
    only the areas asked to repaint since the last one, over the theme background. */
class WindowPicture
{
public:
    WindowPicture (juce::Component& windowToUse, int scaleToUse) : window (windowToUse), scale (scaleToUse)
    {
        recorder = new RepaintRecorder();
        recorder->whole = window.getLocalBounds();
        window.setCachedComponentImage (recorder); // owned by the window
        picture = juce::Image (juce::Image::ARGB, window.getWidth() * scale, window.getHeight() * scale, true);
        recorder->areas = window.getLocalBounds(); // a new window paints all of itself
    }

    ~WindowPicture() { window.setCachedComponentImage (nullptr); }

    void paintAskedAreas()
    {
        const auto areas = std::exchange (recorder->areas, {});
        if (areas.isEmpty())
            return;
        juce::Graphics g (picture);
        g.addTransform (juce::AffineTransform::scale ((float) scale));
        g.reduceClipRegion (areas);
        g.fillAll (ThemeColours::background.withAlpha (1.0f));
        window.paintEntireComponent (g, true);
    }

    const juce::Image& getPicture() const noexcept { return picture; }

private:
    juce::Component& window;
    int scale;
    RepaintRecorder* recorder = nullptr;
    juce::Image picture;
};

/** Every component below the root that runs a timer; the panel's first, as it hands the views their data. */
std::vector<juce::Component::SafePointer<juce::Component>> tickingComponents (juce::Component& root, GraphPanel& panel)
{
    std::vector<juce::Component::SafePointer<juce::Component>> found { &panel };
    const std::function<void (juce::Component&)> visit = [&] (juce::Component& c)
    {
        for (auto* child : c.getChildren())
        {
            if (auto* timer = dynamic_cast<platform::MessageTimer*> (child);
                child != &panel && timer != nullptr && timer->isTimerRunning())
                found.emplace_back (child);
            visit (*child);
        }
    };
    visit (root);
    return found;
}

/** One frame: the processor takes a frame's audio (silence or noise), every running timer ticks once, then the
    window paints what was asked. */
void runFrame (NEVOLimiterAudioProcessor& processor, juce::Component& window, GraphPanel& panel, WindowPicture& picture,
               juce::Random* noise)
{
    juce::AudioBuffer<float> block (2, blockSize);
    juce::MidiBuffer midi;
    for (int b = 0; b < blocksPerFrame; ++b)
    {
        block.clear();
        if (noise != nullptr)
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < blockSize; ++i)
                    block.setSample (c, i, noise->nextFloat() - 0.5f);
        processor.processBlock (block, midi);
    }
    for (auto& component : tickingComponents (window, panel))
        if (auto* timer = dynamic_cast<platform::MessageTimer*> (component.getComponent());
            timer != nullptr && timer->isTimerRunning())
            timer->timerCallback();
    picture.paintAskedAreas();
}

/** Plays noise frame by frame, each lasting as long as its audio (the metering thread publishes once every 16 ms),
    until the meter's RMS readouts (and the peaks) have stopped moving: a picture shows settled readouts, not a
    ramp caught midway. False when they still move after three seconds. */
bool playUntilTheMeterSettles (NEVOLimiterAudioProcessor& processor, juce::Component& window, GraphPanel& panel,
                               WindowPicture& picture, juce::Random& noise, const MeterPanelBase& meter)
{
    constexpr size_t shown[] { 0, 1, 2, 3, 6, 7, 8, 9 }; // input and output peaks and RMS
    const auto frameTime = std::chrono::microseconds ((int) (1.0e6 * blocksPerFrame * blockSize / sampleRate));
    std::array<float, std::size (shown)> last {};
    int still = 0;
    // Noise: its peaks and RMS wander a little from frame to frame; still means within half a dB for six frames.
    for (int frame = 0; frame < 400; ++frame)
    {
        const auto due = std::chrono::steady_clock::now() + frameTime;
        runFrame (processor, window, panel, picture, &noise);
        std::this_thread::sleep_until (due);

        bool moved = false;
        for (size_t i = 0; i < std::size (shown); ++i)
        {
            const auto value = meter.meterValues[shown[i]];
            moved = moved || std::abs (value - last[i]) > 0.5f;
            last[i] = value;
        }
        still = moved ? 0 : still + 1;
        if (still >= 6)
            return true;
    }
    return false;
}

/** Pixels inside the view's half disc (in the window's picture, clear of its rim) that differ from the other picture
    by more than a little in a channel; and how many pixels were looked at. */
std::pair<int, int> changedInHalfDisc (const juce::Image& shown, const juce::Image& empty,
                                       juce::Rectangle<int> viewInWindow, float radius, int scale)
{
    const auto cx = ((float) viewInWindow.getX() + (float) viewInWindow.getWidth() * 0.5f) * (float) scale;
    const auto by = ((float) viewInWindow.getY() + (float) viewInWindow.getHeight() * 0.85f) * (float) scale;
    const auto r = (radius - 3.0f) * (float) scale;
    int changed = 0, inside = 0;
    for (int y = std::max (0, (int) (by - r)); y < (int) (by - 2.0f * (float) scale); ++y)
        for (int x = std::max (0, (int) (cx - r)); x < std::min (shown.getWidth(), (int) (cx + r)); ++x)
        {
            const auto dx = (float) x + 0.5f - cx, dy = (float) y + 0.5f - by;
            if (dx * dx + dy * dy > r * r)
                continue;
            ++inside;
            const auto a = shown.getPixelAt (x, y), b = empty.getPixelAt (x, y);
            const auto most = std::max ({ std::abs (a.getRed() - b.getRed()), std::abs (a.getGreen() - b.getGreen()),
                                          std::abs (a.getBlue() - b.getBlue()) });
            changed += most > 12 ? 1 : 0;
        }
    return { changed, inside };
}

struct TileCase
{
    const char* name;
    Mode mode;
    int width, height; // the panel, as the editor lays it out
    std::vector<GraphKind> kinds;
    int scale;
    const char* screenshot = nullptr;
};

const TileCase tileCases[] = {
    { "page alone", Mode::full, 766, 692, { GraphKind::polarLevel }, 1, "graphs_page_polar_level_alone_noise" },
    { "page alone at 2x", Mode::full, 766, 692, { GraphKind::polarLevel }, 2 },
    { "page beside metering",
      Mode::full,
      766,
      692,
      { GraphKind::polarLevel, GraphKind::metering },
      1,
      "graphs_page_polar_level_beside_metering_noise" },
    { "page beside polar sample", Mode::full, 766, 692, { GraphKind::polarSample, GraphKind::polarLevel }, 1 },
    { "page of four",
      Mode::full,
      766,
      692,
      { GraphKind::spectrum, GraphKind::polarLevel, GraphKind::waveform, GraphKind::vectorscope },
      1 },
    { "page of eight",
      Mode::full,
      766,
      692,
      { GraphKind::vectorscope, GraphKind::polarSample, GraphKind::polarLevel, GraphKind::spectrum,
        GraphKind::spectrogram, GraphKind::waveform, GraphKind::metering, GraphKind::loudness },
      1 },
    { "narrow page beside an open column", Mode::full, 315, 692, { GraphKind::polarLevel }, 1 },
    { "largest page alone", Mode::full, 2356, 1952, { GraphKind::polarLevel }, 1 },
    { "wide page alone at 2x", Mode::full, 1726, 1112, { GraphKind::polarLevel }, 2 },
    { "narrowest column alone", Mode::split, 230, 682, { GraphKind::polarLevel }, 1 },
    { "column beside the spectrum", Mode::split, 435, 682, { GraphKind::spectrum, GraphKind::polarLevel }, 1 },
    { "tall column with polar sample", Mode::split, 230, 1942, { GraphKind::polarLevel, GraphKind::polarSample }, 2 },
};
} // namespace

// A user adds P.LEVEL to a live page (alone or after other views) and plays noise: the half disc shows its fan.
TEST_F (GraphPanelTest, PolarLevelShowsNoiseAtEveryTileSize)
{
    widgettest::DefaultThemeAfterTest restoreTheme;
    for (const auto& c : tileCases)
    {
        SCOPED_TRACE (c.name);
        // Each case on a fresh processor: no layout stored by the one before.
        panel.reset();
        GraphLayoutSettings::removeValue (GraphLayoutSettings::fullLayoutKey);
        GraphLayoutSettings::removeValue (GraphLayoutSettings::splitLayoutKey);
        processor = testsupport::makeProcessor();
        windows.install (*processor);
        testsupport::prepare (*processor, sampleRate, blockSize);
        // The inspector's panel pumps while its parameter is on; the page's is on from the start.
        processor->getMainParameters().getParameter (ParamId::graphInspectorActive)->setValueNotifyingHost (1.0f);
        auto& p = makePanel (c.mode, c.width, c.height,
                             c.mode == Mode::full ? juce::String (ParamId::nav1Button)
                                                  : juce::String (ParamId::graphInspectorActive));
        parent.setVisible (true);
        ASSERT_TRUE (p.isActive());
        WindowPicture window (parent, c.scale);
        for (auto kind : c.kinds)
            p.addGraph (kind);
        auto* tile = p.findTile (GraphKind::polarLevel);
        ASSERT_NE (tile, nullptr);
        auto* holder = dynamic_cast<SharedPolarLevelContainer*> (tile->getContent());
        ASSERT_NE (holder, nullptr);
        auto& view = holder->getView();

        for (int frame = 0; frame < 4; ++frame)
            runFrame (*processor, parent, p, window, nullptr);
        const auto empty = window.getPicture().createCopy();
        juce::Random noise (17);
        for (int frame = 0; frame < 30; ++frame)
            runFrame (*processor, parent, p, window, &noise);
        if (auto* meteringTile = p.findTile (GraphKind::metering))
        {
            auto* meter = testsupport::findDescendant<MeterPanelBase> (*meteringTile);
            ASSERT_NE (meter, nullptr);
            ASSERT_TRUE (playUntilTheMeterSettles (*processor, parent, p, window, noise, *meter));
            // Noise evenly spread over +-0.5: peaks at -6 dB, RMS at 0.5 / sqrt (3), -10.8 dB.
            EXPECT_NEAR (meter->meterValues[0], -6.0f, 0.5f);
            EXPECT_NEAR (meter->meterValues[2], -10.8f, 1.0f);
            EXPECT_NEAR (meter->meterValues[3], -10.8f, 1.0f);
        }

        const auto [changed, inside] = changedInHalfDisc (
            window.getPicture(), empty, parent.getLocalArea (&view, view.getLocalBounds()), view.radiusFor(), c.scale);
        ASSERT_GT (inside, 0) << view.getBounds().toString() << " in " << tile->getBounds().toString();
        EXPECT_GT (changed, inside / 50) << view.getWidth() << " x " << view.getHeight() << ": " << changed << " of "
                                         << inside;
        if (c.screenshot != nullptr)
            widgettest::saveScreenshotIn ("graph-panel", window.getPicture(), c.screenshot);
    }
}
