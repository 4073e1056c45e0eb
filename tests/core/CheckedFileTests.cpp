/*
 * Checks how CheckedFile reads settings files that may be damaged, oversized or not files at all.
 * Each test works in its own temporary folder and goes from the raw byte read, with its size cap
 * and refusal reasons, to XML and JSON parsing, where a scan has to accept the text first. The
 * last test covers how a refused entry is moved aside under a free name. The file system cases use
 * POSIX calls such as symlink, mkfifo and chmod.
 */
#include "DamagedFiles.h"
#include "core/CheckedFile.h"
#include "platform/RegularFileRead.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <functional>

namespace checkedfile
{
class CheckedFileTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // This only picks an unused name; the folder itself is made by the next line.
        folder = juce::File::createTempFile ("checked-file");
        ASSERT_TRUE (folder.createDirectory().wasOk());
    }

    void TearDown() override { folder.deleteRecursively(); }

    juce::File file (const char* name = "settings.xml") const { return folder.getChildFile (name); }

    juce::File folder;
};

TEST_F (CheckedFileTest, ReadsRegularFilesWithinTheCapOnly)
{
    const auto target = file();
    ASSERT_TRUE (target.replaceWithText ("12345"));
    // The cap is inclusive: five bytes pass with a cap of 5 and fail with 4.
    ASSERT_TRUE (CheckedFile::readBytes (target, 5).has_value());
    EXPECT_EQ (CheckedFile::readBytes (target, 5)->toString(), "12345");
    EXPECT_FALSE (CheckedFile::readBytes (target, 4).has_value()) << "one byte over the cap";

    const auto link = file ("link.xml");
    ASSERT_EQ (::symlink (target.getFullPathName().toRawUTF8(), link.getFullPathName().toRawUTF8()), 0);
    EXPECT_EQ (CheckedFile::readBytes (link, 5)->toString(), "12345") << "a link to a regular file is followed";

    EXPECT_FALSE (CheckedFile::readBytes (file ("missing.xml"), 5).has_value());
    // A default File has an empty path and must give no bytes, just like a missing file.
    EXPECT_FALSE (CheckedFile::readBytes (juce::File(), 5).has_value());
}

TEST_F (CheckedFileTest, SaysWhyNothingWasRead)
{
    using Refusal = platform::FileReadRefusal;
    struct Case
    {
        const char* name;
        // Builds the entry at the given path; for a missing file it does nothing.
        std::function<void (const juce::File&)> make;
        Refusal refusal;
    };
    const Case cases[] {
        { "a file within the cap", [] (const juce::File& f) { f.replaceWithText ("12345"); }, Refusal::none },
        { "an empty file", [] (const juce::File& f) { f.create(); }, Refusal::none },
        { "one byte over the cap", [] (const juce::File& f) { f.replaceWithText ("123456"); }, Refusal::tooLarge },
        { "a sparse 300 MB file",
          [] (const juce::File& f)
          {
              f.create();
              // Growing the file by truncate writes no data, so the 314572800 bytes take hardly
              // any disk space. The ll suffix makes the product 64 bits wide.
              ASSERT_EQ (::truncate (f.getFullPathName().toRawUTF8(), 300ll * 1024 * 1024), 0);
          },
          Refusal::tooLarge },
        { "nothing there", [] (const juce::File&) {}, Refusal::missing },
        { "a dangling link",
          [this] (const juce::File& f)
          { ::symlink (file ("nowhere").getFullPathName().toRawUTF8(), f.getFullPathName().toRawUTF8()); },
          Refusal::missing },
        { "a folder", [] (const juce::File& f) { f.createDirectory(); }, Refusal::notRegularFile },
        { "a named pipe", [] (const juce::File& f) { ::mkfifo (f.getFullPathName().toRawUTF8(), 0600); },
          Refusal::notRegularFile },
        { "a file of mode 000",
          [] (const juce::File& f)
          {
              f.replaceWithText ("12345");
              ::chmod (f.getFullPathName().toRawUTF8(), 0);
          },
          ::geteuid() == 0 ? Refusal::none : Refusal::unreadable }, // root reads it all the same
    };

    for (const auto& c : cases)
    {
        const auto target = file ("entry");
        // The cases share one path, so what the previous case left, be it a pipe, link or folder,
        // has to go first.
        damagedfiles::clear (target);
        c.make (target);
        // Starts at a refusal, so a successful read has to set it to none itself.
        auto refusal = Refusal::unreadable;
        const auto bytes = CheckedFile::readBytes (target, 5, refusal);
        EXPECT_EQ (refusal, c.refusal) << c.name;
        // An empty file counts as read: it gives a value of zero bytes, which differs from no
        // value.
        EXPECT_EQ (bytes.has_value(), c.refusal == Refusal::none) << c.name;
        ::chmod (target.getFullPathName().toRawUTF8(), 0600);
    }
}

TEST_F (CheckedFileTest, EveryDamagedEntryIsRefusedWithoutHanging)
{
    // A pipe without a writer would block a reader that opened it; none of these may be read.
    for (const auto& damage : damagedfiles::all())
    {
        SCOPED_TRACE (damage.name);
        const auto target = file();
        damagedfiles::clear (target);
        damage.apply (target, damagedfiles::Format::xml);

        // The damage is made in XML form, but both readers have to refuse it, each with its own
        // empty result: null for XML and void for JSON.
        EXPECT_EQ (CheckedFile::readXml (target, CheckedFile::settingsFileCap), nullptr);
        EXPECT_TRUE (CheckedFile::readJsonObject (target, CheckedFile::settingsFileCap).isVoid());
        // A folder does not count as an entry, while the other kinds of damage do, even those that
        // cannot be read.
        EXPECT_EQ (CheckedFile::hasEntry (target), juce::String (damage.name) != "directory in its place");
    }
}

TEST_F (CheckedFileTest, XmlIsParsedOnlyWhenTheScanAccepts)
{
    struct Case
    {
        const char* name;
        juce::String text;
        bool accepted;
    };
    // repeatedString is static, so the string it is called on adds nothing: the text is 100
    // opening tags followed by 100 closing ones.
    const juce::String deep =
        juce::String ("<a>").repeatedString ("<a>", 100) + juce::String ("</a>").repeatedString ("</a>", 100);
    const Case cases[] {
        { "plain", "<root a=\"1.5\" b=\"text\"><child/></root>", true },
        { "byte-order mark", juce::String::fromUTF8 ("\xef\xbb\xbf<root/>"), true },
        { "too deep", deep, false },
        { "document type", "<!DOCTYPE r [<!ENTITY a \"x\">]><r>&a;</r>", false },
        { "processing instruction before text inside an element", "<root><?x?>b</root>", false },
        { "integer overflow", "<root a=\"-2147483648\"/>", false },
        { "exponent overflow", "<root a=\"1e99999999999\"/>", false },
        { "400 digits convert without overflow", "<root a=\"" + juce::String::repeatedString ("9", 400) + "\"/>",
          true },
        { "not XML", "[[[", false },
        { "empty", "", false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // The size leaves out the terminating zero, so the parser gets only the text's own bytes.
        const juce::MemoryBlock bytes (c.text.toRawUTF8(), c.text.getNumBytesAsUTF8());
        EXPECT_EQ (CheckedFile::parseXml (bytes) != nullptr, c.accepted);
    }

    // The digits 2147483648 are one more than the largest 32-bit int, so the attribute is refused
    // as a number unless its name is listed as free text.
    const auto named = "<root name=\"-2147483648\" a=\"1\"/>";
    EXPECT_EQ (CheckedFile::parseXml (juce::String (named)), nullptr);
    EXPECT_NE (CheckedFile::parseXml (juce::String (named), { "name" }), nullptr) << "free text is not a number";

    const char invalid[] = "<root a=\"\xc3\x28\"/>";
    // 0xc3 opens a two-byte UTF-8 sequence, but 0x28 is not a continuation byte, so the text is
    // invalid. The - 1 drops the literal's terminating zero, which would otherwise be part of the
    // input.
    EXPECT_EQ (CheckedFile::parseXml (juce::MemoryBlock (invalid, sizeof (invalid) - 1)), nullptr);
}

TEST_F (CheckedFileTest, JsonIsParsedOnlyWhenTheScanAccepts)
{
    EXPECT_EQ ((int) CheckedFile::parseJson (juce::String ("{ \"a\": [1, 2] }"))["a"][1], 2);
    // A parser that recurses for each bracket would go 100000 calls deep, so the scan has to
    // refuse the text before parsing starts.
    EXPECT_TRUE (CheckedFile::parseJson (juce::String::repeatedString ("[", 100000)).isVoid());
    // The same 400 digits are accepted in an XML attribute but refused as a JSON number.
    EXPECT_TRUE (CheckedFile::parseJson ("{ \"a\": " + juce::String::repeatedString ("9", 400) + " }").isVoid());
    EXPECT_TRUE (CheckedFile::parseJson (juce::String ("{ \"a\": 1e99999999999 }")).isVoid());
    EXPECT_TRUE (CheckedFile::parseJson (juce::String ("not json")).isVoid());

    const auto target = file ("record.json");
    ASSERT_TRUE (target.replaceWithText ("[1, 2]"));
    // The text is valid JSON; only its outermost type makes readJsonObject refuse it.
    EXPECT_TRUE (CheckedFile::readJsonObject (target, 1024).isVoid()) << "an array is not an object";
    ASSERT_TRUE (target.replaceWithText ("{ \"a\": true }"));
    EXPECT_TRUE ((bool) CheckedFile::readJsonObject (target, 1024)["a"]);
}

TEST_F (CheckedFileTest, KeepRefusedMovesTheEntryAsideUnderAFreeName)
{
    const auto target = file ("color_theme.json");
    ASSERT_TRUE (target.replaceWithText ("first"));
    EXPECT_EQ (CheckedFile::keepRefused (target), file ("color_theme.json.bad"));
    ASSERT_TRUE (target.replaceWithText ("second"));
    // The plain .bad name is taken by now, so a number goes between the full file name and the
    // suffix.
    EXPECT_EQ (CheckedFile::keepRefused (target), file ("color_theme.json-2.bad"));
    ASSERT_TRUE (target.replaceWithText ("third"));
    // A suffix given by the caller replaces .bad and, being free, gets no number.
    EXPECT_EQ (CheckedFile::keepRefused (target, ".corrupt-1"), file ("color_theme.json.corrupt-1"));

    // The contents show that no later call overwrote a file kept earlier.
    EXPECT_EQ (file ("color_theme.json.bad").loadFileAsString(), "first");
    EXPECT_EQ (file ("color_theme.json-2.bad").loadFileAsString(), "second");
    EXPECT_EQ (file ("color_theme.json.corrupt-1").loadFileAsString(), "third");
    EXPECT_FALSE (target.exists());

    // A link that loops moves as a link; a pipe moves without being opened; a folder stays.
    for (const auto* damage : { "symlink to itself", "named pipe" })
    {
        SCOPED_TRACE (damage);
        damagedfiles::find (damage)->apply (target, damagedfiles::Format::json);
        const auto aside = CheckedFile::keepRefused (target);
        EXPECT_NE (aside, juce::File());
        // The entry must be gone from its old place and present at the new one. For the looping
        // link this works only if the link itself is looked at, since following it leads nowhere.
        EXPECT_FALSE (CheckedFile::hasEntry (target));
        EXPECT_TRUE (CheckedFile::hasEntry (aside));
    }

    damagedfiles::find ("directory in its place")->apply (target, damagedfiles::Format::json);
    // An empty File reports that nothing was moved, and the file inside the folder shows that its
    // contents were left alone.
    EXPECT_EQ (CheckedFile::keepRefused (target), juce::File());
    EXPECT_TRUE (target.getChildFile ("inside.txt").existsAsFile());
}
} // namespace checkedfile
