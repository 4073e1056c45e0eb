/*
 * Checks a row of labelled segments: how the width is divided among them, which index a point
 * hits, how the selection is clamped and reported, and how hover, separators and the disabled
 * state look. Where geometry matters, the segments and size are set first and the segment bounds
 * read back, so that pointer positions and sampled pixels follow the measured text. Expected
 * widths come from the same bold font helper, so they hold whatever the font's metrics are.
 * Painted results are read from an image, and several are also saved as screenshots.
 */
#include "ButtonTestSupport.h"

#include "ui/foundation/InterfaceFonts.h"
#include "ui/foundation/ThemeColours.h"
#include "ui/widgets/SegmentedPillControl.h"

#include <cmath>

using namespace widgettest;

namespace
{
// Rounds each label up to a whole pixel before anything is summed; rounding only the sum could
// come out smaller and miss the exact match with getPreferredWidth.
int labelWidth (const juce::String& text, float height = 13.0f)
{
    return (int) std::ceil (makeFont (height, true).getStringWidthFloat (text));
}

const juce::StringArray views { "Frequency", "Phase", "Group delay" };
} // namespace

TEST (SegmentedPill, SegmentsShareTheSpareWidthOrShrinkTogether)
{
    ScopedInterfaceFonts fonts;
    SegmentedPillControl pill;
    pill.setSegments (views);

    double natural[3], total = 0.0;
    // A natural width is the label plus 28, the default padding of 14 on each side.
    for (int i = 0; i < 3; ++i)
        total += natural[i] = labelWidth (views[i]) + 28;
    // The 300-pixel case must leave spare width; with wider labels it would turn into one more
    // shrinking case.
    ASSERT_LT (total, 300.0);
    EXPECT_EQ (pill.getPreferredWidth(), (int) total);

    struct Case
    {
        int width;
    };
    for (const auto width : { 300, (int) total, (int) total / 2, 60 })
    {
        SCOPED_TRACE ("width " + std::to_string (width));
        pill.setSize (width, 28);
        const auto bounds = pill.getSegmentBounds();
        ASSERT_EQ (bounds.size(), 3);
        double x = 0.0;
        for (int i = 0; i < 3; ++i)
        {
            // With natural widths 80, 60 and 60 (total 200), a width of 300 gives each segment
            // another 33.3 pixels whatever its label, while a width of 100 halves all three. At
            // exactly 200 both branches give the natural widths.
            const auto expected = total > width ? natural[i] * width / total : natural[i] + (width - total) / 3.0;
            EXPECT_NEAR (bounds[i].getWidth(), expected, 1.0e-3);
            EXPECT_NEAR (bounds[i].getX(), x, 1.0e-3);
            EXPECT_EQ (bounds[i].getY(), 0.0f);
            EXPECT_EQ (bounds[i].getHeight(), 28.0f);
            x += expected;
        }
        EXPECT_NEAR (x, width, 1.0e-3); // the segments fill the width
    }

    // Hit testing: left and top edges inside, right edges outside.
    pill.setSize (300, 28);
    const auto bounds = pill.getSegmentBounds();
    EXPECT_EQ (pill.getSegmentIndexAt ({ 0.0f, 0.0f }), 0);
    EXPECT_EQ (pill.getSegmentIndexAt ({ bounds[1].getX(), 10.0f }), 1);
    // nextafter gives the largest float below the edge, so segments 0 and 1 are shown to meet
    // without a gap or an overlap.
    EXPECT_EQ (pill.getSegmentIndexAt ({ std::nextafter (bounds[1].getX(), 0.0f), 10.0f }), 0);
    EXPECT_EQ (pill.getSegmentIndexAt ({ 300.0f, 10.0f }), -1);
    EXPECT_EQ (pill.getSegmentIndexAt ({ 10.0f, 28.0f }), -1);
}

TEST (SegmentedPill, PreferredWidthOfEmptyLabelsIsThePaddingAlone)
{
    ScopedInterfaceFonts fonts;
    SegmentedPillControl pill;
    pill.setSegments ({ "", "", "" });
    EXPECT_EQ (pill.getPreferredWidth(), 84);
    pill.setSegments ({});
    EXPECT_EQ (pill.getPreferredWidth(), 0);
    // The padding counts once per side, so 5 adds 10 to the label's width.
    pill.segmentPadding = 5;
    pill.setSegments ({ "Ab" });
    EXPECT_EQ (pill.getPreferredWidth(), labelWidth ("Ab") + 10);
}

TEST (SegmentedPill, SelectionIsClampedAndReportedOnChange)
{
    SegmentedPillControl pill;
    juce::Array<int> calls;
    pill.onSelectionChanged = [&] (int index) { calls.add (index); };

    pill.setSelectedIndex (3, true); // no segments: any index gives 0
    EXPECT_EQ (pill.selectedIndex, 0);
    EXPECT_TRUE (calls.isEmpty());

    pill.setSegments ({ "A", "B", "C", "D" });
    pill.setSelectedIndex (7, true);
    EXPECT_EQ (pill.selectedIndex, 3);
    pill.setSelectedIndex (-2, true);
    EXPECT_EQ (pill.selectedIndex, 0);
    // Choosing the current index reports nothing, and passing false changes the index silently, so
    // only the clamped 3 and 0 reach the callback.
    pill.setSelectedIndex (0, true);
    pill.setSelectedIndex (2, false);
    EXPECT_EQ (calls, juce::Array<int> ({ 3, 0 }));

    pill.setSegments ({ "A", "B" }); // clamps silently
    EXPECT_EQ (pill.selectedIndex, 1);
    EXPECT_EQ (calls.size(), 2);
}

TEST (SegmentedPill, PressesSelectUnlessDisabled)
{
    ScopedInterfaceFonts fonts;
    SegmentedPillControl pill;
    pill.setSegments (views);
    pill.setSize (300, 28);
    juce::Array<int> calls;
    pill.onSelectionChanged = [&] (int index) { calls.add (index); };

    const auto bounds = pill.getSegmentBounds();
    pill.mouseDown (mouseAt (pill, bounds[2].getCentreX(), 14.0f, true));
    EXPECT_EQ (pill.selectedIndex, 2);
    pill.mouseDown (mouseAt (pill, bounds[2].getCentreX(), 14.0f, true)); // already selected: nothing
    EXPECT_EQ (calls, juce::Array<int> { 2 });

    // A disabled pill ignores the press but keeps its selection, so segment 2 is the selected one
    // in both images below.
    pill.setEnabled (false);
    pill.mouseDown (mouseAt (pill, bounds[0].getCentreX(), 14.0f, true));
    EXPECT_EQ (pill.selectedIndex, 2);
    EXPECT_EQ (calls.size(), 1);

    // The dimming overlay: backgroundTintedV5 at alpha 0x73 over everything.
    const auto enabledImage = [&]
    {
        // The pill has to be enabled for this one painting and disabled again afterwards, or the
        // next image would lack the overlay.
        pill.setEnabled (true);
        auto image = paintOver (pill);
        pill.setEnabled (false);
        return image;
    }();
    const auto disabledImage = paintOver (pill);
    // Both images are read at the same point of the selected segment, leaving the overlay as the
    // only expected difference: 0x73 is 115 of 255, about 45 percent.
    const auto probe = juce::Point<int> ((int) bounds[2].getCentreX(), 4);
    EXPECT_TRUE (near (disabledImage.getPixelAt (probe.x, probe.y),
                       over (enabledImage.getPixelAt (probe.x, probe.y),
                             ThemeColours::backgroundTintedV5.withAlpha ((juce::uint8) 0x73))));
    saveScreenshot (enlarged (disabledImage, 2), "segmented_pill_disabled");
}

TEST (SegmentedPill, HoverFollowsThePointerBetweenSegments)
{
    ScopedInterfaceFonts fonts;
    SegmentedPillControl pill;
    pill.setSegments (views);
    pill.setSize (300, 28);
    // Installed after the segments and the size are set, so that repaints caused by the setup are
    // not counted.
    auto& repaints = RepaintCounter::installOn (pill);
    const auto bounds = pill.getSegmentBounds();

    pill.mouseMove (mouseAt (pill, bounds[1].getX() + 2.0f, 14.0f));
    EXPECT_EQ (pill.hoverIndex, 1);
    EXPECT_EQ (repaints.count, 1);
    pill.mouseMove (mouseAt (pill, bounds[1].getX() + 20.0f, 14.0f)); // within the segment: no repaint
    EXPECT_EQ (repaints.count, 1);
    pill.mouseMove (mouseAt (pill, bounds[2].getX() + 2.0f, 14.0f));
    EXPECT_EQ (pill.hoverIndex, 2);
    EXPECT_EQ (repaints.count, 2);

    const auto hovered = paintOver (pill);
    saveScreenshot (enlarged (hovered, 2), "segmented_pill_hovered");
    // The press test gets a change report from a first press on segment 2, so it is not selected
    // by default and the tint here comes from the hover.
    EXPECT_FALSE (near (hovered.getPixelAt ((int) bounds[2].getCentreX(), 4), ThemeColours::backgroundTintedV5, 6));

    pill.mouseExit (mouseAt (pill, -1.0f, -1.0f));
    EXPECT_EQ (pill.hoverIndex, -1);
}

TEST (SegmentedPill, SeparatorsOnlyBetweenUnselectedNeighbours)
{
    ScopedInterfaceFonts fonts;
    using namespace ThemeColours;
    SegmentedPillControl pill;
    pill.setSegments ({ "One", "Two", "Three", "Four" });
    pill.setSize (320, 28);
    // With segment 1 selected, only the edge between 2 and 3 has unselected segments on both
    // sides.
    pill.setSelectedIndex (1, false);
    const auto bounds = pill.getSegmentBounds();
    const auto image = paintOver (pill);
    saveScreenshot (enlarged (image, 2), "segmented_pill_on");

    // The separator of segment j covers the column left of its edge (the edge minus 0.5, 1 px wide).
    const auto separatorAt = [&] (int j)
    {
        const auto x = bounds[j].getX() - 0.5f;
        // An edge at 190.3 gives 189.8 and so column 189; an edge at exactly 190 gives 189.5 and
        // the same column.
        const auto column = (int) std::floor (x);
        return image.getPixelAt (column, 14);
    };
    const auto separator = over (backgroundTintedV5, accentSecondaryV6.withAlpha ((juce::uint8) 0x59));
    EXPECT_TRUE (near (separatorAt (3), separator, 40)); // partly covered column, but clearly tinted
    // A tolerance of 40 could also accept the bare background, so this check demands a visible
    // difference from it.
    EXPECT_FALSE (near (separatorAt (3), backgroundTintedV5, 3));
    // Next to the selected segment (1) there is none: columns at edges 1 and 2 show the selection.
    EXPECT_FALSE (near (separatorAt (1), separator, 3));
    EXPECT_FALSE (near (separatorAt (2), separator, 3));

    pill.setSelectedIndex (0, false);
    saveScreenshot (enlarged (paintOver (pill), 2), "segmented_pill_off");
}
