#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <random>
#include <string>
#include <vector>

/**
    Feeds arbitrary bytes to the product's readers of outside files, as a damaged or hostile file at the
    real path would: the input is written to the kind's file below an isolated HOME, the readers of that
    file run, then one write path that reads the file back before it saves. The target aborts when the
    original bytes were lost: a file the checked reader refuses must still be at its path or kept beside
    it ("<name>.bad", "<name>-N.bad", "<name>.corrupt-<ms>"), and a file it accepts is never moved aside
    (except the graph layout settings, whose reader refuses more than the checked parser does).
    The stored session is only read, so its file must stay as it was. Everything the input left in the
    kind's folders is removed before the next one.

    The message manager, the isolated HOME and one processor (for the parameter trees the preset and graph
    layout readers fill) live for the whole run; they are made on the first call, on the calling thread,
    which becomes the message thread.
*/
namespace FileReaderFuzz
{
enum class Kind
{
    theme,
    graphLayout,
    preset,
    deletionRecord,
    migrationStore,
    session
};

enum class TextForm
{
    xml,
    json
};

const std::vector<Kind>& allKinds();
const char* nameOf (Kind);
std::optional<Kind> kindNamed (const std::string& name);
TextForm textFormOf (Kind);

/** The size cap the product's reader of the kind applies. */
size_t readerCapOf (Kind);

/** Called from the write paths that may wait for another process's lock: onWaiting before the wait,
    onLocked once the lock is held, so that the loop's hang watch counts only this process's work. */
struct LockWaitHooks
{
    std::function<void()> onWaiting, onLocked;
};

/** Makes the isolated HOME, the message manager and the processor if they do not exist yet. */
void initialise (LockWaitHooks hooks = {});

/** Destroys the processor and the message manager and removes the isolated HOME. */
void shutdown();

/** Real files of the kind, written by the product (the stored session, which the product only reads,
    in the form its reader expects). Varied by the generator; leaves the kind's folders empty. */
std::vector<std::vector<uint8_t>> makeSeeds (Kind, std::mt19937_64& random);

/** The texts of the settings values holding a graph layout in a graph layout settings file (stored as
    a child element or a "val" attribute), and the file rebuilt with one of them replaced by a "val"
    attribute holding the given text; for mutations of the nested XML. */
std::vector<std::string> nestedLayoutTexts (const std::vector<uint8_t>& settingsFile);
std::vector<uint8_t> withNestedLayoutText (const std::vector<uint8_t>& settingsFile, size_t index,
                                           const std::string& text);

/** Runs one input of the kind; aborts after a line on stderr when an invariant breaks. Returns whether
    the checked reader refused the input. */
bool run (Kind, const uint8_t* data, size_t size);
} // namespace FileReaderFuzz
