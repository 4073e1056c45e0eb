/*
 * Paints the graph panel into images, saves them as screenshots and checks that the tiles are laid
 * out and show something. The first test plays a stereo signal through the processor, pumps the
 * panel between blocks, and paints the page once at rest and once in the middle of a tile drag.
 * The second needs no audio and paints an empty page and a narrow column with two tiles.
 */
#include "GraphPanelTestSupport.h"
#include "ui/DesktopTestSupport.h"
#include "ui/foundation/ThemeColours.h"
#include "ui/widgets/ButtonTestSupport.h"
#include "ui/widgets/WidgetTestSupport.h"

#include <cmath>

namespace
{
using graphpaneltest::dragTile;
using graphpaneltest::GraphPanelTest;
using Mode = GraphLayout::PanelMode;

constexpr double toneRate = 48000.0;
constexpr int blockSize = 512;

/** Plays 440 Hz on the left and 3 kHz on the right through the processor, pumping the panel between
    blocks as its timer would and letting the views' own timers run. */
void playTwoTones (NEVOLimiterAudioProcessor& processor, GraphPanel& panel, double seconds)
{
    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;
    // Rounded down to whole blocks: 1.5 s x 48000 / 512 = 140.6 gives 140.
    const auto blocks = (int) (seconds * toneRate / blockSize);
    for (int b = 0; b < blocks; ++b)
    {
        for (int i = 0; i < blockSize; ++i)
        {
            // Time runs on across blocks, so the sines have no jump at a block edge. The buffer is
            // filled again for each block because processBlock writes its output into it.
            const auto t = (double) (b * blockSize + i) / toneRate;
            buffer.setSample (0, i, 0.5f * (float) std::sin (juce::MathConstants<double>::twoPi * 440.0 * t));
            buffer.setSample (1, i, 0.3f * (float) std::sin (juce::MathConstants<double>::twoPi * 3000.0 * t));
        }
        processor.processBlock (buffer, midi);
        // Three blocks are 1536 samples, or 32 ms at 48 kHz.
        if (b % 3 == 2)
        {
            panel.timerCallback();
            testsupport::pumpMessages (2);
        }
    }
    // With 140 blocks, two are still unread after the last tick in the loop. This one drains them,
    // and the longer pump lets the views catch up before painting.
    panel.timerCallback();
    testsupport::pumpMessages (40);
}

/** Pixels in the rectangle that differ from the colour at its first pixel. */
int inkIn (const juce::Image& image, juce::Rectangle<int> area)
{
    // The first pixel stands for the background, so the area has to start on an empty spot.
    const auto base = image.getPixelAt (area.getX(), area.getY());
    return widgettest::countDifferentFrom (image, base, area);
}
} // namespace

TEST_F (GraphPanelTest, GraphsPageWithFourTilesPlayingTwoTones)
{
    if (! uitest::prepareDesktopForWindows())
        GTEST_SKIP() << "needs an X display";
    widgettest::DefaultThemeAfterTest restoreTheme;
    testsupport::prepare (*processor, toneRate, blockSize);

    auto& p = makePanel();
    parent.setOpaque (true);
    parent.addToDesktop (0);
    parent.setVisible (true);
    for (auto kind : { GraphKind::spectrum, GraphKind::spectrogram, GraphKind::waveform, GraphKind::vectorscope })
        p.addGraph (kind);
    ASSERT_EQ (p.getNumTiles(), 4);
    // Solves the layout again outside the panel and expects the tiles to sit exactly where this
    // result puts them.
    const auto solved = solveGraphLayout (p.getLayout(), p.getTileArea(), { true, true });
    for (const auto& tile : solved.tiles)
        EXPECT_EQ (p.findTile (tile.kind)->getBounds(), tile.bounds);

    playTwoTones (*processor, p, 1.5);
    const auto page = widgettest::paintOver (p, ThemeColours::background);
    widgettest::saveScreenshotIn ("graph-panel", page, "graphs_page_four_tiles");

    // Every tile shows something in its view.
    for (const auto& tile : solved.tiles)
    {
        // The content's bounds are relative to its tile, so the tile's position is added to get
        // page coordinates. Trimming 4 px per side moves the pixel that inkIn takes as background
        // off the view's edge.
        const auto view = p.findTile (tile.kind)->getContent()->getBoundsInParent() + tile.bounds.getPosition();
        EXPECT_GT (inkIn (page, view.reduced (4)), 100) << getGraphKindName (tile.kind);
    }

    // A drag in progress: the waveform's title pulled over the spectrum's lower half.
    auto& waveform = *p.findTile (GraphKind::waveform);
    const auto spectrum = p.findTile (GraphKind::spectrum)->getBounds();
    const auto over =
        (juce::Point<int> (spectrum.getCentreX(), spectrum.getBottom() - 20) - waveform.getPosition()).toFloat();
    // The target is converted to the waveform's coordinates, as its mouse events expect. Without a
    // release the indicator stays up for the picture, and its height of 6 shows that it marks a
    // tile's edge, not a whole strip.
    dragTile (waveform, { 30.0f, 14.0f }, { { 30.0f, 30.0f }, over }, false);
    ASSERT_TRUE (p.getDropIndicator().isVisible());
    const auto dragging = widgettest::paintOver (p, ThemeColours::background);
    widgettest::saveScreenshotIn ("graph-panel", dragging, "graphs_page_drag_in_progress");
    EXPECT_EQ (p.getDropIndicator().getHeight(), 6);
    waveform.mouseUp (graphpaneltest::mouseEvent (waveform, { 30.0f, 14.0f }, over, false));

    // Takes the window down before the fixture destroys the panel and the processor.
    parent.removeFromDesktop();
}

TEST_F (GraphPanelTest, EmptyPageAndInspectorColumn)
{
    widgettest::DefaultThemeAfterTest restoreTheme;
    auto& p = makePanel();
    widgettest::saveScreenshotIn ("graph-panel", widgettest::paintOver (p, ThemeColours::background),
                                  "graphs_page_empty");

    {
        // Stored under the split mode before the panel is built, so that it comes up with both
        // tiles.
        graphpaneltest::seedLayout (*processor, Mode::split, { GraphKind::spectrum, GraphKind::waveform });
        auto inspector =
            std::make_unique<GraphPanel> (processor->getMainParameters(), *processor, juce::String(), Mode::split);
        // The holder serves as the panel's parent. The panel ends with this block, while the
        // processor it refers to still exists.
        juce::Component holder;
        holder.setBounds (0, 0, 290, 700);
        holder.addAndMakeVisible (*inspector);
        inspector->setBounds (0, 0, 290, 700);
        ASSERT_EQ (inspector->getNumTiles(), 2);
        widgettest::saveScreenshotIn ("graph-panel", widgettest::paintOver (*inspector, ThemeColours::background),
                                      "inspector_two_tiles");
    }
}
