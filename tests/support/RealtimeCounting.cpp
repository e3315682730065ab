/*
 * Counts heap allocations, frees and mutex locks, but only those made by threads that have armed
 * counting. Each hook checks a thread-local flag that CountingScope sets and clears, then forwards
 * the call unchanged. The three totals are shared atomics: resetRealtimeCounts zeroes them and
 * realtimeCounts reads them. One build catches the program's calls through the linker's
 * __wrap_/__real_ pairs. The other defines malloc and its kin outright and forwards them to
 * glibc's __libc_ entry points. Operator new and delete allocate through rawAllocate and rawFree,
 * which skip the malloc hooks, so each call is counted once.
 */
#include "RealtimeCounting.h"

#include <pthread.h>

#include <atomic>
#include <cerrno>
#include <cstddef>
#include <new>

namespace
{
// Thread-local, so calls made by threads that never armed counting pass through without being
// counted.
thread_local bool countingArmed = false;
// Updated with relaxed order, because only the totals are read, never an ordering between them.
std::atomic<int64_t> countedAllocations{0};
std::atomic<int64_t> countedFrees{0};
std::atomic<int64_t> countedLocks{0};

void noteAllocation() noexcept
{
    if (countingArmed)
        countedAllocations.fetch_add(1, std::memory_order_relaxed);
}

void noteFree(void* p) noexcept
{
    // Freeing null does nothing, so it is not counted, and counted frees keep matching real
    // blocks.
    if (countingArmed && p != nullptr)
        countedFrees.fetch_add(1, std::memory_order_relaxed);
}

void noteLock() noexcept
{
    if (countingArmed)
        countedLocks.fetch_add(1, std::memory_order_relaxed);
}
} // namespace

namespace corvale::test
{

void resetRealtimeCounts() noexcept
{
    // Resetting does not disarm anything, so a thread still inside a CountingScope goes on
    // counting from zero.
    countedAllocations = 0;
    countedFrees = 0;
    countedLocks = 0;
}

RealtimeCounts realtimeCounts() noexcept
{
    // Each counter is loaded on its own, so the three values are not one snapshot while armed
    // threads still run.
    return {countedAllocations.load(), countedFrees.load(), countedLocks.load()};
}

CountingScope::CountingScope() noexcept
{
    countingArmed = true;
}

CountingScope::~CountingScope()
{
    // The flag is a plain bool, so ending a nested scope disarms the thread even though an outer
    // scope is still alive.
    countingArmed = false;
}

} // namespace corvale::test

#if CORVALE_COUNT_BY_WRAPPING
// The link renames the program's calls to __wrap_*; __real_* are the
// originals (the sanitizer's).
extern "C"
{
    void* __real_malloc(std::size_t);
    void* __real_calloc(std::size_t, std::size_t);
    void* __real_realloc(void*, std::size_t);
    void __real_free(void*);
    int __real_pthread_mutex_lock(pthread_mutex_t*);

    void* __wrap_malloc(std::size_t size)
    {
        noteAllocation();
        return __real_malloc(size);
    }
    void* __wrap_calloc(std::size_t count, std::size_t size)
    {
        noteAllocation();
        return __real_calloc(count, size);
    }
    void* __wrap_realloc(void* p, std::size_t size)
    {
        // Every realloc counts as one allocation, whatever its size, and never as a free.
        noteAllocation();
        return __real_realloc(p, size);
    }
    void __wrap_free(void* p)
    {
        noteFree(p);
        __real_free(p);
    }
    int __wrap_pthread_mutex_lock(pthread_mutex_t* mutex)
    {
        noteLock();
        return __real_pthread_mutex_lock(mutex);
    }
}

namespace
{
void* rawAllocate(std::size_t size) noexcept
{
    return __real_malloc(size);
}
void rawFree(void* p) noexcept
{
    __real_free(p);
}
} // namespace

bool corvale::test::countsLoadedLibraries() noexcept
{
    return false;
}
#else
// Defined here, these take the place of the C library's for the program and
// every library it loads; they count and hand on to the C library's own
// entry points.
extern "C"
{
    void* __libc_malloc(std::size_t);
    void* __libc_calloc(std::size_t, std::size_t);
    void* __libc_realloc(void*, std::size_t);
    void* __libc_memalign(std::size_t, std::size_t);
    void __libc_free(void*);
    // Binds this name to glibc's own __pthread_mutex_lock, so forwarding does not loop back into
    // this file's pthread_mutex_lock; the .symver below pins which versioned symbol it binds to.
    int libcMutexLock(pthread_mutex_t*) __asm__("__pthread_mutex_lock");
}
__asm__(".symver __pthread_mutex_lock,__pthread_mutex_lock@GLIBC_2.2.5");

extern "C"
{
    void* malloc(std::size_t size) noexcept
    {
        noteAllocation();
        return __libc_malloc(size);
    }
    void* calloc(std::size_t count, std::size_t size) noexcept
    {
        noteAllocation();
        return __libc_calloc(count, size);
    }
    void* realloc(void* p, std::size_t size) noexcept
    {
        noteAllocation();
        return __libc_realloc(p, size);
    }
    // The aligned forms, which the aligned operator new uses.
    void* aligned_alloc(std::size_t alignment, std::size_t size) noexcept
    {
        noteAllocation();
        return __libc_memalign(alignment, size);
    }
    void* memalign(std::size_t alignment, std::size_t size) noexcept
    {
        noteAllocation();
        return __libc_memalign(alignment, size);
    }
    int posix_memalign(void** p, std::size_t alignment, std::size_t size) noexcept
    {
        // With 8-byte pointers, an alignment of 24 is a multiple of 8, but 24 & 23 is 16, so it is
        // not a power of two: the call returns EINVAL and nothing is counted.
        if (alignment % sizeof(void*) != 0 || (alignment & (alignment - 1)) != 0)
            return EINVAL;
        noteAllocation();
        void* const block = __libc_memalign(alignment, size);
        if (block == nullptr)
            return ENOMEM;
        *p = block;
        return 0;
    }
    void free(void* p) noexcept
    {
        noteFree(p);
        __libc_free(p);
    }
    int pthread_mutex_lock(pthread_mutex_t* mutex) noexcept
    {
        noteLock();
        return libcMutexLock(mutex);
    }
}

namespace
{
void* rawAllocate(std::size_t size) noexcept
{
    return __libc_malloc(size);
}
void rawFree(void* p) noexcept
{
    __libc_free(p);
}
} // namespace

bool corvale::test::countsLoadedLibraries() noexcept
{
    return true;
}
#endif

void* operator new(std::size_t size)
{
    noteAllocation();
    // A request for zero bytes becomes one, so new still returns a non-null block. It calls
    // rawAllocate, not malloc, so the malloc hook does not count it a second time.
    if (void* p = rawAllocate(size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size)
{
    // The array forms forward to the scalar ones, so each call is counted exactly once.
    return operator new(size);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    noteAllocation();
    return rawAllocate(size == 0 ? 1 : size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept
{
    return operator new(size, std::nothrow);
}
void operator delete(void* p) noexcept
{
    noteFree(p);
    rawFree(p);
}
void operator delete[](void* p) noexcept
{
    operator delete(p);
}
void operator delete(void* p, std::size_t) noexcept
{
    // The size is dropped because the raw free does not need it.
    operator delete(p);
}
void operator delete[](void* p, std::size_t) noexcept
{
    operator delete(p);
}
