/*
 * Shared set-up for the filter graph tests: a parameter tree, a fixture that builds panels on it,
 * and a reader for path points. The tree takes its ids from the panel's own list, so the two stay
 * in step when that list changes. The fixture owns both, and makePanel() must come before
 * lockRange(), yOf() or xOf(), which use the panel unchecked.
 */
#pragma once

#include "ParameterHostProcessor.h"
#include "TestSupport.h"
#include "ui/foundation/LocaleManager.h"
#include "ui/graphs/FilterGraphPanel.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace filtergraphtest
{
/** A parameter tree with every parameter a connected filter graph listens to, plus "gridWarp". The
    test-set choice has one entry past the known sets. */
struct FilterGraphTree
{
    explicit FilterGraphTree (bool withTestSet = true) : tree (host, nullptr, "STATE", makeLayout (withTestSet)) {}

    static juce::AudioProcessorValueTreeState::ParameterLayout makeLayout (bool withTestSet)
    {
        juce::AudioProcessorValueTreeState::ParameterLayout layout;
        for (const auto& id : FilterGraphPanel::getListenedParameterIds())
        {
            const juce::ParameterID pid { id, 1 };
            if (id == "filterGraphData")
                layout.add (std::make_unique<juce::AudioParameterChoice> (
                    pid, id, juce::StringArray { "TARGET", "FILTER", "TEST" }, 0));
            else if (id == "htSubProfile0")
            {
                // Without the test set the parameter is left out altogether, which gives a tree
                // that lacks one listened id.
                if (withTestSet)
                    layout.add (std::make_unique<juce::AudioParameterChoice> (
                        pid, id, juce::StringArray { "All", "A", "B", "C", "D", "E" }, 0));
            }
            else if (id == "htMode")
                layout.add (std::make_unique<juce::AudioParameterBool> (pid, id, false));
            else
                layout.add (std::make_unique<juce::AudioParameterFloat> (pid, id, 0.0f, 1.0f, 0.0f));
        }
        // Added by hand because it is not in the listened list. Its range is -1 to 1, so a
        // normalised 0.9 means 0.8.
        layout.add (std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { "gridWarp", 1 }, "gridWarp", -1.0f,
                                                                 1.0f, 0.0f));
        return layout;
    }

    void setIndex (const juce::String& id, int index)
    {
        auto* choice = dynamic_cast<juce::AudioParameterChoice*> (tree.getParameter (id));
        // A failed assertion only leaves this function; the calling test runs on.
        ASSERT_NE (choice, nullptr);
        // Parameters are set by their normalised value: index 1 of three choices becomes 0.5.
        choice->setValueNotifyingHost (choice->convertTo0to1 ((float) index));
    }

    // Must stay before the tree, which is built on this processor and has to be destroyed first.
    testsupport::ParameterHostProcessor host;
    juce::AudioProcessorValueTreeState tree;
};

/** The points of a path's sub-paths, in order. */
inline std::vector<juce::Point<float>> pointsOf (const juce::Path& path)
{
    std::vector<juce::Point<float>> points;
    // Curve and close elements are skipped, so the count fits only outlines made of straight
    // lines.
    for (juce::Path::Iterator it (path); it.next();)
        if (it.elementType == juce::Path::Iterator::startNewSubPath || it.elementType == juce::Path::Iterator::lineTo)
            points.push_back ({ it.x1, it.y1 });
    return points;
}

/** Panels sized 400 x 200 on a tree of their own, with English texts. */
class FilterGraphTest : public ::testing::Test
{
protected:
    void SetUp() override { LocaleManager::getInstance().loadEmbeddedLanguage ("en"); }

    FilterGraphPanel& makePanel (bool isStatic = true, int width = 400, int height = 200)
    {
        // A second call destroys the earlier panel, so references to it no longer hold.
        panel = std::make_unique<FilterGraphPanel> (data.tree, nullptr, isStatic, false);
        panel->setBounds (0, 0, width, height);
        return *panel;
    }

    /** Sets the value range exactly and locks it, so new curves leave it alone. */
    void lockRange (float low, float high)
    {
        auto& grid = panel->getGrid();
        grid.setYRange (low, high, true);
        // Sent synchronously, so the grid is already locked at the check below.
        grid.getLockButton().toggle.setToggleState (true, juce::sendNotificationSync);
        ASSERT_TRUE (grid.isYLocked());
    }

    float yOf (float value) const { return panel->getGrid().valueToY (value); }
    float xOf (float hz) const { return panel->getGrid().frequencyToX (hz); }

    // Declared before the panel, so the tree is still there when the panel is destroyed.
    FilterGraphTree data;
    std::unique_ptr<FilterGraphPanel> panel;
};
} // namespace filtergraphtest
