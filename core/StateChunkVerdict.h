#pragma once

/** What data offered for a restore holds (NEVOLimiterAudioProcessor::checkStateChunk). */
enum class StateChunkVerdict
{
    usable,    ///< every part it holds is usable, so restoring it loses nothing of it
    empty,     ///< no bytes
    otherKind, ///< no state of this program: another program's chunk, a picture, XML of another kind
    damaged    ///< a state of this program that cannot be restored whole: cut short, garbled, bad values
};
