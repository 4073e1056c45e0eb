// Costs of the interface texts: parsing the largest built-in locale table (once per language
// switch), a language switch delivered to 40 listeners, and one translate() call, alone and from
// four threads at once (texts are fetched when panels refresh, never per audio block).
#include "BenchmarkReporting.h"
#include "platform/MessageLoop.h"
#include "ui/foundation/BuiltInResources.h"
#include "ui/foundation/LocaleManager.h"

#include <benchmark/benchmark.h>
#include <juce_events/juce_events.h>

#include <memory>
#include <vector>

namespace
{
// Measures what the interface texts cost at three points: parsing a table, switching language with
// listeners attached, and looking up one key. The parsing benchmark picks its input by comparing
// the byte sizes of the built-in tables, while the switching one cycles through the available
// languages on a manager of its own. The lookups share one manager that is loaded once. Switching
// depends on the message loop, so main sets JUCE up before running anything.
juce::String largestTable()
{
    juce::String largest;
    int largestSize = 0;
    for (const auto& code : LocaleManager::getAvailableLanguages())
        if (const auto bytes = getBuiltInLocaleTable (code); bytes.size > largestSize)
        {
            largestSize = bytes.size;
            largest = code;
        }
    return largest;
}

// Stands in for a panel that fetches its text again on a language change. It registers itself for
// its whole lifetime, so the manager must outlive it.
struct CountingListener : LocaleListener
{
    explicit CountingListener (LocaleManager& m) : manager (m) { manager.addListener (this); }
    ~CountingListener() override { manager.removeListener (this); }
    void localeChanged() override { text = manager.translate ("audio_settings_title"); }

    LocaleManager& manager;
    juce::String text;
};

LocaleManager& sharedManager()
{
    static LocaleManager manager;
    // A static initialiser serves as a run-once load: when four threads arrive together, one loads
    // the language and the others wait until it is done.
    static const bool loaded = manager.loadEmbeddedLanguage ("de");
    juce::ignoreUnused (loaded);
    return manager;
}
} // namespace

static void ParseLargestTable (benchmark::State& state)
{
    const auto code = largestTable();
    const auto bytes = getBuiltInLocaleTable (code);
    for (auto _ : state)
    {
        // A new table each pass, so parsing never meets entries left by the pass before; building
        // and destroying it is part of the measured time.
        LocaleManager::Table table;
        benchmark::DoNotOptimize (LocaleManager::parseTable (bytes.toString(), table));
        benchmark::DoNotOptimize (table.size());
    }
    state.SetLabel (code.toStdString() + ", " + std::to_string (bytes.size) + " bytes");
    state.SetBytesProcessed ((int64_t) state.iterations() * bytes.size);
}
BENCHMARK (ParseLargestTable)->Unit (benchmark::kMillisecond);

static void SwitchWithFortyListeners (benchmark::State& state)
{
    LocaleManager manager;
    // Declared after the manager so that the listeners are destroyed first and can still
    // unregister from it.
    std::vector<std::unique_ptr<CountingListener>> listeners;
    for (int i = 0; i < 40; ++i)
        listeners.push_back (std::make_unique<CountingListener> (manager));

    const auto codes = LocaleManager::getAvailableLanguages();
    int next = 0;
    for (auto _ : state)
    {
        // Steps through the languages and wraps round: with three codes the indices run 0, 1, 2,
        // 0. The list must not be empty, as its size is the divisor.
        manager.loadEmbeddedLanguage (codes[next++ % codes.size()]);
        // Deliver the posted notification: every listener fetches its text again.
        platform::runMessageLoopFor (1);
    }
    benchmark::DoNotOptimize (listeners.back()->text);
}
BENCHMARK (SwitchWithFortyListeners)->Unit (benchmark::kMillisecond);

static void Translate (benchmark::State& state)
{
    auto& manager = sharedManager();
    for (auto _ : state)
        benchmark::DoNotOptimize (manager.translate ("presetpanel_factory_reset_message"));
}
// Wall-clock time is used so that the one-thread and four-thread runs compare by elapsed time,
// including any waiting between threads.
BENCHMARK (Translate)->Threads (1)->Threads (4)->UseRealTime();

static void TranslateMissingKey (benchmark::State& state)
{
    auto& manager = sharedManager();
    for (auto _ : state)
        benchmark::DoNotOptimize (manager.translate ("no_such_key"));
}
BENCHMARK (TranslateMissingKey);

int main (int argc, char** argv)
{
    const juce::ScopedJuceInitialiser_GUI juce; // notifications are delivered on the message thread
    return testsupport::runBenchmarks (argc, argv);
}
