#pragma once
// A mutex that the thread holding it may enter again without blocking: a
// nested Lock on that thread answers false and counts nothing, and only the
// Lock that answered true is to be paired with an Unlock. Unlock from a
// thread that does not hold the mutex does nothing. When the mutex cannot
// be created, Lock answers false and nothing is excluded.

#include <atomic>
#include <memory>
#include <mutex>
#include <thread>

class AAX_CMutex
{
public:
    AAX_CMutex();
    ~AAX_CMutex();
    AAX_CMutex(const AAX_CMutex&) = delete;
    AAX_CMutex& operator=(const AAX_CMutex&) = delete;

    // True when this call acquired the mutex; false when the calling thread
    // already holds it (or there is no mutex). Waits without time limit.
    bool Lock();
    void Unlock();

private:
    struct Record
    {
        // The thread that holds the mutex, or no thread. Other threads read
        // it without holding the mutex, so it is atomic.
        std::atomic<std::thread::id> owner{};
        std::mutex mutex;
    };
    std::unique_ptr<Record> mRecord;
};
