#pragma once

#include "ui/graphs/GraphKind.h"

/** The processor rings a graph host drains. */
enum class GraphRing
{
    none,
    vectorscope,
    polarSample,
    polarLevel,
    spectrum,
    waveform
};

/** Who drains a reader slot: each host has slots of its own, so no two hosts split one stream. */
enum class GraphReaderHost
{
    window,    // the separate analysis windows
    graphPage, // the graphs page's panel (and the post-DSP graph host, never shown with it)
    inspector  // the graph inspector's panel
};

struct GraphReaderSlot
{
    GraphRing ring = GraphRing::none;
    int slot = -1; // for the waveform ring: the view's reader mode, which is its slot
};

/**
    The one table of reader slots of the graph hosts. Slot 1 of the spectrum ring belongs to the
    animated background; the metering and loudness views read the processor themselves (none here).

    | kind        | ring        | window | graphs page | inspector |
    | vectorscope | vectorscope | 0      | 1           | 2         |
    | polar sample| polarSample | 0      | 2           | 1         |
    | polar level | polarLevel  | 0      | 2           | 1         |
    | spectrum    | spectrum    | 0      | 2           | 5         |
    | spectrogram | spectrum    | 3      | 4           | 6         |
    | waveform    | waveform    | 1      | 2           | 0         |
*/
constexpr GraphReaderSlot getGraphReaderSlot (GraphReaderHost host, GraphKind kind) noexcept
{
    const auto pick = [host] (int window, int page, int inspector)
    { return host == GraphReaderHost::window ? window : (host == GraphReaderHost::graphPage ? page : inspector); };

    switch (kind)
    {
        case GraphKind::vectorscope: return { GraphRing::vectorscope, pick (0, 1, 2) };
        case GraphKind::polarSample: return { GraphRing::polarSample, pick (0, 2, 1) };
        case GraphKind::polarLevel: return { GraphRing::polarLevel, pick (0, 2, 1) };
        case GraphKind::spectrum: return { GraphRing::spectrum, pick (0, 2, 5) };
        case GraphKind::spectrogram: return { GraphRing::spectrum, pick (3, 4, 6) };
        case GraphKind::waveform: return { GraphRing::waveform, pick (1, 2, 0) };
        case GraphKind::metering:
        case GraphKind::loudness:
        case GraphKind::mobile:
        default: return {};
    }
}
