/*
 * Stands in for the C library's allocation, mutex and wait functions, recording a call and then
 * passing it on to the real one. The note functions test a thread-local flag, raise a counter and
 * store the call stack; on a thread that is not counting they return at once. The record is
 * thread-local too, so no locking is needed. beginCounting resets it and endCounting hands it out.
 * Sanitizer builds use allocation hooks in place of the allocator functions.
 */
#include "RealtimeProbe.h"

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <dlfcn.h>
#include <execinfo.h>
#include <pthread.h>
#include <semaphore.h>
#include <time.h>
#include <unistd.h>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define ORVALENT_PROBE_USES_SANITIZER_HOOKS 1
// The sanitizer runtimes' allocation hooks (GCC installs the runtime without this header).
extern "C" int __sanitizer_install_malloc_and_free_hooks (void (*mallocHook) (const volatile void*, size_t),
                                                          void (*freeHook) (const volatile void*));
#else
#define ORVALENT_PROBE_USES_SANITIZER_HOOKS 0
#endif

namespace
{
// The counting state of each thread: plain thread-locals, so that reading them never allocates.
__attribute__ ((tls_model ("initial-exec"))) thread_local bool counting = false;
// The initial-exec model reads the variable at a fixed offset from the thread pointer, without the
// runtime lookup call that could allocate and so re-enter malloc.
__attribute__ ((tls_model ("initial-exec"))) thread_local realtimeprobe::Counts counts;

// The first stack walk loads the unwinder, which allocates: it happens here, before any test counts.
[[maybe_unused]] const int unwinderLoaded = []
{
    void* frames[2];
    return backtrace (frames, 2);
}();

/** Keeps an event with the calling stack; counting pauses meanwhile, so the walk itself is not counted. */
void keepEvent (realtimeprobe::Event::Kind kind, size_t bytes, const void* mutex) noexcept
{
    // The caller has already raised its counter, so totals stay exact when the list is full. After
    // 70 events the counters add up to 70 while numEvents stays 64, and keptEveryEvent returns
    // false.
    if (counts.numEvents == counts.events.size())
        return;

    counting = false;
    auto& event = counts.events[counts.numEvents++];
    event.kind = kind;
    event.bytes = bytes;
    event.mutex = mutex;
    // The innermost frames are the probe's own and use up part of the maxFrames entries.
    event.numFrames = backtrace (event.frames.data(), (int) event.frames.size());
    // Callers get here only while counting is on, so setting it to true restores their state.
    counting = true;
}

void noteAllocation (size_t bytes) noexcept
{
    if (! counting)
        return;

    ++counts.allocations;
    keepEvent (realtimeprobe::Event::Kind::allocation, bytes, nullptr);
}

void noteFree (const void* pointer) noexcept
{
    // Freeing a null pointer does nothing, so it is not an event.
    if (! counting || pointer == nullptr)
        return;

    ++counts.frees;
    keepEvent (realtimeprobe::Event::Kind::free, 0, nullptr);
}

void noteMutex (const void* mutex) noexcept
{
    if (! counting)
        return;

    ++counts.mutexAcquisitions;
    // Locking one mutex three times gives three acquisitions but one entry here. Once the list is
    // full, further new mutexes are counted but not listed.
    if (! counts.tookMutex (mutex) && counts.numMutexes < counts.mutexes.size())
        counts.mutexes[counts.numMutexes++] = mutex;
    keepEvent (realtimeprobe::Event::Kind::mutex, 0, mutex);
}

// Called before the real function, so a call that returns at once, such as sem_wait on a positive
// semaphore, counts as well.
void noteWait() noexcept
{
    if (! counting)
        return;

    ++counts.waits;
    keepEvent (realtimeprobe::Event::Kind::wait, 0, nullptr);
}

/** The next definition of a C function after this program's own, looked up on first use (without a
    static guard, which could itself take a lock). */
template <typename Function>
Function next (std::atomic<Function>& slot, const char* name) noexcept
{
    // Two threads may both find the slot empty; they look up the same function and store the same
    // address, so the race does no harm.
    auto function = slot.load (std::memory_order_acquire);
    if (function == nullptr)
    {
        // RTLD_NEXT skips the definition in this program; finding that one would make the wrapper
        // call itself without end.
        function = reinterpret_cast<Function> (dlsym (RTLD_NEXT, name));
        slot.store (function, std::memory_order_release);
    }
    return function;
}
} // namespace

namespace realtimeprobe
{
void beginCounting() noexcept
{
    // Only the lengths are reset, so old entries remain in the arrays; readers must stop at
    // numEvents and numMutexes.
    counts.allocations = counts.frees = counts.mutexAcquisitions = counts.waits = 0;
    counts.numEvents = counts.numMutexes = 0;
    counting = true;
}

// The reference is to the calling thread's own record, which its next beginCounting resets. Copy
// it to keep the results of several rounds.
const Counts& endCounting() noexcept
{
    counting = false;
    return counts;
}
} // namespace realtimeprobe

//==============================================================================
// The allocator.
#if ORVALENT_PROBE_USES_SANITIZER_HOOKS

namespace
{
void onSanitizerMalloc (const volatile void*, size_t size) { noteAllocation (size); }
void onSanitizerFree (const volatile void* pointer) { noteFree (const_cast<const void*> (pointer)); }

// Runs during static initialisation, which puts the hooks in place before the tests run.
const int hooksInstalled = __sanitizer_install_malloc_and_free_hooks (onSanitizerMalloc, onSanitizerFree);
} // namespace

#else

// glibc's own entry points: every interposed function hands the request on to them, so all memory still
// comes from and goes back to the one allocator.
extern "C"
{
    void* __libc_malloc (size_t);
    void* __libc_calloc (size_t, size_t);
    void* __libc_realloc (void*, size_t);
    void __libc_free (void*);
    void* __libc_memalign (size_t, size_t);
    void* __libc_valloc (size_t);
    void* __libc_pvalloc (size_t);

    void* malloc (size_t size)
    {
        noteAllocation (size);
        return __libc_malloc (size);
    }

    void* calloc (size_t count, size_t size)
    {
        // The product serves only as the recorded size. The two factors are passed on separately,
        // so glibc makes its own overflow check.
        noteAllocation (count * size);
        return __libc_calloc (count, size);
    }

    void* realloc (void* pointer, size_t size)
    {
        // A realloc is one allocation event, even when it shrinks the block; giving back the old
        // block is not recorded as a free.
        noteAllocation (size);
        return __libc_realloc (pointer, size);
    }

    void free (void* pointer)
    {
        noteFree (pointer);
        __libc_free (pointer);
    }

    void* memalign (size_t alignment, size_t size)
    {
        noteAllocation (size);
        return __libc_memalign (alignment, size);
    }

    void* aligned_alloc (size_t alignment, size_t size)
    {
        noteAllocation (size);
        return __libc_memalign (alignment, size);
    }

    int posix_memalign (void** result, size_t alignment, size_t size)
    {
        // The alignment must be a multiple of the pointer size and a power of two. With 8-byte
        // pointers, 16 passes, 12 fails the first test and 24 the second (24 & 23 is 16). A
        // refused request allocates nothing and is not counted.
        if (alignment % sizeof (void*) != 0 || (alignment & (alignment - 1)) != 0)
            return EINVAL;
        noteAllocation (size);
        *result = __libc_memalign (alignment, size);
        // Errors come back as the return value. A null result for size 0 is a success, which POSIX
        // permits.
        return *result != nullptr || size == 0 ? 0 : ENOMEM;
    }

    void* valloc (size_t size)
    {
        noteAllocation (size);
        return __libc_valloc (size);
    }

    void* pvalloc (size_t size)
    {
        noteAllocation (size);
        return __libc_pvalloc (size);
    }
}

#endif

//==============================================================================
// Mutexes and waits.
extern "C"
{
    int pthread_mutex_lock (pthread_mutex_t* mutex)
    {
        // The constant initialiser is applied at load time, so this local static needs no guard.
        // The wrappers below follow the same pattern, each with a slot of its own signature.
        static std::atomic<int (*) (pthread_mutex_t*)> real { nullptr };
        noteMutex (mutex);
        return next (real, "pthread_mutex_lock") (mutex);
    }

    int pthread_mutex_trylock (pthread_mutex_t* mutex)
    {
        static std::atomic<int (*) (pthread_mutex_t*)> real { nullptr };
        // Noted before the attempt, so a trylock that finds the mutex busy is counted too.
        noteMutex (mutex);
        return next (real, "pthread_mutex_trylock") (mutex);
    }

    int pthread_cond_wait (pthread_cond_t* condition, pthread_mutex_t* mutex)
    {
        static std::atomic<int (*) (pthread_cond_t*, pthread_mutex_t*)> real { nullptr };
        // Recorded as a wait only; the mutex passed along adds no acquisition of its own.
        noteWait();
        return next (real, "pthread_cond_wait") (condition, mutex);
    }

    int pthread_cond_timedwait (pthread_cond_t* condition, pthread_mutex_t* mutex, const struct timespec* time)
    {
        static std::atomic<int (*) (pthread_cond_t*, pthread_mutex_t*, const struct timespec*)> real { nullptr };
        noteWait();
        return next (real, "pthread_cond_timedwait") (condition, mutex, time);
    }

    int pthread_cond_clockwait (pthread_cond_t* condition, pthread_mutex_t* mutex, clockid_t clock,
                                const struct timespec* time)
    {
        static std::atomic<int (*) (pthread_cond_t*, pthread_mutex_t*, clockid_t, const struct timespec*)> real {
            nullptr
        };
        // The C++ library may use this call for steady-clock timeouts, which would then bypass
        // pthread_cond_timedwait.
        noteWait();
        return next (real, "pthread_cond_clockwait") (condition, mutex, clock, time);
    }

    int sem_wait (sem_t* semaphore)
    {
        static std::atomic<int (*) (sem_t*)> real { nullptr };
        noteWait();
        return next (real, "sem_wait") (semaphore);
    }

    int sem_timedwait (sem_t* semaphore, const struct timespec* time)
    {
        static std::atomic<int (*) (sem_t*, const struct timespec*)> real { nullptr };
        noteWait();
        return next (real, "sem_timedwait") (semaphore, time);
    }

    int nanosleep (const struct timespec* duration, struct timespec* remaining)
    {
        static std::atomic<int (*) (const struct timespec*, struct timespec*)> real { nullptr };
        noteWait();
        return next (real, "nanosleep") (duration, remaining);
    }

    int clock_nanosleep (clockid_t clock, int flags, const struct timespec* time, struct timespec* remaining)
    {
        static std::atomic<int (*) (clockid_t, int, const struct timespec*, struct timespec*)> real { nullptr };
        noteWait();
        return next (real, "clock_nanosleep") (clock, flags, time, remaining);
    }

    int usleep (useconds_t microseconds)
    {
        static std::atomic<int (*) (useconds_t)> real { nullptr };
        // Calls between glibc's own functions do not come back through the wrappers here, so
        // usleep needs its own and counts once.
        noteWait();
        return next (real, "usleep") (microseconds);
    }
}
