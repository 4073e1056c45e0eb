// A whole instance in real time at 48 kHz with its editor open on a real desktop (needs an X display; under
// Xvfb here): an audio thread processes a tone in 512-frame blocks at the real rate while the message loop
// runs the editor at 960 x 780 for three seconds. Reported: the CPU share of one core of the whole process,
// of the message thread, of the audio thread and of the other threads together, on the default route
// (budget 5 %), on the graph route with the four tiles of the README's picture (spectrum, spectrogram,
// waveform, vectorscope; budget 12 %) and with no editor at all (budget 1.5 %). Beside them, the framework's
// own floor: an empty window of the same size on the desktop (a plain component, no editor) under the same
// loop, read against the default route's budget. Before that, the opening of the editor itself against its
// 300 ms budget.
#include "../tests/ui/DesktopTestSupport.h"
#include "platform/MessageLoop.h"
#include "BenchmarkReporting.h"
#include "IsolatedHome.h"
#include "PreparedProcessor.h"
#include "ui/editor/MasterEditor.h"
#include "ui/editor/NEVOLimiterAudioProcessorEditorV2.h"
#include "ui/graphs/GraphPanel.h"

#include <benchmark/benchmark.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <ctime>
#include <pthread.h>
#include <thread>

namespace juce
{
// The message loop's own wait (juce_events): blocks until a message or a timer is due.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

namespace
{
constexpr double sampleRate = 48000.0;

/** Runs the message loop for a time as an application's loop does, asleep until something is due.
    (runDispatchLoopUntil polls with one-millisecond sleeps, which would count against the instance.) */
void runMessageLoopFor (int milliseconds)
{
    struct Deadline : juce::Timer
    {
        bool due = false;
        void timerCallback() override
        {
            due = true;
            stopTimer();
        }
    } deadline;
    deadline.startTimer (milliseconds);
    while (! deadline.due)
        juce::dispatchNextMessageOnSystemQueue (false);
}
constexpr int blockSize = 512;

double cpuSeconds (clockid_t clock)
{
    timespec t {};
    clock_gettime (clock, &t);
    return (double) t.tv_sec + 1.0e-9 * (double) t.tv_nsec;
}

/** Processes a tone in real time on its own thread, as a host's audio thread does. */
class RealTimeAudio
{
public:
    explicit RealTimeAudio (NEVOLimiterAudioProcessor& p) : processor (p)
    {
        thread = std::thread ([this] { run(); });
    }

    ~RealTimeAudio()
    {
        stop = true;
        thread.join();
    }

    double threadCpuSeconds() const
    {
        clockid_t clock;
        if (pthread_getcpuclockid (handle.load(), &clock) != 0)
            return 0.0;
        return cpuSeconds (clock);
    }

private:
    void run()
    {
        handle = pthread_self();
        // The tone is played from a recording made once, as a host plays a file: its making is not the
        // instance's cost. Five seconds hold a whole number of periods of both tones (440 and 444.4 Hz).
        const auto toneFrames = (int) (5.0 * sampleRate);
        juce::AudioBuffer<float> tone (2, toneFrames);
        for (int frame = 0; frame < toneFrames; ++frame)
        {
            const auto phase = juce::MathConstants<double>::twoPi * 440.0 * (double) frame / sampleRate;
            tone.setSample (0, frame, 0.3f * (float) std::sin (phase));
            tone.setSample (1, frame, 0.2f * (float) std::sin (1.01 * phase));
        }

        juce::AudioBuffer<float> buffer (2, blockSize);
        juce::MidiBuffer midi;
        auto next = std::chrono::steady_clock::now();
        const auto period = std::chrono::nanoseconds ((long long) (1.0e9 * blockSize / sampleRate));
        int position = 0;
        while (! stop)
        {
            for (int done = 0; done < blockSize;)
            {
                const auto count = juce::jmin (blockSize - done, toneFrames - position);
                for (int channel = 0; channel < 2; ++channel)
                    buffer.copyFrom (channel, done, tone, channel, position, count);
                done += count;
                position = (position + count) % toneFrames;
            }
            processor.processBlock (buffer, midi);
            next += period;
            std::this_thread::sleep_until (next);
        }
    }

    NEVOLimiterAudioProcessor& processor;
    std::atomic<bool> stop { false };
    std::atomic<pthread_t> handle { pthread_self() };
    std::thread thread;
};

GraphPanel* findGraphPanel (juce::Component& parent)
{
    for (auto* child : parent.getChildren())
    {
        if (auto* panel = dynamic_cast<GraphPanel*> (child); panel != nullptr && panel->isShowing())
            return panel;
        if (auto* panel = findGraphPanel (*child))
            return panel;
    }
    return nullptr;
}

enum Route
{
    noEditor = 0,
    defaultRoute = 1,
    graphRoute = 2,
    emptyWindow = 3
};

void editorOpen (benchmark::State& state)
{
    const auto route = (Route) state.range (0);
    state.SetLabel (route == noEditor       ? "no editor"
                    : route == defaultRoute ? "960 x 780, default route"
                    : route == graphRoute   ? "960 x 780, graph route, four tiles"
                                            : "960 x 780, empty framework window");
    if (! uitest::prepareDesktopForWindows())
    {
        state.SkipWithError ("needs an X display");
        return;
    }

    const juce::ScopedJuceInitialiser_GUI juce;
    auto processor = testsupport::makePreparedProcessor (sampleRate, blockSize);
    RealTimeAudio audio (*processor);

    std::unique_ptr<juce::Component> editor;
    if (route == emptyWindow)
    {
        editor = std::make_unique<juce::Component>();
        editor->setSize (960, 780);
        editor->addToDesktop (0);
        editor->setVisible (true);
    }
    else if (route != noEditor)
    {
        auto master = std::make_unique<MasterEditor> (*processor);
        master->setSize (960, 780);
        if (route == graphRoute)
            if (auto* main = master->getMainView())
                main->setGraphPanelVisible (true);
        master->addToDesktop (0);
        master->setVisible (true);
        editor = std::move (master);
    }

    platform::runMessageLoopFor (200); // the editor lays itself out
    if (route == graphRoute)
        if (auto* graphs = findGraphPanel (*editor))
            for (auto kind :
                 { GraphKind::spectrum, GraphKind::spectrogram, GraphKind::waveform, GraphKind::vectorscope })
                graphs->addGraph (kind);
    platform::runMessageLoopFor (1500); // first paints, caches and analysis warm up

    double process = 0.0, message = 0.0, audioThread = 0.0, wall = 0.0;
    for (auto _ : state)
    {
        const auto wall0 = juce::Time::getMillisecondCounterHiRes();
        const auto process0 = cpuSeconds (CLOCK_PROCESS_CPUTIME_ID);
        const auto message0 = cpuSeconds (CLOCK_THREAD_CPUTIME_ID);
        const auto audio0 = audio.threadCpuSeconds();
        runMessageLoopFor (3000);
        wall += 1.0e-3 * (juce::Time::getMillisecondCounterHiRes() - wall0);
        process += cpuSeconds (CLOCK_PROCESS_CPUTIME_ID) - process0;
        message += cpuSeconds (CLOCK_THREAD_CPUTIME_ID) - message0;
        audioThread += audio.threadCpuSeconds() - audio0;
    }
    state.counters["cpu_share"] = process / wall;
    state.counters["message_thread_share"] = message / wall;
    state.counters["audio_thread_share"] = audioThread / wall;
    // The rest: the framework's timer thread and the analysis workers.
    state.counters["other_threads_share"] = (process - message - audioThread) / wall;
    const auto budget = route == noEditor ? 0.015 : route == graphRoute ? 0.12 : 0.05;
    state.counters["share_of_budget"] = process / wall / budget;

    if (editor != nullptr)
    {
        editor->removeFromDesktop();
        editor.reset();
    }
    platform::runMessageLoopFor (50);
}

/** Opening the editor as a host does: built for its processor, put on the desktop at its own size and painted
    once, against the 300 ms budget. Closing is untimed. */
void editorOpening (benchmark::State& state)
{
    if (! uitest::prepareDesktopForWindows())
    {
        state.SkipWithError ("needs an X display");
        return;
    }

    const juce::ScopedJuceInitialiser_GUI juce;
    auto processor = testsupport::makePreparedProcessor (sampleRate, blockSize);
    for (auto _ : state)
    {
        auto editor = std::make_unique<MasterEditor> (*processor);
        editor->addToDesktop (0);
        editor->setVisible (true);
        if (auto* peer = editor->getPeer())
            peer->performAnyPendingRepaintsNow();

        state.PauseTiming();
        editor->removeFromDesktop();
        editor.reset();
        platform::runMessageLoopFor (50);
        state.ResumeTiming();
    }
    testsupport::reportShareOfBudget (state, 0.300, "share_of_budget");
}
} // namespace

BENCHMARK (editorOpening)->Iterations (5)->Unit (benchmark::kMillisecond);
BENCHMARK (editorOpen)
    ->Arg (defaultRoute)
    ->Arg (graphRoute)
    ->Arg (noEditor)
    ->Arg (emptyWindow)
    ->Iterations (1)
    ->Unit (benchmark::kMillisecond);

int main (int argc, char** argv)
{
    const testsupport::ScopedIsolatedHome home ("orvalent-editor-cpu-bench");
    return testsupport::runBenchmarks (argc, argv);
}
