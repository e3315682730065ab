#pragma once
// The host stand-in: what an AAX host offers a plug-in library, as real
// reference-counted ACF objects. Every interface version can be switched off,
// results and query answers can be scripted, calls are logged, and a ledger
// keeps the references that the plug-in holds on host objects.

#include "CallLog.h"
#include "ReferenceLedger.h"

#include "acfunknown.h"

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>

namespace corvale::host
{

// Registry notation of an id: {XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}.
std::string idToString(const acfIID& id);

class Host
{
public:
    // A scripted answer to QueryInterface for one id, on every host object:
    // the result, and whether the interface is delivered (when the object has it).
    struct QueryScript
    {
        ACFRESULT result;
        bool deliver;
    };
    // Makes a new host object of a class, with no reference yet.
    using Creator = std::function<IACFUnknown*(Host&)>;

    // Answer of CreateComponent for a class the host does not make.
    static constexpr ACFRESULT kClassNotAvailable = static_cast<ACFRESULT>(0x80040111u);

    Host();
    ~Host();
    Host(const Host&) = delete;
    Host& operator=(const Host&) = delete;

    // The host unknown handed to the plug-in; it also answers the component factory.
    IACFUnknown* unknown() noexcept;

    CallLog& log() noexcept { return mLog; }
    const CallLog& log() const noexcept { return mLog; }
    ReferenceLedger& ledger() noexcept { return mLedger; }
    const ReferenceLedger& ledger() const noexcept { return mLedger; }

    // Interface versions: a switched-off id is answered by no host object.
    void setInterfaceEnabled(const acfIID& iid, bool enabled);
    bool interfaceEnabled(const acfIID& iid) const;

    void scriptQuery(const acfIID& iid, QueryScript script);
    void clearQueryScript(const acfIID& iid);
    std::optional<QueryScript> queryScript(const acfIID& iid) const;

    // Scripted results of named calls ("HostServices.Trace", ...).
    void scriptResult(const std::string& call, int32_t result);
    void clearResultScript(const std::string& call);
    int32_t result(const std::string& call, int32_t normal) const;

    // Classes the component factory makes; a switched-off class is not made.
    void registerClass(const acfCLSID& clsid, std::string name, Creator creator);
    template <class T>
    void registerClass(const acfCLSID& clsid, std::string name)
    {
        registerClass(clsid, std::move(name), [](Host& host) { return (new T(host))->asUnknown(); });
    }
    void setClassEnabled(const acfCLSID& clsid, bool enabled);

    // Further interfaces of the host unknown (description host, definition,
    // ...): ids the host unknown does not answer itself are asked of this
    // object, which the host keeps until it is destroyed.
    void setUnknownExtension(std::shared_ptr<IACFUnknown> extension);
    IACFUnknown* unknownExtension() const;

    // The component factory's work: make an object of clsid and deliver its
    // interface iid with one reference.
    ACFRESULT createComponent(const acfCLSID& clsid, IACFUnknown* outer, const acfIID& iid, void** out);

private:
    using Key = std::array<uint8_t, sizeof(acfIID)>;
    static Key keyOf(const acfIID& id) noexcept;

    struct HostClass
    {
        std::string name;
        Creator creator;
        bool enabled = true;
    };

    CallLog mLog;
    ReferenceLedger mLedger;
    mutable std::mutex mMutex;
    std::set<Key> mDisabledInterfaces;
    std::map<Key, QueryScript> mQueryScripts;
    std::map<std::string, int32_t> mResultScripts;
    std::map<Key, HostClass> mClasses;

    class HostUnknown;
    std::unique_ptr<HostUnknown> mUnknown;
    std::shared_ptr<IACFUnknown> mUnknownExtension;
};

// Adds the host's standard classes (host services, ...) to a host.
void installStandardClasses(Host& host);

} // namespace corvale::host
