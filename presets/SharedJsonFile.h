#pragma once

#include <juce_core/juce_core.h>

/**
    JSON records that every program of the family shares: read through the checked scan, moved aside
    when unreadable, written as UTF-8 with CR LF line ends through a hidden temporary file that then
    replaces the target, so a reader never sees half a file.
*/
namespace SharedJsonFile
{
enum class Read
{
    missing,   ///< no file of that name (a folder in its place counts as missing)
    object,    ///< the content is a JSON object
    unreadable ///< too large, not JSON, or JSON of another type
};

/** Reads the file; content is the object when the outcome is Read::object, else void. */
Read readObject (const juce::File& file, juce::var& content, juce::int64 maxBytes);

/** Renames the file to "<name>.corrupt-<ms>" beside it (never over an existing file); true on success. */
bool moveAside (const juce::File& file);

/** Every line feed not already preceded by a carriage return becomes CR LF. */
juce::String withCrLf (const juce::String& text);

/** The framework's multi-line JSON text of the value, with CR LF line ends. */
juce::String toText (const juce::var& value);

/** Writes the text through a hidden temporary file beside the target; true when the target holds it. */
bool writeText (const juce::File& target, const juce::String& text);
} // namespace SharedJsonFile
