/*
 * Implements the host's scripting tables, class registry and the host unknown. One mutex guards
 * every table, the registry and the extension pointer. The host unknown answers the component
 * factory itself and passes any id it does not have on to the extension object. CreateComponent is
 * forwarded to createComponent, which looks up the class, applies the scripted result and then
 * makes the object.
 */
#include "Host.h"
#include "HostObject.h"

#include "IACFComponentFactory.h"

#include <cstdio>
#include <cstring>

namespace corvale::host
{

std::string idToString(const acfIID& id)
{
    // The notation is 38 characters plus the terminator, so 40 bytes is enough.
    char text[40];
    std::snprintf(text, sizeof text, "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}", id.Data1, id.Data2,
                  id.Data3, id.Data4[0], id.Data4[1], id.Data4[2], id.Data4[3], id.Data4[4], id.Data4[5],
                  id.Data4[6], id.Data4[7]);
    return text;
}

// The host unknown: the object the plug-in receives at start-up and
// registration. It is also the host's component factory.
class Host::HostUnknown
    : public HostObject<IACFComponentFactory, Answers<IACFComponentFactory, IID_IACFComponentFactory>>
{
public:
    explicit HostUnknown(Host& host) : HostObject(host, "HostUnknown", Lifetime::Permanent) {}

    ACFRESULT QueryInterface(const acfIID& iid, void** out) override
    {
        // The extension is only asked when the host object reports ACF_E_NOINTERFACE, so any other
        // answer the object gives is returned unchanged.
        const ACFRESULT answer = HostObject::QueryInterface(iid, out);
        // The pointer is read under the lock, but the object stays owned by the host's shared_ptr
        // until the host is destroyed.
        IACFUnknown* const extension = host().unknownExtension();
        if (answer == ACF_E_NOINTERFACE && extension != nullptr)
            return extension->QueryInterface(iid, out);
        return answer;
    }

    ACFRESULT CreateComponent(const acfCLSID& clsid, IACFUnknown* outer, const acfIID& iid,
                              void** out) override
    {
        return host().createComponent(clsid, outer, iid, out);
    }
};

// The tables are declared before mUnknown, so they already exist when the standard classes are
// installed here.
Host::Host() : mUnknown(std::make_unique<HostUnknown>(*this))
{
    installStandardClasses(*this);
}

Host::~Host() = default;

IACFUnknown* Host::unknown() noexcept
{
    return mUnknown->asUnknown();
}

Host::Key Host::keyOf(const acfIID& id) noexcept
{
    Key key;
    // The key is a byte copy of the id, which gives ids an ordering for use in std::set and
    // std::map.
    std::memcpy(key.data(), &id, key.size());
    return key;
}

void Host::setInterfaceEnabled(const acfIID& iid, bool enabled)
{
    const std::lock_guard<std::mutex> lock(mMutex);
    if (enabled)
        mDisabledInterfaces.erase(keyOf(iid));
    else
        mDisabledInterfaces.insert(keyOf(iid));
}

bool Host::interfaceEnabled(const acfIID& iid) const
{
    const std::lock_guard<std::mutex> lock(mMutex);
    return mDisabledInterfaces.count(keyOf(iid)) == 0;
}

void Host::scriptQuery(const acfIID& iid, QueryScript script)
{
    const std::lock_guard<std::mutex> lock(mMutex);
    // A later script for the same id replaces the earlier one.
    mQueryScripts[keyOf(iid)] = script;
}

void Host::clearQueryScript(const acfIID& iid)
{
    const std::lock_guard<std::mutex> lock(mMutex);
    mQueryScripts.erase(keyOf(iid));
}

std::optional<Host::QueryScript> Host::queryScript(const acfIID& iid) const
{
    const std::lock_guard<std::mutex> lock(mMutex);
    const auto it = mQueryScripts.find(keyOf(iid));
    if (it == mQueryScripts.end())
        return std::nullopt;
    return it->second;
}

void Host::scriptResult(const std::string& call, int32_t result)
{
    const std::lock_guard<std::mutex> lock(mMutex);
    mResultScripts[call] = result;
}

void Host::clearResultScript(const std::string& call)
{
    const std::lock_guard<std::mutex> lock(mMutex);
    mResultScripts.erase(call);
}

int32_t Host::result(const std::string& call, int32_t normal) const
{
    const std::lock_guard<std::mutex> lock(mMutex);
    const auto it = mResultScripts.find(call);
    // Calls with no script get the caller's normal value.
    return it == mResultScripts.end() ? normal : it->second;
}

void Host::registerClass(const acfCLSID& clsid, std::string name, Creator creator)
{
    const std::lock_guard<std::mutex> lock(mMutex);
    // Registering a clsid again replaces its name and creator and switches the class back on.
    mClasses[keyOf(clsid)] = HostClass{std::move(name), std::move(creator), true};
}

void Host::setClassEnabled(const acfCLSID& clsid, bool enabled)
{
    const std::lock_guard<std::mutex> lock(mMutex);
    const auto it = mClasses.find(keyOf(clsid));
    // A clsid that was never registered is ignored, not added.
    if (it != mClasses.end())
        it->second.enabled = enabled;
}

void Host::setUnknownExtension(std::shared_ptr<IACFUnknown> extension)
{
    const std::lock_guard<std::mutex> lock(mMutex);
    mUnknownExtension = std::move(extension);
}

IACFUnknown* Host::unknownExtension() const
{
    const std::lock_guard<std::mutex> lock(mMutex);
    return mUnknownExtension.get();
}

ACFRESULT Host::createComponent(const acfCLSID& clsid, IACFUnknown* outer, const acfIID& iid, void** out)
{
    // The class is copied out under the lock and made after it is released, so a creator that
    // calls back into the host does not lock the non-recursive mutex twice.
    Creator creator;
    // An unregistered class is logged and scripted under its registry notation.
    std::string className = idToString(clsid);
    bool enabled = false;
    {
        const std::lock_guard<std::mutex> lock(mMutex);
        const auto it = mClasses.find(keyOf(clsid));
        if (it != mClasses.end())
        {
            creator = it->second.creator;
            className = it->second.name;
            enabled = it->second.enabled;
        }
    }
    // The call is logged before any check, so even rejected calls appear in the log.
    mLog.add("HostUnknown.CreateComponent", {className, idToString(iid)});
    // Scripts are keyed per class, as "HostUnknown.CreateComponent(" followed by the class name
    // and ")".
    const ACFRESULT scripted = result("HostUnknown.CreateComponent(" + className + ")", ACF_OK);
    if (out == nullptr)
        return ACF_E_INVALIDARG;
    *out = nullptr;
    if (scripted != ACF_OK)
        return scripted;
    if (!creator || !enabled)
        return kClassNotAvailable;
    // A class that exists but is asked for as part of an aggregate is refused only after the
    // scripted and availability checks.
    if (outer != nullptr)
        return ACF_CLASS_E_NOAGGREGATION;

    // Hold the new object while asking it for the interface; an object that
    // does not answer is deleted by the final Release.
    IACFUnknown* const object = creator(*this);
    object->AddRef();
    // Reference count trace: the creator gives 0, AddRef makes 1, and a successful QueryInterface
    // makes 2. After the Release, only the caller's reference remains.
    const ACFRESULT answer = object->QueryInterface(iid, out);
    object->Release();
    return answer;
}

} // namespace corvale::host
