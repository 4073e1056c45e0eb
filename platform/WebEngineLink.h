#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <functional>
#include <thread>
#include <vector>

/**
    The pipes between a web view and the browser engine that JUCE runs in a child process on Linux
    ("--juce-gtkwebkitfork-child"). The engine first writes its window id (an unsigned long), then both
    sides exchange messages: the JSON text's length in bytes (a size_t, native order) followed by the
    text {"cmd": ..., "params": ...}.
*/
namespace platform::webengine
{
/** One message as the engine reads it; params is left out when void. */
juce::MemoryBlock encodeMessage (const juce::String& command, const juce::var& params);

/** Writes one message, waiting at most timeoutMs for room when the descriptor is non-blocking and the pipe
    is full. False when the pipe is broken (no SIGPIPE is raised), stays full or the descriptor is bad. */
bool writeMessage (int fd, const juce::String& command, const juce::var& params, int timeoutMs = 1000);

/** Puts the messages back together from pieces of the stream, however it is cut. */
class MessageParser
{
public:
    explicit MessageParser (bool startsWithWindowId = false);

    /** The engine's window id, first in its stream. */
    std::function<void (unsigned long)> onWindow;
    /** Each complete message; texts that are no JSON are skipped. */
    std::function<void (const juce::String& command, const juce::var& params)> onMessage;

    /** Takes the next bytes; false once the stream is damaged (a length beyond maxMessageBytes), after which
        nothing more is taken. */
    bool feed (const void* data, size_t size);

    static constexpr size_t maxMessageBytes = (size_t) 64 << 20;

private:
    enum class Part
    {
        window,
        length,
        text
    };

    size_t partSize() const noexcept;
    bool finishPart();

    Part part;
    size_t textSize = 0;
    std::vector<char> pending;
    bool damaged = false;
};

/**
    A thread that reads a pipe into a parser: it sleeps in poll until the pipe has data, ends or stop is
    called, so an idle reader costs nothing. The parser's callbacks and onEnded run on that thread.
*/
class PipeReader
{
public:
    /** Starts reading the descriptor (made non-blocking; it stays the caller's to close). onEnded is called
        once when the other end closes, the pipe fails or the stream is damaged; not after stop. */
    PipeReader (int fd, MessageParser parser, std::function<void()> onEnded);
    ~PipeReader();

    /** Wakes the thread and waits for it to finish; returns promptly whatever the other end does. Not from
        the reader's own callbacks. */
    void stop();

    /** True once the stream has ended (see onEnded). */
    bool hasEnded() const noexcept { return ended.load(); }

    /** The reader thread's name, as /proc shows it. */
    static constexpr const char* threadName = "WebViewReader";

private:
    void run();

    int fd;
    int wake[2] { -1, -1 };
    MessageParser parser;
    std::function<void()> onEnded;
    std::atomic<bool> ended { false };
    std::thread thread;
};
} // namespace platform::webengine
