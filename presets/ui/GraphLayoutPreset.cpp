/*
 * Turns a preset file into a stored graph layout in one pass of checks. Each failed check returns
 * through refuse with a reason and the file's path, and the state is written only after the last
 * one, which is what keeps a bad file from changing anything.
 */
#include "presets/ui/GraphLayoutPreset.h"

#include "presets/PresetFileFormat.h"
#include "ui/graphs/GraphLayoutText.h"

#include <optional>

namespace
{
using Mode = GraphLayout::PanelMode;

PresetFileResult refuse (const juce::String& reason, const juce::File& file)
{
    PresetFileResult result;
    result.errorMessage = reason + ": " + file.getFullPathName();
    return result;
}

// Only "full" and "split" count, in any letter case; other text gives no mode, which the caller
// reports as an error and doesn't replace by a default.
std::optional<Mode> modeOfPanel (const juce::String& text)
{
    if (text.equalsIgnoreCase ("full"))
        return Mode::full;
    if (text.equalsIgnoreCase ("split"))
        return Mode::split;
    return std::nullopt;
}

std::optional<Mode> modeOfCategory (const juce::String& text)
{
    if (text.equalsIgnoreCase ("GRAPHS_FULL"))
        return Mode::full;
    if (text.equalsIgnoreCase ("GRAPHS_SPLIT"))
        return Mode::split;
    return std::nullopt;
}
} // namespace

PresetFileResult readGraphLayoutPreset (const juce::File& file, juce::AudioProcessorValueTreeState& state)
{
    if (! state.state.isValid())
        return refuse ("No parameter state to load the graph layout preset into", file);

    if (! file.existsAsFile())
        return refuse ("Preset file not found", file);

    const auto xml = readPresetXml (file);
    if (xml == nullptr)
        return refuse ("Failed to parse XML file", file);

    if (xml->getTagName() != "GRAPHS_PRESET")
        return refuse ("Not a graph layout preset (root " + xml->getTagName() + ")", file);

    // "panel" names the mode; each of the other two, where present, must name the same one.
    std::optional<Mode> mode;
    const auto panel = xml->getStringAttribute ("panel");
    if (panel.isNotEmpty())
    {
        mode = modeOfPanel (panel);
        if (! mode)
            return refuse ("Unknown graph panel \"" + panel + "\" in preset file", file);
    }

    for (const auto* attribute : { "category", "parameterGroupId" })
    {
        const auto text = xml->getStringAttribute (attribute);
        if (text.isEmpty())
            continue;

        const auto named = modeOfCategory (text);
        if (! named)
            return refuse ("Unknown graph layout " + juce::String (attribute) + " \"" + text + "\" in preset file",
                           file);
        // Panel "full" with category "GRAPHS_SPLIT" is refused here. Without a panel the category
        // sets the mode, and parameterGroupId is then compared with it.
        if (mode && *mode != *named)
            return refuse ("The " + juce::String (attribute) + " \"" + text + "\" names another graph panel than \"" +
                               juce::String (getPanelModeName (*mode)) + "\" in preset file",
                           file);
        mode = named;
    }

    if (! mode)
        return refuse ("No graph panel named in preset file", file);

    const auto* element = xml->getChildByName ("GraphLayout");
    if (element == nullptr)
        return refuse ("No GraphLayout element in preset file", file);

    GraphLayout layout;
    // The layout reader takes text, so the element is written out again, without the XML header
    // that belongs to a whole document.
    if (! parseGraphLayoutXml (element->toString (juce::XmlElement::TextFormat().withoutHeader()), layout))
        return refuse ("Unreadable GraphLayout element in preset file", file);

    // The mode found above replaces whatever mode the element was read with, so the stored text
    // and the slot it is saved under agree.
    layout.mode = *mode;
    saveGraphLayoutToState (state, *mode, graphLayoutToXml (layout));

    PresetFileResult result;
    result.success = true;
    // Counts the graphs that were read, so an empty layout is a success with 0.
    result.parameterCount = (int) layout.graphs.size();
    return result;
}
