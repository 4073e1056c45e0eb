/*
 * Checks the path from a parameter identifier and plain value to a ParameterSnapshot field:
 * dispatch and conversion by ParameterUpdateManager, the copy and the queue that pass snapshots
 * on, and the pushes a processor makes. Snapshots are compared as maps from identifier to float,
 * read through forEachParameterField, so one comparison covers the visited fields whatever their
 * stored type. Curve callbacks and status changes arrive through the message loop, so those tests
 * pump messages before they count. The tests with a real processor work out the expected value by
 * sending the parameter's plain value through a separate manager.
 */
#include "PreparedProcessor.h"
#include "core/AudioPipeline.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>

namespace
{
// Bools and integers arrive here as floats too, so two snapshots can be compared with a plain ==.
// An identifier visited twice would leave a single entry, the later one.
std::map<std::string, float> fieldsOf (const ParameterSnapshot& snapshot)
{
    std::map<std::string, float> fields;
    snapshot.forEachParameterField ([&] (const char* id, ParameterGroup, float value) { fields[id] = value; });
    return fields;
}

// An identifier that no field carries gives an empty optional rather than zero, so a missing field
// can't pass for one that holds 0.
std::optional<float> fieldValue (const ParameterSnapshot& snapshot, const std::string& id)
{
    const auto fields = fieldsOf (snapshot);
    const auto found = fields.find (id);
    return found == fields.end() ? std::nullopt : std::optional<float> (found->second);
}

/** What the field of the identifier holds after a dispatch of the plain value (conversions tested on their own). */
float storedForm (const std::string& id, float plain)
{
    // A fresh manager does the conversion, so the expected value follows the same rules as the one
    // under test. The identifier must belong to a snapshot field, since the optional below is
    // dereferenced without a check.
    ParameterUpdateManager probe;
    probe.updateParameter (id, plain);
    return *fieldValue (probe.getCurrentSnapshot(), id);
}
} // namespace

TEST (ParameterSnapshot, DispatchConvertsEachValueByTheFieldType)
{
    struct Case
    {
        const char* id;
        float value;
        float stored;
    };

    // The negative rows tell truncation from rounding down: -2.9 must store -2, where a floor
    // would give -3.
    const Case cases[] = {
        { "bypass", 0.5f, 0.0f }, // bool: only above one half is true
        { "bypass", 0.5001f, 1.0f },
        { "waveformON", 0.0f, 0.0f },
        { "typeLimiter1Slot1", 2.9f, 2.0f }, // int: truncated toward zero
        { "typeLimiter1Slot1", -2.9f, -2.0f },
        { "language_selection", 3.7f, 3.0f },
        { "nevoMaxFilterBufferLength", 30.7f, 30.0f }, // float holding a whole number
        { "nevoMaxFilterHoldSamples", -1.5f, -1.0f },
        { "threshold", -3.25f, -3.25f }, // float: unchanged
        { "safety_attack", 0.125f, 0.125f },
        { "simplePoint3Reduction", -0.41f, -0.41f },
        { "useMathFunctions", 1.0f, 1.0f },
        { "nav4_button", 0.75f, 1.0f },
    };

    for (const auto& c : cases)
    {
        // Each case gets its own manager, so the second "bypass" row starts from the default and
        // not from what the first row stored.
        ParameterUpdateManager manager;
        manager.updateParameter (c.id, c.value);
        const auto stored = fieldValue (manager.getCurrentSnapshot(), c.id);
        ASSERT_TRUE (stored.has_value()) << c.id;
        EXPECT_FLOAT_EQ (*stored, c.stored) << c.id << " <- " << c.value;
    }
}

TEST (ParameterSnapshot, IntegerFieldsSurviveValuesNoIntegerHolds)
{
    // None of these converts to a 32-bit integer, and in C++ such a cast is undefined, so the
    // value has to be limited before it is cast.
    for (const auto value : { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                              -std::numeric_limits<float>::infinity(), 1.0e20f })
    {
        ParameterUpdateManager manager;
        manager.updateParameter ("backgroundStyle", value);
        const auto stored = manager.getCurrentSnapshot().backgroundStyle.load();
        // NaN stores 0. Positive infinity and 1e20 store 2147483520, which is 2^31 - 128, the
        // largest float below 2^31; the integer maximum itself would round up to 2^31 as a float.
        // The lowest integer, -2^31, is exact as a float and serves as the other end.
        EXPECT_EQ (stored,
                   std::isnan (value) ? 0 : (value > 0 ? 2147483520 : std::numeric_limits<std::int32_t>::lowest()))
            << value;
    }
}

TEST (ParameterSnapshot, EachGroupStoresOnlyItsOwnIdentifiers)
{
    using Update = bool (ParameterUpdateManager::*) (const juce::String&, float);
    struct Case
    {
        const char* group;
        Update update;
        const char* id;
        bool known;
    };

    // A row marked known needs an identifier whose default differs from the stored form of 0.75,
    // because the test looks for a changed snapshot. For example, "bypass" starts at 0 and 0.75
    // turns it to 1.
    const Case cases[] = {
        { "main", &ParameterUpdateManager::updateMainParameters, "threshold", true },
        { "main", &ParameterUpdateManager::updateMainParameters, "loudnessMeterEnabled", true },
        { "main", &ParameterUpdateManager::updateMainParameters, "bypass", false },
        { "leveling", &ParameterUpdateManager::updateLevelingParameters, "inputLevelingEnabled", true },
        { "leveling", &ParameterUpdateManager::updateLevelingParameters, "threshold", false },
        { "limiter", &ParameterUpdateManager::updateLimiterParameters, "bypass", true },
        { "limiter", &ParameterUpdateManager::updateLimiterParameters, "nav4_button", true },
        { "limiter", &ParameterUpdateManager::updateLimiterParameters, "simplePoint0Drive", false },
        { "group3", &ParameterUpdateManager::updateParametersGroup3, "driveReductionScale", true },
        { "group3", &ParameterUpdateManager::updateParametersGroup3, "Bypass", false },
    };

    for (const auto& c : cases)
    {
        ParameterUpdateManager manager;
        // The return value and the stored effect are checked separately: a group that refuses an
        // identifier must also leave the visited fields as they were.
        const auto before = fieldsOf (manager.getCurrentSnapshot());
        EXPECT_EQ ((manager.*c.update) (c.id, 0.75f), c.known) << c.group << " / " << c.id;
        EXPECT_EQ (fieldsOf (manager.getCurrentSnapshot()) != before, c.known) << c.group << " / " << c.id;
    }
}

TEST (ParameterSnapshot, StartsAtItsDefaults)
{
    const ParameterSnapshot snapshot;
    const auto fields = fieldsOf (snapshot);
    // Counts distinct identifiers, so adding or removing a visited field means changing this
    // number.
    EXPECT_EQ (fields.size(), 224u);

    const std::pair<const char*, float> defaults[] = {
        { "controlPanelWidthIncrement", 1.0f },
        { "waveform_y_range", 2.0f },
        { "spectrogram_yaw", -60.0f },
        { "spectrogram_depth", 320.0f },
        { "waveformON", 1.0f },
        { "typeLimiter2Slot1", 1.0f },
        { "enhancedPoint4Drive", 15.0f },
        { "adaptLongWindowMs", 120000.0f },
        { "softSafetyReferenceMode", 2.0f },
        { "backgroundStyle", 22.0f },
        { "reset_level", 1.0f },
        { "bgAnimationPaused", 1.0f },
        { "bypass", 0.0f },
    };
    // The at() lookup throws for an identifier without a field, so a misspelt row fails the test
    // instead of comparing with zero.
    for (const auto& [id, value] : defaults)
        EXPECT_FLOAT_EQ (fields.at (id), value) << id;

    EXPECT_FLOAT_EQ (snapshot.spareFloat.load(), 0.5f);
    EXPECT_FLOAT_EQ (snapshot.spareUnity4.load(), 1.0f);
}

TEST (ParameterSnapshot, CopyCarriesEveryField)
{
    ParameterUpdateManager manager;
    float value = 1.0f;
    // The visited value is ignored and a rising one is sent back: 2 for the first field, 3 for the
    // second and so on. Neighbouring float fields therefore differ, and a copy that swaps two of
    // them shows up; bool fields simply all become 1.
    manager.getCurrentSnapshot().forEachParameterField ([&] (const char* id, ParameterGroup, float)
                                                        { manager.updateParameter (id, value += 1.0f); });

    ParameterSnapshot copy;
    manager.getCurrentSnapshot().copyTo (copy);
    EXPECT_EQ (fieldsOf (copy), fieldsOf (manager.getCurrentSnapshot()));
    // Without this check the test would also pass if the updates had changed nothing and both
    // sides still held defaults.
    EXPECT_NE (fieldsOf (copy), fieldsOf (ParameterSnapshot()));
}

TEST (ParameterSnapshot, ListenedIdentifierOutsideEveryGroupChangesNothing)
{
    testsupport::PreparedProcessor processor;
    const auto before = fieldsOf (processor->getAudioPipeline().getParameterUpdateManager().getCurrentSnapshot());
    // Calls the listener entry point directly, as a tree would on a change. Neither identifier
    // belongs to an update group, so both calls must end without storing anything.
    processor->parameterChanged ("fft_size", 3.0f);
    processor->parameterChanged ("no_such_parameter", 1.0f);
    EXPECT_EQ (fieldsOf (processor->getAudioPipeline().getParameterUpdateManager().getCurrentSnapshot()), before);
}

TEST (ParameterSnapshot, CurvePointChangesPostTheirCallbackOnce)
{
    ParameterUpdateManager manager;
    int simpleCalls = 0, otherCalls = 0;
    manager.onSimpleCurveChanged = [&] { ++simpleCalls; };
    // The other three callbacks share one counter, so a wrong call to whichever of them is enough
    // to break the zero expected below.
    manager.onNevoPass1CurveChanged = manager.onStandardCurveChanged =
        manager.onEnhancedCurveChanged = [&] { ++otherCalls; };

    manager.updateParameter ("simplePoint3Reduction", 0.1f);
    // This and the next identifier are not curve points. They must add no call to either counter,
    // which leaves the one expected call to simplePoint3Reduction.
    manager.updateParameter ("driveReductionScale", 0.5f);
    manager.updateParameter ("useMathFunctions", 1.0f);
    EXPECT_EQ (simpleCalls, 0) << "the callback runs later, on the message thread";

    // The callback is copied when the change is posted, so clearing the member doesn't cancel a
    // pending call. Whatever the callback captures must therefore outlive the message still in the
    // queue.
    manager.onSimpleCurveChanged = nullptr; // the posted copy still runs
    testsupport::pumpMessages();
    EXPECT_EQ (simpleCalls, 1);
    EXPECT_EQ (otherCalls, 0);

    manager.updateParameter ("simplePoint2Drive", 1.0f);
    testsupport::pumpMessages();
    EXPECT_EQ (simpleCalls, 1) << "an empty callback posts nothing";
}

TEST (ParameterSnapshot, ConstructionPushesTheInitialParameters)
{
    testsupport::PreparedProcessor processor;
    // The test pushes nothing itself, so the values below must have reached the snapshot while the
    // processor was being set up.
    const auto& snapshot = processor->getAudioPipeline().getParameterUpdateManager().getCurrentSnapshot();

    for (const auto* id : { "outputBlockSize", "outputOverlap", "softSafetyAlgorithm", "softSafetyReferenceMode",
                            "softSafetyCrestBias", "factory_drive_mode", "htProfile0DriveDb", "htProfile1DriveDb",
                            "thresholdLimiter2Slot1", "standardThresholdL2S1", "enhancedThresholdL2S1" })
    {
        const auto* raw = processor->getMainParameters().getRawParameterValue (id);
        ASSERT_NE (raw, nullptr) << id;
        // The raw parameter value is a plain float, while the field may be a bool or an integer;
        // storedForm applies the field's conversion before the two are compared.
        EXPECT_FLOAT_EQ (*fieldValue (snapshot, id), storedForm (id, raw->load())) << id;
    }
}

TEST (ParameterSnapshot, PushAllBringsEveryFieldToItsParameter)
{
    testsupport::PreparedProcessor processor;

    // Change values behind the listeners' back, as a restore of raw state would.
    for (auto* parameter : processor->getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter))
            ranged->setValue (0.37f);

    // setValue doesn't call the listeners, so until this push the snapshot still holds the values
    // from before the loop.
    processor->pushAllParametersToUpdateManager();

    const auto fields = fieldsOf (processor->getAudioPipeline().getParameterUpdateManager().getCurrentSnapshot());
    int compared = 0;
    for (auto* parameter : processor->getParameters())
    {
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter);
        // Skips parameters that have no field in the snapshot; the count at the end keeps these
        // skips from hiding an empty comparison.
        if (ranged == nullptr || fields.count (ranged->getParameterID().toStdString()) == 0)
            continue;

        const auto& range = ranged->getNormalisableRange();
        // Turns the normalised value into the legal plain one. On a linear range of 0 to 10 with
        // step 1, 0.37 becomes 3.7 and then snaps to 4.
        const auto plain = range.snapToLegalValue (range.convertFrom0to1 (ranged->getValue()));
        const auto id = ranged->getParameterID().toStdString();
        EXPECT_FLOAT_EQ (fields.at (id), storedForm (id, plain)) << id;
        ++compared;
    }
    EXPECT_GT (compared, 200);
}

TEST (ParameterSnapshotQueue, HoldsSevenAndRefusesTheEighth)
{
    auto queue = std::make_unique<ParameterSnapshotQueue>();
    ParameterUpdateManager source;

    for (int i = 0; i < 7; ++i)
    {
        // The pushed thresholds are 0, -1 and so on to -6, so the value read back tells which
        // entry came out.
        source.updateParameter ("threshold", (float) -i);
        EXPECT_TRUE (queue->push (source.getCurrentSnapshot())) << "push " << i + 1;
    }
    // A full queue refuses the new snapshot and overwrites nothing: the next read still returns
    // the first entry, with threshold 0.
    EXPECT_FALSE (queue->push (source.getCurrentSnapshot())) << "the eighth push without a read";

    ParameterSnapshot out;
    ASSERT_TRUE (queue->pop (out));
    EXPECT_FLOAT_EQ (out.threshold.load(), 0.0f) << "oldest first";
    // One read frees exactly the place this push needs.
    EXPECT_TRUE (queue->push (source.getCurrentSnapshot()));

    queue->clear();
    EXPECT_FALSE (queue->pop (out));
}

TEST (ProcessorStatus, SetStatusMessageAnnouncesOnlyChanges)
{
    testsupport::PreparedProcessor processor;

    struct Counter : juce::ChangeListener
    {
        void changeListenerCallback (juce::ChangeBroadcaster*) override { ++changes; }
        int changes = 0;
    } counter;
    // The counter is a local declared after the processor and is destroyed before it, so it must
    // be removed again at the end of the test.
    processor->getStatusBroadcaster().addChangeListener (&counter);

    processor->setStatusMessage ("Factory defaults restored");
    // Change messages are delivered asynchronously, so the count is only meaningful after the loop
    // has run.
    testsupport::pumpMessages();
    EXPECT_EQ (counter.changes, 1);
    EXPECT_EQ (processor->getStatusMessage(), "Factory defaults restored");

    processor->setStatusMessage ("Factory defaults restored");
    testsupport::pumpMessages();
    EXPECT_EQ (counter.changes, 1) << "the same text sends no change message";

    processor->getStatusBroadcaster().removeChangeListener (&counter);
}
