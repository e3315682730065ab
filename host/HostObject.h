#pragma once
// HostObject: QueryInterface, AddRef and Release for a host object that
// answers a list of interfaces, each named beside its id.
//
//   class MyObject : public HostObject<IMyInterface_V2,
//                                      Answers<IMyInterface, IID_V1>,
//                                      Answers<IMyInterface_V2, IID_V2>> { ... };
//
// Base is the class the object derives its interfaces from; every listed
// interface must be reachable from it without ambiguity. IACFUnknown is
// answered with the first listed interface.

#include "Host.h"

#include <atomic>
#include <string>

namespace corvale::host
{

template <class Itf, const acfIID& Id>
struct Answers
{
    using Interface = Itf;
    static const acfIID& iid() noexcept { return Id; }
};

// Counted objects are deleted by their last Release; the host's own objects
// (the host unknown) live as long as the host. A lent object is counted too,
// but its answers to queries add no reference: the host lends it to the
// plug-in and keeps it alive itself for as long as the plug-in may use it.
enum class Lifetime
{
    Counted,
    Permanent,
    Lent
};

template <class Base, class First, class... Rest>
class HostObject : public Base
{
public:
    HostObject(Host& host, std::string name, Lifetime lifetime = Lifetime::Counted)
        : mHost(host), mName(std::move(name)), mLifetime(lifetime)
    {
        mHost.ledger().enter(this, mName);
        if (mLifetime == Lifetime::Permanent)
            mHost.ledger().setPermanent(this);
    }
    virtual ~HostObject() { mHost.ledger().leave(this); }
    HostObject(const HostObject&) = delete;
    HostObject& operator=(const HostObject&) = delete;

    ACFRESULT QueryInterface(const acfIID& iid, void** out) override
    {
        mHost.log().add(mName + ".QueryInterface", {idToString(iid)});
        if (out == nullptr)
            return ACF_E_INVALIDARG;
        *out = nullptr;
        if (const auto script = mHost.queryScript(iid))
        {
            if (script->deliver)
                deliver(find(iid), out);
            return script->result;
        }
        if (!mHost.interfaceEnabled(iid))
            return ACF_E_NOINTERFACE;
        return deliver(find(iid), out) ? ACF_OK : ACF_E_NOINTERFACE;
    }

    uint32_t AddRef() override
    {
        mHost.ledger().changed(this, +1);
        return static_cast<uint32_t>(mCount.fetch_add(1) + 1);
    }

    uint32_t Release() override
    {
        mHost.ledger().changed(this, -1);
        const int32_t count = mCount.fetch_sub(1) - 1;
        if (count == 0 && mLifetime != Lifetime::Permanent)
            delete this;
        return static_cast<uint32_t>(count);
    }

    IACFUnknown* asUnknown() noexcept { return static_cast<typename First::Interface*>(this); }
    const std::string& name() const noexcept { return mName; }
    Host& host() const noexcept { return mHost; }
    int32_t referenceCount() const noexcept { return mCount.load(); }

protected:
    // Logs a call and answers its scripted result, or normal.
    int32_t call(const std::string& operation, std::vector<std::string> args, int32_t normal)
    {
        const std::string callName = mName + "." + operation;
        mHost.log().add(callName, std::move(args));
        return mHost.result(callName, normal);
    }

private:
    void* find(const acfIID& iid) noexcept
    {
        if (iid == IID_IACFUnknown)
            return asUnknown();
        void* found = nullptr;
        const auto tryOne = [&](const acfIID& id, void* itf)
        {
            if (found == nullptr && iid == id)
                found = itf;
        };
        tryOne(First::iid(), static_cast<typename First::Interface*>(this));
        (tryOne(Rest::iid(), static_cast<typename Rest::Interface*>(this)), ...);
        return found;
    }

    bool deliver(void* itf, void** out)
    {
        if (itf == nullptr)
            return false;
        *out = itf;
        if (mLifetime != Lifetime::Lent)
            AddRef();
        return true;
    }

    Host& mHost;
    const std::string mName;
    const Lifetime mLifetime;
    std::atomic<int32_t> mCount{0};
};

} // namespace corvale::host
