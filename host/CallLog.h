#pragma once
// The host's record of the calls the plug-in made on host objects.

#include <mutex>
#include <string>
#include <vector>

namespace corvale::host
{

struct Call
{
    std::string name;              // "<Object>.<Operation>", e.g. "HostServices.Trace"
    std::vector<std::string> args; // arguments as text, in order
};

// Thread-safe: host objects may be called from any thread.
class CallLog
{
public:
    void add(std::string name, std::vector<std::string> args = {});
    std::vector<Call> all() const;
    // The calls of one name, in order.
    std::vector<Call> named(const std::string& name) const;
    size_t count(const std::string& name) const;
    void clear();

private:
    mutable std::mutex mMutex;
    std::vector<Call> mCalls;
};

} // namespace corvale::host
