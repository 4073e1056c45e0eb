/*
 * Converts graph kinds to text names and back through one table indexed by the enum's value.
 */
#include "ui/graphs/GraphKind.h"

namespace
{
// The order must follow GraphKind, and numGraphKinds must match the number of names, since both
// lookups rely on it as their bound.
const char* const kindNames[] = { "vectorscope", "polar_sample", "polar_level", "spectrum", "spectrogram",
                                  "waveform",    "metering",     "loudness",    "mobile" };
} // namespace

const char* getGraphKindName (GraphKind kind)
{
    const auto index = (int) kind;
    return index >= 0 && index < numGraphKinds ? kindNames[index] : "";
}

std::optional<GraphKind> findGraphKindByName (std::string_view name)
{
    for (int index = 0; index < numGraphKinds; ++index)
        if (name == kindNames[index])
            return (GraphKind) index;
    return std::nullopt;
}
