#pragma once

/** The two graph panels whose layouts are stored as graph presets: the wide panel of the main workspace
    and the panel of the split right-hand column. */
enum class GraphPanelMode : int
{
    full = 0,
    split = 1
};
