/*
 * Drives the waveform, spectrum and spectrogram views through grids of sizes, ranges and angles
 * and checks the label lists they hand back. Each view is sized and configured before its labels
 * are read, because a list describes the view's state at that moment. The lists go through apart
 * and clearOf, which stop at the first offending label, and through has, because an empty list
 * would pass the other two. The first test feeds hand-made boxes to the thinning itself, and the
 * last one places the views in a graph panel and maps the picker into each tile. The saved
 * pictures are for looking at; no check reads them.
 */
#include "GraphPanelTestSupport.h"
#include "ScreenshotSupport.h"
#include "ui/foundation/InterfaceFonts.h"
#include "ui/foundation/ThemeColours.h"
#include "ui/views/AxisLabels.h"
#include "ui/views/SharedFftContainer.h"
#include "ui/views/SharedSpectrogramContainer.h"
#include "ui/views/SharedWaveformContainer.h"
#include "ui/views/SpectrogramComponent.h"
#include "ui/views/WaveformComponent.h"
#include "ui/widgets/WidgetTestSupport.h"

#include <gtest/gtest.h>

// Scale labels of the waveform, spectrum and spectrogram views at many sizes: the boxes their glyphs take (from the
// font) never overlap one another, nor the graph panel's arrangement picker laid over the lower left tile.
namespace scalelabeltest
{
using Labels = std::vector<AxisLabels::Label>;

/** The first pair of labels whose glyph boxes intersect, or success. */
::testing::AssertionResult apart (const Labels& labels)
{
    // Compares each unordered pair once. Boxes that only touch along an edge do not count as
    // intersecting, and neither does a box of zero size.
    for (size_t i = 0; i < labels.size(); ++i)
        for (size_t j = i + 1; j < labels.size(); ++j)
            if (labels[i].textBox.intersects (labels[j].textBox))
                return ::testing::AssertionFailure()
                       << "\"" << labels[i].text << "\" " << labels[i].textBox.toString() << " overlaps \""
                       << labels[j].text << "\" " << labels[j].textBox.toString();
    // Also reached with no label or a single one, so callers pair this check with has or a count.
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult clearOf (const Labels& labels, juce::Rectangle<float> area)
{
    // The area must be in the same coordinates as the label boxes; callers convert it first.
    for (const auto& label : labels)
        if (label.textBox.intersects (area))
            return ::testing::AssertionFailure()
                   << "\"" << label.text << "\" " << label.textBox.toString() << " lies under " << area.toString();
    return ::testing::AssertionSuccess();
}

// Matches the whole text, so "20" is not satisfied by "20k".
bool has (const Labels& labels, const juce::String& text)
{
    return std::any_of (labels.begin(), labels.end(), [&] (const auto& l) { return l.text == text; });
}

// Copies the rows in the order given, so that overlaps between different axes are found as well as
// those within one. The pointers are read during the call only, but they need named lists to point
// at, which is why callers store each list first.
Labels joined (std::initializer_list<const Labels*> rows)
{
    Labels all;
    for (const auto* row : rows)
        all.insert (all.end(), row->begin(), row->end());
    return all;
}

/** Sets the waveform's floor through its range slider, as the scale's wheel does. */
void setFloor (WaveformComponent& view, float floor)
{
    // The synchronous notification runs the slider's listeners before this call returns, so the
    // view has its new floor when the next line reads it.
    view.yRangeSlider.setValue (WaveformComponent::sliderValueFromYRangeFloor (floor), juce::sendNotificationSync);
    // A fatal assertion leaves only this helper; the calling test carries on with the old floor,
    // already marked as failed.
    ASSERT_FLOAT_EQ (view.getFloorDb(), floor);
}

/** A picture of the view's labels: the view painted, the glyph boxes outlined. */
void savePicture (juce::Component& view, const Labels& labels, const juce::String& name)
{
    auto image = widgettest::paintOver (view, ThemeColours::background);
    juce::Graphics g (image);
    g.setColour (juce::Colours::yellow.withAlpha (0.6f));
    // Drawn over the finished picture, so a glyph that leaves its computed box shows up by eye.
    for (const auto& label : labels)
        g.drawRect (label.textBox, 1.0f);
    testsupport::saveScreenshot (image, "finish", name);
}
} // namespace scalelabeltest

using namespace scalelabeltest;
using graphpaneltest::GraphPanelTest;

TEST (ScaleLabelThinning, KeepsEverySecondThenEveryFourthAroundTheAnchor)
{
    const juce::Font font (12.0f);
    // Boxes are 20 wide. At 24 apart neighbours leave 4 free, so nothing goes. At 16 they overlap
    // by 4, while every second one is 32 apart. At 8 every second is 16 apart and still overlaps,
    // so every fourth stays. At 1 even a step of eight gives only 8, which leaves the anchor. With
    // anchor 3 and a step of two, the odd indices survive: 1, 3, 5, 7.
    struct Case
    {
        float spacing;
        int anchor;
        std::vector<int> kept;
    };
    // Nine labels 20 wide in a row, spacing apart (left edges).
    const Case cases[] = {
        { 24.0f, 0, { 0, 1, 2, 3, 4, 5, 6, 7, 8 } }, // room for all
        { 16.0f, 0, { 0, 2, 4, 6, 8 } },
        { 16.0f, 3, { 1, 3, 5, 7 } },
        { 8.0f, 0, { 0, 4, 8 } },
        { 1.0f, 5, { 5 } }, // never thinner than the anchor alone
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.spacing) + " apart, anchor " + juce::String (c.anchor));
        Labels labels;
        for (int i = 0; i < 9; ++i)
        {
            const juce::Rectangle<float> box (c.spacing * (float) i, 0.0f, 20.0f, 12.0f);
            // The text is the label's index, so the survivors can be read back as numbers. One box
            // serves as both rectangles, which keeps font widths out of these cases.
            labels.push_back ({ juce::String (i), box, juce::Justification::centred, box });
        }
        // Thins the list in place; the survivors keep their order, as the comparison below
        // requires.
        AxisLabels::thin (labels, c.anchor, 2.0f);
        std::vector<int> kept;
        for (const auto& l : labels)
            kept.push_back (l.text.getIntValue());
        EXPECT_EQ (kept, c.kept);
    }

    // The glyph box is the text's width and the font's height, placed as drawText places it.
    const auto label =
        AxisLabels::make (font, "-40", { 10.0f, 20.0f, 50.0f, 16.0f }, juce::Justification::centredRight);
    // Right-aligned in an area from x 10 to 60, so the text ends at 60. Vertically it is centred
    // at 20 + 16 / 2 = 28.
    EXPECT_FLOAT_EQ (label.textBox.getRight(), 60.0f);
    EXPECT_FLOAT_EQ (label.textBox.getWidth(), font.getStringWidthFloat ("-40"));
    EXPECT_FLOAT_EQ (label.textBox.getCentreY(), 28.0f);
    EXPECT_FLOAT_EQ (label.textBox.getHeight(), font.getHeight());

    // Under the keep-out: dropped after thinning, the others stay where thinning put them.
    Labels row;
    for (int i = 0; i < 4; ++i)
        row.push_back (AxisLabels::make (font, juce::String (i), { 40.0f * (float) i, 0.0f, 30.0f, 16.0f },
                                         juce::Justification::centred));
    // Areas are 30 wide and 40 apart, so thinning drops nothing. The keep-out spans x 45 to 65 and
    // catches "1", centred at 55; "0", "2" and "3" are centred at 15, 95 and 135.
    AxisLabels::thin (row, 0, 2.0f, { 45.0f, 0.0f, 20.0f, 30.0f });
    ASSERT_EQ (row.size(), 3u);
    EXPECT_EQ (row[0].text, "0");
    EXPECT_EQ (row[1].text, "2");
}

TEST (ScaleLabels, WaveformDecibelsNeverOverlap)
{
    ScopedInterfaceFonts fonts;
    // The locale manager is one instance for the whole process, so the language is set here
    // instead of being left to whichever test ran before.
    LocaleManager::getInstance().loadEmbeddedLanguage ("en");
    WaveformComponent view;
    for (const auto floor : { -8.0f, -16.0f, -30.0f, -60.0f })
        for (const auto height : { 90, 120, 150, 180, 200, 260, 400, 700 })
        {
            SCOPED_TRACE ("floor " + juce::String (floor) + ", height " + juce::String (height));
            view.setSize (600, height);
            setFloor (view, floor);
            const auto labels = view.dbLabels();
            EXPECT_TRUE (apart (labels));
            // The zero line must survive thinning at every height; this also rules out an empty
            // list.
            EXPECT_TRUE (has (labels, "0 dB"));
            if (height >= 400 && floor >= -16.0f)
            {
                // One label per 2 dB from +2 down to the floor, both ends included: floor -8 gives
                // 10 / 2 + 1 = 6, floor -16 gives 18 / 2 + 1 = 10. Lower floors and lower heights
                // are left out because labels may be thinned there.
                EXPECT_EQ ((int) labels.size(), (int) (2.0f - floor) / 2 + 1) << "all fit: none dropped";
            }
        }

    view.setSize (700, 160);
    setFloor (view, -16.0f);
    savePicture (view, view.dbLabels(), "labels-waveform-160");
}

TEST (ScaleLabels, SpectrumFrequenciesAndLevelsNeverOverlap)
{
    ScopedInterfaceFonts fonts;
    FFTComponent view;
    const std::pair<int, int> sizes[] = { { 280, 250 }, { 340, 120 },  { 340, 250 }, { 600, 160 },
                                          { 900, 90 },  { 1184, 130 }, { 1184, 560 } };
    for (const auto& [w, h] : sizes)
        for (int range = 1; range <= 5; ++range)
        {
            SCOPED_TRACE (juce::String (w) + " x " + juce::String (h) + ", floor " + juce::String (-20 * range));
            view.setSize (w, h);
            // Ids 1 to 5 stand for floors of -20 to -100. The synchronous notification lets the
            // view take the new range before its labels are read.
            view.getRangeBox().setSelectedId (range, juce::sendNotificationSync);
            const auto frequencies = view.frequencyLabels(), levels = view.levelLabels();
            // Both axes are checked as one list, since a frequency label can also run into a level
            // label.
            EXPECT_TRUE (apart (joined ({ &frequencies, &levels })));
            EXPECT_TRUE (has (frequencies, "20"));
            EXPECT_TRUE (has (levels, "0"));
        }

    // Wide and tall: every label.
    view.setSize (1184, 560);
    // Id 5 is the -100 floor, the longest level scale the box is set to here.
    view.getRangeBox().setSelectedId (5, juce::sendNotificationSync);
    EXPECT_EQ (view.frequencyLabels().size(), 9u);
    EXPECT_EQ (view.levelLabels().size(), 6u);

    view.setSize (1184, 130);
    // Only the size has changed since the counts above, so the picture still shows range 5.
    const auto frequencies = view.frequencyLabels(), levels = view.levelLabels();
    savePicture (view, joined ({ &frequencies, &levels }), "labels-spectrum-130");
}

TEST (ScaleLabels, SpectrogramLabelsNeverOverlap)
{
    ScopedInterfaceFonts fonts;
    LocaleManager::getInstance().loadEmbeddedLanguage ("en");
    SpectrogramComponent view;
    struct Angles
    {
        // Passed to setViewAngles as its first, second and fourth arguments; the third stays 0
        // throughout.
        float yaw, pitch, depth;
    };
    const std::pair<int, int> sizes[] = { { 340, 250 }, { 520, 300 }, { 900, 430 }, { 1184, 560 } };
    const Angles angles[] = { { -60.0f, 25.0f, 320.0f }, { -30.0f, 15.0f, 540.0f }, { 40.0f, 30.0f, 200.0f } };
    for (const auto& [w, h] : sizes)
        for (const auto& a : angles)
            for (const auto warp : { -1.0f, 0.0f, 1.0f })
            {
                SCOPED_TRACE (juce::String (w) + " x " + juce::String (h) + ", yaw " + juce::String (a.yaw) +
                              ", warp " + juce::String (warp));
                view.setSize (w, h);
                view.setViewAngles (a.yaw, a.pitch, 0.0f, a.depth);
                view.setGridWarp (warp);
                const auto set = view.getAxisLabels();
                // Frequencies and levels are first checked alone, so a failure names the axis. The
                // joined check after them covers the depth labels and overlaps between axes.
                EXPECT_TRUE (apart (set.frequencies));
                EXPECT_TRUE (apart (set.levels));
                EXPECT_TRUE (apart (joined ({ &set.levels, &set.depths, &set.frequencies })));
                EXPECT_TRUE (has (set.frequencies, "20"));
            }

    view.setSize (900, 430);
    // The loops leave the view at the last size, angles and warp, so each is set again for the
    // picture.
    view.setViewAngles (-60.0f, 25.0f, 0.0f, 320.0f);
    view.setGridWarp (0.0f);
    const auto set = view.getAxisLabels();
    savePicture (view, joined ({ &set.levels, &set.depths, &set.frequencies }), "labels-spectrogram-900");
}

TEST_F (GraphPanelTest, ScaleLabelsKeepClearOfTheArrangementPicker)
{
    widgettest::DefaultThemeAfterTest restoreTheme;
    // A spectrum alone fills the page, so the picker lies over its lower left corner; then a waveform joins.
    const std::vector<std::vector<GraphKind>> pages = { { GraphKind::spectrum },
                                                        { GraphKind::spectrum, GraphKind::waveform },
                                                        { GraphKind::waveform, GraphKind::spectrum },
                                                        { GraphKind::spectrogram, GraphKind::waveform } };
    for (const auto& kinds : pages)
        for (const auto& [w, h] : { std::pair { 1200, 820 }, std::pair { 700, 420 }, std::pair { 420, 300 } })
        {
            SCOPED_TRACE (juce::String (w) + " x " + juce::String (h) + ", " + getGraphKindName (kinds.front()) +
                          " first of " + juce::String ((int) kinds.size()));
            // Destroys the previous panel before the next one is made, so every size and page
            // starts without tiles.
            panel.reset();
            auto& p = makePanel (GraphLayout::PanelMode::full, w, h);
            for (auto kind : kinds)
                p.addGraph (kind);
            auto* picker = p.getMacroPicker();
            ASSERT_NE (picker, nullptr);
            ASSERT_TRUE (picker->isVisible());

            bool covered = false;
            for (auto kind : kinds)
            {
                auto* tile = p.findTile (kind);
                ASSERT_NE (tile, nullptr);
                auto* content = tile->getContent();
                // The picker's bounds are in panel coordinates and the labels in the tile
                // content's, so the rectangle is converted for each tile.
                const auto under = content->getLocalArea (&p, picker->getBounds()).toFloat();
                // Collected over the page's tiles. If the picker lay over none of them, the
                // clearance checks would pass without testing anything.
                covered = covered || under.intersects (content->getLocalBounds().toFloat());
                Labels labels;
                // The content's concrete type decides how labels are fetched. A kind without a
                // branch would leave the list empty, and both checks pass on an empty list, so a
                // new kind in pages needs a branch here.
                if (auto* fft = dynamic_cast<SharedFftContainer*> (content))
                {
                    const auto frequencies = fft->fftComponent.frequencyLabels();
                    const auto levels = fft->fftComponent.levelLabels();
                    labels = joined ({ &frequencies, &levels });
                }
                else if (auto* waveform = dynamic_cast<SharedWaveformContainer*> (content))
                    labels = waveform->getWaveformComponent()->dbLabels();
                else if (auto* spectrogram = dynamic_cast<SharedSpectrogramContainer*> (content))
                {
                    const auto set = spectrogram->spectrogram.getAxisLabels();
                    labels = joined ({ &set.levels, &set.depths, &set.frequencies });
                }
                EXPECT_TRUE (clearOf (labels, under)) << getGraphKindName (kind);
                EXPECT_TRUE (apart (labels)) << getGraphKindName (kind);
            }
            EXPECT_TRUE (covered) << "the picker lies over one of the tiles";

            if (kinds.size() == 1 && kinds.front() == GraphKind::spectrum)
            {
                // Without the keep-out some frequency labels would lie under the picker; the far ones stay.
                auto& fft = dynamic_cast<SharedFftContainer&> (*p.findTile (GraphKind::spectrum)->getContent());
                const auto under = fft.getLocalArea (&p, picker->getBounds()).toFloat();
                // An empty rectangle lifts the keep-out. The check after it must then find a label
                // under the picker, which proves that the keep-out is what clears the corner.
                fft.setLabelKeepOut ({});
                EXPECT_FALSE (clearOf (fft.fftComponent.frequencyLabels(), under));
                // Laying the panel out again hands the tile its keep-out back, with no call from
                // the test to set it.
                p.resized();
                EXPECT_TRUE (clearOf (fft.fftComponent.frequencyLabels(), under));
                EXPECT_TRUE (has (fft.fftComponent.frequencyLabels(), "20k"));
                if (w == 700)
                    widgettest::saveScreenshotIn ("finish", widgettest::paintOver (p, ThemeColours::background),
                                                  "labels-spectrum-tile-with-picker");
            }
        }
}
