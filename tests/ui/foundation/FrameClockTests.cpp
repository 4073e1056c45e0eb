#include "support/RepaintedAreas.h"
#include "ui/foundation/FrameClock.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace
{
using Areas = std::vector<juce::Rectangle<int>>;

/** A view whose frames the clock draws, outside any window: the blanks are given by hand, and its repaints are
    taken down as its cached image hears of them. */
struct FrameClockFramesFixture : ::testing::Test
{
    FrameClockFramesFixture()
    {
        view.setBounds (0, 0, 100, 60);
        view.setVisible (true);
        view.setCachedComponentImage (repaints);
        repainted();
    }

    ~FrameClockFramesFixture() override { view.setCachedComponentImage (nullptr); }

    /** The view's paint at this scale. */
    void paint (float scale) { clock.painted (scale); }

    /** The repaints taken down since the last call. */
    Areas repainted() { return std::exchange (repaints->asked, {}); }

    juce::Component view;
    testsupport::RepaintRecorder* repaints = new testsupport::RepaintRecorder (view, false);
    std::vector<float> drawnAt;
    juce::Rectangle<int> changed { 10, 5, 20, 8 };
    FrameClock clock { view, 2,
                       [this] (float scale)
                       {
                           drawnAt.push_back (scale);
                           view.repaint (changed);
                       } };
};
} // namespace

TEST_F (FrameClockFramesFixture, BeforeTheFirstPaintAFrameRepaintsAllOfTheView)
{
    clock.blank();
    clock.tick();
    clock.blank();
    EXPECT_TRUE (drawnAt.empty());
    EXPECT_EQ (repainted(), (Areas { view.getLocalBounds() }));
}

TEST_F (FrameClockFramesFixture, AFrameIsDrawnOnceAtTheNextBlankAtTheLastPaintsScaleAndRepaintedWhereItChanged)
{
    paint (2.0f);
    clock.blank();
    clock.tick();
    clock.tick();
    EXPECT_TRUE (drawnAt.empty()) << "a tick draws nothing itself";
    EXPECT_TRUE (repainted().empty());
    clock.blank();
    EXPECT_EQ (drawnAt, (std::vector<float> { 2.0f }));
    EXPECT_EQ (repainted(), (Areas { changed }));

    clock.blank();
    EXPECT_EQ (drawnAt.size(), 1u) << "a blank without a tick draws nothing";

    changed = {};
    clock.tick();
    clock.blank();
    EXPECT_EQ (drawnAt.size(), 2u);
    EXPECT_TRUE (repainted().empty()) << "a frame that changed nothing repaints nothing";
}

TEST_F (FrameClockFramesFixture, WithoutBlanksTheTicksRepaintAllOfTheView)
{
    paint (1.0f);
    clock.tick(); // no blank yet
    EXPECT_EQ (repainted(), (Areas { view.getLocalBounds() }));

    clock.blank();
    clock.tick();
    clock.tick();
    EXPECT_TRUE (repainted().empty());
    clock.tick(); // a third tick with no blank since: the blanks have stopped
    EXPECT_EQ (repainted(), (Areas { view.getLocalBounds() }));

    clock.blank(); // blanks again: frames again
    repainted();
    clock.tick();
    clock.blank();
    EXPECT_EQ (repainted(), (Areas { changed }));
}

TEST_F (FrameClockFramesFixture, AHiddenViewDrawsNoFrame)
{
    paint (1.0f);
    view.setVisible (false);
    clock.blank();
    clock.tick();
    clock.blank();
    EXPECT_TRUE (drawnAt.empty());
}

namespace
{
/** Work a timer asks for, outside any window: the blanks and ticks are given by hand. */
struct FrameClockWorkFixture : ::testing::Test
{
    juce::Component owner;
    int runs = 0;
    FrameClock clock { owner, 2, [this] { ++runs; } };
};
} // namespace

TEST_F (FrameClockWorkFixture, TheWorkATickAsksForRunsOnceAtTheNextBlank)
{
    clock.blank();
    clock.tick();
    EXPECT_EQ (runs, 0) << "a tick waits for the blank";
    clock.blank();
    EXPECT_EQ (runs, 1);
    clock.blank();
    EXPECT_EQ (runs, 1) << "a blank without a tick runs nothing";

    clock.tick();
    clock.tick();
    clock.blank();
    EXPECT_EQ (runs, 2) << "two ticks before one blank: once";
}

TEST_F (FrameClockWorkFixture, WithoutBlanksTheTicksRunTheWorkThemselves)
{
    clock.tick(); // no blank yet
    clock.tick();
    EXPECT_EQ (runs, 2);

    clock.blank();
    clock.tick();
    clock.tick();
    EXPECT_EQ (runs, 2) << "two ticks wait for a blank";
    clock.tick(); // a third tick with no blank since: the blanks have stopped
    EXPECT_EQ (runs, 3);
    clock.blank();
    EXPECT_EQ (runs, 3) << "the work a tick did is not run again at the blank";
}
