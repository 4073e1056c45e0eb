/*
 * Checks that each analysis window takes waiting stereo pairs from its own reader slot of an audio
 * ring on a timer tick, and leaves the other slots alone. The tests push a tone into a ring, call
 * the window's timer callback by hand and compare what is left in the slots with what the view has
 * kept. Hidden windows must take nothing, and a sample rate reaches a view only when it is
 * positive. The last test runs the same path while another thread processes audio.
 */
#include "AnalysisWindowTestSupport.h"
#include "core/AnalysisTaps.h"
#include "ui/views/PolarLevelComponent.h"
#include "ui/views/PolarSampleComponent.h"
#include "ui/views/SharedFftContainer.h"
#include "ui/views/SharedSpectrogramContainer.h"
#include "ui/views/SharedWaveformContainer.h"
#include "ui/views/VectorscopeComponent.h"

#include <atomic>
#include <thread>

namespace
{
using windowtest::pushTone;
using windowtest::WindowTest;
using AnalysisWindowDrain = WindowTest;

constexpr int fullBacklog = StereoSampleRing::capacity - 1; // the most a reader slot can have waiting

/** The three stereo-field windows: their ring, and how many pairs their view has taken so far. */
struct StereoWindowCase
{
    const char* name;
    AnalysisWindowKind kind;
    // Plain function pointers suffice because the lambdas in the table capture nothing.
    StereoSampleRing& (*ring) (NEVOLimiterAudioProcessor&);
    int (*stored) (juce::Component&); // what the view kept: every second pair offered
    int (*expectedStored) (int pairs);
    // Another reader slot of the same ring, used to show that draining slot 0 doesn't move other
    // readers.
    int otherSlot;
};

// The three views report what they stored in different ways. The vectorscope gives a write
// position that wraps at its capacity, the polar sample view a running count, and the polar level
// view its valid records, which can't exceed its capacity. For 300 pairs the running count must be
// 150.
const StereoWindowCase stereoCases[] = {
    { "vectorscope", AnalysisWindowKind::vectorscope,
      [] (NEVOLimiterAudioProcessor& p) -> StereoSampleRing& { return p.getAnalysisTaps().getVectorscopeRing(); },
      [] (juce::Component& w)
      { return dynamic_cast<NEVOWindowing::VectorscopeWindow&> (w).getView()->getScope().getWriteIndex(); },
      [] (int pairs) { return (pairs / 2) % VectorscopeComponent::capacity; }, 1 },
    { "polar sample", AnalysisWindowKind::polarSample,
      [] (NEVOLimiterAudioProcessor& p) -> StereoSampleRing& { return p.getAnalysisTaps().getPolarSampleRing(); },
      [] (juce::Component& w)
      { return dynamic_cast<NEVOWindowing::PolarSampleWindow&> (w).getView()->getView().getSampleCounter(); },
      [] (int pairs) { return pairs / 2; }, 2 },
    { "polar level", AnalysisWindowKind::polarLevel,
      [] (NEVOLimiterAudioProcessor& p) -> StereoSampleRing& { return p.getAnalysisTaps().getPolarLevelRing(); },
      [] (juce::Component& w)
      {
          const auto& records = dynamic_cast<NEVOWindowing::PolarLevelWindow&> (w).getView()->getView().getRecords();
          return (int) std::count_if (records.begin(), records.end(), [] (const auto& r) { return r.valid; });
      },
      [] (int pairs) { return std::min (pairs / 2, PolarLevelComponent::capacity); }, 2 },
};

// Calls the timer callback directly, so a test decides when a tick happens and needn't wait for
// the real timer.
void tick (juce::Component* window) { dynamic_cast<platform::MessageTimer*> (window)->timerCallback(); }
} // namespace

TEST_F (AnalysisWindowDrain, EachVisibleTickTakesTheWholeBacklogOfSlotZero)
{
    for (const auto& c : stereoCases)
    {
        // Two pairs are the fewest that leave one stored, and the full backlog shows that a single
        // tick has no smaller limit.
        for (const auto pairs : { 2, 300, fullBacklog })
        {
            SCOPED_TRACE (juce::String (c.name) + ", " + juce::String (pairs) + " pairs");
            // Hides the fixture's processor with a fresh one for each case, so slots and view
            // counters start at zero and don't add up across the loop.
            auto processor = testsupport::makeProcessor();
            auto& ring = c.ring (*processor);
            auto* window = processor->getAnalysisWindows().open (c.kind);
            ASSERT_NE (window, nullptr);

            pushTone (ring, pairs);
            tick (window);

            EXPECT_EQ (ring.getNumAvailable (0), 0);
            EXPECT_EQ (ring.getNumAvailable (c.otherSlot), pairs) << "the graph panels' slot is untouched";
            EXPECT_EQ (c.stored (*window), c.expectedStored (pairs));
        }
    }
}

// One processor serves all three cases, since each has its own ring and its own window.
TEST_F (AnalysisWindowDrain, NothingIsTakenWhileHiddenAndAMinimisedWindowStillDrains)
{
    for (const auto& c : stereoCases)
    {
        SCOPED_TRACE (c.name);
        auto& ring = c.ring (*processor);
        auto* window = processor->getAnalysisWindows().open (c.kind);
        ASSERT_NE (window, nullptr);

        window->setVisible (false);
        pushTone (ring, 500);
        // The tick still runs while hidden, so the window itself must decline to read; the 500
        // pairs stay waiting for the next step.
        tick (window);
        EXPECT_EQ (ring.getNumAvailable (0), 500);
        EXPECT_EQ (c.stored (*window), 0);

        // Opening the same kind again must show the existing window, which the check on the old
        // pointer confirms.
        processor->getAnalysisWindows().open (c.kind);
        ASSERT_TRUE (window->isVisible());
        auto* documentWindow = dynamic_cast<juce::DocumentWindow*> (window);
        documentWindow->setMinimised (true);
        // Nothing new is pushed: this tick must take the 500 pairs left over from the hidden
        // phase.
        tick (window);
        EXPECT_EQ (ring.getNumAvailable (0), 0) << "a minimised window counts as visible";
        documentWindow->setMinimised (false);
    }
}

TEST_F (AnalysisWindowDrain, AnEmptySlotLeavesTheViewAlone)
{
    auto* window = open<NEVOWindowing::VectorscopeWindow> (AnalysisWindowKind::vectorscope);
    ASSERT_NE (window, nullptr);
    auto& scope = window->getView()->getScope();
    // Switched off by hand, so that any activation by the update becomes visible.
    scope.setActive (false);

    window->updateFromProcessor();
    EXPECT_FALSE (scope.isActive()) << "no pairs: not even activated";

    // Four pairs switch the scope back on and leave two stored, as every second pair is kept.
    pushTone (processor->getAnalysisTaps().getVectorscopeRing(), 4);
    window->updateFromProcessor();
    EXPECT_TRUE (scope.isActive());
    EXPECT_EQ (scope.getWriteIndex(), 2);
}

TEST_F (AnalysisWindowDrain, SpectrogramWindowReadsSlotThreeAndTakesAPositiveRateOnly)
{
    auto* window = open<NEVOWindowing::SpectrogramWindow> (AnalysisWindowKind::spectrogram);
    ASSERT_NE (window, nullptr);
    auto& ring = processor->getAnalysisTaps().getSpectrumRing();
    auto& view = window->getView()->spectrogram;

    // The processor hasn't been prepared, so its rate is 0 and the view must keep the rate it came
    // with.
    ASSERT_EQ (processor->getSampleRate(), 0.0);
    const auto initialRate = view.sampleRate;
    pushTone (ring, fullBacklog);
    tick (window);
    EXPECT_EQ (ring.getNumAvailable (3), 0);
    // Slot 0 of the same ring belongs to the spectrum window, so taking from it here would starve
    // that view.
    for (const auto other : { 0, 1, 2, 4 })
        EXPECT_EQ (ring.getNumAvailable (other), fullBacklog) << "slot " << other;
    EXPECT_EQ (view.sampleRate, initialRate) << "a rate of 0 is not passed on";
    EXPECT_TRUE (view.isActive());

    testsupport::prepare (*processor, 96000.0, 256);
    // The test pushed no pairs before this tick, so the new rate must get through without fresh
    // audio.
    tick (window);
    EXPECT_EQ (view.sampleRate, 96000.0);

    // Hiding switches the view off at once, before any tick.
    window->setVisible (false);
    EXPECT_FALSE (view.isActive());
    pushTone (ring, 100);
    tick (window);
    EXPECT_EQ (ring.getNumAvailable (3), 100) << "nothing while hidden";
}

// Counterpart of the spectrogram test on the same ring: here slot 0 is emptied and slot 3 must
// keep its backlog.
TEST_F (AnalysisWindowDrain, SpectrumWindowReadsSlotZeroAndTakesAPositiveRateOnly)
{
    auto* window = open<NEVOWindowing::FFTWindow> (AnalysisWindowKind::fft);
    ASSERT_NE (window, nullptr);
    auto& ring = processor->getAnalysisTaps().getSpectrumRing();
    auto& view = window->getView()->fftComponent;

    ASSERT_EQ (processor->getSampleRate(), 0.0);
    const auto initialRate = view.getSampleRate();
    pushTone (ring, fullBacklog);
    tick (window);
    EXPECT_EQ (ring.getNumAvailable (0), 0);
    for (const auto other : { 1, 2, 3, 4 })
        EXPECT_EQ (ring.getNumAvailable (other), fullBacklog) << "slot " << other;
    EXPECT_EQ (view.getSampleRate(), initialRate) << "a rate of 0 is not passed on";
    EXPECT_TRUE (view.isActive());
    // Every pair went into the view's frame, one at a time: the fill position moved by the backlog.
    EXPECT_EQ (view.getWriteIndex(), fullBacklog % view.getHopSize());

    testsupport::prepare (*processor, 96000.0, 256);
    pushTone (ring, 10);
    tick (window);
    EXPECT_EQ (view.getSampleRate(), 96000.0);

    window->setVisible (false);
    EXPECT_FALSE (view.isActive());
    pushTone (ring, 100);
    tick (window);
    EXPECT_EQ (ring.getNumAvailable (0), 100) << "nothing while hidden";
}

// No ring is filled here: the tick is checked only for passing on the rate, and the view's
// activity must follow the window's visibility without a tick.
TEST_F (AnalysisWindowDrain, WaveformWindowHandsOnlyItsRateToTheView)
{
    auto* window = open<NEVOWindowing::WaveformWindow> (AnalysisWindowKind::waveform);
    ASSERT_NE (window, nullptr);
    auto* view = window->getView()->getWaveformComponent();
    ASSERT_NE (view, nullptr);
    EXPECT_EQ (view->getReaderIndex(), 1);
    EXPECT_TRUE (view->isActive());

    const auto initialRate = view->getSampleRate();
    tick (window);
    EXPECT_EQ (view->getSampleRate(), initialRate) << "a rate of 0 is not passed on";

    testsupport::prepare (*processor, 88200.0, 256);
    tick (window);
    EXPECT_EQ (view->getSampleRate(), 88200.0);

    window->setVisible (false);
    EXPECT_FALSE (view->isActive());
    // Opening the kind again shows the window, which must switch the view on again.
    processor->getAnalysisWindows().open (AnalysisWindowKind::waveform);
    EXPECT_TRUE (view->isActive());
}

TEST_F (AnalysisWindowDrain, WindowsKeepUpWhileAWorkerThreadProcessesAudio)
{
    // The audio thread writes the rings while the windows drain them on the message thread.
    testsupport::prepare (*processor, 192000.0, 512);
    std::vector<juce::Component*> windows;
    for (const auto kind :
         { AnalysisWindowKind::vectorscope, AnalysisWindowKind::polarSample, AnalysisWindowKind::polarLevel,
           AnalysisWindowKind::spectrogram, AnalysisWindowKind::fft, AnalysisWindowKind::waveform })
        windows.push_back (processor->getAnalysisWindows().open (kind));

    std::atomic<bool> stop { false };
    std::atomic<int> blocks { 0 };
    // The worker uses locals by reference, so it must be joined before they go out of scope.
    // Nothing between here and the join may leave the test early, as destroying a joinable
    // std::thread ends the process.
    std::thread audio (
        [&]
        {
            juce::AudioBuffer<float> buffer (2, 512);
            juce::MidiBuffer midi;
            int start = 0;
            while (! stop.load())
            {
                for (int ch = 0; ch < 2; ++ch)
                    for (int i = 0; i < 512; ++i)
                        buffer.setSample (ch, i,
                                          0.5f * (float) std::sin (juce::MathConstants<double>::twoPi * 1000.0 *
                                                                   (start + i) / 192000.0));
                // Carries the phase into the next block. A 1000 Hz cycle is 192 samples at this
                // rate, so 512 samples end partway through one, and restarting at 0 would make the
                // tone jump.
                start += 512;
                processor->processBlock (buffer, midi);
                blocks.fetch_add (1);
                // A block holds about 2.7 ms of audio, so with a 1 ms pause the worker can run
                // faster than real time when processing is quick.
                std::this_thread::sleep_for (std::chrono::milliseconds (1));
            }
        });

    const auto end = juce::Time::getMillisecondCounter() + 400;
    while (juce::Time::getMillisecondCounter() < end)
    {
        // Ticks the windows on the test's own thread while the worker writes, which is the overlap
        // under test.
        for (auto* window : windows)
            tick (window);
        testsupport::pumpMessages (5);
    }
    // The worker must have ended before the last ticks; a block written after them would leave
    // pairs waiting and fail the checks for zero.
    stop = true;
    audio.join();
    // Shows that the worker processed audio at all, as idle rings would also end up empty.
    EXPECT_GT (blocks.load(), 0);

    // One more tick each collects what arrived after the loop's last round, so the slots these
    // windows read must now be empty.
    for (auto* window : windows)
        tick (window);
    EXPECT_EQ (processor->getAnalysisTaps().getVectorscopeRing().getNumAvailable (0), 0);
    EXPECT_EQ (processor->getAnalysisTaps().getPolarSampleRing().getNumAvailable (0), 0);
    EXPECT_EQ (processor->getAnalysisTaps().getPolarLevelRing().getNumAvailable (0), 0);
    EXPECT_EQ (processor->getAnalysisTaps().getSpectrumRing().getNumAvailable (3), 0);
    EXPECT_EQ (processor->getAnalysisTaps().getSpectrumRing().getNumAvailable (0), 0);
}
