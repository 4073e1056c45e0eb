/*
 * Exercises the link that carries commands to and from the web view engine as bytes on a pipe: an
 * optional raw window id, then messages made of a native size_t length and a JSON text. The parser
 * tests feed byte blocks straight into a MessageParser, while the reader and writer tests put a
 * real pipe in between. Collected gathers what the callbacks deliver and locks, because a
 * PipeReader calls them from its own thread. The waits are bounded, so a reader or writer that
 * hangs is reported as a failure instead of stalling the run.
 */
#include "platform/WebEngineLink.h"
#include "AwaitCondition.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <future>
#include <mutex>
#include <unistd.h>

namespace webenginelinktest
{
using platform::webengine::encodeMessage;
using platform::webengine::MessageParser;
using platform::webengine::PipeReader;
using platform::webengine::writeMessage;

struct Received
{
    juce::String command;
    juce::var params;
};

/** What a parser or reader delivered, from any thread. */
struct Collected
{
    // The callbacks hold a pointer to this object, so it must outlive the parser and whichever
    // reader takes the parser over. The tests declare Collected before the reader for that reason,
    // since locals are destroyed in reverse order.
    MessageParser makeParser (bool startsWithWindowId = false)
    {
        MessageParser parser (startsWithWindowId);
        parser.onWindow = [this] (unsigned long id)
        {
            const std::scoped_lock lock (mutex);
            windows.push_back (id);
        };
        parser.onMessage = [this] (const juce::String& command, const juce::var& params)
        {
            const std::scoped_lock lock (mutex);
            messages.push_back ({ command, params });
        };
        return parser;
    }

    // Tests poll this while the reader's thread may be appending, so the size is read under the
    // same lock as the push.
    size_t numMessages()
    {
        const std::scoped_lock lock (mutex);
        return messages.size();
    }

    std::mutex mutex;
    std::vector<unsigned long> windows;
    std::vector<Received> messages;
};

struct Pipe
{
    // EXPECT is used because gtest's ASSERT macros return from the function, which a constructor
    // does not allow.
    Pipe() { EXPECT_EQ (pipe (ends), 0); }
    ~Pipe()
    {
        closeReadEnd();
        closeWriteEnd();
    }
    // Swapping in -1 makes a second call do nothing. A test may close an end early and the
    // destructor then tries again; without the swap it could close an unrelated descriptor that
    // had been given the same number.
    void closeReadEnd()
    {
        if (ends[0] >= 0)
            close (std::exchange (ends[0], -1));
    }
    void closeWriteEnd()
    {
        if (ends[1] >= 0)
            close (std::exchange (ends[1], -1));
    }
    int ends[2] { -1, -1 };
};

juce::var object (std::initializer_list<std::pair<const char*, juce::var>> properties)
{
    juce::DynamicObject::Ptr result = new juce::DynamicObject();
    for (const auto& [name, value] : properties)
        result->setProperty (name, value);
    return juce::var (result.get());
}

void append (juce::MemoryBlock& stream, const juce::MemoryBlock& more)
{
    stream.append (more.getData(), more.getSize());
}

juce::var sampleAddress()
{
    // The two bytes c3 bc are one UTF-8 character and the quotes need escaping in JSON, so a
    // length counted in characters, or a text left unescaped, would not read back equal.
    return object ({ { "url", juce::String::fromUTF8 ("file:///tmp/M\xc3\xbc \"x\".html") } });
}

/** The window id, then three messages as the view and the engine send them. */
juce::MemoryBlock sampleStream()
{
    juce::MemoryBlock stream;
    // The id goes in as raw native bytes with no length before it, which is why parsers for this
    // stream are made with startsWithWindowId set.
    const unsigned long window = 0x4000e1;
    stream.append (&window, sizeof (window));
    append (stream, encodeMessage ("goToURL", sampleAddress()));
    // The id is above 4294967295, the largest unsigned 32-bit value, so narrowing it to 32 bits
    // anywhere on the way would change it.
    append (stream, encodeMessage ("decision",
                                   object ({ { "decision_id", (juce::int64) 94296961970928 }, { "allow", false } })));
    append (stream, encodeMessage ("quit", {}));
    return stream;
}

void expectSampleMessages (const Collected& collected)
{
    // The counts are asserted because the lines below index into the vectors. No lock is taken
    // here, so call this only when no other thread is delivering.
    ASSERT_EQ (collected.windows.size(), 1u);
    EXPECT_EQ (collected.windows[0], 0x4000e1u);
    ASSERT_EQ (collected.messages.size(), 3u);
    EXPECT_EQ (collected.messages[0].command, "goToURL");
    EXPECT_EQ (collected.messages[0].params["url"].toString(), sampleAddress()["url"].toString());
    EXPECT_EQ (collected.messages[1].command, "decision");
    EXPECT_EQ ((juce::int64) collected.messages[1].params["decision_id"], (juce::int64) 94296961970928);
    EXPECT_FALSE ((bool) collected.messages[1].params["allow"]);
    EXPECT_EQ (collected.messages[2].command, "quit");
    EXPECT_TRUE (collected.messages[2].params.isVoid());
}

/** The state letter of the named thread of this process ('S' sleeping, 'R' running); 0 when there is none. */
char threadState (const juce::String& name)
{
    for (const auto& task : juce::File ("/proc/self/task").findChildFiles (juce::File::findDirectories, false))
    {
        // The kernel ends comm with a newline, hence the trim, and keeps at most 15 characters of
        // a thread name, so a longer name would not match.
        if (task.getChildFile ("comm").loadFileAsString().trim() != name)
            continue;
        const auto stat = task.getChildFile ("stat").loadFileAsString(); // "tid (name) state ..."
        // A thread name may itself contain spaces or brackets, so the last bracket is the reliable
        // mark. In "42 (web) S 1" it is at index 7 and the state at index 9. If the thread ends
        // before stat is read, the text is empty, the index is -1 and the result is 0.
        const auto close = stat.lastIndexOfChar (')');
        return close > 0 ? (char) stat[close + 2] : 0;
    }
    return 0;
}

/** Runs the call on another thread; false when it has not returned within the limit (it then stays behind). */
bool returnsWithin (std::function<void()> call, std::chrono::seconds limit = std::chrono::seconds (20))
{
    // The promise is shared with the thread because after a timeout this function returns while
    // the call may still be running. The thread is detached for the same reason: joining it would
    // wait for the very hang being tested.
    auto done = std::make_shared<std::promise<void>>();
    auto future = done->get_future();
    std::thread (
        [call = std::move (call), done]
        {
            call();
            done->set_value();
        })
        .detach();
    return future.wait_for (limit) == std::future_status::ready;
}
} // namespace webenginelinktest

using namespace webenginelinktest;

TEST (WebEngineLink, MessagesReadBackWholeHoweverTheStreamIsCut)
{
    const auto stream = sampleStream();
    // With 8-byte sizes, pieces of 1 and 3 cut inside the id and the lengths, 8 ends exactly after
    // the id and again after the first length, and 9 takes the id plus one byte of that length.
    // The last size hands over the stream in one call, so a single feed must deliver several
    // messages.
    for (const size_t piece :
         { (size_t) 1, (size_t) 3, sizeof (size_t), sizeof (size_t) + 1, (size_t) 61, stream.getSize() })
    {
        SCOPED_TRACE ("pieces of " + std::to_string (piece) + " bytes");
        Collected collected;
        auto parser = collected.makeParser (true);
        for (size_t at = 0; at < stream.getSize(); at += piece)
            ASSERT_TRUE (parser.feed (static_cast<const char*> (stream.getData()) + at,
                                      juce::jmin (piece, stream.getSize() - at)));
        expectSampleMessages (collected);
    }
}

// The engine writes its JSON spread over lines; a text that is no JSON is skipped and the stream goes on.
TEST (WebEngineLink, ReadsTheEnginesOwnLayoutAndSkipsTextsThatAreNoJson)
{
    juce::MemoryBlock stream;
    for (const auto* text :
         { "{\r\n  \"cmd\": \"pageFinishedLoading\",\r\n  \"params\": {\r\n    \"url\": \"about:blank\"\r\n  }\r\n}",
           "not json", "{\"cmd\": \"windowCloseRequest\"}" })
    {
        // Framed by hand, since encodeMessage would write its own layout. The length excludes the
        // terminating zero: "not json" counts 8 bytes, and stepping over exactly those leads to
        // the next length.
        const auto size = std::strlen (text);
        stream.append (&size, sizeof (size));
        stream.append (text, size);
    }

    Collected collected;
    auto parser = collected.makeParser();
    EXPECT_TRUE (parser.feed (stream.getData(), stream.getSize()));
    ASSERT_EQ (collected.messages.size(), 2u);
    EXPECT_EQ (collected.messages[0].command, "pageFinishedLoading");
    EXPECT_EQ (collected.messages[0].params["url"].toString(), "about:blank");
    EXPECT_EQ (collected.messages[1].command, "windowCloseRequest");
}

TEST (WebEngineLink, ALengthBeyondTheLimitDamagesTheStream)
{
    // One above the limit is the smallest length that must be refused. After it the parser cannot
    // tell where the next message starts, so the valid message behind it must not be delivered
    // either.
    const auto size = MessageParser::maxMessageBytes + 1;
    juce::MemoryBlock stream (&size, sizeof (size));
    append (stream, encodeMessage ("stop", {}));

    Collected collected;
    auto parser = collected.makeParser();
    EXPECT_FALSE (parser.feed (stream.getData(), stream.getSize()));
    const auto more = encodeMessage ("stop", {});
    EXPECT_FALSE (parser.feed (more.getData(), more.getSize())) << "nothing is taken after the damage";
    EXPECT_TRUE (collected.messages.empty());
}

// Whole messages arrive in order on the reader's thread; a writer that goes, after whole messages or in the
// middle of one, ends the reader cleanly.
TEST (WebEngineLink, AReaderDeliversWhatArrivesAndEndsWhenTheWriterGoes)
{
    const auto stream = sampleStream();
    // Both cut cases start from the end of the first message: 3 bytes more stop inside the second
    // length, while a full length and 5 bytes more stop inside its text. Either way only one
    // message is whole.
    const auto firstMessageEnd = sizeof (unsigned long) + encodeMessage ("goToURL", sampleAddress()).getSize();
    const struct
    {
        const char* name;
        size_t bytes;
        size_t messages;
    } cases[] { { "after every message", stream.getSize(), 3 },
                { "inside a length", firstMessageEnd + 3, 1 },
                { "inside a text", firstMessageEnd + sizeof (size_t) + 5, 1 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        Pipe pipe;
        Collected collected;
        std::atomic<int> endings { 0 };
        PipeReader reader (pipe.ends[0], collected.makeParser (true), [&endings] { ++endings; });

        ASSERT_EQ (write (pipe.ends[1], stream.getData(), c.bytes), (ssize_t) c.bytes);
        // Waiting for the messages before closing the write end ensures that hasEnded is checked
        // while the writer is still there.
        ASSERT_TRUE (testsupport::awaitCondition ([&] { return collected.numMessages() == c.messages; }));
        EXPECT_FALSE (reader.hasEnded());

        pipe.closeWriteEnd();
        ASSERT_TRUE (testsupport::awaitCondition ([&] { return reader.hasEnded(); }));
        EXPECT_TRUE (returnsWithin ([&reader] { reader.stop(); }));
        // Counted after stop, so a second ending reported late would show up too.
        EXPECT_EQ (endings.load(), 1);
        EXPECT_EQ (collected.numMessages(), c.messages);
    }
}

TEST (WebEngineLink, AnIdleReaderSleepsInPollAndStopsAtOnce)
{
    Pipe pipe;
    Collected collected;
    bool ended = false;
    auto reader = std::make_unique<PipeReader> (pipe.ends[0], collected.makeParser(), [&ended] { ended = true; });
    // The thread is looked up by name, so this waits until it has started and named itself; before
    // that its state would read as 0.
    ASSERT_TRUE (testsupport::awaitCondition ([] { return threadState (PipeReader::threadName) != 0; }));

    // A reader that polled without waiting would be found running.
    for (int i = 0; i < 20; ++i)
    {
        EXPECT_EQ (threadState (PipeReader::threadName), 'S');
        std::this_thread::sleep_for (std::chrono::milliseconds (10));
    }

    EXPECT_TRUE (returnsWithin ([&reader] { reader->stop(); }));
    EXPECT_EQ (threadState (PipeReader::threadName), 0) << "the thread has gone";
    EXPECT_FALSE (ended) << "stopping is no end of the stream";
    EXPECT_FALSE (reader->hasEnded());
    // Destroys a reader that has already been stopped, which must work as well.
    reader.reset();
}

TEST (WebEngineLink, WritingToABrokenPipeFailsWithoutASignal)
{
    Pipe pipe;
    pipe.closeReadEnd();
    EXPECT_FALSE (writeMessage (pipe.ends[1], "goBack", {})); // SIGPIPE would end the test program
    EXPECT_FALSE (writeMessage (-1, "goBack", {}));

    // A SIGPIPE that was merely blocked during the write would stay pending and strike once
    // unblocked. sigpending covers the calling thread, so this check has to run on the thread that
    // wrote.
    sigset_t pending;
    sigpending (&pending);
    EXPECT_EQ (sigismember (&pending, SIGPIPE), 0) << "no signal is left pending";
}

TEST (WebEngineLink, WritingToAFullPipeGivesUpAfterItsWait)
{
    Pipe pipe;
    // On a blocking descriptor a write to the full pipe would sleep in the kernel, out of reach of
    // the wait passed to writeMessage.
    fcntl (pipe.ends[1], F_SETFL, fcntl (pipe.ends[1], F_GETFL) | O_NONBLOCK);
    const auto url = object ({ { "url", juce::String::repeatedString ("x", 1000) } });

    int written = 0;
    EXPECT_TRUE (returnsWithin (
        [&]
        {
            // Stops at the first refused message, which is not counted. 10000 messages of over
            // 1000 bytes make more than 10 MB, far beyond a Linux pipe's usual 64 KiB, so the
            // count limit is reached only if writes wrongly succeed.
            while (written < 10000 && writeMessage (pipe.ends[1], "goToURL", url, 20))
                ++written;
        }));
    EXPECT_GT (written, 0);
    EXPECT_LT (written, 10000) << "a pipe that nobody reads fills up";

    // What was written reads back whole.
    Collected collected;
    auto parser = collected.makeParser();
    char buffer[4096];
    // The write end is still open, so a blocking read would wait forever once the pipe is drained;
    // this way it returns -1 and ends the loop.
    fcntl (pipe.ends[0], F_SETFL, fcntl (pipe.ends[0], F_GETFL) | O_NONBLOCK);
    for (ssize_t got; (got = read (pipe.ends[0], buffer, sizeof (buffer))) > 0;)
        ASSERT_TRUE (parser.feed (buffer, (size_t) got));
    EXPECT_EQ ((int) collected.messages.size(), written);
}
