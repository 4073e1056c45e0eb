// Every type the save dialog offers, saved, listed, loaded, resaved and deleted through the preset
// actions and the headless library, on the real processor and the real folders. No window is needed.

#include "PresetPanelTestSupport.h"
#include "presets/PresetGroupTable.h"
#include "presets/ui/PresetActions.h"
#include "ui/graphs/GraphLayoutText.h"

#include <map>

namespace presetroundtriptest
{
using namespace presetuitest;

/** Records what the actions report; answers every overwrite question with yes. */
struct RecordingDialogs : PresetActionDialogs
{
    void showNotice (const juce::String& title, const juce::String& message) override
    {
        // Title and message are joined with a bar, so a check on how the text starts is a check on
        // the title.
        notices.push_back (title + " | " + message);
    }

    void askToOverwrite (const juce::String&, const juce::String& message, const juce::String&, const juce::String&,
                         std::function<void (bool)> answer) override
    {
        questions.push_back (message);
        // Answers before returning, so an overwrite is finished by the time save() returns and no
        // message pump is needed.
        answer (true);
    }

    void showLoadWarning (const juce::String& title, const juce::String& message) override
    {
        // Kept apart from notices, so a test can demand a load without warnings whatever the save
        // reported.
        warnings.push_back (title + " | " + message);
    }

    juce::String lastNotice() const { return notices.empty() ? juce::String ("<none>") : notices.back(); }

    std::vector<juce::String> notices, questions, warnings;
};

// The counterpart of PanelFixture without a panel: actions are called directly, and the recording
// dialogs take the user's place.
struct Library
{
    Library()
    {
        LocaleManager::getInstance().loadEmbeddedLanguage ("en");
        getSharedPresetDirectory().deleteRecursively();
        // The deletion record lies in the data folder, outside the preset folder, so emptying the
        // presets would leave it behind.
        getSharedDataDirectory().getChildFile ("preset_deletions.json").deleteFile();
        processor = testsupport::makeProcessor();
        actions = std::make_unique<PresetActions> (processor->getMainParameters(), dialogs);
        // The constructor receives only the main tree. Crossfeed presets load into a tree of their
        // own, which has to be handed over separately.
        actions->crossfeedParameters = &processor->getCrossfeedParameters();
        // Counts the calls, so a test can tell one list change from none or from several.
        actions->onListChanged = [this] { ++listChanges; };
    }

    /** The library read afresh, as the browser shows it after a save. */
    std::vector<PresetLibrary::PresetInfo> listed (const juce::String& type)
    {
        // A new library for each call reads the folders again, so the result shows what is on disk
        // and not what an earlier scan remembered.
        PresetLibrary library;
        library.reload();
        return library.presetsOfType (type);
    }

    // Members go in reverse order, so the actions are destroyed before the dialogs and the
    // processor they were given.
    std::unique_ptr<NEVOLimiterAudioProcessor> processor;
    RecordingDialogs dialogs;
    std::unique_ptr<PresetActions> actions;
    int listChanges = 0;
};

/** The parameters a preset of the type holds, in the tree it loads them into. */
std::vector<juce::RangedAudioParameter*> parametersOfType (NEVOLimiterAudioProcessor& processor,
                                                           const juce::String& type)
{
    auto& tree = type == "CROSSFEED" ? processor.getCrossfeedParameters() : processor.getMainParameters();
    std::vector<juce::RangedAudioParameter*> found;
    // Ids that the chosen tree does not know are skipped. Graph types end up with an empty list,
    // because they save a layout and no parameters.
    for (const auto& id : getPresetGroup (type).parameterIds)
        if (auto* parameter = tree.getParameter (juce::String (id)))
            found.push_back (parameter);
    return found;
}

/** Sets every parameter to a value of its own (seed picks the pattern) and returns the values held. */
std::map<juce::String, float> setDistinctValues (const std::vector<juce::RangedAudioParameter*>& parameters, float seed)
{
    std::map<juce::String, float> held;
    int i = 0;
    for (auto* parameter : parameters)
    {
        // Steps of 0.173 wrapped into 0 to 1 keep neighbours apart. Seed 0.11 gives 0.283, then
        // 0.456; the sixth reaches 1.148 and wraps to 0.148.
        const auto normalised = std::fmod (seed + 0.173f * (float) ++i, 1.0f);
        parameter->setValueNotifyingHost (normalised);
    }
    // Read back in a second pass, after the last change, so the map holds what the parameters
    // finally settled on, including any rounding by their ranges.
    for (auto* parameter : parameters)
        held[parameter->getParameterID()] = parameter->convertFrom0to1 (parameter->getValue());
    return held;
}

// Converts just as setDistinctValues does, so the two maps can be compared for exact equality.
std::map<juce::String, float> valuesOf (const std::vector<juce::RangedAudioParameter*>& parameters)
{
    std::map<juce::String, float> held;
    for (auto* parameter : parameters)
        held[parameter->getParameterID()] = parameter->convertFrom0to1 (parameter->getValue());
    return held;
}

/** A four-tile layout text for the panel mode. */
juce::String fourTileLayout (GraphLayout::PanelMode mode)
{
    GraphLayout layout;
    layout.mode = mode;
    for (auto kind : { GraphKind::spectrum, GraphKind::vectorscope, GraphKind::loudness, GraphKind::waveform })
        layout.graphs.push_back ({ kind, GraphRegion::hero, false, false, 1.0f, 0 });
    return graphLayoutToXml (layout);
}

// Differs from the four-tile layout in both count and kind, so a load that did nothing could not
// pass for a restored layout.
juce::String oneTileLayout (GraphLayout::PanelMode mode)
{
    GraphLayout layout;
    layout.mode = mode;
    layout.graphs.push_back ({ GraphKind::metering, GraphRegion::hero, false, false, 1.0f, 0 });
    return graphLayoutToXml (layout);
}

struct TypeCase
{
    const char* dialogText; // what the save dialog passes on
    const char* type;       // the type the library lists it under
};

// One row for each type the dialog offers; a new type added here goes through the whole round
// trip.
const TypeCase offeredTypes[] = {
    { "CROSSFEED", "CROSSFEED" },
    { "FULL_STATE", "FULL_STATE" },
    { "GRAPHS_FULL", "GRAPHS_FULL" },
    { "GRAPHS_SPLIT", "GRAPHS_SPLIT" },
};

bool isGraphs (const juce::String& type) { return type.startsWith ("GRAPHS_"); }

// Anything but GRAPHS_SPLIT gives the full mode, even a type without a layout. The round trip
// reads a layout for those too, but compares it only for graph types.
GraphLayout::PanelMode modeOf (const juce::String& type)
{
    return type == "GRAPHS_SPLIT" ? GraphLayout::PanelMode::split : GraphLayout::PanelMode::full;
}

TEST (PresetRoundTrip, EveryOfferedTypeIsListedLoadsBackExactlyResavesAndDeletes)
{
    for (const auto& c : offeredTypes)
    {
        SCOPED_TRACE (c.type);
        // Built anew for each type, so the folders are empty and the counts of notices and list
        // changes start at zero.
        Library f;
        auto& processor = *f.processor;
        const juce::String type (c.type);
        const auto parameters = parametersOfType (processor, type);
        // Guards the branches below: without this, a parameter type that found no parameters would
        // compare two empty maps and pass.
        ASSERT_EQ (parameters.empty(), isGraphs (type)) << "a parameter group type saves parameters";

        // What is saved.
        std::map<juce::String, float> saved;
        if (isGraphs (type))
            saveGraphLayoutToState (processor.getMainParameters(), modeOf (type), fourTileLayout (modeOf (type)));
        else
            saved = setDistinctValues (parameters, 0.11f);
        // Read back from the state instead of reusing the text written, so it can be compared with
        // the same reading after the load.
        const auto savedLayout = readGraphLayoutTextFromState (processor.getMainParameters(), modeOf (type));

        f.actions->save ("Round Trip", c.dialogText, "kept words", true);
        EXPECT_TRUE (f.dialogs.lastNotice().startsWith ("Preset Saved")) << f.dialogs.lastNotice();
        // Exactly one call: none would leave the browser out of date, and a second would mean a
        // needless refresh.
        EXPECT_EQ (f.listChanges, 1);

        // The browser lists it at once: name, type, category, user.
        const auto listed = f.listed (type);
        ASSERT_EQ (listed.size(), 1u);
        const auto entry = listed.front();
        EXPECT_EQ (entry.name, "Round Trip");
        EXPECT_EQ (entry.category, type);
        EXPECT_EQ (entry.description, "kept words");
        EXPECT_FALSE (entry.isFactory);
        EXPECT_TRUE (isValidUuidText (entry.uuid));
        EXPECT_EQ (PresetLibrary::groupOfType (type).isNotEmpty(), true);

        // Changed, then loaded: what was saved comes back, every value exactly.
        if (isGraphs (type))
            saveGraphLayoutToState (processor.getMainParameters(), modeOf (type), oneTileLayout (modeOf (type)));
        else
            setDistinctValues (parameters, 0.57f);
        // Seed 0.57 set the first parameter to 0.743 where the saved pattern had 0.283, so the
        // values can match only if the load really restored them.
        ASSERT_TRUE (f.actions->load (entry).success);
        if (isGraphs (type))
            EXPECT_EQ (readGraphLayoutTextFromState (processor.getMainParameters(), modeOf (type)), savedLayout);
        else
            EXPECT_EQ (valuesOf (parameters), saved);
        // A complete preset of the right type must load without any word to the user.
        EXPECT_TRUE (f.dialogs.warnings.empty());

        // Resave: same file and UUID, the next version.
        const auto versionBefore = readPresetXml (entry.file)->getIntAttribute ("version");
        // Works from the entry listed before, so the file path and the UUID have to stay valid
        // through the rewrite.
        f.actions->resave (entry);
        const auto resaved = readPresetXml (entry.file);
        ASSERT_NE (resaved, nullptr) << f.dialogs.lastNotice();
        EXPECT_EQ (resaved->getIntAttribute ("version"), versionBefore + 1);
        EXPECT_EQ (resaved->getStringAttribute ("preset_uuid"), entry.uuid);
        // Still one entry: a resave must replace the file and not add a second.
        EXPECT_EQ (f.listed (type).size(), 1u);

        // Delete: gone from the folder and the list, and recorded.
        EXPECT_TRUE (PresetActions::deleteRefusal (entry).first.isEmpty());
        EXPECT_TRUE (f.actions->deletePreset (entry));
        EXPECT_FALSE (entry.file.exists());
        EXPECT_TRUE (f.listed (type).empty());
        // The record is read as plain text, so the test asks only that the UUID appears in it.
        const auto record = getSharedDataDirectory().getChildFile ("preset_deletions.json").loadFileAsString();
        EXPECT_TRUE (record.contains (entry.uuid));
    }
}

TEST (PresetRoundTrip, SavingAnExistingNameAsksOnceAndKeepsOneFile)
{
    for (const auto& c : offeredTypes)
    {
        SCOPED_TRACE (c.type);
        Library f;
        f.actions->save ("Twice", c.dialogText, {}, true);
        f.actions->save ("Twice", c.dialogText, {}, true);
        // The first save finds no such name and asks nothing; only the second one asks, and the
        // recorder says yes.
        EXPECT_EQ (f.dialogs.questions.size(), 1u);
        const auto listed = f.listed (c.type);
        ASSERT_EQ (listed.size(), 1u);
        // The first save wrote version 1, and the overwrite raised it to 2.
        EXPECT_EQ (readPresetXml (listed.front().file)->getIntAttribute ("version"), 2);
    }
}

TEST (PresetRoundTrip, AForeignOrDamagedFullStateIsRefusedAndChangesNothing)
{
    Library f;
    auto& processor = *f.processor;
    const auto parameters = parametersOfType (processor, "FULL_STATE");
    // A known pattern is held before the refused loads, so a value changed by any of them would
    // show.
    const auto before = setDistinctValues (parameters, 0.29f);
    const auto folder = PresetLibrary::userFolderOfType ("FULL_STATE");
    // The library was emptied, so the folder may not exist yet and the files below need it.
    folder.createDirectory();

    // The cases fail at different depths: a foreign root, a foreign group id, no known parameter,
    // numbers that are not finite, no content, and text that does not parse.
    const std::pair<const char*, juce::String> cases[] = {
        { "a crossfeed preset", "<PARAMETERS name=\"x\" parameterGroupId=\"CROSSFEED\" cf_cutoff=\"700\"/>" },
        { "a graph layout", "<GRAPHS_PRESET name=\"x\" panel=\"full\"><GraphLayout/></GRAPHS_PRESET>" },
        { "another group", "<Parameters name=\"x\" parameterGroupId=\"SIMPLE_L1\"><PARAM id=\"drive\" value=\"3\"/>"
                           "</Parameters>" },
        { "no parameter of the state", "<Parameters name=\"x\"><PARAM id=\"unknown\" value=\"3\"/></Parameters>" },
        { "values that are not numbers",
          "<Parameters name=\"x\"><PARAM id=\"drive\" value=\"nan\"/><PARAM id=\"input\" value=\"inf\"/>"
          "</Parameters>" },
        { "an empty state", "<Parameters name=\"x\"/>" },
        { "not XML", "<Parameters name=" },
    };
    for (const auto& [what, text] : cases)
    {
        const auto file = folder.getChildFile ("foreign.xml");
        file.replaceWithText (text);
        // Filled in by hand, so the file reaches load() as a full state even where a scan might
        // not list it.
        PresetLibrary::PresetInfo entry;
        entry.file = file;
        entry.type = "FULL_STATE";
        entry.name = "foreign";
        const auto result = f.actions->load (entry);
        EXPECT_FALSE (result.success) << what;
        EXPECT_TRUE (result.errorMessage.isNotEmpty()) << what;
        // Compared after every case, because a refusal must come before the first value is
        // applied; a half-loaded state would show here.
        EXPECT_EQ (valuesOf (parameters), before) << what;
    }
}
} // namespace presetroundtriptest
