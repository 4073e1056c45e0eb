#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <array>

/** One state-tree property as it was before the state was replaced. */
struct PreservedStateProperty
{
    juce::Identifier name;
    juce::var value;
    bool present = false;
};

/** The properties of the main tree's state that come through a replacement of the whole state
    unchanged: player keys, the simple-mode pin, both graph layouts and editor layout keys. */
using PreservedStateProperties = std::array<PreservedStateProperty, 14>;

/** Records the preserved properties of the tree's own properties; an invalid tree records all absent. */
PreservedStateProperties capturePreservedStateProperties (const juce::ValueTree& state);

/** Writes the recorded properties back: present ones are set, absent ones removed. Listeners hear
    only real changes. Does nothing to an invalid tree. */
void restorePreservedStateProperties (juce::ValueTree& state, const PreservedStateProperties& properties);
