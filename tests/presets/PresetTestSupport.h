/*
 * Shared support for the preset tests: a processor with two parameter trees to save from and load
 * into, a temporary folder that cleans up after itself, and helpers that write, read and inspect
 * files byte by byte. Python's XML parser serves as a second reader, independent of JUCE, for the
 * files under test. The free functions are inline because several test sources include this
 * header.
 */
#pragma once

#include "ParameterHostProcessor.h"
#include "presets/PresetFileFormat.h"
#include "presets/PresetFileService.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>
#include <string>

namespace juce
{
// GoogleTest finds this by argument-dependent lookup, so it has to live in the namespace of
// String. Without it, failure messages fall back to the framework's generic printing.
inline void PrintTo (const String& text, std::ostream* os) { *os << '"' << text.toStdString() << '"'; }
} // namespace juce

namespace presettest
{
/** A processor with a small main tree ("Parameters") and a crossfeed tree ("CrossfeedVTS"): the locks,
    the factory drive mode and one parameter of each kind the preset files know. */
class TestProcessor : public testsupport::ParameterHostProcessor
{
public:
    // Each tree registers its parameters with this processor, the main tree's first, as the
    // members are declared in that order. The nullptr means that no undo manager is used. The
    // layout functions are static, so they need nothing from the half-built object.
    TestProcessor()
        : parameters (*this, nullptr, "Parameters", createMainLayout()),
          crossfeed (*this, nullptr, "CrossfeedVTS", createCrossfeedLayout())
    {
    }

    const juce::String getName() const override { return "PresetTestProcessor"; }

    /** The value in the parameter's own units. */
    float plain (const juce::String& id, bool inCrossfeedTree = false)
    {
        // The id must exist in the chosen tree: getParameter gives null for an unknown id, and the
        // result is used at once.
        auto* parameter = (inCrossfeedTree ? crossfeed : parameters).getParameter (id);
        return parameter->convertFrom0to1 (parameter->getValue());
    }

    void setPlain (const juce::String& id, float value, bool inCrossfeedTree = false)
    {
        auto* parameter = (inCrossfeedTree ? crossfeed : parameters).getParameter (id);
        // The parameter stores a value from 0 to 1, so 10 for "input" with its range of -20 to 20
        // is set as 30 / 40 = 0.75. For a choice the plain value is the index: 1 of three entries
        // becomes 0.5. Notifying the host also informs the parameter's listeners.
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
    }

    // Both trees belong to one processor, so an id may appear in only one of them.
    juce::AudioProcessorValueTreeState parameters;
    juce::AudioProcessorValueTreeState crossfeed;

private:
    static juce::AudioProcessorValueTreeState::ParameterLayout createMainLayout()
    {
        using Float = juce::AudioParameterFloat;
        using Bool = juce::AudioParameterBool;
        using Choice = juce::AudioParameterChoice;
        using Int = juce::AudioParameterInt;
        // Choice defaults are indices into this list: limiter 1 starts as "NEVO PASS1" and limiter
        // 2 as "SIMPLE".
        const juce::StringArray limiterTypes { "NEVO PASS1", "SIMPLE", "STANDARD", "ENHANCED" };

        juce::AudioProcessorValueTreeState::ParameterLayout layout;
        // The 1 in each ParameterID is JUCE's version hint. The last number is the default in
        // plain units, or the index for a choice. Attack and release defaults differ between the
        // limiters (10 and 20, 50 and 60), so a value taken from the wrong one shows.
        layout.add (
            std::make_unique<Float> (juce::ParameterID { "input", 1 }, "Input", -20.0f, 20.0f, 0.0f),
            std::make_unique<Float> (juce::ParameterID { "output", 1 }, "Output", -20.0f, 20.0f, 0.0f),
            std::make_unique<Float> (juce::ParameterID { "drive", 1 }, "Drive", 0.0f, 20.0f, 0.0f),
            std::make_unique<Bool> (juce::ParameterID { "input_lock", 1 }, "Input Lock", false),
            std::make_unique<Bool> (juce::ParameterID { "output_lock", 1 }, "Output Lock", false),
            std::make_unique<Bool> (juce::ParameterID { "drive_lock", 1 }, "Drive Lock", false),
            std::make_unique<Choice> (juce::ParameterID { "factory_drive_mode", 1 }, "Factory Drive",
                                      juce::StringArray { "Baseline", "Neutral", "Personalized" }, 1),
            std::make_unique<Choice> (juce::ParameterID { "typeLimiter1Slot1", 1 }, "Type 1", limiterTypes, 0),
            std::make_unique<Choice> (juce::ParameterID { "typeLimiter2Slot1", 1 }, "Type 2", limiterTypes, 1),
            std::make_unique<Float> (juce::ParameterID { "attackSimpleLimiter1Slot1", 1 }, "Attack 1", 0.0f, 100.0f,
                                     10.0f),
            std::make_unique<Float> (juce::ParameterID { "releaseSimpleLimiter1Slot1", 1 }, "Release 1", 1.0f, 500.0f,
                                     50.0f),
            std::make_unique<Float> (juce::ParameterID { "attackSimpleLimiter2Slot1", 1 }, "Attack 2", 0.0f, 100.0f,
                                     20.0f),
            std::make_unique<Float> (juce::ParameterID { "releaseSimpleLimiter2Slot1", 1 }, "Release 2", 1.0f, 500.0f,
                                     60.0f),
            std::make_unique<Float> (juce::ParameterID { "thresholdSimpleLimiter2Slot1", 1 }, "Threshold S2", -30.0f,
                                     0.0f, -3.0f),
            std::make_unique<Bool> (juce::ParameterID { "enabledSimpleLimiter2Slot1", 1 }, "Enabled 2", false),
            std::make_unique<Float> (juce::ParameterID { "thresholdLimiter2Slot1", 1 }, "Threshold N2", -30.0f, 0.0f,
                                     -6.0f),
            std::make_unique<Float> (juce::ParameterID { "standardThresholdL2S1", 1 }, "Threshold St2", -30.0f, 0.0f,
                                     -6.0f),
            std::make_unique<Float> (juce::ParameterID { "enhancedThresholdL2S1", 1 }, "Threshold E2", -30.0f, 0.0f,
                                     -6.0f),
            std::make_unique<Int> (juce::ParameterID { "outputBlockSize", 1 }, "Block", 1, 4096, 32),
            std::make_unique<Bool> (juce::ParameterID { "safety_enabled", 1 }, "Safety", false),
            std::make_unique<Float> (juce::ParameterID { "safety_attack", 1 }, "Safety Attack", 0.0f, 5.0f, 1.0f));
        return layout;
    }

    static juce::AudioProcessorValueTreeState::ParameterLayout createCrossfeedLayout()
    {
        juce::AudioProcessorValueTreeState::ParameterLayout layout;
        // "cf_enabled" is a choice with two entries and not a bool, so its plain values are the
        // indices 0 and 1. The cutoff has a skew of 0.5, which makes its stored value the square
        // root of the linear position: 700 gives the root of 680 / 7980, about 0.29.
        layout.add (std::make_unique<juce::AudioParameterChoice> (juce::ParameterID { "cf_enabled", 1 }, "Enabled",
                                                                  juce::StringArray { "Off", "On" }, 1),
                    std::make_unique<juce::AudioParameterFloat> (
                        juce::ParameterID { "cf_cutoff", 1 }, "Cutoff",
                        juce::NormalisableRange<float> (20.0f, 8000.0f, 1.0f, 0.5f), 700.0f),
                    std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { "cf_wetdry", 1 }, "Wet", 0.0f,
                                                                 100.0f, 60.0f));
        return layout;
    }

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TestProcessor)
};

/** A fresh folder below the system's temporary folder, removed with the object. */
struct TemporaryFolder
{
    // The random uuid in the name keeps tests that run at the same time out of each other's
    // folders.
    TemporaryFolder()
        : folder (juce::File::getSpecialLocation (juce::File::tempDirectory)
                      .getChildFile ("orvalent-presets-" + juce::Uuid().toString()))
    {
        folder.createDirectory();
    }
    // Removes everything below the folder, including what a helper process wrote there. The object
    // owns the folder, so files needed later must be read before it goes out of scope.
    ~TemporaryFolder() { folder.deleteRecursively(); }

    juce::File folder;
};

/** Writes text as UTF-8 bytes exactly as given. */
inline juce::File writeBytes (const juce::File& file, const juce::String& text)
{
    // Creates missing parents, so a test can place a file deep inside an empty folder.
    file.getParentDirectory().createDirectory();
    // Writes raw bytes, so line ends stay as given and no byte order mark is added. Empty text
    // leaves no file, since replaceWithData deletes the target when there are no bytes.
    file.replaceWithData (text.toRawUTF8(), text.getNumBytesAsUTF8());
    return file;
}

/** Runs a Python 3 script with the arguments; returns its standard output, or "<failed>". */
inline juce::String runPython (const juce::String& script, const juce::StringArray& arguments = {})
{
    // No shell takes part, so paths with spaces arrive whole. With "-c" the first extra argument
    // is sys.argv[1].
    juce::StringArray command { "python3", "-c", script };
    command.addArray (arguments);

    juce::ChildProcess python;
    // Only standard output is captured; a Python traceback goes to standard error and is not part
    // of the result.
    if (! python.start (command, juce::ChildProcess::wantStdOut))
        return "<failed>";
    // Reading comes before the wait, so that a long output cannot fill the pipe and hold the
    // script up.
    const auto output = python.readAllProcessOutput();
    return python.waitForProcessToFinish (20000) && python.getExitCode() == 0 ? output : juce::String ("<failed>");
}

/** Python's reading of an XML file: the root tag, its attribute names in order, then one line per child
    with its tag and id. */
inline juce::String describeWithPython (const juce::File& file)
{
    // Malformed XML raises an error in Python, which ends with a non-zero exit code and so gives
    // "<failed>". A child without an id is printed with "None".
    return runPython ("import sys, xml.etree.ElementTree as ET\n"
                      "root = ET.parse(sys.argv[1]).getroot()\n"
                      "print(root.tag)\n"
                      "print(','.join(root.attrib.keys()))\n"
                      "for child in root:\n"
                      "    print(child.tag, child.get('id'))\n",
                      { file.getFullPathName() });
}

/** True when every line feed of the bytes follows a carriage return and no carriage return stands alone. */
inline bool hasOnlyCrLfLineEnds (const std::string& bytes)
{
    // Both directions are needed: the first test finds a line feed on its own, also as the first
    // byte, the second a carriage return on its own, also as the last. "a\r\nb" passes, "\r\r\n"
    // fails at its first byte, and empty text passes.
    for (size_t i = 0; i < bytes.size(); ++i)
    {
        if (bytes[i] == '\n' && (i == 0 || bytes[i - 1] != '\r'))
            return false;
        if (bytes[i] == '\r' && (i + 1 >= bytes.size() || bytes[i + 1] != '\n'))
            return false;
    }
    return true;
}

/** The file's bytes; empty for a folder or a missing file. */
inline std::string readBytes (const juce::File& file)
{
    juce::MemoryBlock bytes;
    // The result is not checked, as a failed read leaves the block empty. An empty file thus looks
    // the same as a missing one.
    file.loadFileAsData (bytes);
    // The size is passed along, so zero bytes inside the file do not cut the text short.
    return { static_cast<const char*> (bytes.getData()), bytes.getSize() };
}
} // namespace presettest
