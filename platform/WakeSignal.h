#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>

#if defined(__linux__)
#include <climits>
#include <ctime>
#include <linux/futex.h>
#include <sys/syscall.h>
#include <unistd.h>
#else
#include <semaphore>
#endif

/**
    A wake-up for one resting thread. post never blocks, never allocates and takes no lock: an
    atomic exchange, plus on Linux one futex wake when the thread is asleep in wait. A post made
    while nobody waits is kept, so the next wait returns at once; any number of posts before a
    wait count as one.

    Threads: post from any thread, the audio thread included; wait on the one resting thread.
*/
class WakeSignal
{
public:
    WakeSignal() = default;
    WakeSignal (const WakeSignal&) = delete;
    WakeSignal& operator= (const WakeSignal&) = delete;

    void post() noexcept
    {
#if defined(__linux__)
        if (state.exchange (posted, std::memory_order_acq_rel) == sleeping)
            syscall (SYS_futex, reinterpret_cast<std::uint32_t*> (&state), FUTEX_WAKE_PRIVATE, 1, nullptr, nullptr, 0);
#else
        if (state.exchange (posted, std::memory_order_acq_rel) != posted)
            semaphore.release();
#endif
    }

    /** Waits for a post, at most timeoutMs when that is 0 or more; true when a post ended the wait. */
    bool wait (int timeoutMs = -1) noexcept
    {
#if defined(__linux__)
        const auto deadline =
            std::chrono::steady_clock::now() + std::chrono::milliseconds (timeoutMs < 0 ? 0 : timeoutMs);

        for (;;)
        {
            auto current = state.load (std::memory_order_acquire);

            if (current == posted)
            {
                if (state.compare_exchange_strong (current, idle, std::memory_order_acq_rel))
                    return true;
                continue;
            }

            if (current == idle && ! state.compare_exchange_strong (current, sleeping, std::memory_order_acq_rel))
                continue;

            timespec relative {};
            if (timeoutMs >= 0)
            {
                const auto left = deadline - std::chrono::steady_clock::now();
                if (left <= std::chrono::steady_clock::duration::zero())
                {
                    auto expected = sleeping;
                    if (state.compare_exchange_strong (expected, idle, std::memory_order_acq_rel))
                        return false;
                    continue; // a post arrived meanwhile
                }
                const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds> (left).count();
                relative.tv_sec = (time_t) (ns / 1000000000);
                relative.tv_nsec = (long) (ns % 1000000000);
            }

            syscall (SYS_futex, reinterpret_cast<std::uint32_t*> (&state), FUTEX_WAIT_PRIVATE, (std::uint32_t) sleeping,
                     timeoutMs >= 0 ? &relative : nullptr, nullptr, 0);
        }
#else
        const auto taken = timeoutMs < 0 ? (semaphore.acquire(), true)
                                         : semaphore.try_acquire_for (std::chrono::milliseconds (timeoutMs));
        if (taken)
            state.store (idle, std::memory_order_release);
        return taken;
#endif
    }

    /** True while a post waits to be taken by the next wait. */
    bool isPosted() const noexcept { return state.load (std::memory_order_acquire) == posted; }

private:
    static constexpr std::uint32_t idle = 0, posted = 1, sleeping = 2;
    std::atomic<std::uint32_t> state { idle };
    static_assert (sizeof (std::atomic<std::uint32_t>) == sizeof (std::uint32_t));

#if ! defined(__linux__)
    std::counting_semaphore<1> semaphore { 0 };
#endif
};
