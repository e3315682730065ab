#pragma once
// Holds an AAX_CMutex for a scope. A guard whose Lock answered false (the
// thread already held the mutex) releases nothing, so the outermost guard
// on a thread releases the mutex.

#include "AAX_CMutex.h"

class AAX_StLock_Guard
{
public:
    explicit AAX_StLock_Guard(AAX_CMutex& iMutex) : mMutex(&iMutex), mLocked(iMutex.Lock()) {}
    ~AAX_StLock_Guard()
    {
        if (mLocked)
            mMutex->Unlock();
    }
    AAX_StLock_Guard(const AAX_StLock_Guard&) = delete;
    AAX_StLock_Guard& operator=(const AAX_StLock_Guard&) = delete;

private:
    AAX_CMutex* mMutex;
    bool mLocked;
};
