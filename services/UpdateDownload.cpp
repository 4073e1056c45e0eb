/*
 * Downloads an installer with two requests and reports the result on the message thread. start
 * finds the folder and launches a worker that calls run; run probes the address for one redirect,
 * then streams the body through PartFileReceiver, which names, fills, checks and finally renames a
 * partial file. Errors travel as text from the receiver into the Outcome, and present then shows
 * either the file or the web page. Callbacks are reached only through posted messages, which ask
 * isStillWanted when they are delivered, not when they are posted.
 */
#include "services/UpdateDownload.h"

#include "platform/DownloadsFolder.h"
#include "platform/ExclusiveFile.h"
#include "platform/ExternalOpener.h"
#include "services/WorkerThreadOwner.h"

#include <juce_events/juce_events.h>

#include <memory>

namespace
{
juce::String headerValue (const HttpTransport::Headers& headers, const juce::String& name)
{
    for (const auto& header : headers)
        if (header.first.equalsIgnoreCase (name))
            return header.second;
    return {};
}

juce::String withoutQuotes (juce::String text)
{
    text = text.trim();
    // The length test keeps a lone quote from counting as both the opening and the closing one.
    if (text.length() >= 2 && text.startsWithChar ('"') && text.endsWithChar ('"'))
        return text.substring (1, text.length() - 1);
    return text;
}

/** Percent escapes and "+" as a blank; invalid escapes stay as they are. */
juce::String urlDecoded (const juce::String& text) { return juce::URL::removeEscapeChars (text); }

/** The last "/" segment of the address's path (no query or fragment), decoded, when it has a ".". */
juce::String nameFromAddress (const juce::String& url)
{
    // The scheme goes first, then everything up to the first "/", so an address with only a host
    // leaves an empty path and the dot in the host is not taken for a file name. For
    // host/a/b.exe?x=1 the path is "a/b.exe" and the segment "b.exe".
    auto path = url.fromFirstOccurrenceOf ("://", false, false);
    path = path.fromFirstOccurrenceOf ("/", false, false)
               .upToFirstOccurrenceOf ("?", false, false)
               .upToFirstOccurrenceOf ("#", false, false);
    const auto segment = path.fromLastOccurrenceOf ("/", false, false);
    return segment.isNotEmpty() && segment.containsChar ('.') ? urlDecoded (segment) : juce::String();
}

juce::String originOf (const juce::String& url)
{
    const auto scheme = url.upToFirstOccurrenceOf ("://", true, false);
    const auto rest = url.fromFirstOccurrenceOf ("://", false, false);
    // The second cut handles a query that follows the host directly: "host?x=1" has no "/" to stop
    // at. A port stays part of the origin.
    return scheme + rest.upToFirstOccurrenceOf ("/", false, false).upToFirstOccurrenceOf ("?", false, false);
}

/** Writes the body to a partial file of its own once the head has named the file. */
class PartFileReceiver : public HttpTransport::Receiver
{
public:
    PartFileReceiver (const juce::File& targetFolder, const juce::String& givenUrl,
                      const UpdateDownload::Progress& progress, const HttpTransport::CancelCheck& cancelCheck,
                      juce::int64 byteLimit)
        : folder (targetFolder), url (givenUrl), onProgress (progress), cancelled (cancelCheck), maxBytes (byteLimit)
    {
    }

    // Covers every early exit of the transfer. After a successful finish partFile is empty, so the
    // renamed download is not touched.
    ~PartFileReceiver() override { discard(); }

    bool headReceived (const HttpTransport::ResponseHead& head) override
    {
        // No partial file exists yet at this point, so the error is set without going through
        // fail.
        if (head.status < 200 || head.status > 299)
        {
            error = "HTTP status " + juce::String (head.status);
            return false;
        }

        // A negative total means that no length was announced; it passes the size test here, and
        // bodyReceived then applies maxBytes instead.
        total = head.getContentLength();
        if (total > maxBytes)
            return fail ("The download announces " + juce::String (total) + " bytes, more than the " +
                         juce::String (maxBytes) + " an installer may have");

        name = UpdateDownload::downloadFileName (head.headers, head.effectiveUrl, url);
        if (! createPartFile())
            return fail ("Cannot create a partial file in " + folder.getFullPathName());
        return true;
    }

    bool bodyReceived (const char* data, size_t size) override
    {
        if (cancelled && cancelled())
            return fail ("Cancelled");

        // Checked before writing, so the file never grows past the limit. With 1000 bytes
        // announced and 900 received, a block of 200 would make 1100 and fails the download.
        const auto limit = total >= 0 ? total : maxBytes;
        if (received + (juce::int64) size > limit)
            return fail (total >= 0 ? "The server sent more than the " + juce::String (total) + " bytes it announced"
                                    : "The download is larger than the " + juce::String (maxBytes) +
                                          " bytes an installer may have");

        if (stream == nullptr || ! stream->write (data, size))
            return fail ("Write failed");

        received += (juce::int64) size;
        sinceReport += size;
        // The first block reports at once so that progress appears early, and later ones only
        // after another 65536 bytes. With blocks of 16384 bytes that means the first, then every
        // fourth after it.
        if (sinceReport >= 65536 || reportedNothing)
        {
            sinceReport = 0;
            reportedNothing = false;
            report();
        }
        return true;
    }

    /** Renames the finished part file to a free name; false (and nothing of ours left) on any failure. */
    bool finish (UpdateDownload::Outcome& outcome)
    {
        if (partFile == juce::File())
            return false;
        // The stream is released before the partial file is renamed or, if the count is short,
        // deleted.
        stream.reset();
        if (total >= 0 && received != total)
            return fail ("The transfer ended after " + juce::String (received) + " of " + juce::String (total) +
                         " bytes");

        // The last blocks may have stayed below the 65536-byte step, so the final fraction is sent
        // here.
        report();
        // A name taken between choosing it and the rename is never replaced: the next free one is tried.
        constexpr int attempts = 16;
        for (int attempt = 0; attempt < attempts; ++attempt)
        {
            const auto target = UpdateDownload::chooseTargetFile (folder, name);
            if (platform::moveFileWithoutReplacing (partFile, target))
            {
                // Forgotten at once: the partial name is free again and another download may take
                // it, so a later discard must not delete by that path.
                partFile = juce::File();
                outcome.file = target;
                return true;
            }
            // If the target exists, someone took the name in the meantime and another round picks
            // the next one. If it does not, the move failed for a different reason and retrying
            // would not help.
            if (! target.exists())
                return fail ("Cannot rename to " + target.getFullPathName());
        }
        return fail ("Cannot find a free name for " + name);
    }

    /** Removes the partial file this download created, and nothing else. */
    void discard()
    {
        stream.reset();
        if (partFile != juce::File())
            partFile.deleteFile();
        partFile = juce::File();
    }

    juce::String error;

private:
    /** ".<name>.part", else ".<name>.part-2", "-3"...: the first name that nothing holds, created exclusively. */
    bool createPartFile()
    {
        for (int n = 1; n <= UpdateDownload::maxPartFileNames; ++n)
        {
            const auto candidate =
                folder.getChildFile ("." + name + ".part" + (n == 1 ? juce::String() : "-" + juce::String (n)));
            // A link whose target is missing may not count as existing, hence the separate test;
            // writing through it would create a file somewhere else.
            if (candidate.exists() || candidate.isSymbolicLink())
                continue;
            // The exclusive creation is what decides, since another process can take the name
            // after the test above. On failure the loop moves on to the next number.
            if (auto created = platform::createFileExclusivelyForWriting (candidate))
            {
                stream = std::move (created);
                partFile = candidate;
                return true;
            }
        }
        return false;
    }

    // Returns false so that callers can stop the transfer and record the reason in one statement.
    // The partial file is gone by the time it returns.
    bool fail (const juce::String& why)
    {
        error = why;
        discard();
        return false;
    }

    void report() const
    {
        // A total of 0 counts as unknown, which also avoids dividing by zero. 65536 of 262144
        // bytes gives 0.25.
        if (onProgress)
            onProgress (total >= 1 ? juce::jlimit (0.0, 1.0, (double) received / (double) total) : -1.0);
    }

    juce::File folder;
    juce::String url;
    // Both callables are held by reference, so they must outlive the receiver; run passes its own
    // parameters, which do.
    const UpdateDownload::Progress& onProgress;
    const HttpTransport::CancelCheck& cancelled;
    juce::int64 maxBytes;
    juce::String name;
    juce::File partFile;
    std::unique_ptr<juce::OutputStream> stream;
    juce::int64 total = -1, received = 0;
    size_t sinceReport = 0;
    bool reportedNothing = true;
};

HttpTransport::Request downloadRequest (const juce::String& url, int timeoutMs, int maxRedirects,
                                        const HttpTransport::CancelCheck& cancelled)
{
    HttpTransport::Request request;
    request.url = url;
    request.headers = { { "Accept", "*/*" } };
    request.timeoutMs = timeoutMs;
    request.maxRedirects = maxRedirects;
    request.shouldCancel = cancelled;
    return request;
}

/** The probe only reads the head. */
class HeadOnlyReceiver : public HttpTransport::Receiver
{
public:
    // Returning false refuses the body; run then reads the status and the Location header from the
    // response that perform returns.
    bool headReceived (const HttpTransport::ResponseHead&) override { return false; }
    bool bodyReceived (const char*, size_t) override { return false; }
};
} // namespace

juce::String UpdateDownload::sanitiseFileName (const juce::String& name)
{
    // Both separators are cut on every platform, so "..\\x/setup.exe" becomes "setup.exe" and no
    // folder part survives.
    auto text = name.fromLastOccurrenceOf ("/", false, false).fromLastOccurrenceOf ("\\", false, false);

    juce::String kept;
    for (auto p = text.getCharPointer(); ! p.isEmpty(); ++p)
    {
        const auto c = *p;
        if (c < 0x20 || c == 0x7f || (c >= 0x80 && c <= 0x9f) || c == 0x2028 || c == 0x2029)
            continue;
        if (juce::String ("<>:\"|?*").containsChar (c))
            continue;
        kept += juce::String::charToString (c);
    }

    // Dots are trimmed twice because blanks can hide further ones: "..  .setup.exe" loses its
    // first dots, then the blanks, then the remaining dot.
    kept = kept.trimCharactersAtStart (".").trim().trimCharactersAtStart (".");
    if (kept.isEmpty())
        return "download.bin";

    // Counted in UTF-8 bytes, not characters. The limit leaves room for the "." and ".part-100"
    // that createPartFile adds, 210 bytes in the longest case.
    constexpr int maxBytes = 200;
    if ((int) kept.getNumBytesAsUTF8() > maxBytes)
    {
        auto extension = kept.fromLastOccurrenceOf (".", true, false);
        // Without a dot the search returns the whole name, which is no extension. More than 16
        // characters, dot included, is treated as part of the stem so that it can be shortened.
        if (extension == kept || extension.length() > 16)
            extension = {};
        const auto stem = kept.dropLastCharacters (extension.length());
        const auto budget = maxBytes - (int) extension.getNumBytesAsUTF8();
        int characters = 0, bytes = 0;
        // Counts the whole characters that fit, so none is split. For 150 two-byte letters plus
        // ".exe" the budget is 196 bytes: 98 letters fit, the next would make 198, and the result
        // has exactly 200 bytes.
        for (auto p = stem.getCharPointer(); ! p.isEmpty(); ++p, ++characters)
        {
            bytes += (int) juce::CharPointer_UTF8::getBytesRequiredFor (*p);
            if (bytes > budget)
                break;
        }
        kept = stem.substring (0, characters).trim() + extension;
    }
    return kept.isEmpty() ? juce::String ("download.bin") : kept;
}

juce::String UpdateDownload::downloadFileName (const HttpTransport::Headers& headers, const juce::String& effectiveUrl,
                                               const juce::String& givenUrl)
{
    const auto disposition = headerValue (headers, "Content-Disposition");
    juce::String name;

    if (disposition.contains ("filename*="))
    {
        auto value = disposition.fromFirstOccurrenceOf ("filename*=", false, false)
                         .upToFirstOccurrenceOf (";", false, false)
                         .trim();
        // The extended form puts a charset and language before the name: "UTF-8''my%20app.exe" is
        // cut to "my%20app.exe" and decoded to "my app.exe".
        if (value.contains ("''"))
            value = value.fromFirstOccurrenceOf ("''", false, false);
        name = withoutQuotes (urlDecoded (value));
    }
    else if (disposition.contains ("filename="))
    {
        name = withoutQuotes (
            disposition.fromFirstOccurrenceOf ("filename=", false, false).upToFirstOccurrenceOf (";", false, false));
    }

    // Each source is tried only while the name is still blank. The effective address comes first
    // because redirects may have led to the real file; if neither gives a name, sanitiseFileName
    // supplies the default.
    if (name.trim().isEmpty())
        name = nameFromAddress (effectiveUrl);
    if (name.trim().isEmpty())
        name = nameFromAddress (givenUrl);
    return sanitiseFileName (name);
}

// Only looks for a free name and reserves nothing, so the caller must still move the file without
// replacing, as finish does.
juce::File UpdateDownload::chooseTargetFile (const juce::File& folder, const juce::String& name)
{
    auto target = folder.getChildFile (name);
    if (! target.exists())
        return target;

    // Numbered on the file name alone, never on the folder's path.
    const auto dot = name.lastIndexOfChar ('.');
    // Splits at the last dot: "setup.tar.gz" becomes "setup.tar_(1).gz". A dot at position 0 does
    // not start an extension, so ".profile" becomes ".profile_(1)".
    const auto stem = dot > 0 ? name.substring (0, dot) : name;
    const auto extension = dot > 0 ? name.substring (dot) : juce::String();
    for (int n = 1;; ++n)
    {
        target = folder.getChildFile (stem + "_(" + juce::String (n) + ")" + extension);
        if (! target.exists())
            return target;
    }
}

juce::String UpdateDownload::resolveLocation (const juce::String& probeUrl, const juce::String& location)
{
    const auto value = location.trim();
    juce::String resolved;
    // The order of the cases matters: "//host/x" also starts with "/", so it has to be recognised
    // before the branch that keeps the probe's own host.
    if (value.isEmpty())
        resolved = probeUrl;
    else if (value.contains ("://"))
        resolved = value;
    else if (value.startsWith ("//"))
        resolved = "https:" + value;
    else if (value.startsWithChar ('/'))
        resolved = originOf (probeUrl) + value;
    else
    {
        // A relative value replaces the last path segment: from host/a/b?x=1, "c.exe" leads to
        // host/a/c.exe. An address without a path gets a "/" instead, because cutting at its last
        // slash would hit the one in "://" and lose the host.
        auto base = probeUrl.upToFirstOccurrenceOf ("?", false, false).upToFirstOccurrenceOf ("#", false, false);
        if (base.fromFirstOccurrenceOf ("://", false, false).containsChar ('/'))
            base = base.upToLastOccurrenceOf ("/", true, false);
        else
            base << "/";
        resolved = base + value;
    }
    // Tested after resolving, so each branch above passes the same check. An empty result means
    // refusal, and run stops on it.
    return ExternalOpener::isSafeWebAddress (resolved) ? resolved : juce::String();
}

UpdateDownload::Outcome UpdateDownload::run (const juce::String& url, const juce::File& folder,
                                             const Progress& onProgress, const HttpTransport::CancelCheck& cancelled,
                                             juce::int64 maxBytes)
{
    Outcome outcome;
    outcome.folder = folder;
    if (! ExternalOpener::isSafeWebAddress (url))
    {
        outcome.error = "Refused address";
        return outcome;
    }
    if (folder == juce::File() || ! folder.isDirectory())
    {
        outcome.error = "No Downloads folder";
        return outcome;
    }

    // One redirect is followed by hand, so that its target is checked before anything is fetched.
    HeadOnlyReceiver head;
    // With no redirects allowed, a 3xx answer comes back here instead of being followed. If the
    // probe fails to connect, that is not an error yet: the download is still tried with the given
    // address.
    const auto probed = HttpTransport::perform (downloadRequest (url, 30000, 0, cancelled), head);

    auto address = url;
    if (probed.connected && probed.status >= 300 && probed.status <= 399)
    {
        const auto location = probed.getHeader ("Location");
        if (location.isNotEmpty())
        {
            address = resolveLocation (url, location);
            if (address.isEmpty())
            {
                outcome.error = "Refused redirect";
                return outcome;
            }
        }
    }
    // Without this check a cancel during the probe would still go on to create the receiver and
    // begin the second request.
    if (cancelled && cancelled())
    {
        outcome.error = "Cancelled";
        return outcome;
    }

    // Receives the given address, not the resolved one, as the last source for a file name.
    PartFileReceiver receiver (folder, url, onProgress, cancelled, maxBytes);
    const auto response = HttpTransport::perform (downloadRequest (address, 60000, 10, cancelled), receiver);
    if (! response.connected || ! response.complete)
    {
        // The receiver's text comes first because it says why it stopped the transfer; the
        // transport's own error serves when the receiver had no objection. Its partial file is
        // removed when the receiver goes out of scope.
        outcome.error = receiver.error.isNotEmpty() ? receiver.error : response.error;
        return outcome;
    }

    outcome.success = receiver.finish (outcome);
    if (! outcome.success)
        outcome.error = receiver.error;
    return outcome;
}

void UpdateDownload::present (const Outcome& outcome, const juce::String& url)
{
    // Checked again at delivery, since the file may have been moved or deleted after the worker
    // finished.
    if (outcome.success && outcome.file.existsAsFile() && outcome.file.getParentDirectory() == outcome.folder)
        ExternalOpener::revealFile (outcome.file);
    else
        ExternalOpener::openWebAddress (url);
}

bool UpdateDownload::start (const juce::String& url, Callbacks callbacks)
{
    // Shared because posted messages and the worker can outlive this call; the last holder frees
    // the callbacks.
    auto shared = std::make_shared<const Callbacks> (std::move (callbacks));
    const auto complete = [shared, url] (const Outcome& outcome)
    {
        juce::MessageManager::callAsync (
            [shared, url, outcome]
            {
                if (shared->isStillWanted && ! shared->isStillWanted())
                    return;
                present (outcome, url);
                if (shared->onComplete)
                    shared->onComplete (outcome);
            });
    };

    const auto folder = platform::ensureDownloadsFolder();
    if (folder == juce::File())
    {
        Outcome failed;
        failed.error = "No Downloads folder";
        // Posted like any other outcome, so onComplete is not called from inside start.
        complete (failed);
        return false;
    }

    const auto launched = WorkerThreadOwner::getDownloadOwner().launch (
        "Update download",
        [shared, url, folder, complete] (const WorkerThreadOwner::StopRequest& shouldStop)
        {
            const Progress progress = [shared] (double value)
            {
                juce::MessageManager::callAsync (
                    [shared, value]
                    {
                        if ((! shared->isStillWanted || shared->isStillWanted()) && shared->onProgress)
                            shared->onProgress (value);
                    });
            };

            // shouldStop doubles as the cancel check of both requests and of each received block.
            // The progress callable has to stay alive until run returns, because the receiver
            // refers to it.
            const auto outcome = run (url, folder, progress, shouldStop);
            // A download stopped because the last processor went away reports nothing.
            if (! shouldStop())
                complete (outcome);
        });

    if (! launched)
    {
        Outcome failed;
        failed.folder = folder;
        failed.error = "The download thread did not start";
        complete (failed);
    }
    return launched;
}
