#pragma once

#include "platform/HttpTransport.h"

#include <functional>

/**
    Downloads an update installer into the user's Downloads folder, on a thread of the process-wide
    download owner (cancelled and joined by the last processor's release).

    The chain stays on https: the address, the probe's one followed redirect (absolute or relative
    Location) and every redirect of the download itself. The body is written to a partial file that the
    download creates itself (".<name>.part", else ".<name>.part-2"...: whatever already holds a name is
    never touched) and renamed to a free final name only after a complete transfer, never over a file. A
    failed, cancelled or oversized transfer (more than announced, or more than maxInstallerBytes) removes
    its own partial file and leaves everything else as it was. The
    server's file name can never leave the Downloads folder, and the file is never run: success
    reveals it in the file manager, failure opens the address in the browser, both without a shell.
*/
namespace UpdateDownload
{
/** The most an installer may have: a larger announcement or body fails the download. */
inline constexpr juce::int64 maxInstallerBytes = juce::int64 (1) << 30;

/** Partial-file names tried before a download gives up (".<name>.part" and "-2" up to this). */
inline constexpr int maxPartFileNames = 100;

struct Outcome
{
    bool success = false;
    /** The downloaded file (success only). */
    juce::File file;
    /** The folder it was written to. */
    juce::File folder;
    juce::String error;
};

/** Fraction 0...1 while the length is known, -1 while it is not. */
using Progress = std::function<void (double)>;

struct Callbacks
{
    /** Message thread; at most once per 64 KiB received. */
    Progress onProgress;
    /** Message thread, after the file was revealed or the address opened. */
    std::function<void (const Outcome&)> onComplete;
    /** Message thread: when set and false, the download's messages do nothing at all (no browser, no
        file manager), e.g. once the dialog that started it has closed. */
    std::function<bool()> isStillWanted;
};

/** The file name from Content-Disposition (filename*= first, then filename=), else the last path
    segment of the effective, then of the given address when it has a ".", else "download.bin";
    always passed through sanitiseFileName. */
juce::String downloadFileName (const HttpTransport::Headers& headers, const juce::String& effectiveUrl,
                               const juce::String& givenUrl);

/** The text after the last "/" or "\", without control characters and <>:"|?*, leading dots and
    trailing blanks, at most 200 bytes (the extension kept); "download.bin" when nothing is left. */
juce::String sanitiseFileName (const juce::String& name);

/** folder/name, or stem + "_(N)" + extension for the first N = 1, 2... whose name is free. */
juce::File chooseTargetFile (const juce::File& folder, const juce::String& name);

/** The address to download after the probe: an https Location resolved against the probe address,
    or the probe address itself when the answer was no redirect. Empty when the Location is not https. */
juce::String resolveLocation (const juce::String& probeUrl, const juce::String& location);

/** Runs a whole download into the folder on the calling thread (a worker); a body of more than maxBytes
    fails. */
Outcome run (const juce::String& url, const juce::File& folder, const Progress& onProgress,
             const HttpTransport::CancelCheck& cancelled, juce::int64 maxBytes = maxInstallerBytes);

/** Reveals a downloaded file whose parent is its Downloads folder; otherwise opens the address in the
    browser when it is a safe https address. Message thread. */
void present (const Outcome& outcome, const juce::String& url);

/** Starts a download of the address into the Downloads folder. Every outcome, including a thread that
    cannot start or a missing home folder, arrives as a (failed) completion; returns false in those two
    cases. */
bool start (const juce::String& url, Callbacks callbacks);
} // namespace UpdateDownload
