/*
 * Checks how changed rectangles are gathered, joined, handed over for repainting and turned into
 * what a paint draws. Tests set the bounds, add areas and read them as pending; repaint or
 * markRepainted then moves them to the repainted list, and toDraw combines a Graphics clip with
 * the areas and an optional shape to give the region to draw. Rectangles are compared as text, so
 * a failure prints both sides in full. Most tests run a table of named cases, and software images
 * stand in for the window's paint target.
 */
#include "ui/views/ChangedAreas.h"

#include "support/RepaintedAreas.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace
{
using Rect = juce::Rectangle<int>;

// Keeps the order it is given, so an expected list has to be written in the order the tested call
// produces. An empty list gives an empty string.
std::string describe (const std::vector<Rect>& areas)
{
    std::string text;
    for (const auto& area : areas)
        text += "[" + area.toString().toStdString() + "]";
    return text;
}

// A RectangleList holds its pieces in an order that depends on how it was built, so they are
// sorted by top, then left, before becoming text. Expected lists compared with one must follow
// that order. Pieces are not merged: the same region cut differently still compares as different.
std::string describe (const juce::RectangleList<int>& areas)
{
    std::vector<Rect> list (areas.begin(), areas.end());
    std::sort (list.begin(), list.end(),
               [] (Rect a, Rect b)
               { return std::make_pair (a.getY(), a.getX()) < std::make_pair (b.getY(), b.getX()); });
    return describe (list);
}
} // namespace

TEST (ChangedAreas, JoinsWhatChangedIntoRepaintAreasByOnePolicy)
{
    // A 200 x 100 view; areas within 8 px of each other join, more than four areas make the whole view one.
    struct Case
    {
        const char* name;
        std::function<void (ChangedAreas&)> changes;
        std::vector<Rect> expected;
    };
    // Ends are exclusive: rows 40 to 44 are 4 high. Pixels at a scale round outwards: at 2x,
    // pixels 3 to 8 are units 1.5 to 4, which become 1 to 4, a box 3 wide.
    const Case cases[] = {
        { "one box", [] (auto& c) { c.add (Rect (10, 10, 20, 20)); }, { { 10, 10, 20, 20 } } },
        { "two apart",
          [] (auto& c)
          {
              c.add (Rect (10, 10, 20, 20));
              c.add (Rect (100, 10, 20, 20));
          },
          { { 10, 10, 20, 20 }, { 100, 10, 20, 20 } } },
        { "two within the gap join",
          [] (auto& c)
          {
              // The first box ends at x 30 and the second starts at 35, so the 5 px between them
              // is under the 8 px gap. The joined box runs from x 10 to 45 and keeps the taller
              // rows, 10 to 30.
              c.add (Rect (10, 10, 20, 20));
              c.add (Rect (35, 12, 10, 10));
          },
          { { 10, 10, 35, 20 } } },
        { "a box between two joins all three",
          [] (auto& c)
          {
              // The first two are 30 px apart and stay separate until the third, at x 15 to 35,
              // comes within 5 px of both. Joining has to go on with the grown box, or two areas
              // would be left.
              c.add (Rect (0, 0, 10, 10));
              c.add (Rect (40, 0, 10, 10));
              c.add (Rect (15, 0, 20, 10));
          },
          { { 0, 0, 50, 10 } } },
        { "cut to the view", [] (auto& c) { c.add (Rect (190, 90, 50, 50)); }, { { 190, 90, 10, 10 } } },
        { "outside and empty ones are dropped",
          [] (auto& c)
          {
              // The first lies wholly right of the view's 200 px; the second is inside it but has
              // no width. Neither may leave an entry behind, since isEmpty is checked too.
              c.add (Rect (300, 0, 5, 5));
              c.add (Rect (5, 5, 0, 9));
          },
          {} },
        { "rows across the width", [] (auto& c) { c.addRows (40, 44); }, { { 0, 40, 200, 4 } } },
        { "columns down the height", [] (auto& c) { c.addColumns (7, 9); }, { { 7, 0, 2, 100 } } },
        { "image pixels at 2x cover their view units",
          [] (auto& c) { c.add (Rect (3, 3, 5, 5), 2.0f); },
          { { 1, 1, 3, 3 } } },
        { "past the cap, the whole view",
          [] (auto& c)
          {
              // Boxes 2 px wide at steps of 40 leave 38 px between neighbours, so none join and
              // the fifth goes over the limit of four.
              for (int i = 0; i < 5; ++i)
                  c.add (Rect (i * 40, 50, 2, 2));
          },
          { { 0, 0, 200, 100 } } },
        { "everything",
          [] (auto& c)
          {
              c.add (Rect (1, 1, 2, 2));
              c.addEverything();
          },
          { { 0, 0, 200, 100 } } },
    };
    for (const auto& c : cases)
    {
        // The gap of 8 and the limit of 4 are given here rather than left to the defaults, so the
        // expected values hold if the defaults change. A new object per case keeps areas from
        // carrying over.
        ChangedAreas areas ({ 8, 4 });
        // Has to come before the changes: areas are cut to these bounds, and whole rows, columns
        // and the full view take their size from them.
        areas.setBounds ({ 0, 0, 200, 100 });
        c.changes (areas);
        EXPECT_EQ (describe (areas.getPending()), describe (c.expected)) << c.name;
        EXPECT_EQ (areas.isEmpty(), c.expected.empty()) << c.name;
    }
}

TEST (ChangedAreas, OneBoxIsTheBoxAroundAllThatChanged)
{
    // The boxes added below are hundreds of units apart, far beyond a joining gap, so what is
    // tested is that this mode unites them whatever the distance.
    ChangedAreas areas (ChangedAreas::oneBox);
    areas.setBounds ({ 0, 0, 2000, 1000 });
    areas.add (Rect (10, 20, 5, 5));
    EXPECT_EQ (describe (areas.getPending()), describe (std::vector<Rect> { { 10, 20, 5, 5 } }));
    areas.add (Rect (1900, 900, 30, 40));
    areas.add (Rect (500, 5, 1, 1));
    // The union runs from x 10 to 1930 and from y 5 to 940, hence 1920 by 935. Reading the pending
    // areas earlier did not use them up.
    EXPECT_EQ (describe (areas.getPending()), describe (std::vector<Rect> { { 10, 5, 1920, 935 } }));
}

// An image drawn over a 200 x 100 view: at a whole scale its pixels fall on whole view units, stretched they are
// resampled and reach a unit around.
TEST (ChangedAreas, AnImagesPixelsBecomeTheViewUnitsThatShowThem)
{
    struct Case
    {
        const char* name;
        int imageWidth, imageHeight;
        Rect pixels, expected;
    };
    // At 1.5 times, pixels 30 to 33 are units 20 to 22, and one unit around makes 19 to 23.
    // Stretching one axis widens both: rows 10 to 13 map one to one yet become 9 to 14. At twice
    // the size there is outward rounding but no margin: 21 to 31 is 10.5 to 15.5, so 10 to 16. The
    // margin is added before the cut to the view, so at the corner it shows on the inner sides
    // alone.
    const Case cases[] = {
        { "the view's size", 200, 100, { 10, 20, 5, 6 }, { 10, 20, 5, 6 } },
        { "twice its size", 400, 200, { 21, 41, 10, 3 }, { 10, 20, 6, 2 } },
        { "one and a half times", 300, 150, { 30, 30, 3, 3 }, { 19, 19, 4, 4 } },
        { "stretched across only", 300, 100, { 30, 10, 3, 3 }, { 19, 9, 4, 5 } },
        { "cut to the view", 200, 100, { 190, 90, 40, 40 }, { 190, 90, 10, 10 } },
        { "stretched at its edge", 300, 150, { 0, 0, 3, 3 }, { 0, 0, 3, 3 } },
    };
    for (const auto& c : cases)
    {
        const juce::Image image (juce::Image::ARGB, c.imageWidth, c.imageHeight, true);
        EXPECT_EQ (ChangedAreas::viewArea (c.pixels, image, { 0, 0, 200, 100 }), c.expected) << c.name;
    }
    // A null image has no width or height to work out a scale from, so the answer falls back to
    // the full area.
    EXPECT_EQ (ChangedAreas::viewArea ({ 1, 1, 2, 2 }, juce::Image(), { 0, 0, 200, 100 }), Rect (0, 0, 200, 100))
        << "no image: all of the view";
}

TEST (ChangedAreas, InBandsWhatChangedJoinsOnlyWithinTheRowsItLiesIn)
{
    // A 200 x 100 view in bands of 16 rows (the last one 4 high); areas within 8 px of each other in a band join,
    // more than six areas make the whole view one.
    struct Case
    {
        const char* name;
        std::vector<Rect> changes, expected;
    };
    // Rows 10 to 40 are cut at 16 and 32 into heights 6, 16 and 8. The 100 high column crosses all
    // seven bands, so its pieces alone exceed the limit of six, and the area added after it must
    // leave the whole view in place.
    const Case cases[] = {
        { "inside a band", { { 10, 2, 20, 10 } }, { { 10, 2, 20, 10 } } },
        { "across bands, cut at them",
          { { 10, 10, 20, 30 } },
          { { 10, 10, 20, 6 }, { 10, 16, 20, 16 }, { 10, 32, 20, 8 } } },
        { "rows of one band join", { { 40, 17, 30, 1 }, { 20, 18, 30, 1 }, { 60, 19, 5, 1 } }, { { 20, 17, 50, 3 } } },
        { "near but in the next band: apart",
          { { 0, 12, 50, 4 }, { 100, 16, 50, 2 } },
          { { 0, 12, 50, 4 }, { 100, 16, 50, 2 } } },
        { "into the last band, 4 rows high", { { 0, 95, 10, 40 } }, { { 0, 95, 10, 1 }, { 0, 96, 10, 4 } } },
        { "past the cap, the whole view", { { 0, 0, 10, 100 }, { 50, 50, 5, 5 } }, { { 0, 0, 200, 100 } } },
    };
    for (const auto& c : cases)
    {
        // The third value is the band height; the two-value form used earlier joins without bands.
        ChangedAreas areas ({ 8, 6, 16 });
        areas.setBounds ({ 0, 0, 200, 100 });
        for (const auto& change : c.changes)
            areas.add (change);
        EXPECT_EQ (describe (areas.getPending()), describe (c.expected)) << c.name;
    }
}

TEST (ChangedAreas, PaintDrawsTheRepaintedAreasItsClipMeetsAndAnyOtherPartOfTheClip)
{
    juce::Component view;
    view.setBounds (0, 0, 200, 100);
    ChangedAreas areas;
    areas.setBounds (view.getLocalBounds());
    areas.add (Rect (10, 10, 20, 20));
    areas.add (Rect (120, 50, 30, 10));
    areas.repaint (view);
    EXPECT_TRUE (areas.isEmpty()) << "the repaint takes the waiting areas";
    EXPECT_EQ (describe (areas.getRepainted()),
               describe (std::vector<Rect> { { 10, 10, 20, 20 }, { 120, 50, 30, 10 } }));

    struct Case
    {
        const char* name;
        // A RectangleList can be built from one rectangle but not from several in this form, so
        // the case with two gets its second one inside the loop.
        juce::RectangleList<int> clip;
        std::vector<Rect> expected;
    };
    const Case cases[] = {
        { "both, as the window gathers them",
          juce::RectangleList<int> (Rect (10, 10, 20, 20)),
          { { 10, 10, 20, 20 }, { 120, 50, 30, 10 } } },
        { "one of them", juce::RectangleList<int> (Rect (120, 50, 30, 10)), { { 120, 50, 30, 10 } } },
        { "part of one", juce::RectangleList<int> (Rect (15, 15, 5, 5)), { { 15, 15, 5, 5 } } },
        { "a repaint from elsewhere", juce::RectangleList<int> (Rect (60, 0, 20, 100)), { { 60, 0, 20, 100 } } },
    };
    // Taken by value because the clip may be changed below while the table is const.
    for (auto c : cases)
    {
        // The case is found by the start of its name: renaming it would leave its clip with one
        // rectangle and make the expected pair wrong.
        if (std::string (c.name).rfind ("both", 0) == 0)
            c.clip.add (Rect (120, 50, 30, 10));
        // The software image type keeps drawing and clipping in JUCE's own renderer on all
        // platforms, so the clip behaves the same wherever the tests run.
        juce::Image image (juce::Image::ARGB, 200, 100, true, juce::SoftwareImageType());
        juce::Graphics g (image);
        g.reduceClipRegion (c.clip);
        EXPECT_EQ (describe (areas.toDraw (g)), describe (c.expected)) << c.name;
    }

    // A clip that reaches beyond a repainted area draws that area and the rest of the clip: nothing is left out.
    juce::Image image (juce::Image::ARGB, 200, 100, true, juce::SoftwareImageType());
    juce::Graphics g (image);
    g.reduceClipRegion (Rect (0, 0, 40, 40));
    const auto drawn = areas.toDraw (g);
    // Covering the clip and having the same bounds together mean the region is exactly the clip.
    // The text is not compared, because how the region is cut into pieces does not matter here.
    EXPECT_TRUE (drawn.containsRectangle (Rect (0, 0, 40, 40))) << describe (drawn);
    EXPECT_TRUE (drawn.getBounds() == Rect (0, 0, 40, 40)) << describe (drawn);

    areas.setBounds ({ 0, 0, 300, 100 });
    EXPECT_TRUE (areas.getRepainted().empty()) << "a new size forgets the old areas";
}

namespace
{
/** A 200 x 100 view in a parent that records the areas its child asks to repaint, as its window would gather them. */
struct RecordedView
{
    RecordedView()
    {
        // The recorder sits on the parent because a child's repaint request travels up to it. The
        // view lies at the parent's origin, so recorded areas read the same in view coordinates.
        parent.setCachedComponentImage (recorder);
        parent.setBounds (0, 0, 200, 100);
        // JUCE drops repaint requests of a component that is not visible, so both parent and view
        // have to be shown for anything to be recorded.
        parent.setVisible (true);
        parent.addAndMakeVisible (view);
        view.setBounds (0, 0, 200, 100);
        // Sizing and showing the components asks for repaints too; they are forgotten so that
        // tests see just their own.
        recorder->asked.clear();
    }

    // The view is detached while the recorder is still there to receive the repaint this causes.
    // Clearing the cached image then deletes the recorder, which was built with a reference to the
    // parent, before the parent goes.
    ~RecordedView()
    {
        parent.removeAllChildren();
        parent.setCachedComponentImage (nullptr);
    }

    juce::Component parent, view;
    // Declared after the parent, which must exist when the recorder is built.
    // setCachedComponentImage takes ownership, so this is a plain pointer for tests to read
    // through and must not be deleted here.
    testsupport::RepaintRecorder* recorder = new testsupport::RepaintRecorder (parent);
};
} // namespace

// The window paints through a region: here two strips apart, whose bounds are the whole view. Whatever a paint
// found changed is asked for again, the change between the strips too, which that paint cannot draw.
TEST (ChangedAreas, APaintThatFoundChangesAsksForEveryOneAgain)
{
    RecordedView recorded;
    auto& view = recorded.view;
    auto* recorder = recorded.recorder;
    ChangedAreas areas;
    areas.setBounds (view.getLocalBounds());
    // These have to stay four under the default joining: the closest pair, the last two, has 10
    // units between x 140 and 150. They are listed in the order added, not from top to bottom, and
    // the requests are expected in that same order.
    const std::vector<Rect> found { { 10, 4, 20, 8 },      // inside the top strip
                                    { 60, 40, 30, 20 },    // between the strips
                                    { 120, 10, 20, 80 },   // across both and between them
                                    { 150, 85, 30, 10 } }; // inside the bottom strip
    for (const auto& area : found)
        areas.add (area);
    juce::Image image (juce::Image::ARGB, 200, 100, true, juce::SoftwareImageType());
    juce::Graphics g (image);
    juce::RectangleList<int> strips (Rect (0, 0, 200, 15));
    strips.add (Rect (0, 80, 200, 20));
    g.reduceClipRegion (strips);
    // Both asserts confirm the setting: the clip's bounds equal the view although rows 15 to 80
    // lie outside the clip, so bounds alone would wrongly suggest that the second area can be
    // drawn.
    ASSERT_EQ (g.getClipBounds(), view.getLocalBounds());
    ASSERT_FALSE (g.clipRegionIntersects (Rect (60, 40, 30, 20)));
    recorder->asked.clear();

    EXPECT_TRUE (areas.repaint (view));
    EXPECT_EQ (describe (recorder->asked), describe (found));
    EXPECT_TRUE (areas.isEmpty());
    EXPECT_EQ (describe (areas.getRepainted()), describe (found));
    EXPECT_FALSE (areas.repaint (view)) << "nothing found: nothing asked";
    // The second call must leave the count at the four requests of the first.
    EXPECT_EQ (recorder->asked.size(), found.size());
}

TEST (ChangedAreas, AreasTheFrameworkRepaintsAlreadyAreTakenAsRepaintedWithoutARepaint)
{
    RecordedView recorded;
    ChangedAreas areas;
    areas.setBounds (recorded.view.getLocalBounds());
    areas.add (Rect (10, 10, 20, 20));
    areas.add (Rect (100, 10, 30, 20));
    // Moves the pending areas to the repainted list as repaint does, but takes no component, so no
    // request can go out.
    areas.markRepainted();
    EXPECT_TRUE (recorded.recorder->asked.empty());
    EXPECT_TRUE (areas.isEmpty());
    EXPECT_EQ (describe (areas.getRepainted()),
               describe (std::vector<Rect> { { 10, 10, 20, 20 }, { 100, 10, 30, 20 } }));
}

TEST (ChangedAreas, AViewWithAShapeIsDrawnOnlyWithinTheShapesBoxInEachBand)
{
    // A 200 x 100 view drawing only inside a diamond of radius 40 about (100, 50), in bands of 20 rows:
    //   rows 0-20: 90..110 from row 10 | 20-40: 70..130 | 40-60: 60..140 | 60-80: 70..130 | 80-100: 90..110 to row 90
    juce::Component view;
    view.setBounds (0, 0, 200, 100);
    ChangedAreas areas;
    areas.setBounds (view.getLocalBounds());
    juce::Path diamond;
    // The two triangles share the edge at y 50 and together make the diamond.
    diamond.addTriangle (60.0f, 50.0f, 100.0f, 10.0f, 140.0f, 50.0f);
    diamond.addTriangle (60.0f, 50.0f, 140.0f, 50.0f, 100.0f, 90.0f);
    areas.setShape (diamond, 20);

    struct Case
    {
        const char* name;
        Rect repainted, clip;
        float scale;
        std::vector<Rect> expected;
    };
    // A clip ending at x 95 cuts the middle band's 60 to 140 down to 35 wide; the repainted area
    // from 100 to 160 is cut to the shape's edge at 140. At 1.5 the shape is left aside, and the
    // clip of 96 by 100 was sized to land on whole pixels, 144 by 150.
    const Case cases[] = {
        { "a whole paint",
          {},
          { 0, 0, 200, 100 },
          1.0f,
          { { 90, 10, 20, 10 }, { 70, 20, 60, 20 }, { 60, 40, 80, 20 }, { 70, 60, 60, 20 }, { 90, 80, 20, 10 } } },
        { "the left of it at 2x",
          {},
          { 0, 0, 95, 100 },
          2.0f,
          { { 90, 10, 5, 10 }, { 70, 20, 25, 20 }, { 60, 40, 35, 20 }, { 70, 60, 25, 20 }, { 90, 80, 5, 10 } } },
        { "a repainted area", { 100, 45, 60, 10 }, { 100, 45, 60, 10 }, 1.0f, { { 100, 45, 40, 10 } } },
        { "outside it", { 0, 0, 20, 20 }, { 0, 0, 20, 20 }, 1.0f, {} },
        { "at a scale that is not whole, the clip's bounds", {}, { 0, 0, 96, 100 }, 1.5f, { { 0, 0, 96, 100 } } },
    };
    for (const auto& c : cases)
    {
        // An empty rectangle adds nothing, so in those cases the clip and the shape alone decide.
        // The view has no parent or window, so the repaint below just moves the areas over.
        areas.add (c.repainted);
        areas.repaint (view);
        juce::Image image (juce::Image::ARGB, 400, 200, true, juce::SoftwareImageType());
        juce::Graphics g (image);
        // Set before the clip so that the clip is read in view units. The image is 400 by 200 to
        // hold the whole view at 2x.
        g.addTransform (juce::AffineTransform::scale (c.scale));
        g.reduceClipRegion (c.clip);
        EXPECT_EQ (describe (areas.toDraw (g)), describe (c.expected)) << c.name;
    }

    // Upright edges on whole units, and a shape reaching past both sides of the view in a band: bands one under the
    // other that one box holds are joined.
    const struct
    {
        const char* name;
        juce::Path shape;
        std::vector<Rect> expected;
    } shapes[] = {
        { "a rectangle",
          []
          {
              juce::Path p;
              // Rows 30 to 70 touch three bands of 20, each with x 20 to 70, so without joining
              // there would be three boxes.
              p.addRectangle (20.0f, 30.0f, 50.0f, 40.0f);
              return p;
          }(),
          { { 20, 30, 50, 40 } } },
        { "past both sides",
          []
          {
              juce::Path p;
              // By row 20 the slanted sides have reached x -12 and 212, so even the first band's
              // box is cut to the full width. The shape ends at row 50, inside the third band, and
              // the joined box ends there too.
              p.addTriangle (-40.0f, 50.0f, 100.0f, -100.0f, 240.0f, 50.0f);
              return p;
          }(),
          { { 0, 0, 200, 50 } } },
    };
    for (const auto& c : shapes)
    {
        ChangedAreas whole;
        whole.setBounds (view.getLocalBounds());
        whole.setShape (c.shape, 20);
        juce::Image image (juce::Image::ARGB, 200, 100, true, juce::SoftwareImageType());
        juce::Graphics g (image);
        EXPECT_EQ (describe (whole.toDraw (g)), describe (c.expected)) << c.name;
    }

    // A picture at 2x: the boxes of its pixels that are not clear, in bands of 4 units, each band's rows whole. A block
    // across two bands is one box, a column down five another; a clear picture is drawn nowhere.
    {
        juce::Image picture (juce::Image::ARGB, 400, 200, true, juce::SoftwareImageType());
        // Pixels 21 to 31 are units 10.5 to 15.5, rounded out to 10 to 16. Rows 3 to 9 are units
        // 1.5 to 4.5, which touch the bands 0 to 4 and 4 to 8, so the box takes all 8 rows.
        picture.clear ({ 21, 3, 10, 6 }, juce::Colours::white);
        // An alpha of 0.02 is about 5 of 255: barely visible pixels must count as drawn, or they
        // would be missing from a paint.
        picture.clear ({ 150, 40, 10, 40 }, juce::Colours::white.withAlpha (0.02f));
        ChangedAreas pictured;
        pictured.setBounds (view.getLocalBounds());
        pictured.setShape (picture, 2, 4);
        juce::Image target (juce::Image::ARGB, 200, 100, true, juce::SoftwareImageType());
        juce::Graphics g (target);
        EXPECT_EQ (describe (pictured.toDraw (g)), describe (std::vector<Rect> { { 10, 0, 6, 8 }, { 75, 20, 5, 20 } }));
        pictured.setShape (juce::Image (juce::Image::ARGB, 400, 200, true, juce::SoftwareImageType()), 2, 4);
        // A fully clear picture is still a shape, one with no boxes. Treating it as no shape would
        // draw the whole clip instead.
        EXPECT_TRUE (pictured.hasShape());
        EXPECT_TRUE (pictured.toDraw (g).isEmpty());
    }

    // Every pixel a curved shape's fill touches, at 2x, lies in the boxes of a whole paint.
    juce::Path ellipse;
    ellipse.addEllipse (13.3f, 7.6f, 150.2f, 77.9f);
    areas.setShape (ellipse, 16);
    juce::Image filled (juce::Image::ARGB, 400, 200, true, juce::SoftwareImageType());
    juce::Graphics g (filled);
    g.addTransform (juce::AffineTransform::scale (2.0f));
    const auto boxes = areas.toDraw (g);
    g.setColour (juce::Colours::white);
    g.fillPath (ellipse);
    // Walks the image's pixels, two to a view unit, so x and y are halved to look them up. Any
    // alpha above zero counts, which includes the faint antialiased rim where a box rounded
    // inwards would fail.
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 400; ++x)
            if (filled.getPixelAt (x, y).getAlpha() != 0)
                ASSERT_TRUE (boxes.containsPoint ({ x / 2, y / 2 })) << x << ", " << y;
    // Boxes covering the whole view would pass the loop above without testing anything, so their
    // bounds must also be smaller than the view.
    EXPECT_LT (boxes.getBounds().getWidth() * boxes.getBounds().getHeight(), 200 * 100) << describe (boxes);
}
