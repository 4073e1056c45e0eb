#pragma once

#include <cstddef>
#include <cstdint>

/**
    Feeds arbitrary bytes to the processor's state restore, as a host loading a corrupt project would.

    One processor, prepared at 48 kHz with 512-sample blocks, lives for the whole run; it is made on the
    first call, on the calling thread, which becomes the message thread. After each input the target
    processes one block, delivers the work the restore posted, and aborts when an invariant breaks: a
    parameter value that is not finite, a non-finite output sample, or a history other than the one
    "Loaded state" entry. Shared by the mutation loop and the libFuzzer program.
*/
extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size);

namespace StateChunkFuzz
{
/** Makes the message manager and the processor if they do not exist yet. */
void initialise();

/** Destroys the processor and the message manager and removes the temporary home folder. */
void shutdown();
} // namespace StateChunkFuzz
