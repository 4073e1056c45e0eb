#pragma once

#include "ui/graphs/GraphKind.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

class AnalysisTaps;

/** Called for every pair a pump hands to a view, with the view's kind (a test seam; may be empty). */
using GraphPairObserver = std::function<void (GraphKind, float, float)>;

/**
    One pump tick of a graph host for the view of that kind inside content (its shared container):
    switches the view on, hands it the processor's rate when that is above 0, and moves everything
    waiting in the reader slot (at most a ring less one) into it in ring order. Content of another
    type, and the kinds that read the processor themselves, are left alone. Message thread only;
    allocates nothing per pair.
*/
void pumpGraphView (AnalysisTaps& taps, double sampleRate, GraphKind kind, int readerSlot, juce::Component* content,
                    const GraphPairObserver& onPair);
