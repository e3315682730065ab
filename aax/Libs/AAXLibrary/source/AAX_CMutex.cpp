/*
 * Provides a non-recursive lock that records its owning thread. Lock refuses a thread that already
 * holds the lock, and Unlock ignores any thread that is not the owner.
 */
#include "AAX_CMutex.h"

#include <new>

// A failed allocation leaves mRecord null, so Lock then answers false and Unlock does nothing.
AAX_CMutex::AAX_CMutex() : mRecord(new (std::nothrow) Record) {}

AAX_CMutex::~AAX_CMutex() = default;

bool AAX_CMutex::Lock()
{
    if (!mRecord)
        return false;
    const std::thread::id self = std::this_thread::get_id();
    // A second Lock from the owning thread answers false instead of deadlocking.
    if (mRecord->owner.load() == self)
        return false;
    mRecord->mutex.lock();
    mRecord->owner.store(self);
    return true;
}

void AAX_CMutex::Unlock()
{
    if (!mRecord || mRecord->owner.load() != std::this_thread::get_id())
        return;
    mRecord->owner.store(std::thread::id());
    mRecord->mutex.unlock();
}
