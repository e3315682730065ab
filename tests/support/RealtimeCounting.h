#pragma once
// Counts the heap and lock calls of the threads that arm it: what the
// realtime tests check the audio thread against.
//
// Linked into a test program, RealtimeCounting.cpp replaces the global
// operator new and delete, and sees malloc, calloc, realloc, free and
// pthread_mutex_lock: in plain builds by defining them in the program, so
// that libraries loaded at run time (a plug-in) are counted too; under a
// sanitizer, which owns those functions, through the link's --wrap, so only
// the program's own calls and its operator new are seen. Such a program
// needs its own test executable.

#include <cstdint>

namespace corvale::test
{

struct RealtimeCounts
{
    int64_t allocations = 0;
    int64_t frees = 0;
    int64_t locks = 0;
};

// Sets the counts to zero.
void resetRealtimeCounts() noexcept;
// The counts since the last reset, of every armed thread.
RealtimeCounts realtimeCounts() noexcept;
// Whether calls in libraries loaded at run time are counted too.
bool countsLoadedLibraries() noexcept;

// Counts what the calling thread does while it lives.
class CountingScope
{
public:
    CountingScope() noexcept;
    ~CountingScope();
    CountingScope(const CountingScope&) = delete;
    CountingScope& operator=(const CountingScope&) = delete;
};

} // namespace corvale::test
