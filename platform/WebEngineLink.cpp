/*
 * Carries messages over pipes to and from a child process, each as a byte length followed by JSON
 * text. Outgoing ones are encoded whole and written in a loop that copes with partial writes and
 * full pipes. Incoming bytes go from the reader thread's poll loop into the parser, which gathers
 * one part at a time and fires its callbacks on that thread. A second pipe lets stop break the
 * poll, and stop must come before the caller closes the descriptor being read.
 */
#include "platform/WebEngineLink.h"

#if JUCE_LINUX

#include <cerrno>
#include <csignal>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <unistd.h>

namespace platform::webengine
{
namespace
{
/** Keeps SIGPIPE from this thread while it lives; one raised by a write to a broken pipe is taken away. */
class NoPipeSignal
{
public:
    NoPipeSignal()
    {
        sigemptyset (&pipeSignal);
        sigaddset (&pipeSignal, SIGPIPE);
        sigset_t pending;
        sigpending (&pending);
        // Standard signals don't queue, so a SIGPIPE that was already pending can't be told from a
        // new one and is left pending.
        wasPending = sigismember (&pending, SIGPIPE) == 1;
        pthread_sigmask (SIG_BLOCK, &pipeSignal, &previous);
    }

    ~NoPipeSignal()
    {
        // The signal is taken while still blocked; unblocking first would deliver it, which by
        // default ends the process. The zero timeout makes this a check, not a wait.
        if (brokePipe && ! wasPending)
        {
            const timespec none {};
            while (sigtimedwait (&pipeSignal, nullptr, &none) < 0 && errno == EINTR)
            {
            }
        }
        pthread_sigmask (SIG_SETMASK, &previous, nullptr);
    }

    bool brokePipe = false;

private:
    sigset_t pipeSignal {}, previous {};
    bool wasPending = false;
};

const juce::Identifier& commandId()
{
    static const juce::Identifier id ("cmd");
    return id;
}

const juce::Identifier& paramsId()
{
    static const juce::Identifier id ("params");
    return id;
}
} // namespace

juce::MemoryBlock encodeMessage (const juce::String& command, const juce::var& params)
{
    juce::DynamicObject::Ptr object = new juce::DynamicObject();
    object->setProperty (commandId(), command);
    if (! params.isVoid())
        object->setProperty (paramsId(), params);

    const auto json = juce::JSON::toString (juce::var (object.get()), true);
    const auto size = json.getNumBytesAsUTF8();
    // A JSON text of 20 bytes gives a block of 28 where size_t has 8 bytes; no terminator is sent.
    juce::MemoryBlock block (sizeof (size_t) + size);
    block.copyFrom (&size, 0, sizeof (size_t));
    block.copyFrom (json.toRawUTF8(), sizeof (size_t), size);
    return block;
}

bool writeMessage (int fd, const juce::String& command, const juce::var& params, int timeoutMs)
{
    if (fd < 0)
        return false;

    const auto block = encodeMessage (command, params);
    const auto* data = static_cast<const char*> (block.getData());
    size_t written = 0;
    const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) juce::jmax (0, timeoutMs);
    NoPipeSignal noSignal;

    while (written < block.getSize())
    {
        const auto result = write (fd, data + written, block.getSize() - written);
        if (result > 0)
        {
            written += (size_t) result;
            continue;
        }
        if (result < 0 && errno == EINTR)
            continue;
        if (result < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
        {
            const auto now = juce::Time::getMillisecondCounter();
            if (now >= deadline)
                return false;
            pollfd room { fd, POLLOUT, 0 };
            poll (&room, 1, (int) (deadline - now));
            continue;
        }
        noSignal.brokePipe = result < 0 && errno == EPIPE;
        return false;
    }
    return true;
}

//==============================================================================
MessageParser::MessageParser (bool startsWithWindowId) : part (startsWithWindowId ? Part::window : Part::length) {}

size_t MessageParser::partSize() const noexcept
{
    switch (part)
    {
        case Part::window: return sizeof (unsigned long);
        case Part::length: return sizeof (size_t);
        case Part::text: break;
    }
    return textSize;
}

bool MessageParser::feed (const void* data, size_t size)
{
    const auto* bytes = static_cast<const char*> (data);
    while (! damaged && size > 0)
    {
        // Takes no more than the current part lacks. With an 8-byte size_t, 10 bytes holding the
        // length 5 and two text bytes need two passes; the next three bytes complete the text.
        const auto taken = juce::jmin (size, partSize() - pending.size());
        pending.insert (pending.end(), bytes, bytes + taken);
        bytes += taken;
        size -= taken;
        if (pending.size() == partSize() && ! finishPart())
            damaged = true;
    }
    return ! damaged;
}

bool MessageParser::finishPart()
{
    // Empties pending before a callback runs, so the next part starts from nothing.
    const auto finished = std::exchange (pending, {});
    switch (part)
    {
        case Part::window:
        {
            unsigned long window = 0;
            std::memcpy (&window, finished.data(), sizeof (window));
            part = Part::length;
            if (onWindow != nullptr)
                onWindow (window);
            return true;
        }
        case Part::length:
            std::memcpy (&textSize, finished.data(), sizeof (textSize));
            // Refused before any text is gathered, so a wild length can't make pending grow, and
            // the size cast to int below fits.
            if (textSize > maxMessageBytes)
                return false;
            // An empty text is passed over here, which keeps partSize above 0 and lets each pass
            // of feed take at least one byte.
            part = textSize > 0 ? Part::text : Part::length;
            return true;
        case Part::text: break;
    }

    part = Part::length;
    const auto object = juce::JSON::fromString (juce::String::fromUTF8 (finished.data(), (int) finished.size()));
    if (! object.isVoid() && onMessage != nullptr)
        onMessage (object.getProperty (commandId(), {}).toString(), object.getProperty (paramsId(), {}));
    return true;
}

//==============================================================================
PipeReader::PipeReader (int fdToRead, MessageParser parserToUse, std::function<void()> onEndedToUse)
    : fd (fdToRead), parser (std::move (parserToUse)), onEnded (std::move (onEndedToUse))
{
    // run reads until EAGAIN; a blocking read would hang there, out of reach of stop.
    if (fd >= 0)
        fcntl (fd, F_SETFL, fcntl (fd, F_GETFL) | O_NONBLOCK);
    if (fd < 0 || pipe2 (wake, O_CLOEXEC | O_NONBLOCK) != 0)
    {
        // No thread starts in this case: hasEnded is true at once and onEnded is not called.
        ended = true;
        return;
    }
    thread = std::thread ([this] { run(); });
}

PipeReader::~PipeReader()
{
    stop();
    for (auto end : wake)
        if (end >= 0)
            close (end);
}

void PipeReader::stop()
{
    // Never started or already joined, so a second stop, as from the destructor, does nothing.
    if (! thread.joinable())
        return;

    const char byte = 0;
    while (write (wake[1], &byte, 1) < 0 && errno == EINTR)
    {
    }
    thread.join();
}

void PipeReader::run()
{
    pthread_setname_np (pthread_self(), threadName);

    pollfd watched[2] { { wake[0], POLLIN, 0 }, { fd, POLLIN, 0 } };
    char buffer[4096];

    for (;;)
    {
        if (poll (watched, 2, -1) < 0)
        {
            if (errno == EINTR)
                continue;
            break;
        }
        // Checked before the data, so a stop seen here wins and leaves without setting ended or
        // calling onEnded.
        if (watched[0].revents != 0)
            return;
        if (watched[1].revents == 0)
            continue;

        for (;;)
        {
            const auto result = read (fd, buffer, sizeof (buffer));
            const auto error = result < 0 ? errno : 0;
            // error stays 0 at the end of the stream and when the parser refuses the bytes, so
            // both fall through to the ending below.
            if (result > 0 ? parser.feed (buffer, (size_t) result) : error == EINTR)
                continue;
            if (error == EAGAIN || error == EWOULDBLOCK)
                break;

            ended = true; // closed, failed or damaged
            if (onEnded != nullptr)
                onEnded();
            return;
        }
    }

    // Reached only when poll itself fails.
    ended = true;
    if (onEnded != nullptr)
        onEnded();
}
} // namespace platform::webengine

#endif
