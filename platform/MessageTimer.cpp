#include "platform/MessageTimer.h"

#include <juce_events/juce_events.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

#if defined(__linux__)
#include <ctime>
#include <sys/eventfd.h>
#include <sys/timerfd.h>
#include <unistd.h>
#else
#include <map>
#endif

namespace platform
{
namespace
{
constexpr std::int64_t nsPerMs = 1'000'000;
} // namespace

#if defined(__linux__)
namespace
{
std::int64_t monotonicNs() noexcept
{
    timespec now {};
    clock_gettime (CLOCK_MONOTONIC, &now);
    return (std::int64_t) now.tv_sec * 1'000'000'000 + now.tv_nsec;
}

// Ticks due this close to the one that woke the thread run in the same wake.
constexpr std::int64_t sameWakeNs = nsPerMs / 2;
// As the framework's timers: a wake's callbacks stop after this long, and the rest run in the next wake.
constexpr std::int64_t longestWakeNs = 100 * nsPerMs;
// A window's frame interval as measured from its blanks is kept within these (a 30 to 240 Hz display).
constexpr std::int64_t shortestFrameNs = 4 * nsPerMs, longestFrameNs = 34 * nsPerMs;
constexpr std::int64_t firstFrameGuessNs = 10 * nsPerMs;
// While blanks run the ticks, the kernel timer looks this long after the earliest tick whether they still come.
constexpr std::int64_t frameWatchNs = 100 * nsPerMs;

std::mutex queueLock;
} // namespace

class MessageTimerQueue;

/** One window's vertical blanks, watched for the queue; the blanks come on the framework's timer for the window,
    which runs whatever else the window does. Message thread. */
class FrameSource final : public juce::ComponentPeer::VBlankListener
{
public:
    FrameSource (juce::ComponentPeer& watched, MessageTimerQueue& owner)
        : peer (&watched), peerId (watched.getUniqueID()), queue (owner)
    {
        watched.addVBlankListener (this);
    }

    ~FrameSource() override
    {
        if (isAlive())
            peer->removeVBlankListener (this);
    }

    /** False once the window is gone (a later window at the same address has another id). */
    bool isAlive() const noexcept { return juce::ComponentPeer::isValidPeer (peer) && peer->getUniqueID() == peerId; }

    bool watches (const juce::ComponentPeer& other) const noexcept
    {
        return peer == &other && peerId == other.getUniqueID();
    }

    void onVBlank() override;

    std::int64_t lastNs = 0, intervalNs = firstFrameGuessNs;

private:
    juce::ComponentPeer* peer;
    juce::uint32 peerId;
    MessageTimerQueue& queue;

    JUCE_DECLARE_NON_COPYABLE (FrameSource)
};

/**
    The started timers and the kernel timer set to the earliest tick. Lives while the message manager does.

    While windows are open their blanks run the ticks: a blank runs, in the wake that follows it at once, every
    tick due before the middle of the window's next frame. So the views' ticks share the wakes that the windows'
    blanks take anyway, a tick comes at most half a frame early or late, and a timer's ticks keep their period on
    average (the next is due a period after the one due, never more than once a wake). The kernel timer then only
    looks, 100 ms after the earliest tick, whether the blanks still come; with no window, or once they stop, it runs
    each tick.
*/
class MessageTimerQueue final : private juce::DeletedAtShutdown
{
public:
    static void start (MessageTimer& timer, std::int64_t periodNs)
    {
        MessageTimerQueue* made = nullptr;
        bool parked = false;
        {
            const std::lock_guard lock (queueLock);
            timer.periodMs.store ((int) (periodNs / nsPerMs), std::memory_order_relaxed);
            timer.periodNs = periodNs;
            timer.dueNs = monotonicNs() + periodNs;
            if (instance == nullptr && juce::MessageManager::existsAndIsCurrentThread())
                made = instance = new MessageTimerQueue();
            if (instance == nullptr)
            {
                // Started before the queue exists and off the message thread: it waits for the queue.
                auto& waitingTimers = waiting();
                if (std::find (waitingTimers.begin(), waitingTimers.end(), &timer) == waitingTimers.end())
                    waitingTimers.push_back (&timer);
                parked = true;
            }
            else
            {
                instance->enqueue (timer);
                instance->armFor (timer.dueNs);
            }
        }
        if (made != nullptr)
            made->watchDescriptor();
        else if (parked && juce::MessageManager::getInstanceWithoutCreating() != nullptr)
            juce::MessageManager::callAsync (adoptWaiting);
    }

    /** A blank of a watched window at nowNs. Message thread. */
    void frameAt (FrameSource& source, std::int64_t nowNs)
    {
        if (frameWake < 0)
            return;
        if (source.lastNs != 0)
            source.intervalNs +=
                (std::clamp (nowNs - source.lastNs, shortestFrameNs, longestFrameNs) - source.intervalNs) / 4;
        source.lastNs = nowNs;

        const std::lock_guard lock (queueLock);
        lastFrameNs = nowNs;
        frameIntervalNs = source.intervalNs;
        if (timers.empty())
            return;
        const auto untilNs = nowNs + source.intervalNs / 2;
        if (! watchingFrames)
            watchFrames();
        if (earliestDue() <= untilNs)
        {
            // Readable at once: the loop runs it right after this blank's other work, before it sleeps.
            runUntilNs = std::max (runUntilNs, untilNs);
            if (! std::exchange (frameWakePending, true))
            {
                const std::uint64_t one = 1;
                [[maybe_unused]] const auto written = write (frameWake, &one, sizeof (one));
            }
        }
    }

    static void stop (MessageTimer& timer)
    {
        const std::lock_guard lock (queueLock);
        timer.periodMs.store (0, std::memory_order_relaxed);
        if (instance != nullptr && timer.queued)
            instance->dequeue (timer);
        auto& parked = waiting();
        parked.erase (std::remove (parked.begin(), parked.end(), &timer), parked.end());
        timer.queued = false;
    }

private:
    MessageTimerQueue()
    {
        descriptor = timerfd_create (CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC);
        frameWake = eventfd (0, EFD_NONBLOCK | EFD_CLOEXEC);
        adoptWaitingLocked();
    }

    ~MessageTimerQueue() override
    {
        frameSources.clear();
        {
            const std::lock_guard lock (queueLock);
            for (auto* timer : timers)
                timer->queued = false;
            instance = nullptr;
        }
        // Outside the lock: a plug-in's host is told of the change to the watched descriptors.
        for (const auto fd : { descriptor, frameWake })
            if (fd >= 0)
            {
                juce::LinuxEventLoop::unregisterFdCallback (fd);
                close (fd);
            }
    }

    /** Has the message loop watch the kernel timer and the blanks' wake. Message thread, outside the lock (as
        above). */
    void watchDescriptor()
    {
        if (descriptor >= 0)
            juce::LinuxEventLoop::registerFdCallback (descriptor, [this] (int fd) { runDue (fd); });
        if (frameWake >= 0)
            juce::LinuxEventLoop::registerFdCallback (frameWake, [this] (int fd) { runDue (fd); });
    }

    static void adoptWaiting()
    {
        MessageTimerQueue* made = nullptr;
        {
            const std::lock_guard lock (queueLock);
            if (instance == nullptr && juce::MessageManager::existsAndIsCurrentThread())
                made = instance = new MessageTimerQueue();
            else if (instance != nullptr)
                instance->adoptWaitingLocked();
        }
        if (made != nullptr)
            made->watchDescriptor();
    }

    static std::vector<MessageTimer*>& waiting()
    {
        static std::vector<MessageTimer*> parked;
        return parked;
    }

    void adoptWaitingLocked()
    {
        for (auto* timer : waiting())
            if (timer->isTimerRunning())
            {
                enqueue (*timer);
                armFor (timer->dueNs);
            }
        waiting().clear();
    }

    void enqueue (MessageTimer& timer)
    {
        if (! timer.queued)
        {
            timers.push_back (&timer);
            timer.queued = true;
        }
    }

    void dequeue (MessageTimer& timer)
    {
        timers.erase (std::remove (timers.begin(), timers.end(), &timer), timers.end());
    }

    /** Sets the kernel timer to dueNs if nothing earlier is set. A tick moved later keeps the earlier setting,
        whose wake then runs what is due and sets the next. */
    void armFor (std::int64_t dueNs)
    {
        if (descriptor < 0 || watchingFrames || (armedNs != 0 && armedNs <= dueNs))
            return;
        setKernelTimer (dueNs);
    }

    /** The kernel timer set to look, 100 ms after the earliest tick, whether the blanks have run it. */
    void watchFrames()
    {
        if (descriptor < 0 || frameWake < 0 || timers.empty())
            return;
        setKernelTimer (std::max (earliestDue(), monotonicNs()) + frameWatchNs);
        watchingFrames = true;
    }

    bool framesRunning (std::int64_t nowNs) const noexcept
    {
        return lastFrameNs != 0 && nowNs - lastFrameNs < 4 * frameIntervalNs;
    }

    std::int64_t earliestDue() const
    {
        return (*std::min_element (timers.begin(), timers.end(), [] (auto* a, auto* b) { return a->dueNs < b->dueNs; }))
            ->dueNs;
    }

    /** Starts watching new windows' blanks and forgets closed ones. Message thread, outside the lock. */
    void watchWindows()
    {
        frameSources.erase (std::remove_if (frameSources.begin(), frameSources.end(),
                                            [] (const auto& source) { return ! source->isAlive(); }),
                            frameSources.end());
        for (int i = juce::ComponentPeer::getNumPeers(); --i >= 0;)
            if (auto* peer = juce::ComponentPeer::getPeer (i))
                if (std::none_of (frameSources.begin(), frameSources.end(),
                                  [peer] (const auto& source) { return source->watches (*peer); }))
                    frameSources.push_back (std::make_unique<FrameSource> (*peer, *this));
    }

    void stopKernelTimer()
    {
        if (descriptor < 0 || (armedNs == 0 && ! watchingFrames))
            return;
        const itimerspec never {};
        timerfd_settime (descriptor, 0, &never, nullptr);
        watchingFrames = false;
        armedNs = 0;
    }

    void setKernelTimer (std::int64_t dueNs)
    {
        watchingFrames = false;
        itimerspec when {};
        const auto at = std::max<std::int64_t> (dueNs, 1);
        when.it_value.tv_sec = (time_t) (at / 1'000'000'000);
        when.it_value.tv_nsec = (long) (at % 1'000'000'000);
        timerfd_settime (descriptor, TFD_TIMER_ABSTIME, &when, nullptr);
        armedNs = at;
    }

    void runDue (int fd)
    {
        std::uint64_t count = 0;
        [[maybe_unused]] const auto bytes = read (fd, &count, sizeof (count));
        watchWindows();

        std::unique_lock lock (queueLock);
        if (fd == frameWake)
            frameWakePending = false;
        else
            armedNs = 0;
        const auto wakeNs = monotonicNs();
        const auto untilNs = std::max (wakeNs + sameWakeNs, std::exchange (runUntilNs, 0));
        for (;;)
        {
            MessageTimer* next = nullptr;
            for (auto* timer : timers)
                if (timer->dueNs <= untilNs && (next == nullptr || timer->dueNs < next->dueNs))
                    next = timer;
            if (next == nullptr)
                break;

            // A period after the tick that was due; late by a period or more, a period from now (none made up);
            // in any case after this wake.
            const auto periodNs = next->periodNs;
            auto dueNs = next->dueNs + periodNs;
            if (dueNs <= wakeNs)
                dueNs = wakeNs + periodNs;
            next->dueNs = std::max (dueNs, untilNs + 1);
            lock.unlock();
            JUCE_TRY
            {
                next->timerCallback(); // may delete next
            }
            JUCE_CATCH_EXCEPTION
            lock.lock();
            if (instance != this)
                return; // the message manager went away in the callback
            if (monotonicNs() - wakeNs > longestWakeNs)
                break;
        }

        if (timers.empty())
            stopKernelTimer();
        else if (! framesRunning (monotonicNs()))
            setKernelTimer (earliestDue());
        else if (fd == descriptor || ! watchingFrames)
            watchFrames(); // the blanks run on: look again later
    }

    static inline MessageTimerQueue* instance = nullptr;
    int descriptor = -1, frameWake = -1;
    std::int64_t armedNs = 0;
    bool watchingFrames = false, frameWakePending = false;
    std::vector<MessageTimer*> timers;
    // Blanks: message thread only, but for these (under the lock).
    std::vector<std::unique_ptr<FrameSource>> frameSources;
    std::int64_t lastFrameNs = 0, frameIntervalNs = firstFrameGuessNs, runUntilNs = 0;
};

void FrameSource::onVBlank() { queue.frameAt (*this, monotonicNs()); }

#else

/** Elsewhere each timer is a juce::Timer. */
class MessageTimerQueue
{
public:
    static void start (MessageTimer& timer, std::int64_t periodNs)
    {
        const auto periodMs = (int) (periodNs / nsPerMs);
        timer.periodMs.store (periodMs, std::memory_order_relaxed);
        const std::lock_guard lock (mapLock());
        auto& inner = timers()[&timer];
        if (inner == nullptr)
            inner = std::make_unique<Forwarder> (timer);
        inner->startTimer (periodMs);
    }

    static void stop (MessageTimer& timer)
    {
        timer.periodMs.store (0, std::memory_order_relaxed);
        const std::lock_guard lock (mapLock());
        timers().erase (&timer);
    }

private:
    struct Forwarder final : juce::Timer
    {
        explicit Forwarder (MessageTimer& t) : owner (t) {}
        void timerCallback() override { owner.timerCallback(); }
        MessageTimer& owner;
    };
    static std::mutex& mapLock()
    {
        static std::mutex lock;
        return lock;
    }
    static std::map<MessageTimer*, std::unique_ptr<Forwarder>>& timers()
    {
        static std::map<MessageTimer*, std::unique_ptr<Forwarder>> all;
        return all;
    }
};

#endif

MessageTimer::~MessageTimer() { stopTimer(); }

void MessageTimer::startTimer (int intervalMilliseconds) noexcept
{
    MessageTimerQueue::start (*this, std::max (1, intervalMilliseconds) * nsPerMs);
}

void MessageTimer::startTimerAtRate (double ticksPerSecond) noexcept
{
    if (ticksPerSecond > 0.0)
        MessageTimerQueue::start (*this, std::max (nsPerMs, (std::int64_t) std::llround (1.0e9 / ticksPerSecond)));
    else
        stopTimer();
}

void MessageTimer::startTimerHz (int timerFrequencyHz) noexcept
{
    if (timerFrequencyHz > 0)
        startTimer (1000 / timerFrequencyHz);
    else
        stopTimer();
}

void MessageTimer::stopTimer() noexcept { MessageTimerQueue::stop (*this); }
} // namespace platform
