/*
 * Gives editor tests a ready processor, direct access to parameters, a log of state changes, a
 * running audio thread and PNG output. State properties are written before a test builds its
 * editor, so the editor's constructor already finds them. PropertyRecorder and AudioThread work by
 * lifetime: they start in their constructor and stop in their destructor. AudioThread keeps only a
 * reference, so the processor must outlive it.
 */
#pragma once

#include "TestPaths.h"
#include "PreparedProcessor.h"
#include "TestSupport.h"
#include "ui/editor/MasterEditor.h"
#include "ui/editor/TopBarPanel.h"
#include "ui/editor/NEVOLimiterAudioProcessorEditorV2.h"
#include "ui/widgets/WidgetTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>

namespace editortest
{
/** A fresh processor whose state already holds the given properties (before any editor exists). */
inline std::unique_ptr<NEVOLimiterAudioProcessor>
makeProcessorWith (std::initializer_list<std::pair<const char*, juce::var>> properties = {})
{
    auto processor = testsupport::makeProcessor();
    for (const auto& [key, value] : properties)
        processor->getMainParameters().state.setProperty (key, value, nullptr);
    return processor;
}

// Gives the normalised value from 0 to 1, not one in the parameter's own unit. The id must exist,
// as the looked-up pointer is used directly.
inline float parameterValue (NEVOLimiterAudioProcessor& processor, const char* id)
{
    return processor.getMainParameters().getParameter (id)->getValue();
}

inline void setParameter (NEVOLimiterAudioProcessor& processor, const char* id, float value)
{
    processor.getMainParameters().getParameter (id)->setValueNotifyingHost (value);
}

/** Counts the changes of each property of a tree, in order. */
struct PropertyRecorder : juce::ValueTree::Listener
{
    // JUCE keeps listeners with the ValueTree object they were added to, not with the shared data,
    // so the recorder listens on its own member copy and removes itself from that same one.
    explicit PropertyRecorder (juce::ValueTree treeToWatch) : tree (treeToWatch) { tree.addListener (this); }
    ~PropertyRecorder() override { tree.removeListener (this); }

    // The callback also comes for child trees, so equal property names at different depths are
    // logged together. The value is read during the call and is therefore the new one.
    void valueTreePropertyChanged (juce::ValueTree& changed, const juce::Identifier& property) override
    {
        changes.push_back ({ property.toString(), changed.getProperty (property) });
    }

    int count (const juce::String& key) const
    {
        int n = 0;
        for (const auto& change : changes)
            n += change.first == key ? 1 : 0;
        return n;
    }

    juce::ValueTree tree;
    std::vector<std::pair<juce::String, juce::var>> changes;
};

/** Runs the processor's block processing on its own thread for as long as it lives. */
class AudioThread
{
public:
    explicit AudioThread (NEVOLimiterAudioProcessor& processorToRun) : processor (processorToRun)
    {
        thread = std::thread (
            [this]
            {
                juce::AudioBuffer<float> block (2, 256);
                juce::MidiBuffer midi;
                // The fixed seed feeds the same sample sequence in every run.
                juce::Random random (5);
                while (! stop.load())
                {
                    // Refilled for each block because processBlock works in place. A random 0.5
                    // becomes 0.0, and the range runs from -0.25 to just below 0.25.
                    for (int c = 0; c < 2; ++c)
                        for (int i = 0; i < block.getNumSamples(); ++i)
                            block.setSample (c, i, random.nextFloat() * 0.5f - 0.25f);
                    processor.processBlock (block, midi);
                    ++blocks;
                }
            });
    }

    ~AudioThread()
    {
        // The flag is read between blocks, so join waits for the block in progress. Destroying a
        // thread that was not joined would end the program.
        stop = true;
        thread.join();
    }

    std::atomic<int> blocks { 0 };

private:
    NEVOLimiterAudioProcessor& processor;
    std::atomic<bool> stop { false };
    std::thread thread;
};

/** Writes the image as "<screenshots>/editor/<name>.png". */
inline void savePng (const juce::Image& image, const std::string& name)
{
    const auto folder = juce::File (testpaths::screenshotDir).getChildFile ("editor");
    folder.createDirectory();
    const auto file = folder.getChildFile (juce::String (name) + ".png");
    // A FileOutputStream appends to an existing file, so an old picture would stay in front of the
    // new one.
    file.deleteFile();
    juce::FileOutputStream stream (file);
    juce::PNGImageFormat().writeImageToStream (image, stream);
}

} // namespace editortest
