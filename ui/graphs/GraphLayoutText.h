#pragma once

#include "ui/graphs/GraphLayout.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

/** The "GraphLayout" text: one line per element, plain ASCII, the same in every locale. */
juce::String graphLayoutToXml (const GraphLayout&);

/** One tag of the lenient reader. Its name and attributes are views into the scanned text, which
    must outlive the tag. */
struct GraphLayoutXmlTag
{
    std::string_view name;
    std::vector<std::pair<std::string_view, std::string_view>> attributes;
    bool selfClosing = false;
    bool closing = false;

    /** The value of the first attribute of that name, or nothing. */
    std::optional<std::string_view> find (std::string_view attributeName) const;
};

/** Parses the text between "<" and ">"; false when it has no name. */
bool parseGraphLayoutXmlTag (std::string_view inner, GraphLayoutXmlTag& tag);

/** Walks the tags of a text, skipping declarations, comments and text between tags. Keeps a view
    of the text, which must outlive the scanner. */
struct GraphLayoutXmlScanner
{
    std::string_view text;
    size_t position = 0;

    explicit GraphLayoutXmlScanner (std::string_view textToScan) : text (textToScan) {}

    /** The next tag, or false at the end of the text. */
    bool nextTag (GraphLayoutXmlTag& tag);
};

/** Replaces the layout by the one read and returns true when the text holds a root tag; returns
    false and leaves the layout alone otherwise. Numbers are checked: weights count only when
    finite and in (0, 1e6], pixel sizes are limited to 0...maxGraphLayoutPx. */
bool parseGraphLayoutXml (std::string_view text, GraphLayout& layout);
bool parseGraphLayoutXml (const juce::String& text, GraphLayout& layout);
bool parseGraphLayoutXml (const char* text, GraphLayout& layout);
bool parseGraphLayoutXml (const std::string& text, GraphLayout& layout);

// Storage: the main parameter tree's state ("graph_layout_full", "graph_layout_split") and the
// machine-wide graph-layout settings file. Message thread.

void saveGraphLayoutToState (juce::AudioProcessorValueTreeState&, GraphLayout::PanelMode, const juce::String& text);
juce::String readGraphLayoutTextFromState (juce::AudioProcessorValueTreeState&, GraphLayout::PanelMode);
void saveGraphLayoutToSettings (GraphLayout::PanelMode, const juce::String& text);

/** True when the settings file's "new_instance_layout" is 1: new instances start empty. */
bool isNewInstanceLayoutEmpty();

/** The state's layout of the mode, else (unless new instances start empty) the settings file's;
    the layout gets the requested mode. False, layout unchanged, when neither parses. */
bool loadGraphLayoutForMode (juce::AudioProcessorValueTreeState&, GraphLayout::PanelMode, GraphLayout& layout);

/** The state's layout of the mode as an element for a graphs preset; the empty layout's element
    when the state holds none or no well-formed "GraphLayout" element. */
std::unique_ptr<juce::XmlElement> createGraphLayoutPresetXml (juce::AudioProcessorValueTreeState&,
                                                              GraphLayout::PanelMode);
