#include "ui/views/ChangedAreas.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace
{
using Rect = juce::Rectangle<int>;

std::string describe (const std::vector<Rect>& areas)
{
    std::string text;
    for (const auto& area : areas)
        text += "[" + area.toString().toStdString() + "]";
    return text;
}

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
              c.add (Rect (10, 10, 20, 20));
              c.add (Rect (35, 12, 10, 10));
          },
          { { 10, 10, 35, 20 } } },
        { "a box between two joins all three",
          [] (auto& c)
          {
              c.add (Rect (0, 0, 10, 10));
              c.add (Rect (40, 0, 10, 10));
              c.add (Rect (15, 0, 20, 10));
          },
          { { 0, 0, 50, 10 } } },
        { "cut to the view", [] (auto& c) { c.add (Rect (190, 90, 50, 50)); }, { { 190, 90, 10, 10 } } },
        { "outside and empty ones are dropped",
          [] (auto& c)
          {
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
        ChangedAreas areas ({ 8, 4 });
        areas.setBounds ({ 0, 0, 200, 100 });
        c.changes (areas);
        EXPECT_EQ (describe (areas.getPending()), describe (c.expected)) << c.name;
        EXPECT_EQ (areas.isEmpty(), c.expected.empty()) << c.name;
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
    for (auto c : cases)
    {
        if (std::string (c.name).rfind ("both", 0) == 0)
            c.clip.add (Rect (120, 50, 30, 10));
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
    struct Recorder : juce::CachedComponentImage
    {
        void paint (juce::Graphics&) override {}
        bool invalidateAll() override { return true; }
        bool invalidate (const Rect& area) override
        {
            asked.push_back (area);
            return true;
        }
        void releaseResources() override {}
        std::vector<Rect> asked;
    };

    RecordedView()
    {
        parent.setCachedComponentImage (recorder);
        parent.setBounds (0, 0, 200, 100);
        parent.setVisible (true);
        parent.addAndMakeVisible (view);
        view.setBounds (0, 0, 200, 100);
        recorder->asked.clear();
    }

    ~RecordedView()
    {
        parent.removeAllChildren();
        parent.setCachedComponentImage (nullptr);
    }

    juce::Component parent, view;
    Recorder* recorder = new Recorder();
};
} // namespace

TEST (ChangedAreas, APaintThatFoundChangesRepaintsOnlyWhatItsClipLeavesOut)
{
    RecordedView recorded;
    auto& view = recorded.view;
    auto* recorder = recorded.recorder;
    ChangedAreas areas;
    areas.setBounds (view.getLocalBounds());
    areas.add (Rect (10, 10, 20, 20));  // inside the clip
    areas.add (Rect (100, 10, 30, 20)); // outside it
    areas.add (Rect (30, 40, 40, 20));  // partly outside
    juce::Image image (juce::Image::ARGB, 200, 100, true, juce::SoftwareImageType());
    juce::Graphics g (image);
    g.reduceClipRegion (Rect (0, 0, 50, 50));
    recorder->asked.clear();
    EXPECT_TRUE (areas.repaint (view, g));

    EXPECT_EQ (describe (recorder->asked), describe (std::vector<Rect> { { 100, 10, 30, 20 }, { 30, 40, 40, 20 } }));
    EXPECT_TRUE (areas.isEmpty());
    EXPECT_EQ (describe (areas.getRepainted()),
               describe (std::vector<Rect> { { 10, 10, 20, 20 }, { 100, 10, 30, 20 }, { 30, 40, 40, 20 } }));
    areas.add (Rect (12, 12, 4, 4));
    EXPECT_FALSE (areas.repaint (view, g)) << "all of it inside the clip";
    EXPECT_EQ (recorder->asked.size(), 2u);
}

TEST (ChangedAreas, AreasTheFrameworkRepaintsAlreadyAreTakenAsRepaintedWithoutARepaint)
{
    RecordedView recorded;
    ChangedAreas areas;
    areas.setBounds (recorded.view.getLocalBounds());
    areas.add (Rect (10, 10, 20, 20));
    areas.add (Rect (100, 10, 30, 20));
    areas.markRepainted();
    EXPECT_TRUE (recorded.recorder->asked.empty());
    EXPECT_TRUE (areas.isEmpty());
    EXPECT_EQ (describe (areas.getRepainted()),
               describe (std::vector<Rect> { { 10, 10, 20, 20 }, { 100, 10, 30, 20 } }));
}
