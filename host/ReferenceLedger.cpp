/*
 * Keeps one entry per host object's address, each a name, a signed reference count and a permanent
 * flag, in a map that one mutex guards, so each method sees and changes it as a whole. enter
 * starts an object's entry, changed adds to its count, leave drops it, and the queries sum or list
 * over the entries present at that moment.
 */
#include "ReferenceLedger.h"

namespace corvale::host
{

void ReferenceLedger::enter(const void* object, std::string name)
{
    const std::lock_guard<std::mutex> lock(mMutex);
    // Entering an address already present replaces its entry, so a reused address starts again at
    // 0 and not permanent.
    mEntries[object] = Entry{std::move(name), 0, false};
}

void ReferenceLedger::leave(const void* object)
{
    const std::lock_guard<std::mutex> lock(mMutex);
    // The object's count goes with it: references still held when it leaves no longer count in any
    // sum.
    mEntries.erase(object);
}

void ReferenceLedger::changed(const void* object, int32_t delta)
{
    const std::lock_guard<std::mutex> lock(mMutex);
    const auto it = mEntries.find(object);
    // A change for an object never entered, or already left, is dropped.
    if (it != mEntries.end())
        it->second.references += delta;
}

void ReferenceLedger::setPermanent(const void* object)
{
    const std::lock_guard<std::mutex> lock(mMutex);
    const auto it = mEntries.find(object);
    if (it != mEntries.end())
        it->second.permanent = true;
}

int64_t ReferenceLedger::outstandingReferences() const
{
    const std::lock_guard<std::mutex> lock(mMutex);
    int64_t sum = 0;
    for (const auto& entry : mEntries)
        sum += entry.second.references;
    return sum;
}

int64_t ReferenceLedger::references(const std::string& name) const
{
    const std::lock_guard<std::mutex> lock(mMutex);
    int64_t sum = 0;
    for (const auto& entry : mEntries)
        if (entry.second.name == name)
            sum += entry.second.references;
    return sum;
}

size_t ReferenceLedger::liveObjects() const
{
    const std::lock_guard<std::mutex> lock(mMutex);
    size_t live = 0;
    for (const auto& entry : mEntries)
        live += entry.second.permanent ? 0 : 1;
    return live;
}

std::string ReferenceLedger::report() const
{
    const std::lock_guard<std::mutex> lock(mMutex);
    std::string text;
    for (const auto& entry : mEntries)
        if (entry.second.references != 0 || !entry.second.permanent)
            text += entry.second.name + " " + std::to_string(entry.second.references) + "\n";
    return text;
}

} // namespace corvale::host
