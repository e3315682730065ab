#pragma once
// The host's ledger of references that the plug-in holds on host objects.
// Every host object enters itself while it exists; at the end of a session
// (and of every test) the outstanding references must be back to zero.

#include <cstdint>
#include <map>
#include <mutex>
#include <string>

namespace corvale::host
{

class ReferenceLedger
{
public:
    void enter(const void* object, std::string name);
    void leave(const void* object);
    void changed(const void* object, int32_t delta);

    // Sum of the reference counts of every host object.
    int64_t outstandingReferences() const;
    // Sum of the reference counts of the host objects with this name.
    int64_t references(const std::string& name) const;
    // Host objects that exist, not counting the host's own (the host unknown).
    size_t liveObjects() const;
    // One line per object with references or alive: "name refs".
    std::string report() const;

    void setPermanent(const void* object);

private:
    struct Entry
    {
        std::string name;
        int64_t references = 0;
        bool permanent = false;
    };
    mutable std::mutex mMutex;
    std::map<const void*, Entry> mEntries;
};

} // namespace corvale::host
