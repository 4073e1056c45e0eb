/*
 * Exercises an installer download from its address to the finished file: choosing a file name,
 * resolving a redirect, streaming the body into a hidden partial file and giving the result its
 * final name. The name tests call the pure helpers directly. The others share a fixture with a
 * throwaway home and a local TLS server, script an answer per path, and then compare the outcome,
 * the server's request log and the complete folder listing. Some call the blocking run with an
 * explicit folder, while others call start, whose result comes through callbacks, so they pump
 * messages until it arrives.
 */
#include "platform/ExternalOpener.h"
#include "services/UpdateDownload.h"
#include "services/WorkerThreadOwner.h"

#include "IsolatedHome.h"
#include "LocalHttpServer.h"
#include "RecordingLauncher.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <optional>

using testsupport::LocalHttpServer;
using testsupport::RecordingLauncher;
using testsupport::ScriptedAnswer;

namespace
{
/** A fresh home with an empty Downloads folder for one test. */
class DownloadsFixture : public ::testing::Test
{
protected:
    // The members are built before this body runs, so the server is already up while the real home
    // is still in force. The folders are created before the home is switched to them, so code that
    // looks up Downloads through the home finds it there.
    DownloadsFixture()
    {
        // A juce::TemporaryFile only picks an unused name, so the folder itself has to be made
        // here.
        homeFolder.getFile().createDirectory();
        downloads.createDirectory();
        home.emplace (homeFolder.getFile().getFullPathName().toStdString());
    }
    // Undoes the constructor in reverse: the home is restored first, so that it does not point at
    // a folder that is being deleted.
    ~DownloadsFixture() override
    {
        home.reset();
        // The TemporaryFile destructor does not remove a folder that still has content, hence the
        // recursive delete.
        homeFolder.getFile().deleteRecursively();
    }

    /** Every name in the home folder, hidden files included, relative to the home. */
    juce::StringArray allFiles() const
    {
        // Tests compare this list as a whole, so a stray partial file fails them just as a missing
        // result does.
        juce::StringArray names;
        // The search is recursive and does not set the flag that skips hidden files. Partial files
        // start with a dot and would otherwise go unseen.
        for (const auto& file : homeFolder.getFile().findChildFiles (juce::File::findFilesAndDirectories, true, "*"))
            names.add (file.getRelativePathFrom (homeFolder.getFile()));
        // The file system gives no fixed order, so the names are sorted, case-sensitively, to make
        // the comparison repeatable.
        names.sort (false);
        return names;
    }

    // Runs a download to its end on the calling thread, with no cancel check and the default size
    // limit. The progress values may be read as soon as it returns.
    UpdateDownload::Outcome download (const juce::String& url, std::vector<double>* progress = nullptr)
    {
        return UpdateDownload::run (url, downloads,
                                    [progress] (double value)
                                    {
                                        // The caller may pass no vector, in which case the reports
                                        // are dropped.
                                        if (progress != nullptr)
                                            progress->push_back (value);
                                    },
                                    {});
    }

    /** Fills the Downloads folder with things of the user's that must survive every download. */
    void placeUsersFiles()
    {
        // Occupies the first three partial names with three kinds of entry: a folder with content,
        // a plain file and a symbolic link. The first free name is then .setup.exe.part-4, which
        // later tests expect. An ASSERT here leaves only this helper, not the test that called it.
        ASSERT_TRUE (downloads.getChildFile (".setup.exe.part").createDirectory());
        ASSERT_TRUE (downloads.getChildFile (".setup.exe.part/notes.txt").replaceWithText ("mine"));
        ASSERT_TRUE (downloads.getChildFile (".setup.exe.part-2").replaceWithText ("also mine"));
        ASSERT_TRUE (homeFolder.getFile().getChildFile ("elsewhere.txt").replaceWithText ("linked"));
        // In JUCE the call is made on the link's target and takes the link's path as its argument.
        // The target lies outside Downloads, so a write that followed the link would change
        // elsewhere.txt.
        ASSERT_TRUE (homeFolder.getFile()
                         .getChildFile ("elsewhere.txt")
                         .createSymbolicLink (downloads.getChildFile (".setup.exe.part-3"), true));
    }

    /** The user's files as placeUsersFiles left them. */
    void expectUsersFilesUntouched() const
    {
        EXPECT_EQ (downloads.getChildFile (".setup.exe.part/notes.txt").loadFileAsString(), "mine");
        EXPECT_EQ (downloads.getChildFile (".setup.exe.part-2").loadFileAsString(), "also mine");
        // Reading the link alone would not show that it had been replaced by a file with the same
        // text, so its kind is checked as well as its target's content.
        EXPECT_TRUE (downloads.getChildFile (".setup.exe.part-3").isSymbolicLink());
        EXPECT_EQ (homeFolder.getFile().getChildFile ("elsewhere.txt").loadFileAsString(), "linked");
    }

    /** Every name in the home folder but the user's own files. */
    juce::StringArray filesOfOurs() const
    {
        // Starts from the full list and takes away exact names, so an unexpected .setup.exe.part-4
        // stays in the result.
        auto names = allFiles();
        names.removeString ("elsewhere.txt");
        for (const auto* users : { "Downloads/.setup.exe.part", "Downloads/.setup.exe.part/notes.txt",
                                   "Downloads/.setup.exe.part-2", "Downloads/.setup.exe.part-3" })
            names.removeString (users);
        return names;
    }

    // Declaration order matters from here on: downloads is derived from homeFolder, and server
    // refers into trusted, so each has to follow the member it uses.
    juce::TemporaryFile homeFolder;
    juce::File downloads { homeFolder.getFile().getChildFile ("Downloads") };
    // Optional because it is set only after the folders exist and is cleared before they are
    // deleted.
    std::optional<testsupport::ScopedHome> home;
    testsupport::TrustedTlsServer trusted;
    LocalHttpServer& server { trusted.server() };
};

// Builds an answer with the given body and headers. Tests then alter single fields, such as the
// status or the announced length, to script a fault.
ScriptedAnswer file (const std::string& body, testsupport::HeaderList headers = {})
{
    ScriptedAnswer answer;
    answer.headers = std::move (headers);
    answer.body = body;
    return answer;
}

} // namespace

TEST (UpdateDownloadNames, ComeFromTheHeaderElseTheAddress)
{
    // One row gives the Content-Disposition value, the address reached, the address asked for and
    // the resulting name.
    struct Case
    {
        const char* disposition;
        const char* effective;
        const char* given;
        const char* expected;
    };
    // The rows fix the order of sources: filename* beats filename, then comes the address reached,
    // then the one asked for, then download.bin. An address counts only if its last segment looks
    // like a file name: /download has no extension, so /get/tool.tar.gz supplies the name. Percent
    // escapes are decoded before cleaning, so ..%2F..%2Fx becomes x. In the row with %00, the line
    // breaks vanish and the text from the zero byte on is lost, leaving badname.
    const Case cases[] = {
        { "attachment; filename*=UTF-8''my%20setup.exe", "https://a.example/x", "https://a.example/x", "my setup.exe" },
        { "attachment; filename=\"a.exe\"", "https://a.example/x", "https://a.example/x", "a.exe" },
        { "attachment; filename=plain.exe; size=3", "", "", "plain.exe" },
        { "attachment; filename*=UTF-8''n%C3%A9.exe; filename=\"fallback.exe\"", "", "", "n\xc3\xa9.exe" },
        { "", "https://a.example/files/setup.exe", "https://a.example/start", "setup.exe" },
        { "", "https://a.example/files/my%20setup.exe?sig=1", "", "my setup.exe" },
        { "", "https://a.example/download", "https://a.example/download", "download.bin" },
        { "", "https://a.example/download", "https://a.example/get/tool.tar.gz", "tool.tar.gz" },
        { "attachment", "https://a.example/", "https://a.example/", "download.bin" },
        // Hostile names never leave the folder.
        { "attachment; filename=\"../../x.sh\"", "", "", "x.sh" },
        { "attachment; filename=\"/abs.sh\"", "", "", "abs.sh" },
        { "attachment; filename*=UTF-8''..%2F..%2Fx", "", "", "x" },
        { "attachment; filename=\"a\\..\\b\"", "", "", "b" },
        { "attachment; filename=\".bashrc\"", "", "", "bashrc" },
        { "attachment; filename=\"..\"", "", "", "download.bin" },
        { "attachment; filename=\".\"", "", "", "download.bin" },
        { "attachment; filename=\"$(touch pwned)\"", "", "", "$(touch pwned)" },
        { "attachment; filename=\"a<b>c:d|e?f*g.exe\"", "", "", "abcdefg.exe" },
        { "attachment; filename*=UTF-8''bad%0A%0Dname%00.exe", "", "", "badname" },
        { "", "https://a.example/files/..%2F..%2Fx.sh", "", "x.sh" },
    };
    for (const auto& c : cases)
    {
        HttpTransport::Headers headers { { "Content-Type", "application/octet-stream" } };
        // An empty value means the header is absent altogether. The lower-case name also shows
        // that the lookup does not depend on the usual spelling.
        if (*c.disposition != 0)
            headers.emplace_back ("content-disposition", c.disposition);
        // The expected text is decoded as UTF-8 because one row holds the two bytes of an accented
        // letter.
        EXPECT_EQ (UpdateDownload::downloadFileName (headers, c.effective, c.given),
                   juce::String::fromUTF8 (c.expected))
            << c.disposition << " " << c.effective;
    }

    // 5004 characters must shrink to at most 200 bytes, and the cut has to come out of the stem so
    // that .exe survives.
    const auto longName = UpdateDownload::sanitiseFileName (juce::String::repeatedString ("a", 5000) + ".exe");
    EXPECT_LE ((int) longName.getNumBytesAsUTF8(), 200);
    EXPECT_TRUE (longName.endsWith (".exe"));
    // This letter takes two bytes in UTF-8, so the input is 10000 bytes long. A limit counted in
    // characters would let 200 letters through as 400 bytes and fail here.
    const auto longWide =
        UpdateDownload::sanitiseFileName (juce::String::repeatedString (juce::String::fromUTF8 ("é"), 5000));
    EXPECT_LE ((int) longWide.getNumBytesAsUTF8(), 200);
    EXPECT_TRUE (longWide.isNotEmpty());
}

TEST (UpdateDownloadNames, ATakenNameIsNumberedOnTheFileNameAlone)
{
    const juce::TemporaryFile root;
    // The parent folder has a dot in its name. Splitting the whole path at a dot, rather than the
    // file name, could put the number into a.b.
    const auto folder = root.getFile().getChildFile ("a.b").getChildFile ("Downloads");
    ASSERT_TRUE (folder.createDirectory());

    EXPECT_EQ (UpdateDownload::chooseTargetFile (folder, "setup.exe"), folder.getChildFile ("setup.exe"));
    // The name just proposed is now occupied, so the next call must move on by one: setup.exe,
    // then setup_(1).exe, then setup_(2).exe.
    folder.getChildFile ("setup.exe").replaceWithText ("1");
    EXPECT_EQ (UpdateDownload::chooseTargetFile (folder, "setup.exe"), folder.getChildFile ("setup_(1).exe"));
    folder.getChildFile ("setup_(1).exe").replaceWithText ("2");
    EXPECT_EQ (UpdateDownload::chooseTargetFile (folder, "setup.exe"), folder.getChildFile ("setup_(2).exe"));

    folder.getChildFile ("setup").createDirectory(); // a folder takes the name too
    // Without an extension the number goes at the end. The files setup.exe and setup_(1).exe do
    // not count as taking the name setup.
    EXPECT_EQ (UpdateDownload::chooseTargetFile (folder, "setup"), folder.getChildFile ("setup_(1)"));
    EXPECT_EQ (UpdateDownload::chooseTargetFile (folder, "tool.tar.gz"), folder.getChildFile ("tool.tar.gz"));
    root.getFile().deleteRecursively();
}

// Resolves a Location header against the probe's address; an empty result means it is refused.
// With the base used here, setup.exe replaces latest?os=linux, /files/setup.exe keeps host and
// port 8443, and //cdn.example/s.exe takes over just the scheme. Other schemes, spaces and quotes
// give the empty result.
TEST (UpdateDownloadNames, LocationsResolveAgainstTheProbeAndStayOnHttps)
{
    struct Case
    {
        const char* location;
        const char* expected;
    };
    for (const auto& c : { Case { "https://cdn.example/f/setup.exe", "https://cdn.example/f/setup.exe" },
                           Case { "/files/setup.exe", "https://a.example:8443/files/setup.exe" },
                           Case { "setup.exe", "https://a.example:8443/get/setup.exe" },
                           Case { "//cdn.example/s.exe", "https://cdn.example/s.exe" },
                           Case { "http://cdn.example/s.exe", "" }, Case { "ftp://cdn.example/s.exe", "" },
                           Case { "/files/a b.exe", "" }, Case { "https://cdn.example/\"x\".exe", "" } })
        EXPECT_EQ (UpdateDownload::resolveLocation ("https://a.example:8443/get/latest?os=linux", c.location),
                   c.expected)
            << c.location;
}

TEST_F (DownloadsFixture, WritesTheBodyUnderItsNameAndReportsProgress)
{
    // 300000 bytes span several 64 KiB blocks. The pattern repeats every 251 bytes, which does not
    // divide 65536, so a lost, doubled or swapped block shows up in the comparison.
    std::string body (300000, 0);
    for (size_t i = 0; i < body.size(); ++i)
        body[i] = (char) (i * 7 % 251);
    server.setAnswer ("/files/setup.exe", file (body));

    std::vector<double> progress;
    const auto outcome = download (server.url ("/files/setup.exe"), &progress);
    ASSERT_TRUE (outcome.success) << outcome.error;
    EXPECT_EQ (outcome.file, downloads.getChildFile ("setup.exe"));
    // Compared as raw bytes with an explicit size, because the body contains zero bytes that would
    // end a text string early.
    juce::MemoryBlock written;
    outcome.file.loadFileAsData (written);
    EXPECT_EQ (std::string ((const char*) written.getData(), written.getSize()), body);

    ASSERT_FALSE (progress.empty());
    EXPECT_DOUBLE_EQ (progress.back(), 1.0);
    // Progress may repeat a value but must not go backwards.
    for (size_t i = 1; i < progress.size(); ++i)
        EXPECT_GE (progress[i], progress[i - 1]);
    // 300000 / 65536 is 4 in whole numbers, so at most 7 reports are allowed. Reporting on each
    // small network read would exceed that.
    EXPECT_LE (progress.size(), 300000 / 65536 + 3) << "one report per 64 KiB";
    // The exact listing also proves that the partial file is gone once the download has succeeded.
    EXPECT_EQ (allFiles(), juce::StringArray ({ "Downloads", "Downloads/setup.exe" }));

    const auto requests = server.requests();
    // The probe settles the final address before the body is fetched, so even a download without a
    // redirect costs two requests.
    ASSERT_EQ (requests.size(), 2u) << "probe, then the download";
    EXPECT_EQ (requests[1].header ("Accept"), "*/*");

    // A second download of the same name is numbered.
    EXPECT_EQ (download (server.url ("/files/setup.exe")).file, downloads.getChildFile ("setup_(1).exe"));
}

TEST_F (DownloadsFixture, WithoutContentLengthProgressIsUnknown)
{
    auto answer = file ("abcdef", { { "Content-Disposition", "attachment; filename*=UTF-8''my%20setup.exe" } });
    // Without an announced length there is no total to divide by, so the reports carry -1 instead
    // of a fraction from 0 to 1.
    answer.sendContentLength = false;
    server.setAnswer ("/get", answer);

    std::vector<double> progress;
    const auto outcome = download (server.url ("/get"), &progress);
    ASSERT_TRUE (outcome.success) << outcome.error;
    // The address ends in /get, which yields no file name, so this one must come from the header
    // with %20 decoded.
    EXPECT_EQ (outcome.file.getFileName(), "my setup.exe");
    EXPECT_EQ (outcome.file.loadFileAsString(), "abcdef");
    ASSERT_FALSE (progress.empty());
    for (const auto value : progress)
        EXPECT_EQ (value, -1.0);
}

TEST_F (DownloadsFixture, TheProbeFollowsOneRedirectAbsoluteOrRelative)
{
    server.setAnswer ("/files/setup.exe", file ("payload"));
    server.setAnswer ("/relative", ScriptedAnswer::redirect ("/files/setup.exe"));
    // The absolute address is built when the request comes in, from the server's own base.
    server.setAnswerFunction ("/absolute", [this] (const auto&)
                              { return ScriptedAnswer::redirect (server.url ("/files/setup.exe").toStdString()); });

    for (const auto* start : { "/relative", "/absolute" })
    {
        // The server's log runs on across both rounds, so the count taken here is the index of
        // this round's first request.
        const auto before = server.requestCount();
        const auto outcome = download (server.url (start));
        ASSERT_TRUE (outcome.success) << start << " " << outcome.error;
        // Content is compared rather than the name, since the second round finds setup.exe already
        // taken.
        EXPECT_EQ (outcome.file.loadFileAsString(), "payload");
        const auto requests = server.requests();
        ASSERT_EQ (requests.size() - before, 2u) << start;
        EXPECT_EQ (requests[before].target, start);
        EXPECT_EQ (requests[before + 1].target, "/files/setup.exe") << "the redirect target is fetched directly";
    }

    // A Location that leaves https is never fetched.
    LocalHttpServer plain;
    plain.setAnswer ("/files/setup.exe", file ("plain"));
    // The target is a working server that would deliver a body, so the failure below can only come
    // from refusing the address.
    server.setAnswer ("/downgrade", ScriptedAnswer::redirect (plain.url ("/files/setup.exe").toStdString()));
    EXPECT_FALSE (download (server.url ("/downgrade")).success);
    // Zero requests show that the refusal comes before the fetch, not after looking at the answer.
    EXPECT_EQ (plain.requestCount(), 0u);
}

TEST_F (DownloadsFixture, ATruncatedOrFailedTransferLeavesNothing)
{
    auto cut = file (std::string (200000, 'x'));
    // The connection closes after 70000 of 200000 bytes, past the first 64 KiB, so the transfer
    // breaks off in the middle of the body.
    cut.closeAfterBodyBytes = 70000;
    server.setAnswer ("/files/setup.exe", cut);
    auto missing = file ("not here");
    // An error status comes with a body of its own, which must not be saved as the installer.
    missing.status = 404;
    server.setAnswer ("/files/gone.exe", missing);

    for (const auto* path : { "/files/setup.exe", "/files/gone.exe" })
    {
        const auto outcome = download (server.url (path));
        EXPECT_FALSE (outcome.success) << path;
        EXPECT_EQ (allFiles(), juce::StringArray ({ "Downloads" })) << path << ": no file, no part file";
    }

    // An earlier installer of the same name stays as it was.
    downloads.getChildFile ("setup.exe").replaceWithText ("older");
    // The failing path is used again with its target name occupied. Neither the old file nor a
    // numbered neighbour may change, which the listing below confirms.
    EXPECT_FALSE (download (server.url ("/files/setup.exe")).success);
    EXPECT_EQ (downloads.getChildFile ("setup.exe").loadFileAsString(), "older");
    EXPECT_EQ (allFiles(), juce::StringArray ({ "Downloads", "Downloads/setup.exe" }));
}

TEST_F (DownloadsFixture, HostileNamesLandInsideDownloadsOnly)
{
    int n = 0;
    for (const auto* name : { "../../x.sh", "/abs.sh", "..%2F..%2Fx", "a\\..\\b", ".bashrc", "$(touch pwned)", "...",
                              "a/../../../../tmp/evil" })
    {
        // The counter gives each name its own path, so no answer overwrites an earlier one.
        const auto path = "/hostile" + std::to_string (++n);
        // The names go through the filename* form, so those with percent escapes are decoded
        // before they are cleaned.
        server.setAnswer (path, file ("content", { { "Content-Disposition",
                                                     std::string ("attachment; filename*=UTF-8''") + name } }));
        const auto outcome = download (server.url (path));
        ASSERT_TRUE (outcome.success) << name << " " << outcome.error;
        // The parent must be Downloads itself; a subfolder made from a slash in the name would
        // fail too.
        EXPECT_EQ (outcome.file.getParentDirectory(), downloads) << name;
        EXPECT_FALSE (outcome.file.getFileName().startsWith (".")) << name;
    }

    // 5004 bytes is more than common file systems accept for one name, so success means that the
    // name was shortened before the file was created.
    const auto longName = std::string (5000, 'n') + ".exe";
    server.setAnswer ("/long",
                      file ("content", { { "Content-Disposition", "attachment; filename=\"" + longName + "\"" } }));
    const auto outcome = download (server.url ("/long"));
    ASSERT_TRUE (outcome.success) << outcome.error;
    EXPECT_EQ (outcome.file.getParentDirectory(), downloads);

    // Checks the whole tree after all the downloads, so a file written beside Downloads is found
    // even if its outcome looked right.
    for (const auto& name : allFiles())
        EXPECT_TRUE (name == "Downloads" || name.startsWith ("Downloads/")) << name;
    // If a shell had run the name $(touch pwned), the file would have appeared in the working
    // directory.
    EXPECT_FALSE (juce::File::getCurrentWorkingDirectory().getChildFile ("pwned").exists());
}

TEST_F (DownloadsFixture, UnsafeAddressesAreNeitherFetchedNorLaunched)
{
    RecordingLauncher launcher;
    LocalHttpServer plain;
    plain.setAnswer ("/setup.exe", file ("x"));
    // Both servers could answer the plain path, so zero requests at the end mean that the address
    // was turned down and not that a server was silent.
    server.setAnswer ("/setup.exe", file ("x"));

    // One plain http address, then four https ones with a quote, a space, a line break and a
    // control character.
    for (const auto& url : { plain.url ("/setup.exe"), server.url ("/set\"up.exe"), server.url ("/set up.exe"),
                             server.url ("/set\nup.exe"), server.url ("/set\x01up.exe") })
    {
        // Empty until the callback has run. It belongs to one round, and the callback writes to it
        // by reference, so the round waits for completion before it ends.
        std::optional<UpdateDownload::Outcome> completed;
        UpdateDownload::Callbacks callbacks;
        callbacks.onComplete = [&] (const UpdateDownload::Outcome& o) { completed = o; };
        UpdateDownload::start (url, callbacks);
        ASSERT_TRUE (testsupport::pumpUntil ([&] { return completed.has_value(); }, 10000)) << url;
        EXPECT_FALSE (completed->success) << url;
    }
    EXPECT_EQ (plain.requestCount() + server.requestCount(), 0u);
    // GoogleTest evaluates the streamed text only when the check fails, so started[0] is read only
    // if there is an entry.
    EXPECT_TRUE (launcher.started.isEmpty()) << launcher.started[0].joinIntoString (" ");
}

TEST_F (DownloadsFixture, SuccessRevealsTheFileAndFailureOpensTheAddress)
{
    RecordingLauncher launcher;
    server.setAnswer ("/files/setup.exe", file ("installer bytes"));
    auto missing = file ("");
    missing.status = 500;
    server.setAnswer ("/files/broken.exe", missing);

    std::optional<UpdateDownload::Outcome> completed;
    std::vector<double> progress;
    UpdateDownload::Callbacks callbacks;
    // Both callbacks refer to locals of this test and are used again by the later downloads, so
    // progress collects values from more than one of them.
    callbacks.onProgress = [&] (double value) { progress.push_back (value); };
    callbacks.onComplete = [&] (const UpdateDownload::Outcome& o) { completed = o; };

    ASSERT_TRUE (UpdateDownload::start (server.url ("/files/setup.exe"), callbacks));
    ASSERT_TRUE (testsupport::pumpUntil ([&] { return completed.has_value(); }, 10000));
    ASSERT_TRUE (completed->success) << completed->error;
    EXPECT_EQ (completed->file.loadFileAsString(), "installer bytes");
    EXPECT_FALSE (progress.empty());
    ASSERT_EQ (launcher.started.size(), 1);
    EXPECT_EQ (launcher.started[0][0], "gdbus");
    // The path is passed to gdbus in escaped form, so the arguments are unescaped before the plain
    // path is searched for.
    EXPECT_TRUE (juce::URL::removeEscapeChars (launcher.started[0].joinIntoString (" "))
                     .contains (completed->file.getFullPathName()));

    // Cleared so that the next wait cannot be satisfied by the previous result.
    completed.reset();
    ASSERT_TRUE (UpdateDownload::start (server.url ("/files/broken.exe"), callbacks));
    ASSERT_TRUE (testsupport::pumpUntil ([&] { return completed.has_value(); }, 10000));
    EXPECT_FALSE (completed->success);
    // The recorder keeps adding up: one entry from the reveal and one from the failed download.
    ASSERT_EQ (launcher.started.size(), 2);
    // On failure the browser gets the address that was passed to start, as a single separate
    // argument.
    EXPECT_EQ (launcher.started[1], juce::StringArray (juce::String ("xdg-open"), server.url ("/files/broken.exe")));

    // Once nobody wants the result (the dialog closed), nothing is shown or opened.
    completed.reset();
    bool asked = false;
    // Answers no and notes that it was asked, which is the one sign the test gets that the
    // download reached this point.
    callbacks.isStillWanted = [&]
    {
        asked = true;
        return false;
    };
    ASSERT_TRUE (UpdateDownload::start (server.url ("/files/setup.exe"), callbacks));
    // onComplete must stay silent here, so the wait uses two other signs: the question was put,
    // and the download owner has no running thread left.
    ASSERT_TRUE (testsupport::pumpUntil (
        [&] { return asked && WorkerThreadOwner::getDownloadOwner().getNumRunning() == 0; }, 10000));
    // Pumps a little longer, so that a callback still waiting in the queue would be delivered and
    // caught below.
    testsupport::pumpMessages (200);
    EXPECT_FALSE (completed.has_value());
    EXPECT_EQ (launcher.started.size(), 2);
    // The first download in this test took setup.exe, hence the number.
    EXPECT_TRUE (downloads.getChildFile ("setup_(1).exe").existsAsFile()) << "the file is still written to its end";
}

TEST_F (DownloadsFixture, NoHomeIsACleanFailure)
{
    RecordingLauncher launcher;
    // Takes the home away on top of the fixture's own. As a local it ends before the fixture is
    // torn down, which restores the two in reverse order.
    const testsupport::ScopedHome noHome (std::nullopt);
    std::optional<UpdateDownload::Outcome> completed;
    UpdateDownload::Callbacks callbacks;
    callbacks.onComplete = [&] (const UpdateDownload::Outcome& o) { completed = o; };
    // start returns false, yet onComplete still delivers a failure, so a caller that relies on the
    // callback alone is not left waiting.
    EXPECT_FALSE (UpdateDownload::start (server.url ("/files/setup.exe"), callbacks));
    ASSERT_TRUE (testsupport::pumpUntil ([&] { return completed.has_value(); }));
    EXPECT_FALSE (completed->success);
    EXPECT_EQ (server.requestCount(), 0u);
}

TEST_F (DownloadsFixture, TheUsersPartialNamesSurviveAndTheDownloadTakesAFreeOne)
{
    placeUsersFiles();
    std::string body (100000, 'b');
    server.setAnswer ("/files/setup.exe", file (body));

    // The partial file in use while the body streams in, seen from the worker's progress report.
    juce::StringArray partialsWhileWriting;
    const auto outcome = UpdateDownload::run (server.url ("/files/setup.exe"), downloads,
                                              [&] (double)
                                              {
                                                  // Keeps the listing from the first report only,
                                                  // taken while the partial file is open for writing.
                                                  if (partialsWhileWriting.isEmpty())
                                                      partialsWhileWriting = filesOfOurs();
                                              },
                                              {});
    ASSERT_TRUE (outcome.success) << outcome.error;
    EXPECT_EQ (outcome.file, downloads.getChildFile ("setup.exe"));
    EXPECT_EQ (outcome.file.getSize(), (juce::int64) body.size());
    // .part, .part-2 and .part-3 are occupied, so numbering goes on to 4. The final name setup.exe
    // is still missing at this point, because it appears only on completion.
    EXPECT_EQ (partialsWhileWriting.joinIntoString (", "), "Downloads, Downloads/.setup.exe.part-4");
    EXPECT_EQ (filesOfOurs().joinIntoString (", "), "Downloads, Downloads/setup.exe");
    expectUsersFilesUntouched();
}

TEST_F (DownloadsFixture, OversizedOrCancelledTransfersStopAndRemoveOnlyTheirOwnPartialFile)
{
    placeUsersFiles();

    auto longerThanAnnounced = file (std::string (200000, 'x'));
    // Announces 1000 bytes but sends 200000, so the excess over the announced length has to be
    // noticed while reading.
    longerThanAnnounced.announcedLength = 1000;
    auto beyondTheCap = file (std::string (200000, 'x'));
    // With no length announced, the cap can only be applied by counting the bytes as they arrive.
    beyondTheCap.sendContentLength = false;
    auto announcedBeyondTheCap = file (std::string (200000, 'x'));
    auto slow = file (std::string (400000, 's'));
    // 400000 bytes in pieces of 16384 make 25 pieces. At 200 ms each the transfer lasts about five
    // seconds, which leaves time to cancel it midway.
    slow.pieceBytes = 16384;
    slow.pausePerPieceMs = 200;
    server.setAnswer ("/longer/setup.exe", longerThanAnnounced);
    server.setAnswer ("/endless/setup.exe", beyondTheCap);
    server.setAnswer ("/large/setup.exe", announcedBeyondTheCap);
    server.setAnswer ("/slow/setup.exe", slow);

    struct Case
    {
        const char* path;
        juce::int64 maxBytes;
        bool cancelOnFirstBytes;
        const char* errorText;
    };
    // 65536 bytes is well under the 200000 in the bodies, so the cap is hit without sending a
    // large file.
    constexpr juce::int64 smallCap = 65536;
    // The paths differ but all end in setup.exe, so each round competes for the same partial
    // names. The error texts tell the stops apart: "announced" for a body longer than its header,
    // "announces" for a header above the cap.
    for (const auto& c : { Case { "/longer/setup.exe", UpdateDownload::maxInstallerBytes, false, "announced" },
                           Case { "/endless/setup.exe", smallCap, false, "larger than" },
                           Case { "/large/setup.exe", smallCap, false, "announces" },
                           Case { "/slow/setup.exe", UpdateDownload::maxInstallerBytes, true, "Cancelled" } })
    {
        std::atomic<bool> cancel { false };
        juce::StringArray partialsWhileWriting;
        const auto outcome = UpdateDownload::run (
            server.url (c.path), downloads,
            [&] (double)
            {
                if (partialsWhileWriting.isEmpty())
                    partialsWhileWriting = filesOfOurs();
                // The first progress report sets the flag in the slow case and leaves it false in
                // the others. The cancel check passed to run reads it.
                cancel = c.cancelOnFirstBytes;
            },
            [&] { return cancel.load(); }, c.maxBytes);

        EXPECT_FALSE (outcome.success) << c.path;
        EXPECT_TRUE (outcome.error.contains (c.errorText)) << c.path << ": " << outcome.error;
        EXPECT_EQ (filesOfOurs().joinIntoString (", "), "Downloads") << c.path << ": nothing of ours is left";
        expectUsersFilesUntouched();
        // A transfer refused before its first report leaves this list empty, and then there is no
        // partial name to compare.
        if (! partialsWhileWriting.isEmpty())
            EXPECT_EQ (partialsWhileWriting.joinIntoString (", "), "Downloads, Downloads/.setup.exe.part-4") << c.path;
    }
}
