/*
 * Saves, alters and restores processor state and checks the parameters, tree properties, history
 * labels and the chunk saved afterwards. Chunks come from a processor, from edited XML, from plain
 * text or from single bytes, and go in through setStateInformation. Tests that compare whole
 * chunks start from a processor restored once, because the first restore adds revision markers
 * that would otherwise make the two saves differ. The restore helper pumps messages after the
 * call; tests that care about the moment of return call setStateInformation directly. The last
 * test restores from a second thread while the message thread keeps running.
 */
#include "AllocationCounter.h"
#include "PreparedProcessor.h"
#include "ProcessorTestSupport.h"
#include "TestSupport.h"
#include "presets/PresetGroupTable.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <functional>
#include <thread>

// The chunk hosts keep in every project: its layout, exact round trips, the older forms it still
// reads, the one-shot upgrades, the factory reset, restores from a host thread, and hostile data.

using namespace coretest;

namespace
{
// These are property names on the main tree. A restore adds a marker that is absent, and the
// matching upgrade depends on that absence.
const char* const graphMarker = "graph_layout_defaults_revision";
const char* const backgroundMarker = "background_style_slot_revision";
const char* const forcedMarker = "forced_state_defaults_revision";
const char* const allMarkers[] = { graphMarker, backgroundMarker, forcedMarker };

juce::MemoryBlock chunkOf (juce::AudioProcessor& processor)
{
    juce::MemoryBlock chunk;
    processor.getStateInformation (chunk);
    return chunk;
}

// Has to run on the message thread, as it pumps messages so that work posted by the restore is
// done before a test looks at the result.
void restore (juce::AudioProcessor& processor, const juce::MemoryBlock& chunk)
{
    processor.setStateInformation (chunk.getData(), (int) chunk.getSize());
    testsupport::pumpMessages (5);
}

// Uses the framework's parser and not the product's reader, so what was saved is judged
// independently. The result is null when the data is no binary XML.
std::unique_ptr<juce::XmlElement> xmlOf (const juce::MemoryBlock& chunk)
{
    return juce::AudioProcessor::getXmlFromBinary (chunk.getData(), (int) chunk.getSize());
}

juce::MemoryBlock chunkFromXml (const juce::XmlElement& xml)
{
    juce::MemoryBlock chunk;
    juce::AudioProcessor::copyXmlToBinary (xml, chunk);
    return chunk;
}

// Writes the header by hand, so that a text no XmlElement could produce can still be wrapped as a
// chunk. The length counts the terminator here: "<a/>" gives the length 5 and 13 bytes in total.
juce::MemoryBlock chunkFromText (const juce::String& text)
{
    juce::MemoryBlock chunk;
    const juce::uint32 header[] = { juce::ByteOrder::swapIfBigEndian ((juce::uint32) 0x21324356),
                                    juce::ByteOrder::swapIfBigEndian ((juce::uint32) text.getNumBytesAsUTF8() + 1) };
    chunk.append (header, sizeof (header));
    chunk.append (text.toRawUTF8(), text.getNumBytesAsUTF8() + 1);
    return chunk;
}

/** The chunk's main-tree element with one "PARAM" value changed. */
void setParamValue (juce::XmlElement& mainXml, const juce::String& id, const juce::String& value)
{
    for (auto* param : mainXml.getChildWithTagNameIterator ("PARAM"))
        if (param->getStringAttribute ("id") == id)
            param->setAttribute ("value", value);
}

// Gives the value in the parameter's own units, not in the normalised 0 to 1.
float plainValue (NEVOLimiterAudioProcessor& processor, const juce::String& id)
{
    auto& parameter = mainParameter (processor, id);
    return parameter.convertFrom0to1 (parameter.getValue());
}

// The processor's list covers the main and the crossfeed parameters, in an order that two
// processors share. Tests rely on that to compare them by index.
std::vector<juce::RangedAudioParameter*> allParameters (juce::AudioProcessor& processor)
{
    std::vector<juce::RangedAudioParameter*> result;
    for (auto* parameter : processor.getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter))
            result.push_back (ranged);
    return result;
}

// Clamping and snapping bring tiny differences from normalising back to the same legal value, so
// callers can compare floats exactly.
float snappedPlain (const juce::RangedAudioParameter& parameter, float normalised)
{
    const auto& range = parameter.getNormalisableRange();
    return range.snapToLegalValue (range.convertFrom0to1 (juce::jlimit (0.0f, 1.0f, normalised)));
}

/** Every parameter to a legal value other than its default ("backgroundStyle" off index 10). */
void setEveryParameterOffDefault (juce::AudioProcessor& processor, juce::Random& random)
{
    for (auto* parameter : allParameters (processor))
    {
        const auto defaultPlain = snappedPlain (*parameter, parameter->getDefaultValue());
        // A draw can hit the default again, which for a two-valued parameter happens about half
        // the time, so it is repeated. After 1000 misses the parameter keeps the value it had.
        for (int attempt = 0; attempt < 1000; ++attempt)
        {
            const auto plain = snappedPlain (*parameter, random.nextFloat());
            // Index 10 is the one the background upgrade turns into 22, so it is kept out of the
            // values that have to survive a round trip.
            const auto isRetiredBackground =
                parameter->getParameterID() == "backgroundStyle" && juce::roundToInt (plain) == 10;
            if (plain != defaultPlain && ! isRetiredBackground)
            {
                // Goes through the host notification, as an edit would, so listeners hear of the
                // change too.
                parameter->setValueNotifyingHost (parameter->convertTo0to1 (plain));
                break;
            }
        }
    }
}

// A sorted map makes the comparison independent of the order in which properties were added.
std::map<juce::String, juce::var> propertiesOf (const juce::ValueTree& tree)
{
    std::map<juce::String, juce::var> properties;
    for (int i = 0; i < tree.getNumProperties(); ++i)
        properties[tree.getPropertyName (i).toString()] = tree.getProperty (tree.getPropertyName (i));
    return properties;
}

/** A processor that has had one restore of its own chunk, so that every revision marker is present. */
std::unique_ptr<NEVOLimiterAudioProcessor> makeRestoredProcessor()
{
    // A fresh processor's own chunk lacks at least the forced-defaults marker. Restoring it adds
    // what is absent, and later restores of its chunks have nothing left to upgrade.
    auto processor = makeProcessor();
    restore (*processor, chunkOf (*processor));
    return processor;
}
} // namespace

//==============================================================================
TEST (StateChunk, IsBinaryXmlWithTheMainThenTheCrossfeedTree)
{
    auto processor = makeProcessor();
    const auto chunk = chunkOf (*processor);

    // The magic number is stored with its low byte first. A text of 100 bytes makes a chunk of 8 +
    // 100 + 1 = 109 bytes whose length field holds 100.
    const auto* raw = static_cast<const juce::uint8*> (chunk.getData());
    ASSERT_GT (chunk.getSize(), 8u);
    EXPECT_EQ (raw[0], 0x56);
    EXPECT_EQ (raw[1], 0x43);
    EXPECT_EQ (raw[2], 0x32);
    EXPECT_EQ (raw[3], 0x21);
    EXPECT_EQ (juce::ByteOrder::littleEndianInt (raw + 4), chunk.getSize() - 9); // the text and its terminator

    const auto xml = xmlOf (chunk);
    ASSERT_NE (xml, nullptr);
    EXPECT_TRUE (xml->hasTagName ("NEVOLimiterState"));
    EXPECT_EQ (xml->getNumAttributes(), 0);
    // The order matters: the checks below take the main tree as child 0 and the crossfeed tree as
    // child 1.
    ASSERT_EQ (xml->getNumChildElements(), 2);
    EXPECT_TRUE (xml->getChildElement (0)->hasTagName ("Parameters"));
    EXPECT_TRUE (xml->getChildElement (1)->hasTagName ("CrossfeedState"));
    // 261 and 24 add up to the 285 parameters expected elsewhere. A new parameter changes one of
    // these counts as well as that total.
    EXPECT_EQ (xml->getChildElement (0)->getNumChildElements(), 261);
    EXPECT_EQ (xml->getChildElement (1)->getNumChildElements(), 24);
}

TEST (StateChunk, KeepsTheSelectedDeviceOnlyWhenAskedTo)
{
    struct Case
    {
        const char* name;
        juce::var persist; // void: the property is missing
        bool saved;
    };
    // The text "true" is its own case because a property that has been through XML comes back as
    // text, not as a bool.
    const Case cases[] {
        { "missing", {}, false }, { "false", false, false }, { "true", true, true }, { "text true", "true", true }
    };

    for (const auto& c : cases)
    {
        // Each case gets its own processor, so a property set by one case cannot leak into the
        // next.
        auto processor = makeProcessor();
        auto& state = processor->getMainParameters().state;
        state.setProperty ("selected_device_uuid", "uuid-1", nullptr);
        state.setProperty ("selected_device_name", "Headphones", nullptr);
        // A void value leaves the property unset, which tests its absence and not an empty value.
        if (! c.persist.isVoid())
            state.setProperty ("persist_device_selection", c.persist, nullptr);

        const auto xml = xmlOf (chunkOf (*processor));
        const auto* mainXml = xml->getChildByName ("Parameters");
        ASSERT_NE (mainXml, nullptr) << c.name;
        EXPECT_EQ (mainXml->hasAttribute ("selected_device_uuid"), c.saved) << c.name;
        EXPECT_EQ (mainXml->hasAttribute ("selected_device_name"), c.saved) << c.name;
        // Saving has to strip the device from a copy: the running session still uses the selection
        // even when it is not written.
        EXPECT_EQ (state.getProperty ("selected_device_uuid").toString(), "uuid-1")
            << c.name << ": the live tree keeps it";
    }
}

TEST (StateChunk, RoundTripsEveryParameterAndProperty)
{
    // Starts with the markers present, so the restore into the target upgrades nothing and the
    // values can be compared directly.
    auto source = makeRestoredProcessor();
    // A fixed seed gives the same values on each run, so a failure can be repeated.
    juce::Random random (8);
    setEveryParameterOffDefault (*source, random);

    auto& state = source->getMainParameters().state;
    state.setProperty ("ui_editor_right_column_width", 777, nullptr);
    // Mixes a two-byte UTF-8 character with the characters XML has to escape, so both encodings
    // are tested by one name.
    state.setProperty ("currentPresetName", juce::String (juce::CharPointer_UTF8 ("Caf\xc3\xa9 <\"&'>")), nullptr);
    state.setProperty ("selected_device_uuid", "uuid-1", nullptr);
    state.setProperty ("selected_device_name", "Headphones", nullptr);

    const auto chunk = chunkOf (*source);
    auto target = makeProcessor();
    restore (*target, chunk);

    const auto sourceParameters = allParameters (*source);
    const auto targetParameters = allParameters (*target);
    // Comparing by index needs equal lists, so the sizes are settled before the loop.
    ASSERT_EQ (sourceParameters.size(), 285u);
    ASSERT_EQ (targetParameters.size(), sourceParameters.size());
    for (size_t i = 0; i < sourceParameters.size(); ++i)
    {
        const auto* from = sourceParameters[i];
        const auto* to = targetParameters[i];
        ASSERT_EQ (from->getParameterID(), to->getParameterID());
        // Both sides are snapped first. A normalised value may differ in its last bits after going
        // through plain units and text.
        EXPECT_EQ (snappedPlain (*to, to->getValue()), snappedPlain (*from, from->getValue()))
            << from->getParameterID();
    }

    auto expected = propertiesOf (source->getMainParameters().copyState());
    // persist_device_selection was not set, so the save leaves out both device properties and the
    // target is not expected to have them.
    expected.erase ("selected_device_uuid");
    expected.erase ("selected_device_name");
    EXPECT_EQ (propertiesOf (target->getMainParameters().copyState()), expected);
    for (const auto* marker : allMarkers)
        EXPECT_TRUE (target->getMainParameters().state.hasProperty (marker)) << marker;

    // The tree now has the type named in the chunk. A crossfeed tree that no restore has replaced
    // has the type CrossfeedVTS instead.
    EXPECT_TRUE (target->getCrossfeedParameters().state.hasType ("CrossfeedState"));
    EXPECT_EQ (chunkOf (*target), chunk) << "a second save gives the same chunk";
}

TEST (StateChunk, AFirstRestoreUpgradesAStateThatNeverHadOne)
{
    // Deliberately not a restored processor: the upgrade under test runs on a state without the
    // forced marker.
    auto source = makeProcessor();
    // Sets the value that the upgrade has to override: 0 is saved, and the target has to end at 1.
    mainParameter (*source, "factory_drive_mode").setValueNotifyingHost (0.0f);
    source->getMainParameters().state.setProperty ("ui_editor_right_column_width", 450, nullptr);
    const auto chunk = chunkOf (*source);
    // If the marker were already here, the drive mode would stay at 0 and the test would prove
    // nothing about the upgrade.
    ASSERT_FALSE (xmlOf (chunk)
                      ->getChildByName ("Parameters")
                      ->hasAttribute (forcedMarker)); // the element lives to the end of the line

    auto target = makeProcessor();
    // Listens during the restore only, and is removed before it goes out of scope, as it is
    // destroyed before the target.
    HostNotificationCounter host;
    target->addListener (&host);
    restore (*target, chunk);
    target->removeListener (&host);

    auto& driveMode = mainParameter (*target, "factory_drive_mode");
    EXPECT_EQ (plainValue (*target, "factory_drive_mode"), 1.0f);
    // The state keeps a raw copy of the value beside the parameter. An upgrade that changed one of
    // the two would leave them disagreeing.
    EXPECT_EQ (target->getMainParameters().getRawParameterValue ("factory_drive_mode")->load(), 1.0f)
        << "the value-tree state agrees with the parameter";
    // The host has to be told, since the upgrade changed a value that it did not set itself.
    EXPECT_GE (host.changesOf (driveMode), 1);
    for (const auto* marker : allMarkers)
        EXPECT_TRUE (target->getMainParameters().state.hasProperty (marker)) << marker;
    EXPECT_EQ ((int) target->getMainParameters().state.getProperty ("ui_editor_right_column_width"), 450)
        << "the graph marker was already there";

    // The forced default is what the next save holds.
    const auto saved = xmlOf (chunkOf (*target));
    auto* savedDriveMode = saved->getChildByName ("Parameters")->getChildByAttribute ("id", "factory_drive_mode");
    ASSERT_NE (savedDriveMode, nullptr);
    EXPECT_EQ (savedDriveMode->getDoubleAttribute ("value"), 1.0);
}

TEST (StateChunk, RevisionUpgradesRunOnceEach)
{
    struct Case
    {
        const char* name;
        int backgroundIndex;
        bool removeGraphMarker;
        int expectedBackground;
        int expectedWidth;
    };
    // The background marker is removed in all three cases, so that upgrade runs each time but
    // changes index 10 alone, to 22. The width goes from 450 to 600 only in the case that also
    // removes the graph marker.
    const Case cases[] {
        { "retired background", 10, false, 22, 450 },
        { "other background", 5, false, 5, 450 },
        { "no graph marker", 3, true, 3, 600 },
    };

    for (const auto& c : cases)
    {
        // Begins with all markers in place and takes out chosen ones, so the case decides which
        // upgrades run.
        auto source = makeRestoredProcessor();
        auto xml = xmlOf (chunkOf (*source));
        auto* mainXml = xml->getChildByName ("Parameters");
        mainXml->removeAttribute (backgroundMarker);
        mainXml->setAttribute ("ui_editor_right_column_width", 450);
        if (c.removeGraphMarker)
            mainXml->removeAttribute (graphMarker);
        setParamValue (*mainXml, "backgroundStyle", juce::String (c.backgroundIndex));

        auto target = makeProcessor();
        restore (*target, chunkFromXml (*xml));
        auto* background =
            dynamic_cast<juce::AudioParameterChoice*> (target->getMainParameters().getParameter ("backgroundStyle"));
        ASSERT_NE (background, nullptr);
        EXPECT_EQ (background->getIndex(), c.expectedBackground) << c.name;
        EXPECT_EQ ((int) target->getMainParameters().state.getProperty ("ui_editor_right_column_width"),
                   c.expectedWidth)
            << c.name;
        // The stored text matters as well as its presence, as it identifies the upgrade that ran.
        EXPECT_EQ (target->getMainParameters().state.getProperty (backgroundMarker).toString(),
                   "2026-10-24-crossfeed-image-slot-22-v1")
            << c.name;
        EXPECT_EQ (target->getMainParameters().state.getProperty (graphMarker).toString(),
                   "2026-09-30-split-column-width-600-v1")
            << c.name;

        // The chunk now carries the markers. Restoring it must leave an index of 22 and a width of
        // 600 alone, and the byte comparison would show any other change as well.
        const auto upgraded = chunkOf (*target);
        restore (*target, upgraded);
        EXPECT_EQ (chunkOf (*target), upgraded) << c.name << ": a second restore changes nothing";
    }
}

TEST (StateChunk, ReadsTheOlderForms)
{
    auto source = makeRestoredProcessor();
    mainParameter (*source, "input").setValueNotifyingHost (0.8125f);
    source->getCrossfeedParameters().getParameter ("cf_input")->setValueNotifyingHost (0.25f);
    // Read back after setting, because the parameter may round the value to a legal step.
    const auto sourceInput = mainParameter (*source, "input").getValue();
    const auto mainTree = source->getMainParameters().copyState();

    juce::MemoryOutputStream stream;
    mainTree.writeToStream (stream);

    struct Case
    {
        const char* name;
        juce::MemoryBlock chunk;
    };
    // Neither form has the outer root element with two children: one is the main tree alone in
    // binary XML, the other the framework's stream with no magic number or length.
    const Case cases[] {
        { "the main tree's own XML", chunkFromXml (*mainTree.createXml()) },
        { "a binary value-tree stream", stream.getMemoryBlock() },
    };

    for (const auto& c : cases)
    {
        auto target = makeProcessor();
        auto* crossfeedInput = target->getCrossfeedParameters().getParameter ("cf_input");
        // The source's crossfeed value was changed too, so keeping the target's own value shows
        // that nothing of it came through.
        const auto crossfeedBefore = crossfeedInput->getValue();

        EXPECT_TRUE (NEVOLimiterAudioProcessor::isReadableStateChunk (c.chunk.getData(), (int) c.chunk.getSize()))
            << c.name;
        restore (*target, c.chunk);
        EXPECT_EQ (mainParameter (*target, "input").getValue(), sourceInput) << c.name;
        EXPECT_EQ (crossfeedInput->getValue(), crossfeedBefore) << c.name << ": the crossfeed tree is not touched";
        // The type still is the one a fresh processor starts with, so the crossfeed tree was not
        // swapped for another.
        EXPECT_TRUE (target->getCrossfeedParameters().state.hasType ("CrossfeedVTS")) << c.name;
        EXPECT_EQ (historyLabels (*target), juce::StringArray ("Loaded state")) << c.name;
    }
}

TEST (StateChunk, AMissingChildLeavesItsTreeAsItWas)
{
    auto source = makeRestoredProcessor();
    mainParameter (*source, "input").setValueNotifyingHost (0.8125f);
    source->getCrossfeedParameters().getParameter ("cf_input")->setValueNotifyingHost (0.25f);
    const auto full = xmlOf (chunkOf (*source));

    // The loop keeps one tree at a time: the kept one has to take the source's value, and the
    // other has to stay as it was in the target.
    for (const auto* kept : { "Parameters", "CrossfeedState" })
    {
        juce::XmlElement partial ("NEVOLimiterState");
        // The element is copied because full still owns the original; the new root takes ownership
        // of the copy.
        partial.addChildElement (new juce::XmlElement (*full->getChildByName (kept)));

        auto target = makeProcessor();
        // Both starting values are read before the restore, as they are what the absent tree's
        // parameter has to show afterwards.
        const auto inputBefore = mainParameter (*target, "input").getValue();
        const auto crossfeedBefore = target->getCrossfeedParameters().getParameter ("cf_input")->getValue();
        restore (*target, chunkFromXml (partial));

        const bool mainKept = juce::String (kept) == "Parameters";
        EXPECT_EQ (mainParameter (*target, "input").getValue(),
                   mainKept ? mainParameter (*source, "input").getValue() : inputBefore)
            << kept;
        EXPECT_EQ (target->getCrossfeedParameters().getParameter ("cf_input")->getValue(),
                   mainKept ? crossfeedBefore : source->getCrossfeedParameters().getParameter ("cf_input")->getValue())
            << kept;
    }
}

TEST (StateChunk, ARestoreResetsTheHistoryAndRebindsTheListeners)
{
    auto processor = makeRestoredProcessor();
    ActionStateCounter heard;
    processor->getProductState().addActionStateListener (&heard);
    turnParameter (mainParameter (*processor, "input"), 0.3f);
    testsupport::pumpMessages (5);
    // Makes sure there is a history to reset. With a single entry the check after the restore
    // would pass without a reset.
    ASSERT_GT (historyLabels (*processor).size(), 1);

    restore (*processor, chunkOf (*processor));
    EXPECT_EQ (historyLabels (*processor), juce::StringArray ("Loaded state"));
    // The restore raises this count while it works, and it has to be back at zero for later edits
    // to be recorded.
    EXPECT_EQ (processor->getProductState().getHistory().suppressDepth.load(), 0);
    EXPECT_GE (heard.count, 1);
    // A restore puts new trees in place of the old ones, so listening has to move to them.
    // Listeners left on the old trees would miss later edits.
    EXPECT_TRUE (processor->isTrackingState (processor->getMainParameters().state));
    EXPECT_TRUE (processor->isTrackingState (processor->getCrossfeedParameters().state));

    // Edits after it are recorded again.
    turnParameter (mainParameter (*processor, "input"), 0.6f);
    testsupport::pumpMessages (5);
    // One entry is the restore and one is the edit.
    EXPECT_EQ (historyLabels (*processor).size(), 2);
    // heard is destroyed before the processor, so it has to leave the listener list first.
    processor->getProductState().removeActionStateListener (&heard);
}

TEST (StateChunk, ARestoreReportsTheLatencyToTheHostAtOnce)
{
    testsupport::PreparedProcessor prepared (96000.0, 256);
    auto& processor = *prepared.processor;
    const auto latencyOn = processor.getLatencySamples();
    // There has to be some latency to begin with, or the drop below could not be seen.
    ASSERT_GT (latencyOn, 0);

    auto source = makeProcessor();
    // Switching crossfeed off lowers the latency, which gives the restore a change to report.
    source->getCrossfeedParameters().getParameter ("cf_enabled")->setValueNotifyingHost (0.0f);
    restore (*source, chunkOf (*source));
    const auto crossfeedOff = chunkOf (*source);

    // Called directly and without pumping messages, because the new latency has to be in place
    // when the call returns.
    processor.setStateInformation (crossfeedOff.getData(), (int) crossfeedOff.getSize());
    EXPECT_EQ (processor.getLatencySamples(), processor.getTotalLatency());
    EXPECT_LT (processor.getLatencySamples(), latencyOn);
}

//==============================================================================
TEST (StateChunk, FactoryResetRestoresDefaultsWithOneHistoryEntry)
{
    auto processor = makeRestoredProcessor();
    auto& state = processor->getMainParameters().state;
    juce::Random random (3);
    setEveryParameterOffDefault (*processor, random);
    state.setProperty ("currentPresetName", "Mine", nullptr);
    state.setProperty ("currentPresetCategory", "User", nullptr);
    state.setProperty ("currentPresetFilePath", "/tmp/mine.preset", nullptr);
    state.setProperty ("currentPresetDirty", true, nullptr);
    // Lets the pending edits be recorded before the labels are taken. A late entry would otherwise
    // look as if the reset had added it.
    testsupport::pumpMessages (5);
    const auto labelsBefore = historyLabels (*processor);

    processor->resetToFactoryDefaults();

    // The earlier entries stay and one is added, so a reset extends the history, whereas a restore
    // replaces it.
    auto expectedLabels = labelsBefore;
    expectedLabels.add ("Factory defaults");
    EXPECT_EQ (historyLabels (*processor), expectedLabels);
    // The path is removed altogether, while the name and category stay as empty texts and the
    // dirty flag becomes false.
    EXPECT_FALSE (state.hasProperty ("currentPresetFilePath"));
    EXPECT_EQ (state.getProperty ("currentPresetName").toString(), "");
    EXPECT_EQ (state.getProperty ("currentPresetCategory").toString(), "");
    EXPECT_FALSE ((bool) state.getProperty ("currentPresetDirty"));
    EXPECT_EQ (processor->getStatusMessage(), "Factory defaults restored");

    for (const auto& id : NEVOLimiterAudioProcessor::buildFactoryResetParameterIds())
        if (auto* parameter = processor->getMainParameters().getParameter (id))
            EXPECT_EQ (parameter->getValue(), parameter->getDefaultValue()) << id;

    // Walks the tree the reset left in place, so each identifier in it has to belong to a known
    // parameter and be at its default.
    for (const auto& child : processor->getCrossfeedParameters().state)
    {
        const auto id = child.getProperty ("id").toString();
        auto* parameter = processor->getCrossfeedParameters().getParameter (id);
        ASSERT_NE (parameter, nullptr) << id;
        EXPECT_EQ (parameter->getValue(), parameter->getDefaultValue()) << id;
    }
    // The reset replaces the crossfeed tree, so tracking has to be attached again.
    EXPECT_TRUE (processor->isTrackingState (processor->getCrossfeedParameters().state))
        << "edits of the new crossfeed tree are tracked";

    // The preset properties it cleared come back as one refused entry: the state is the same.
    testsupport::pumpMessages (20);
    EXPECT_EQ (historyLabels (*processor)[expectedLabels.size() - 1], "Factory defaults");
}

TEST (StateChunk, FactoryResetListHasEachIdentifierOnceInOrder)
{
    const auto ids = NEVOLimiterAudioProcessor::buildFactoryResetParameterIds();
    // A repeated identifier would leave this list shorter than the original.
    juce::StringArray unique;
    for (const auto& id : ids)
        unique.addIfNotAlreadyThere (id);
    EXPECT_EQ (unique.size(), ids.size());
    EXPECT_EQ (ids[0], juce::String (buildFullStateParameterIds().front()));
    EXPECT_TRUE (ids.contains ("adaptShadowAnalysisMode"));
    EXPECT_EQ (ids[ids.size() - 1], "macro_toggle_2");
    EXPECT_LT (ids.indexOf ("inputLevelingEnabled"), ids.indexOf ("limiter_bypass"));
}

//==============================================================================
TEST (StateChunk, HostileDataChangesNothingAndStillResetsTheHistory)
{
    auto processor = makeRestoredProcessor();
    juce::Random random (11);
    setEveryParameterOffDefault (*processor, random);
    // The second restore brings the history back to one entry after the edits, so the same label
    // check holds for each case below.
    restore (*processor, chunkOf (*processor));
    // Taken once. All cases use the same processor, so its state has to match these bytes after
    // each of them.
    const auto before = chunkOf (*processor);

    auto withText = [] (const juce::String& text) { return chunkFromText (text); };
    // One byte per value, so headers and counts can be written out exactly.
    auto rawBytes = [] (std::initializer_list<int> values)
    {
        juce::MemoryBlock block;
        for (auto v : values)
            block.append (&v, 1);
        return block;
    };
    auto fromStream = [] (const juce::ValueTree& tree)
    {
        juce::MemoryOutputStream out;
        tree.writeToStream (out);
        return out.getMemoryBlock();
    };

    struct Case
    {
        juce::String name;
        juce::MemoryBlock data;
    };
    // The raw cases start either with the magic number and a length or with "Parameters" and its
    // zero, so they get past a first look at the format. In the UTF-8 case the length 4 covers <a>
    // and the lead byte f0, whose three following bytes are not there. The text cases reach
    // further, to nesting, entities, exponents and values that no parameter can take.
    std::vector<Case> cases {
        { "empty", {} },
        { "one byte", rawBytes ({ 0x56 }) },
        { "magic with a huge length", rawBytes ({ 0x56, 0x43, 0x32, 0x21, 0xff, 0xff, 0xff, 0x7f, '<' }) },
        { "magic with a negative length",
          rawBytes ({ 0x56, 0x43, 0x32, 0x21, 0xff, 0xff, 0xff, 0xff, '<', 'a', '/', '>' }) },
        { "XML cut inside the root", juce::MemoryBlock (before.getData(), before.getSize() / 2) },
        { "XML nested 10 000 deep",
          withText ("<NEVOLimiterState>" + juce::String ("<a>").repeatedString ("<a>", 10000)) },
        { "self-referencing entity",
          withText ("<!DOCTYPE r [<!ENTITY a \"&a;\">]><NEVOLimiterState>&a;</NEVOLimiterState>") },
        { "entity expansion",
          withText ("<!DOCTYPE r [<!ENTITY a \"xxxxxxxxxx\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;\"><!ENTITY c "
                    "\"&b;&b;&b;&b;&b;&b;&b;&b;\">]><r>&c;&c;&c;</r>") },
        { "tree claiming 0x7FFFFFFF children",
          rawBytes ({ 'P', 'a', 'r', 'a', 'm', 'e', 't', 'e', 'r', 's', 0, 0, 4, 0xff, 0xff, 0xff, 0x7f }) },
        { "tree claiming a huge property count",
          rawBytes ({ 'P', 'a', 'r', 'a', 'm', 'e', 't', 'e', 'r', 's', 0, 4, 0xff, 0xff, 0xff, 0x7f }) },
        { "tree with the most negative count",
          rawBytes ({ 'P', 'a', 'r', 'a', 'm', 'e', 't', 'e', 'r', 's', 0, 0x84, 0, 0, 0, 0x80 }) },
        { "tree with a huge binary value", rawBytes ({ 'P', 'a', 'r', 'a', 'm', 'e',  't',  'e',  'r',  's', 0,
                                                       1,   1,   'v', 0,   4,   0xff, 0xff, 0xff, 0x7f, 8,   0 }) },
        { "tree of another type", fromStream (juce::ValueTree ("Other")) },
        { "UTF-8 cut at the end of the text",
          rawBytes ({ 0x56, 0x43, 0x32, 0x21, 4, 0, 0, 0, '<', 'a', '>', 0xf0, 0 }) },
        { "UTF-8 cut after a declaration",
          rawBytes ({ 0x56, 0x43, 0x32, 0x21, 9, 0, 0, 0, '<', '?', 'x', '?', '>', '<', 'a', '>', 0xff }) },
        { "exponent beyond the int range", withText ("<a><PARAM id=\"x\" value=\"1e9999999999\"/></a>") },
        { "NaN under another tag", withText ("<Parameters><X id=\"input\" value=\"nan\"/></Parameters>") },
        { "most negative int in a property", withText ("<Parameters ui_editor_right_column_width=\"-2147483648\"/>") },
    };

    // A well-formed chunk whose parameter value is not a number a parameter can take.
    for (const auto* value : { "1e999", "-1e999" })
    {
        auto xml = xmlOf (before);
        setParamValue (*xml->getChildByName ("Parameters"), "input", value);
        cases.push_back ({ juce::String ("parameter value ") + value, chunkFromXml (*xml) });
    }
    {
        // copyState gives a separate copy, so the NaN stays out of the live state that the cases
        // are compared with.
        auto tree = processor->getMainParameters().copyState();
        tree.getChildWithProperty ("id", "input")
            .setProperty ("value", std::numeric_limits<double>::quiet_NaN(), nullptr);
        cases.push_back ({ "NaN parameter value in a stream", fromStream (tree) });
    }

    for (int i = 0; i < 64; ++i)
    {
        // The upper bound doubles with i and starts again after 14 steps: i = 0 gives 1 or 2
        // bytes, i = 13 gives up to 16384.
        juce::MemoryBlock noise ((size_t) (1 + random.nextInt (1 << (i % 14 + 1))));
        random.fillBitsRandomly (noise.getData(), noise.getSize());
        cases.push_back (
            { "random bytes " + juce::String (i) + " (" + juce::String ((int) noise.getSize()) + ")", noise });
    }

    for (const auto& c : cases)
    {
        EXPECT_FALSE (NEVOLimiterAudioProcessor::isReadableStateChunk (c.data.getData(), (int) c.data.getSize()))
            << c.name;

        // The watch spans the restore alone, so building the case and checking it do not count.
        // Where it is unavailable, the restore still runs.
        if (testsupport::allocationwatch::isAvailable())
            testsupport::allocationwatch::start();
        processor->setStateInformation (c.data.getData(), (int) c.data.getSize());
        // The limit is 4 MB. A reader that believed a claim of 0x7FFFFFFF bytes or children would
        // ask for far more before finding the data too short.
        if (testsupport::allocationwatch::isAvailable())
            EXPECT_LT (testsupport::allocationwatch::stop(), (size_t) 4 << 20) << c.name;

        testsupport::pumpMessages (2);
        // Equal bytes mean that parameters, properties and markers are all as they were, so a
        // partly applied case would show here.
        EXPECT_EQ (chunkOf (*processor), before) << c.name;
        // Refused data still leaves a fresh history with one entry, the same as a good restore.
        EXPECT_EQ (historyLabels (*processor), juce::StringArray ("Loaded state")) << c.name;
    }
}

TEST (StateChunk, AChunkIsReadableOnlyWhenEveryPartItHoldsIsUsable)
{
    auto processor = makeRestoredProcessor();
    const auto own = chunkOf (*processor);
    EXPECT_TRUE (NEVOLimiterAudioProcessor::isReadableStateChunk (own.getData(), (int) own.getSize()));

    struct Case
    {
        const char* name;
        std::function<void (juce::XmlElement&)> change;
        bool readable;
    };
    // One tree may be absent, but not both. A tree that is there has to be usable: a bad value in
    // either one makes the whole chunk unreadable, even though the other could be taken.
    const Case cases[] {
        { "without the crossfeed tree",
          [] (juce::XmlElement& root) { root.removeChildElement (root.getChildByName ("CrossfeedState"), true); },
          true },
        { "without the main tree",
          [] (juce::XmlElement& root) { root.removeChildElement (root.getChildByName ("Parameters"), true); }, true },
        { "without either tree", [] (juce::XmlElement& root) { root.deleteAllChildElements(); }, false },
        { "a crossfeed property the framework cannot convert",
          [] (juce::XmlElement& root) { root.getChildByName ("CrossfeedState")->setAttribute ("x", "1e9999999999"); },
          false },
        { "a main parameter value that is not a number",
          [] (juce::XmlElement& root) { setParamValue (*root.getChildByName ("Parameters"), "input", "1e999"); },
          false },
    };

    for (const auto& c : cases)
    {
        // Parses the chunk anew for each case, as the change alters the element in place.
        auto xml = xmlOf (own);
        ASSERT_NE (xml, nullptr);
        c.change (*xml);
        const auto chunk = chunkFromXml (*xml);
        EXPECT_EQ (NEVOLimiterAudioProcessor::isReadableStateChunk (chunk.getData(), (int) chunk.getSize()), c.readable)
            << c.name;
    }
}

TEST (StateChunk, TheVerdictSaysWhatTheDataHolds)
{
    // Why a restore would replace nothing: no bytes, bytes of another kind, or a state of this program that
    // cannot be taken whole.
    auto processor = makeRestoredProcessor();
    const auto own = chunkOf (*processor);
    const auto mainTree = processor->getMainParameters().copyState();
    const auto streamOf = [] (const juce::ValueTree& tree)
    {
        juce::MemoryOutputStream out;
        tree.writeToStream (out);
        return out.getMemoryBlock();
    };
    // Edits a fresh parse of the processor's own chunk, so just one thing differs from a usable
    // one.
    const auto changed = [&own] (const std::function<void (juce::XmlElement&)>& change)
    {
        auto xml = xmlOf (own);
        change (*xml);
        return chunkFromXml (*xml);
    };
    const auto ownStream = streamOf (mainTree);
    auto garbled = own;
    // Overwrites 32 bytes in the middle of the text. The byte ff does not occur in valid UTF-8, so
    // the header still fits but the text cannot be read.
    std::memset (static_cast<char*> (garbled.getData()) + garbled.getSize() / 2, 0xff, 32);
    // An array rather than a pointer, because the text holds zero bytes: sizeof sees past them,
    // and the 1 subtracted later is the literal's own terminator.
    const char pngStart[] = "\x89PNG\r\n\x1a\n\0\0\0\rIHDR";

    using Verdict = StateChunkVerdict;
    struct Case
    {
        const char* name;
        juce::MemoryBlock data;
        Verdict verdict;
    };
    // Data counts as damaged once its beginning or root shows it to be this program's state, even
    // if the rest cannot be used. Half a chunk is therefore damaged, while a complete chunk with
    // the root SynthState is of another kind. The SVG text is 18 bytes with no header or
    // terminator, so plain XML is recognised as foreign as well.
    const Case cases[] {
        { "the product's own chunk", own, Verdict::usable },
        { "the main tree's own XML", chunkFromXml (*mainTree.createXml()), Verdict::usable },
        { "the main tree as a value-tree stream", ownStream, Verdict::usable },
        { "no bytes", {}, Verdict::empty },
        { "the chunk cut short", juce::MemoryBlock (own.getData(), own.getSize() / 2), Verdict::damaged },
        { "the chunk with garbled bytes", garbled, Verdict::damaged },
        { "the chunk with a value no parameter takes",
          changed ([] (juce::XmlElement& root)
                   { setParamValue (*root.getChildByName ("Parameters"), "input", "nan"); }),
          Verdict::damaged },
        { "the root without its trees", changed ([] (juce::XmlElement& root) { root.deleteAllChildElements(); }),
          Verdict::damaged },
        { "the main tree's XML with a value no parameter takes",
          chunkFromText ("<Parameters><PARAM id=\"input\" value=\"nan\"/></Parameters>"), Verdict::damaged },
        { "the value-tree stream cut short", juce::MemoryBlock (ownStream.getData(), ownStream.getSize() / 2),
          Verdict::damaged },
        { "another program's chunk", chunkFromXml (juce::XmlElement ("SynthState")), Verdict::otherKind },
        { "XML text of another kind", juce::MemoryBlock ("<svg><rect/></svg>", 18), Verdict::otherKind },
        { "a stream of another tree", streamOf (juce::ValueTree ("Other")), Verdict::otherKind },
        { "the start of a PNG picture", juce::MemoryBlock (pngStart, sizeof (pngStart) - 1), Verdict::otherKind },
    };

    for (const auto& c : cases)
    {
        EXPECT_EQ (NEVOLimiterAudioProcessor::checkStateChunk (c.data.getData(), (int) c.data.getSize()), c.verdict)
            << c.name;
        // The two functions have to agree: readable means exactly the verdict usable, not merely
        // that the kind was recognised.
        EXPECT_EQ (NEVOLimiterAudioProcessor::isReadableStateChunk (c.data.getData(), (int) c.data.getSize()),
                   c.verdict == Verdict::usable)
            << c.name;
    }
}

TEST (StateChunk, NoUpgradeRunsOnHostileDataButTheMarkersOfAFreshProcessor)
{
    // Junk replaces no tree; the upgrades still run on the current one.
    auto processor = makeProcessor();
    // The marker must be absent at first, or its presence afterwards would say nothing about the
    // upgrades having run.
    ASSERT_FALSE (processor->getMainParameters().state.hasProperty (forcedMarker));
    const char junk[] = "not a chunk";
    // sizeof counts the terminating zero, so 12 bytes are passed.
    processor->setStateInformation (junk, (int) sizeof (junk));
    testsupport::pumpMessages (2);
    for (const auto* marker : allMarkers)
        EXPECT_TRUE (processor->getMainParameters().state.hasProperty (marker)) << marker;
    EXPECT_EQ (historyLabels (*processor), juce::StringArray ("Loaded state"));
}

//==============================================================================
// A host restoring on its own thread while the user edits: the data is read on the host thread and
// applied on the message thread, which the host waits for (run under ThreadSanitizer too).
TEST (StateChunkThreading, ARestoreFromAHostThreadIsAppliedBeforeItReturns)
{
    auto processor = makeRestoredProcessor();
    auto& input = mainParameter (*processor, "input");

    constexpr int restores = 40;
    std::vector<juce::MemoryBlock> chunks;
    std::vector<float> expected;
    // The chunks are built before the thread starts. Chunk i holds i / 40 as the input, so
    // neighbouring restores differ and a restore applied late shows as a wrong value.
    for (int i = 0; i < restores; ++i)
    {
        input.setValueNotifyingHost ((float) i / restores);
        // Read back because the parameter may round what was set.
        expected.push_back (input.getValue());
        chunks.push_back (chunkOf (*processor));
    }

    std::atomic<bool> hostDone { false };
    std::atomic<int> mismatches { 0 };
    std::thread host (
        [&]
        {
            for (int i = 0; i < restores; ++i)
            {
                processor->setStateInformation (chunks[(size_t) i].getData(), (int) chunks[(size_t) i].getSize());
                // Compared right after the call and on the host thread, so the restore has to be
                // finished by the time it returns. Mismatches are counted and checked after the
                // join.
                if (input.getValue() != expected[(size_t) i])
                    ++mismatches;
            }
            hostDone = true;
        });

    // Edits another parameter than the one checked, so a mismatch in input can only come from the
    // restores.
    auto& other = mainParameter (*processor, "output");
    // The loop has to keep pumping until the host is done: each restore waits for this thread to
    // apply it, so joining earlier would leave both threads waiting for each other.
    for (int step = 0; ! hostDone; ++step)
    {
        turnParameter (other, (float) (step % 50) / 50.0f);
        processor->getProductState().record ("edit");
        testsupport::pumpMessages (1);
    }
    host.join();
    testsupport::pumpMessages (5);

    EXPECT_EQ (mismatches.load(), 0);
    const auto labels = historyLabels (*processor);
    ASSERT_FALSE (labels.isEmpty());
    // The oldest entry comes from a restore, so edits recorded before the last reset are gone.
    // Edits made after it may follow, which is why the number of labels is left open.
    EXPECT_EQ (labels[0], "Loaded state");
    // Restores on one thread and edits on the other must leave the count balanced, or recording
    // would stay suppressed.
    EXPECT_EQ (processor->getProductState().getHistory().suppressDepth.load(), 0);
}
