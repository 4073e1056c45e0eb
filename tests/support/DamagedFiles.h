#pragma once

#include <juce_core/juce_core.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <vector>

/**
    The ways a file in the user's configuration folder turns up damaged, for the tests of every reader:
    each one puts its damage in the file's place. Damages whose bytes can be read back say so, so a test
    can check that the bytes survive a save.
*/
namespace damagedfiles
{
enum class Format
{
    xml,
    json
};

struct Damage
{
    const char* name;
    std::function<void (const juce::File&, Format)> apply;
    /** True when the damage is a regular file small enough to compare byte for byte. */
    bool comparableBytes;
};

inline void writeBytes (const juce::File& file, const std::string& bytes)
{
    file.getParentDirectory().createDirectory();
    file.deleteRecursively();
    file.replaceWithData (bytes.data(), bytes.size());
}

inline std::string repeated (const std::string& text, size_t count)
{
    std::string result;
    result.reserve (text.size() * count);
    for (size_t i = 0; i < count; ++i)
        result += text;
    return result;
}

inline std::string nested (Format format, size_t levels)
{
    return format == Format::xml ? repeated ("<a>", levels) + repeated ("</a>", levels)
                                 : repeated ("[", levels) + repeated ("]", levels);
}

/** Every damage, in the order the tests report them. */
inline const std::vector<Damage>& all()
{
    static const std::vector<Damage> damages {
        { "nested 100000 levels", [] (const juce::File& f, Format format) { writeBytes (f, nested (format, 100000)); },
          true },
        { "10 MB of one bracket",
          [] (const juce::File& f, Format format)
          { writeBytes (f, std::string (10 * 1024 * 1024, format == Format::xml ? '<' : '[')); },
          false },
        { "entity bomb",
          [] (const juce::File& f, Format)
          {
              std::string text = "<?xml version=\"1.0\"?><!DOCTYPE bomb [<!ENTITY a0 \"lol\">";
              for (int i = 1; i < 10; ++i)
                  text += "<!ENTITY a" + std::to_string (i) + " \"" +
                          repeated ("&a" + std::to_string (i - 1) + ";", 10) + "\">";
              writeBytes (f, text + "]><bomb>&a9;</bomb>");
          },
          true },
        { "invalid UTF-8",
          [] (const juce::File& f, Format format)
          {
              writeBytes (f, format == Format::xml ? std::string ("<root name=\"\xc3\x28\xff\">\xe2\x82</root>")
                                                   : std::string ("{ \"name\": \"\xc3\x28\xff\", \"x\": \"\xe2\x82"));
          },
          true },
        { "400-digit numbers",
          [] (const juce::File& f, Format format)
          {
              const auto digits = std::string (400, '9');
              writeBytes (f, format == Format::xml
                                 ? "<root a=\"" + digits + "\" b=\"1e" + digits + "\" c=\"-" + digits + "\"/>"
                                 : "{ \"a\": " + digits + ", \"b\": 1e" + digits + ", \"c\": [ -" + digits + " ] }");
          },
          true },
        { "200 MB sparse file",
          [] (const juce::File& f, Format)
          {
              writeBytes (f, "x");
              [[maybe_unused]] const auto ok = ::truncate (f.getFullPathName().toRawUTF8(), 200ll * 1024 * 1024);
          },
          false },
        { "symlink to itself",
          [] (const juce::File& f, Format)
          {
              f.getParentDirectory().createDirectory();
              f.deleteRecursively();
              [[maybe_unused]] const auto ok =
                  ::symlink (f.getFullPathName().toRawUTF8(), f.getFullPathName().toRawUTF8());
          },
          false },
        { "directory in its place",
          [] (const juce::File& f, Format)
          {
              f.deleteRecursively();
              f.createDirectory();
              f.getChildFile ("inside.txt").replaceWithText ("a file of the user's");
          },
          false },
        { "named pipe",
          [] (const juce::File& f, Format)
          {
              f.getParentDirectory().createDirectory();
              f.deleteRecursively();
              [[maybe_unused]] const auto ok = ::mkfifo (f.getFullPathName().toRawUTF8(), 0600);
          },
          false },
    };
    return damages;
}

/** The damage of that name; null when there is none. */
inline const Damage* find (const juce::String& name)
{
    for (const auto& damage : all())
        if (name == damage.name)
            return &damage;
    return nullptr;
}

/** The bytes in the file's place now, for a later comparison (empty for a damage without comparable
    bytes). A string, since the framework's block comparison passes a null pointer for empty blocks. */
inline std::string bytesOf (const juce::File& file)
{
    // Never opens a pipe, which would wait for a writer.
    juce::MemoryBlock bytes;
    struct stat info
    {
    };
    if (::lstat (file.getFullPathName().toRawUTF8(), &info) == 0 && S_ISREG (info.st_mode) &&
        info.st_size < 1024 * 1024)
        file.loadFileAsData (bytes);
    return bytes.isEmpty() ? std::string() : std::string (static_cast<const char*> (bytes.getData()), bytes.getSize());
}

/** Every entry beside the file whose name starts with the file's name and ends with one of the endings
    a kept copy has (".bad", or ".corrupt-<ms>"). */
inline juce::Array<juce::File> keptCopiesOf (const juce::File& file)
{
    juce::Array<juce::File> copies;
    for (const auto& entry : juce::RangedDirectoryIterator (file.getParentDirectory(), false, file.getFileName() + "*",
                                                            juce::File::findFilesAndDirectories))
    {
        const auto name = entry.getFile().getFileName();
        if (name != file.getFileName() && (name.endsWith (".bad") || name.contains (".corrupt-")))
            copies.add (entry.getFile());
    }
    return copies;
}

/** The type of the entry at the file's path (a link is not followed); 0 when there is none. */
inline mode_t entryType (const juce::File& file)
{
    struct stat info
    {
    };
    return ::lstat (file.getFullPathName().toRawUTF8(), &info) == 0 ? (info.st_mode & S_IFMT) : 0;
}

/** A damaged entry as it was put in place, to check later that it survived. */
struct DamagedEntry
{
    juce::File file;
    Format format;
    std::string bytes {};
    mode_t type = 0;

    void damage (const Damage& how)
    {
        how.apply (file, format);
        bytes = bytesOf (file);
        type = entryType (file);
    }

    /** The entry is where it was, or kept beside it under a copy's name, with the same type and bytes. */
    bool survives() const
    {
        const auto matches = [this] (const juce::File& candidate)
        { return entryType (candidate) == type && bytesOf (candidate) == bytes; };

        if (matches (file))
            return true;
        for (const auto& copy : keptCopiesOf (file))
            if (matches (copy))
                return true;
        return false;
    }
};

/** Removes the file's entry (whatever it is) and every kept copy. */
inline void clear (const juce::File& file)
{
    for (const auto& copy : keptCopiesOf (file))
        copy.deleteRecursively();
    ::unlink (file.getFullPathName().toRawUTF8());
    file.deleteRecursively();
}
} // namespace damagedfiles
