#include "DirectProcessCall.h"
#include "PluginModuleSymbols.h"
#include "RealtimeProbe.h"
#include "plugin/Vst3TestHost.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <set>
#include <thread>

// What the VST3's process call does on the audio thread, counted inside that call only. In steady state the
// product's code allocates and frees nothing and never waits; the only mutexes taken are the framework's -
// the wrapper's callback lock around every block, the parameter-listener locks while parameter changes
// arrive, and the message queue's lock when something is posted (a latency change, or a parameter value
// that the value-tree state flushes later) - and the product's load-history lock while load measurement
// (`nav4_button`) is on.
//
// Every allocation, free and mutex acquisition is traced to the plug-in function it comes from: read outward
// from the innermost frame, the first function that is either one of the framework sites below or the
// product's own code decides. The framework also allocates at two of those sites, which the product cannot
// change and which are therefore allowed: JUCE 7.0.5's VST3 wrapper copies the input bus's channel map in
// every block, and its Linux message queue gives its storage back whenever it runs empty, so that the next
// post allocates it again.

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 256;
constexpr int warmUpBlocks = 300;
constexpr int countedBlocks = 600;

enum class FrameworkSite
{
    wrapper,
    parameterListener,
    messagePost
};

struct KnownSite
{
    const char* function;
    FrameworkSite site;
};

const KnownSite knownSites[] = {
    { "juce::JuceVST3Component::processAudio", FrameworkSite::wrapper },
    { "juce::ClientBufferMapperData", FrameworkSite::wrapper },
    { "juce::AudioProcessorParameter::sendValueChangedMessageToListeners", FrameworkSite::parameterListener },
    { "juce::AudioProcessorValueTreeState::ParameterAdapter::parameterValueChanged", FrameworkSite::parameterListener },
    { "juce::MessageManager::postMessageToSystemQueue", FrameworkSite::messagePost },
    { "juce::InternalMessageQueue::postMessage", FrameworkSite::messagePost },
    // The same post where the optimiser has folded the queue's own functions into their callers.
    { "juce::MessageManager::MessageBase::post", FrameworkSite::messagePost },
    { "juce::AsyncUpdater::triggerAsyncUpdate", FrameworkSite::messagePost },
    // Which thread is the message thread: JUCE 7.0.5 guards the answer with a mutex. The latency-change
    // handler asks before it posts.
    { "juce::MessageManager::isThisTheMessageThread", FrameworkSite::messagePost },
    { "juce::MessageManager::existsAndIsCurrentThread", FrameworkSite::messagePost },
};

/** Where an event comes from: one of the framework sites, or a function of the product. */
struct Site
{
    bool isProduct = false;
    FrameworkSite framework = FrameworkSite::wrapper;
    std::string function;
};

bool isFrameworkOrLibraryName (const std::string& qualifiedName)
{
    for (const auto* prefix : { "juce::", "Steinberg::", "std::", "__gnu_cxx::", "operator " })
        if (qualifiedName.rfind (prefix, 0) == 0)
            return true;
    return false;
}

/** The qualified name that ends just before `end`: back over a parameter list, then to a delimiter. */
std::string nameEndingAt (const std::string& text, size_t end)
{
    auto position = end;
    if (position > 0 && text[position - 1] == ')')
        for (int depth = 0; position > 0;)
        {
            const auto c = text[--position];
            depth += c == ')' ? 1 : c == '(' ? -1 : 0;
            if (depth == 0)
                break;
        }
    const auto start = text.find_last_of (" <,(", position == 0 ? 0 : position - 1);
    return text.substr (start == std::string::npos || start >= position ? 0 : start + 1,
                        position - (start == std::string::npos || start >= position ? 0 : start + 1));
}

/**
    True for a function of the product: its qualified name is not the framework's or the library's. A
    lambda belongs to the function that defines it, even when a std::function invoker runs it.
*/
bool isProductFunction (const std::string& function)
{
    for (auto at = function.find ("::{lambda"); at != std::string::npos; at = function.find ("::{lambda", at + 1))
        if (! isFrameworkOrLibraryName (nameEndingAt (function, at)))
            return true;

    const auto beforeArguments = function.substr (0, function.find ('('));
    const auto lastSpace = beforeArguments.find_last_of (' ', beforeArguments.find ('<'));
    return ! isFrameworkOrLibraryName (lastSpace == std::string::npos ? beforeArguments
                                                                      : beforeArguments.substr (lastSpace + 1));
}

Site findSite (const PluginModuleSymbols& symbols, const realtimeprobe::Event& event)
{
    std::string innermost;
    for (int i = 0; i < event.numFrames; ++i)
    {
        const auto& function = symbols.nameAt (event.frames[(size_t) i]);
        if (function.empty())
            continue;
        if (innermost.empty())
            innermost = function;

        for (const auto& known : knownSites)
            if (function.find (known.function) != std::string::npos)
                return { false, known.site, function };
        if (isProductFunction (function))
            return { true, FrameworkSite::wrapper, function };
    }
    // Nothing decided within the recorded frames: count it against the product, naming what was seen.
    return { true, FrameworkSite::wrapper, innermost.empty() ? "(no plug-in frame)" : innermost };
}

const char* describe (realtimeprobe::Event::Kind kind)
{
    switch (kind)
    {
        case realtimeprobe::Event::Kind::allocation: return "allocation";
        case realtimeprobe::Event::Kind::free: return "free";
        case realtimeprobe::Event::Kind::mutex: return "mutex";
        case realtimeprobe::Event::Kind::wait: return "wait";
    }
    return "?";
}

/** The parameter changes a scenario sends with block i (the counted blocks continue the warm-up's count). */
using ChangesForBlock = std::function<void (DirectProcessCall&, int block)>;

struct BlockRecord
{
    realtimeprobe::Counts counts;
    bool finite = true;
};

class RealtimeSafety : public ::testing::Test
{
protected:
    void SetUp() override
    {
        instance = vst3test::createInstance (sampleRate, blockSize);
        ASSERT_NE (instance, nullptr);
        instance->prepareToPlay (sampleRate, blockSize);
        call = std::make_unique<DirectProcessCall> (*instance, 2, blockSize, sampleRate);
        ASSERT_TRUE (call->isValid()) << "the plug-in has no IAudioProcessor";

        symbols = std::make_unique<PluginModuleSymbols> (vst3test::getBundle().getFileNameWithoutExtension() + ".so");
        ASSERT_TRUE (symbols->isValid()) << "cannot read the plug-in module's symbols";

        juce::Random random (3);
        noise.setSize (2, blockSize);
        for (int channel = 0; channel < 2; ++channel)
            for (int i = 0; i < blockSize; ++i)
                noise.setSample (channel, i, random.nextFloat() - 0.5f);
    }

    void TearDown() override
    {
        call.reset();
        if (instance != nullptr)
            instance->releaseResources();
        testsupport::pumpMessages (20);
    }

    Steinberg::Vst::ParamID parameterId (const juce::String& identifier)
    {
        const auto id = findVst3ParameterId (*instance, identifier);
        EXPECT_NE (id, 0u) << "no parameter " << identifier;
        return id;
    }

    /**
        Runs the warm-up and then the counted blocks on an audio thread of their own while this thread keeps
        the message loop going, and keeps what each counted block did.
    */
    void run (const ChangesForBlock& changesForBlock)
    {
        records.assign ((size_t) countedBlocks, {});
        std::atomic<bool> done { false };

        std::thread audio (
            [&]
            {
                for (int block = 0; block < warmUpBlocks + countedBlocks; ++block)
                {
                    changesForBlock (*call, block);
                    call->getInput().makeCopyOf (noise, true);

                    if (block < warmUpBlocks)
                    {
                        call->process (blockSize);
                        continue;
                    }

                    realtimeprobe::beginCounting();
                    call->process (blockSize);
                    auto& record = records[(size_t) (block - warmUpBlocks)];
                    record.counts = realtimeprobe::endCounting();
                    record.finite = vst3test::findBadSample (call->getOutput(), false).isEmpty();
                }
                done = true;
            });

        while (! done.load())
            testsupport::pumpMessages (5);
        audio.join();
    }

    /**
        Checks every counted block: finite output, no wait, every allocation and free at one of the
        framework's allocating sites, and every mutex at one of the allowed framework sites. Mutexes of the
        product's own code are collected per block for the caller; nothing else of the product may appear.
    */
    void expectRealtimeSafe (std::initializer_list<FrameworkSite> allowedMutexSites,
                             std::vector<std::vector<const void*>>* productMutexes = nullptr)
    {
        int failures = 0;
        const auto fail = [&] (size_t block, const juce::String& what)
        {
            if (++failures <= 10)
                ADD_FAILURE() << "block " << block << ": " << what;
        };

        for (size_t i = 0; i < records.size(); ++i)
        {
            const auto& recorded = records[i].counts;
            if (! records[i].finite)
                fail (i, "output not finite");
            if (! recorded.keptEveryEvent())
                fail (i, "too many events to trace: " + juce::String (recorded.allocations) + " allocations, " +
                             juce::String (recorded.mutexAcquisitions) + " mutexes");

            std::vector<const void*> ownMutexes;
            for (size_t e = 0; e < recorded.numEvents; ++e)
            {
                const auto& event = recorded.events[e];
                const auto site = findSite (*symbols, event);
                const auto isAllocation = event.kind == realtimeprobe::Event::Kind::allocation ||
                                          event.kind == realtimeprobe::Event::Kind::free;

                if (event.kind == realtimeprobe::Event::Kind::wait)
                    fail (i, "wait in " + site.function);
                else if (isAllocation && (site.isProduct || site.framework == FrameworkSite::parameterListener))
                    fail (i, juce::String (describe (event.kind)) +
                                 (event.kind == realtimeprobe::Event::Kind::allocation
                                      ? " of " + juce::String (event.bytes) + " bytes"
                                      : juce::String()) +
                                 " in " + site.function);
                else if (event.kind == realtimeprobe::Event::Kind::mutex && site.isProduct)
                {
                    if (productMutexes == nullptr)
                        fail (i, "mutex in " + site.function);
                    else if (std::find (ownMutexes.begin(), ownMutexes.end(), event.mutex) == ownMutexes.end())
                        ownMutexes.push_back (event.mutex);
                }
                else if (event.kind == realtimeprobe::Event::Kind::mutex &&
                         std::find (allowedMutexSites.begin(), allowedMutexSites.end(), site.framework) ==
                             allowedMutexSites.end())
                    fail (i, "mutex in " + site.function);
            }
            if (productMutexes != nullptr)
                productMutexes->push_back (ownMutexes);
        }
        EXPECT_EQ (failures, 0) << "(the first ten are listed)";
    }

    std::unique_ptr<juce::AudioPluginInstance> instance;
    std::unique_ptr<DirectProcessCall> call;
    std::unique_ptr<PluginModuleSymbols> symbols;
    juce::AudioBuffer<float> noise;
    std::vector<BlockRecord> records;
};
} // namespace

TEST_F (RealtimeSafety, SteadyStateTakesOnlyTheWrapperLock)
{
    run ([] (DirectProcessCall&, int) {});
    expectRealtimeSafe ({ FrameworkSite::wrapper });

    // The wrapper's callback lock: the same one, at most once per block.
    std::set<const void*> mutexes;
    for (const auto& record : records)
    {
        EXPECT_LE (record.counts.mutexAcquisitions, 1);
        mutexes.insert (record.counts.mutexes.begin(),
                        record.counts.mutexes.begin() + (std::ptrdiff_t) record.counts.numMutexes);
    }
    EXPECT_LE (mutexes.size(), 1u);
}

TEST_F (RealtimeSafety, ParameterChangesTakeOnlyTheFrameworksListenerLocks)
{
    // Main and crossfeed parameters the block pipeline and the engine read, each moved every block.
    const char* identifiers[] = { "cf_cutoff",   "cf_wetdry", "cf_feedback_param_db", "cf_focus",
                                  "cf_Regulate", "input",     "loudnessMeterEnabled", "inputLevelingEnabled" };
    std::vector<Steinberg::Vst::ParamID> ids;
    for (const auto* identifier : identifiers)
        ids.push_back (parameterId (identifier));

    run (
        [&] (DirectProcessCall& process, int block)
        {
            for (size_t i = 0; i < ids.size(); ++i)
                process.changeParameter (ids[i], (block + (int) i) % 2 == 0 ? 0.25 : 0.75);
        });
    expectRealtimeSafe ({ FrameworkSite::wrapper, FrameworkSite::parameterListener, FrameworkSite::messagePost });
}

TEST_F (RealtimeSafety, SwitchingBypassAndTheHostBypassIsRealtimeSafe)
{
    const auto bypass = parameterId ("bypass");
    const auto hostBypass = findHostBypassId (*instance);
    ASSERT_NE (hostBypass, 0u) << "the wrapper adds no host bypass";

    // The product's bypass flips every 7 blocks (its ramp takes 70 ms, about 13 blocks), the host's every 29.
    run (
        [&] (DirectProcessCall& process, int block)
        {
            if (block % 7 == 0)
                process.changeParameter (bypass, (block / 7) % 2 == 0 ? 1.0 : 0.0);
            if (block % 29 == 0)
                process.changeParameter (hostBypass, (block / 29) % 2 == 0 ? 1.0 : 0.0);
        });
    expectRealtimeSafe ({ FrameworkSite::wrapper, FrameworkSite::parameterListener, FrameworkSite::messagePost });
}

TEST_F (RealtimeSafety, LatencyChangesOnlyPostAMessage)
{
    // The target-rate mode moves the latency between 36 samples (mode 1) and 1 (mode 0, the host's rate).
    const auto targetRate = parameterId ("cf_targetSampleRate");
    run (
        [&] (DirectProcessCall& process, int block)
        {
            if (block % 10 == 0)
                process.changeParameter (targetRate, (block / 10) % 2 == 0 ? 0.0 : 0.5);
        });
    expectRealtimeSafe ({ FrameworkSite::wrapper, FrameworkSite::parameterListener, FrameworkSite::messagePost });

    testsupport::pumpUntil ([&] { return instance->getLatencySamples() == 36; });
    EXPECT_EQ (instance->getLatencySamples(), 36) << "the last change (mode 1) reaches the host";
}

TEST_F (RealtimeSafety, LoadMeasurementTakesOneLockOfItsOwn)
{
    const auto measure = parameterId ("nav4_button");
    run (
        [&] (DirectProcessCall& process, int block)
        {
            if (block == 0)
                process.changeParameter (measure, 1.0);
        });

    std::vector<std::vector<const void*>> productMutexes;
    expectRealtimeSafe ({ FrameworkSite::wrapper }, &productMutexes);

    // The load-history lock: one mutex of the product's, the same in every block.
    std::set<const void*> distinct;
    for (size_t i = 0; i < productMutexes.size(); ++i)
    {
        EXPECT_EQ (productMutexes[i].size(), 1u) << "block " << i;
        distinct.insert (productMutexes[i].begin(), productMutexes[i].end());
    }
    EXPECT_EQ (distinct.size(), 1u);
}
