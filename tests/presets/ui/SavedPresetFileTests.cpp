// Preset files written by earlier builds: they load every value they hold, and saving the loaded state
// again writes the same values under the same names.

#include "PresetPanelTestSupport.h"
#include "TestPaths.h"
#include "presets/ui/PresetActions.h"

#include <map>

namespace savedpresetfiletest
{
// Answers for the user, so that a save runs through without a window: an overwrite question gets
// yes at once, and notices are dropped.
struct QuietDialogs : PresetActionDialogs
{
    void showNotice (const juce::String&, const juce::String&) override {}
    void askToOverwrite (const juce::String&, const juce::String&, const juce::String&, const juce::String&,
                         std::function<void (bool)> answer) override
    {
        answer (true);
    }
    void showLoadWarning (const juce::String&, const juce::String&) override {}
};

using Values = std::map<juce::String, juce::String>;

/** The values a preset file holds by identifier: PARAM children, or "cf_" attributes of the root. */
Values valuesInFile (const juce::File& file)
{
    Values values;
    const auto xml = juce::parseXML (file);
    // An unreadable file gives an empty map, which the size check in the test then rejects.
    if (xml == nullptr)
        return values;
    // A repeated id keeps its last value, since the map is assigned to and not inserted into.
    for (const auto* param : xml->getChildWithTagNameIterator ("PARAM"))
        values[param->getStringAttribute ("id")] = param->getStringAttribute ("value");
    for (int i = 0; i < xml->getNumAttributes(); ++i)
        if (xml->getAttributeName (i).startsWith ("cf_"))
            values[xml->getAttributeName (i)] = xml->getAttributeValue (i);
    return values;
}

struct SavedPreset
{
    const char* file;
    const char* type;
    const char* folderPath; // below the shared preset folder
};

const SavedPreset savedPresets[] = {
    { "full-state-preset.xml", "FULL_STATE", "Limiter/USER/FULL_STATE" },
    { "crossfeed-preset.xml", "CROSSFEED", "Crossfeed/USER/CROSSFEED" },
};

TEST (SavedPresetFiles, LoadEveryValueAndSaveTheSameValuesBack)
{
    LocaleManager::getInstance().loadEmbeddedLanguage ("en");
    for (const auto& saved : savedPresets)
    {
        SCOPED_TRACE (saved.file);
        // Removes the whole shared folder before each preset, so that a copy saved earlier can
        // neither raise the overwrite question nor add to the files counted at the end.
        getSharedPresetDirectory().deleteRecursively();
        const auto file = juce::File (testpaths::dataDir).getChildFile (saved.file);
        const auto expected = valuesInFile (file);
        // Guards the loop below: with an empty or nearly empty map it would pass without checking
        // much.
        ASSERT_GT (expected.size(), 15u);

        // A new processor for each preset keeps values loaded by the previous one from hiding a
        // parameter that was not loaded.
        auto processor = testsupport::makeProcessor();
        auto& crossfeed = processor->getCrossfeedParameters();
        const juce::String type (saved.type);
        const auto loaded = type == "FULL_STATE"
                                ? readFullStatePreset (file, processor->getMainParameters())
                                : readParameterGroupPreset (file, type, processor->getMainParameters(), &crossfeed);
        ASSERT_TRUE (loaded.success) << loaded.errorMessage;
        EXPECT_EQ (loaded.parameterCount, (int) expected.size());

        for (const auto& [id, text] : expected)
        {
            auto* parameter =
                id.startsWith ("cf_") ? crossfeed.getParameter (id) : processor->getMainParameters().getParameter (id);
            ASSERT_NE (parameter, nullptr) << id;
            // The file holds plain values, whereas getValue is normalised, so it is converted back
            // to the parameter's own range first.
            EXPECT_FLOAT_EQ (parameter->convertFrom0to1 (parameter->getValue()), text.getFloatValue()) << id;
        }

        QuietDialogs dialogs;
        PresetActions actions (processor->getMainParameters(), dialogs);
        actions.crossfeedParameters = &crossfeed;
        actions.save ("Saved Again", type, "again", true);
        // The wildcard leaves open what follows the preset name in the file name.
        const auto written = getSharedPresetDirectory()
                                 .getChildFile (saved.folderPath)
                                 .findChildFiles (juce::File::findFiles, false, "Saved Again*.xml");
        ASSERT_EQ (written.size(), 1);
        // Values are compared as text, so number formatting must survive too: "0.5" and "0.50"
        // would count as different. Missing or additional names fail as well.
        EXPECT_EQ (valuesInFile (written[0]), expected);
    }
}
} // namespace savedpresetfiletest
