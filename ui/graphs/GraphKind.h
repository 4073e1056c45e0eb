#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

/** The analysis graphs a graph panel or a window can show. "mobile" is a kind without a tile:
    never placed, never written, skipped when read. The analysis windows number their kinds
    differently (AnalysisWindowKind). */
enum class GraphKind : int32_t
{
    vectorscope = 0,
    polarSample = 1,
    polarLevel = 2,
    spectrum = 3,
    spectrogram = 4,
    waveform = 5,
    metering = 6,
    loudness = 7,
    mobile = 8
};

inline constexpr int numGraphKinds = 9;

/** "vectorscope", "polar_sample", ... "mobile"; an empty text for a value outside the table. */
const char* getGraphKindName (GraphKind);

/** The kind whose text name is exactly the given text. */
std::optional<GraphKind> findGraphKindByName (std::string_view);
