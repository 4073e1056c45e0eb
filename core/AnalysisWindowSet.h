#pragma once

#include "core/AnalysisWindowFactory.h"

#include <array>
#include <atomic>
#include <memory>

/**
    The processor's analysis windows: at most one of each kind, owned here, each mirrored in its
    button parameter of the main tree (ParamId::lissajousButton and the rest). The windows are built by the
    factory (the interface's builder, or a test's).

    Threads: the message thread. closeAll may run on another thread: it takes the message manager's lock.
*/
class AnalysisWindowSet
{
public:
    AnalysisWindowSet (NEVOLimiterAudioProcessor& processor, juce::AudioProcessorValueTreeState& mainParameters);
    ~AnalysisWindowSet();

    /** Shows the window of the kind (creating it first) and sets its button parameter to 1. */
    juce::Component* open (AnalysisWindowKind kind);
    /** Sets the button parameter to 0 and deletes the window; nothing when it is not open. */
    void close (AnalysisWindowKind kind);
    /** Deletes every open window, the last kind first, under the message manager's lock, without touching the
        buttons (the processor's destruction). */
    void closeAll();

    /** The open window of the kind, or null. */
    juce::Component* getWindow (AnalysisWindowKind kind) const noexcept { return windows[(size_t) kind].get(); }

    /** Mirrors a window's visibility into the named button parameter; nothing once closeAll has run. */
    void syncButton (const juce::String& buttonParameterId, bool visible);

    /** Replaces the builder of the windows (tests). */
    void setFactory (AnalysisWindowFactory newFactory) { factory = std::move (newFactory); }

private:
    NEVOLimiterAudioProcessor& processor;
    juce::AudioProcessorValueTreeState& parameters;
    AnalysisWindowFactory factory = createAnalysisWindow;
    std::array<std::unique_ptr<juce::Component>, numAnalysisWindowKinds> windows;
    std::atomic<bool> closing { false };

    JUCE_DECLARE_NON_COPYABLE (AnalysisWindowSet)
};
