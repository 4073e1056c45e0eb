/*
 * Turns preset names into file names and back, reads and writes the XML files, and converts
 * parameter values to and from attribute text. Reading goes through readPresetXml, and the other
 * readers turn its nullptr into a fallback: an empty UUID, version 1, or a file passed over in the
 * name search. A save has two stages: a choose function finds the same-name file, settles the UUID
 * and may already move that file to its canonical name, then a write function replaces the
 * contents through a temporary file. The next version has to be read between the two stages, while
 * the old contents are still there.
 */
#include "presets/PresetFileFormat.h"

#include "core/CheckedFile.h"

#include <cmath>
#include <limits>

namespace
{

// One generator per thread, seeded at the thread's first call, so concurrent callers need no lock.
// It supplies both the UUID bytes and the suffix of temporary file names.
juce::Random& threadRandom()
{
    thread_local juce::Random random;
    return random;
}

/** The longest start of the text that takes at most maxBytes of UTF-8, cut between characters. */
juce::String leadingUtf8Bytes (const juce::String& text, int maxBytes)
{
    size_t bytes = 0;
    int characters = 0;
    for (auto p = text.getCharPointer(); ! p.isEmpty(); ++p, ++characters)
    {
        // The break skips the loop's increment, so the character that passes the limit is not
        // counted. With a limit of 200, 199 ASCII letters and a two-byte "é" reach 201 bytes, and
        // the 199 letters are returned.
        bytes += juce::CharPointer_UTF8::getBytesRequiredFor (*p);
        if (bytes > (size_t) maxBytes)
            break;
    }
    return text.substring (0, characters);
}

/** Every attribute that a reader may turn into a number is safe to convert; user-typed texts are not
    converted and may hold anything. */
juce::String readPresetUuid (const juce::File& file)
{
    const auto xml = readPresetXml (file);
    return xml != nullptr ? xml->getStringAttribute ("preset_uuid") : juce::String();
}
} // namespace

//==============================================================================
juce::String sanitisePresetFileName (const juce::String& name)
{
    auto text = name.trim();
    if (text.isEmpty())
        return "Preset";

    // replaceCharacters pairs its two strings by position, so they must stay equally long: three
    // characters onto three blanks here, nine onto nine underscores below.
    text = text.replaceCharacters ("\t\r\n", "   ");
    text = text.replaceCharacters ("\\/:*?\"<>|", "_________");
    // A single pass does not rescan its own output: four blanks become two, and only the next pass
    // makes them one.
    while (text.contains ("  "))
        text = text.replace ("  ", " ");
    text = text.trim();

    // File-system limits: a leading dot hides the file, and a name holds at most 255 bytes.
    while (text.startsWithChar ('.'))
        text = text.trimCharactersAtStart (".").trimStart();
    // The cut can expose a blank at the end, hence the second trim. A name of dots alone, such as
    // "...", is empty by now and gets the fallback below.
    text = leadingUtf8Bytes (text, maxSanitisedNameBytes).trimEnd();

    return text.isEmpty() ? juce::String ("Preset") : text;
}

juce::String makePresetFileName (const juce::String& name, const juce::String& uuid)
{
    return sanitisePresetFileName (name) + " [id=" + uuid + "].xml";
}

juce::String presetNameFromFileName (const juce::String& text)
{
    // The last marker counts, so a name that contains one itself loses only the final suffix:
    // "Bass [id=a] [id=b]" gives "Bass [id=a]". A text that still has its ".xml" comes back
    // unchanged.
    const auto marker = text.lastIndexOf (" [id=");
    if (marker >= 0 && text.trimEnd().endsWithChar (']'))
        return text.substring (0, marker);
    return text;
}

juce::String generatePresetUuid()
{
    auto& random = threadRandom();
    juce::uint8 bytes[16];
    for (auto& byte : bytes)
        byte = (juce::uint8) random.nextInt (256);

    // The top four bits of byte 6 become 0100 for version 4 and the top two of byte 8 become 10
    // for the variant: 0xb7 turns into 0x47, and 0xff into 0xbf.
    bytes[6] = (juce::uint8) ((bytes[6] & 0x0f) | 0x40);
    bytes[8] = (juce::uint8) ((bytes[8] & 0x3f) | 0x80);

    juce::String text;
    text.preallocateBytes (37);
    for (int i = 0; i < 16; ++i)
    {
        // Dashes before these bytes land at text positions 8, 13, 18 and 23, where isValidUuidText
        // expects them.
        if (i == 4 || i == 6 || i == 8 || i == 10)
            text << "-";
        // Without the padding a byte below 16 would give one digit and the text would fall short
        // of 36 characters.
        text << juce::String::toHexString (bytes[i]).paddedLeft ('0', 2);
    }
    return text.toLowerCase();
}

bool isValidUuidText (const juce::String& text)
{
    if (text.length() != 36)
        return false;

    for (int i = 0; i < 36; ++i)
    {
        const auto c = text[i];
        const auto isDashPosition = (i == 8 || i == 13 || i == 18 || i == 23);
        if (isDashPosition ? c != '-' : juce::CharacterFunctions::getHexDigitValue (c) < 0)
            return false;
    }
    return true;
}

juce::String currentTimeMillisText() { return juce::String (juce::Time::currentTimeMillis()); }

juce::String normaliseGroupIdToColumnCode (const juce::String& groupId)
{
    if (groupId == "global")
        return "GLOBAL_COLUMN";
    if (groupId == "multiband")
        return "MULTIBAND_COLUMN";
    if (groupId == "safety")
        return "SAFETY_COLUMN";
    // The matches above are case-sensitive: "Global" arrives here and gives "GLOBAL", while an
    // upper-case code passes unchanged.
    return groupId.toUpperCase();
}

//==============================================================================
std::unique_ptr<juce::XmlElement> readPresetXml (const juce::File& file)
{
    // Preset files hold a few kilobytes (a full state some fifteen); their names and descriptions are free text.
    // Anything past a quarter of a megabyte is refused before it is parsed: a preset is read several times on
    // the message thread (listing, loading, naming), and one parse of a megabyte of elements takes a tenth of
    // a second.
    constexpr size_t maxPresetFileBytes = 256 << 10;
    // findPresetFileByName returns an empty File for no match; callers pass that on unchecked and
    // get nullptr here.
    if (file == juce::File())
        return {};
    return CheckedFile::readXml (file, maxPresetFileBytes, { "name", "description" });
}

juce::Array<juce::File> findPresetFilesIn (const juce::File& folder)
{
    juce::Array<juce::File> files;
    if (folder == juce::File() || ! folder.isDirectory())
        return files;

    for (const auto& entry : juce::RangedDirectoryIterator (folder, false, "*.xml", juce::File::findFiles))
    {
        const auto& file = entry.getFile();
        // The dot test also leaves out the ".preset_write_" temporaries on platforms where a
        // leading dot does not hide a file.
        if (! entry.isHidden() && ! file.getFileName().startsWithChar ('.'))
            files.add (file);
    }
    return files;
}

juce::File findPresetFileByName (const juce::File& folder, const juce::String& name)
{
    for (const auto& file : findPresetFilesIn (folder))
    {
        const auto xml = readPresetXml (file);
        // A missing attribute reads as an empty string, so without hasAttribute a nameless file
        // would match an empty name. The file name plays no part: a preset renamed on disk is
        // still found.
        if (xml != nullptr && xml->hasAttribute ("name") && xml->getStringAttribute ("name") == name)
            return file;
    }
    return {};
}

juce::String readOrCreatePresetUuid (const juce::File& file, const juce::String& preferredUuid)
{
    if (isValidUuidText (preferredUuid))
        return preferredUuid;

    if (const auto stored = readPresetUuid (file); isValidUuidText (stored))
        return stored;

    // Nothing is stored here, so a second call would give another UUID. Savers keep the first
    // result and pass it back as preferredUuid.
    return generatePresetUuid();
}

int readLeadingInteger (const juce::String& text)
{
    auto p = text.getCharPointer().findEndOfWhitespace();
    const auto negative = *p == '-';
    if (negative || *p == '+')
        ++p;

    juce::int64 magnitude = 0;
    // The cap is 2147483648, one past the largest int, so that "-2147483648" survives negation and
    // the product stays far inside 64 bits. "99999999999" stops at the cap and is limited to
    // 2147483647 below.
    for (; *p >= '0' && *p <= '9'; ++p)
        magnitude = juce::jmin ((juce::int64) std::numeric_limits<int>::max() + 1, magnitude * 10 + (*p - '0'));

    const auto value = negative ? -magnitude : magnitude;
    return (int) juce::jlimit ((juce::int64) std::numeric_limits<int>::min(),
                               (juce::int64) std::numeric_limits<int>::max(), value);
}

int readNextPresetVersion (const juce::File& file)
{
    const auto xml = readPresetXml (file);
    if (xml == nullptr)
        return 1;

    // A negative version counts as 0, so "-5" leads to 1 and "7" to 8.
    const auto stored = juce::jmax (0, readLeadingInteger (xml->getStringAttribute ("version")));
    return stored == std::numeric_limits<int>::max() ? stored : stored + 1;
}

juce::String getPresetDisplayName (const juce::XmlElement& root, const juce::File& file)
{
    const auto name =
        root.hasAttribute ("name") ? root.getStringAttribute ("name") : file.getFileNameWithoutExtension();
    return presetNameFromFileName (name);
}

//==============================================================================
PresetSaveTarget chooseFullStatePresetTarget (const juce::File& folder, const juce::String& name)
{
    PresetSaveTarget target;
    // An older file of this name keeps its UUID and is renamed to the canonical name where
    // possible, so the save replaces it instead of leaving two presets with one name.
    auto old = findPresetFileByName (folder, name);
    target.uuid = readOrCreatePresetUuid (old, {});
    const auto canonical = folder.getChildFile (makePresetFileName (name, target.uuid));

    // Anything at the canonical name, a folder included, stays where it is.
    if (old.existsAsFile() && old != canonical && ! canonical.exists() && old.moveFileTo (canonical))
        old = canonical;

    target.file = old.existsAsFile() ? old : canonical;
    return target;
}

PresetSaveTarget chooseGroupPresetTarget (const juce::File& folder, const juce::String& name)
{
    PresetSaveTarget target;
    const auto old = findPresetFileByName (folder, name);
    target.uuid = readOrCreatePresetUuid (old, {});
    const auto canonical = folder.getChildFile (makePresetFileName (name, target.uuid));

    if (old == juce::File())
    {
        target.file = canonical;
    }
    else if (! old.existsAsFile() || old == canonical)
    {
        // The file found by name may have vanished since the search; the save then goes to the
        // canonical name.
        target.file = old.existsAsFile() ? old : canonical;
    }
    else if (canonical.existsAsFile())
    {
        if (readPresetUuid (canonical) == target.uuid)
        {
            // Both files carry the same preset. The old one is only noted here, since deleting it
            // before the write succeeds could lose the preset.
            target.file = canonical;
            target.replacedFile = old;
        }
        else
        {
            // The canonical file has another UUID or cannot be read, so it stays untouched and the
            // old file is written in place.
            target.file = old;
        }
    }
    else
    {
        target.file = (! canonical.exists() && old.moveFileTo (canonical)) ? canonical : old;
    }
    return target;
}

bool writePresetXmlFile (const juce::XmlElement& xml, const juce::File& target)
{
    if (target == juce::File() || target.isDirectory())
        return false;

    // A file of that name that cannot be read keeps its bytes beside it instead of being replaced.
    if (CheckedFile::hasEntry (target) && readPresetXml (target) == nullptr &&
        CheckedFile::keepRefused (target) == juce::File())
        return false;

    // A short hidden name of its own: one derived from a long preset name would pass 255 bytes, and a
    // visible one would be listed as a preset after a crash.
    const auto folder = target.getParentDirectory();
    const juce::TemporaryFile temporary (
        target, folder.getNonexistentChildFile (".preset_write_" + juce::String::toHexString (threadRandom().nextInt()),
                                                ".xml", false));
    {
        // The inner scope closes the stream before the swap, as Windows would not replace a file
        // from one still open.
        juce::FileOutputStream out (temporary.getFile());
        if (! out.openedOk())
            return false;

        juce::XmlElement::TextFormat format;
        format.addDefaultHeader = true;
        format.dtd = {};
        format.customHeader = {};
        format.customEncoding = {};
        format.lineWrapLength = 60;
        format.newLineChars = "\r\n";
        xml.writeTo (out, format);

        // Flushing brings a late failure, such as a full disk, into the status while the target is
        // still intact.
        out.flush();
        if (out.getStatus().failed())
            return false;
    }
    return temporary.overwriteTargetFileWithTemporary();
}

bool writePresetXml (const juce::XmlElement& xml, const PresetSaveTarget& target)
{
    if (! writePresetXmlFile (xml, target.file))
        return false;

    if (target.replacedFile != juce::File() && target.replacedFile != target.file)
        target.replacedFile.deleteFile();
    return true;
}

//==============================================================================
bool writeParameterValueAttribute (juce::RangedAudioParameter* parameter, const juce::String& attributeName,
                                   juce::XmlElement* element)
{
    if (parameter == nullptr || element == nullptr)
        return false;

    // getValue() is normalised to 0..1, hence the 0.5 threshold; get() and getIndex() below give
    // plain values.
    if (dynamic_cast<juce::AudioParameterBool*> (parameter) != nullptr)
    {
        element->setAttribute (attributeName, parameter->getValue() >= 0.5f ? 1 : 0);
        return true;
    }
    if (auto* floating = dynamic_cast<juce::AudioParameterFloat*> (parameter))
    {
        element->setAttribute (attributeName, (double) floating->get());
        return true;
    }
    if (auto* integer = dynamic_cast<juce::AudioParameterInt*> (parameter))
    {
        element->setAttribute (attributeName, integer->get());
        return true;
    }
    if (auto* choice = dynamic_cast<juce::AudioParameterChoice*> (parameter))
    {
        element->setAttribute (attributeName, choice->getIndex());
        return true;
    }
    return false;
}

bool setParameterPlainValue (juce::RangedAudioParameter& parameter, double value)
{
    if (! std::isfinite (value))
        return false;

    // Limited in double first: a value beyond the float range has no float form.
    const auto& range = parameter.getNormalisableRange();
    const auto clamped = (float) juce::jlimit ((double) range.start, (double) range.end, value);
    // For a linear range of 0 to 10 in steps of 0.5, 7.3 snaps to 7.5 and is sent as 0.75.
    parameter.setValueNotifyingHost (range.convertTo0to1 (range.snapToLegalValue (clamped)));
    return true;
}

bool applyParameterValueText (juce::RangedAudioParameter& parameter, const juce::String& text)
{
    if (auto* boolean = dynamic_cast<juce::AudioParameterBool*> (&parameter))
    {
        boolean->setValueNotifyingHost (readLeadingInteger (text) != 0 ? 1.0f : 0.0f);
        return true;
    }
    if (dynamic_cast<juce::AudioParameterFloat*> (&parameter) != nullptr)
        return setParameterPlainValue (parameter, text.getDoubleValue());

    if (auto* integer = dynamic_cast<juce::AudioParameterInt*> (&parameter))
    {
        const auto value =
            juce::jlimit (integer->getRange().getStart(), integer->getRange().getEnd(), readLeadingInteger (text));
        integer->setValueNotifyingHost (integer->convertTo0to1 ((float) value));
        return true;
    }
    if (auto* choice = dynamic_cast<juce::AudioParameterChoice*> (&parameter))
    {
        // The inner jmax keeps the limits from crossing when there are no choices. With three
        // choices, "7" gives index 2, which is sent as 1.0.
        const auto index = juce::jlimit (0, juce::jmax (0, choice->choices.size() - 1), readLeadingInteger (text));
        choice->setValueNotifyingHost (choice->convertTo0to1 ((float) index));
        return true;
    }
    return false;
}
