/*
 * Copies a fixed list of properties out of a state tree and later writes them back, so that they
 * outlast a replacement of the state between the two calls. Absence is recorded too.
 */
#include "core/PreservedStateProperties.h"

namespace
{
// The size comes from the array type in the header: a longer list does not compile until that
// count is raised, and a shorter one would leave null keys.
constexpr std::array<const char*, std::tuple_size_v<PreservedStateProperties>> preservedPropertyKeys {
    "player_playlist_index",
    "player_position_seconds",
    "player_selected_index",
    "player_panel_collapsed",
    "player_panel_nav_width",
    "player_panel_main_view",
    "player_panel_nav_playlist_index",
    "player_expanded",
    "cf_simple_pin",
    "graph_layout_full",
    "graph_layout_split",
    "ui_editor_right_column_width",
    "ui_editor_nav_collapsed_essentials",
    "ui_editor_nav_collapsed_advanced",
};
} // namespace

PreservedStateProperties capturePreservedStateProperties (const juce::ValueTree& state)
{
    PreservedStateProperties properties;

    for (size_t i = 0; i < properties.size(); ++i)
    {
        auto& entry = properties[i];
        // Filled in even for an absent property, because the restore needs the name to remove it.
        entry.name = preservedPropertyKeys[i];

        if (const auto* value = state.getPropertyPointer (entry.name))
        {
            entry.value = *value;
            entry.present = true;
        }
    }

    return properties;
}

void restorePreservedStateProperties (juce::ValueTree& state, const PreservedStateProperties& properties)
{
    if (! state.isValid())
        return;

    // ValueTree only notifies its listeners when a set changes the value or a removal finds the key.
    for (const auto& entry : properties)
    {
        // A key that was absent at capture but came in with the new state is removed again. The
        // null undo manager keeps these writes out of undo.
        if (entry.present)
            state.setProperty (entry.name, entry.value, nullptr);
        else
            state.removeProperty (entry.name, nullptr);
    }
}
