// The re-enterable mutex and its scope guard.

#include "AAX_CMutex.h"
#include "AAX_StLock_Guard.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

// Lock answers true when it acquires the mutex and false when the calling thread already holds it.
// The nested Lock adds no count, so one Unlock frees the mutex.
TEST(Mutex, NestedLockOnTheHoldingThreadPassesWithoutCounting)
{
    AAX_CMutex mutex;
    EXPECT_TRUE(mutex.Lock());
    EXPECT_FALSE(mutex.Lock()) << "the holder passes at once";
    mutex.Unlock();

    // One Unlock released it: another thread acquires it.
    bool acquired = false;
    // The second thread proves the release: its Lock answers true, which it could not do while
    // this thread still held the mutex.
    std::thread(
        [&]
        {
            acquired = mutex.Lock();
            mutex.Unlock();
        })
        .join();
    EXPECT_TRUE(acquired);
}

// An Unlock from a thread that does not hold the mutex leaves the holder unchanged, so the holding
// thread's next Lock still answers false.
TEST(Mutex, UnlockFromAnotherThreadDoesNothing)
{
    AAX_CMutex mutex;
    ASSERT_TRUE(mutex.Lock());
    std::thread([&] { mutex.Unlock(); }).join();
    EXPECT_FALSE(mutex.Lock()) << "this thread still holds it";
    mutex.Unlock();
    mutex.Unlock(); // not held any more: nothing happens
    EXPECT_TRUE(mutex.Lock());
    mutex.Unlock();
}

// The inner guard's Lock answers false, so its destruction must not unlock. Only the outer guard,
// which acquired the mutex, releases it.
TEST(Mutex, InnerGuardOnTheSameThreadLeavesTheMutexHeld)
{
    AAX_CMutex mutex;
    {
        AAX_StLock_Guard outer(mutex);
        {
            AAX_StLock_Guard inner(mutex);
        }
        EXPECT_FALSE(mutex.Lock()) << "the inner guard released nothing";
    }
    EXPECT_TRUE(mutex.Lock()) << "the outer guard released it";
    mutex.Unlock();
}

// Four threads each increment 2000 times under an outer and a nested guard. The total is 4 × 2000
// = 8000 only if no increment is lost, so the nested guard must not end the outer guard's hold
// early.
TEST(ConcurrentMutex, GuardsExcludeOtherThreads)
{
    AAX_CMutex mutex;
    int64_t counter = 0;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back(
            [&]
            {
                for (int i = 0; i < 2000; ++i)
                {
                    AAX_StLock_Guard guard(mutex);
                    AAX_StLock_Guard nested(mutex);
                    ++counter;
                }
            });
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(counter, 8000);
}
