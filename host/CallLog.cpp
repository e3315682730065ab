/*
 * Keeps the calls made on host objects in the order they were added, behind one mutex, so adds and
 * reads from different threads never see a half-written entry. Every read returns a fresh vector,
 * so a caller may keep it after later adds or a clear.
 */
#include "CallLog.h"

#include <algorithm>

namespace corvale::host
{

void CallLog::add(std::string name, std::vector<std::string> args)
{
    const std::lock_guard<std::mutex> lock(mMutex);
    mCalls.push_back({std::move(name), std::move(args)});
}

std::vector<Call> CallLog::all() const
{
    const std::lock_guard<std::mutex> lock(mMutex);
    return mCalls;
}

std::vector<Call> CallLog::named(const std::string& name) const
{
    const std::lock_guard<std::mutex> lock(mMutex);
    std::vector<Call> result;
    // Filters under the same lock as add, so the result keeps the original call order.
    std::copy_if(mCalls.begin(), mCalls.end(), std::back_inserter(result),
                 [&](const Call& call) { return call.name == name; });
    return result;
}

size_t CallLog::count(const std::string& name) const
{
    const std::lock_guard<std::mutex> lock(mMutex);
    return static_cast<size_t>(
        std::count_if(mCalls.begin(), mCalls.end(), [&](const Call& call) { return call.name == name; }));
}

void CallLog::clear()
{
    const std::lock_guard<std::mutex> lock(mMutex);
    mCalls.clear();
}

} // namespace corvale::host
