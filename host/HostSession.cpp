/*
 * Drives one plug-in library through its entry points and logs each answer as Session. plus the
 * entry-point name. The session owns the loaded module and the definition reference that
 * registration delivers. started records whether ACFStartup ran, so that destruction can finish
 * with close before the module is unloaded. Objects are made from the creation procedures the
 * description host received.
 */
#include "HostSession.h"
#include "DescriptionHost.h"

namespace corvale::host
{

HostSession::HostSession(Host& host, const std::string& path)
    : mHost(host), mModule(std::make_unique<PluginModule>(path))
{
}

HostSession::~HostSession()
{
    if (mStarted)
        close();
    // Released before the module is reset, because releasing calls into code that lives in the
    // library.
    mDefinition.Release();
    mModule.reset();
}

ACFRESULT HostSession::logged(const char* entryPoint, ACFRESULT result)
{
    mHost.log().add(std::string("Session.") + entryPoint, {std::to_string(result)});
    return result;
}

ACFRESULT HostSession::startup()
{
    return startupWith(mHost.unknown());
}

ACFRESULT HostSession::startupWith(IACFUnknown* hostUnknown)
{
    const ACFRESULT result = logged("ACFStartup", mModule->startup(hostUnknown));
    // Marked started whatever ACFStartup answered, so the destructor still asks ACFCanUnloadNow
    // and shuts down.
    mStarted = true;
    return result;
}

uint64_t HostSession::sdkVersion()
{
    uint64_t version = 0;
    logged("ACFGetSDKVersion", mModule->getSDKVersion(&version));
    return version;
}

ACFRESULT HostSession::registerPlugin()
{
    // The delivered reference becomes the session's.
    auto** const out = reinterpret_cast<IACFUnknown**>(mDefinition.OutParam());
    return logged("ACFRegisterPlugin", mModule->registerPlugin(mHost.unknown(), out));
}

ACFPtr<IACFUnknown> HostSession::createObject(int32_t selector)
{
    ACFPtr<IACFUnknown> object;
    // Effects are searched in the order received; once object holds a reference, later matches are
    // skipped, and a procedure that creates nothing lets the search go on.
    for (const auto& effect : descriptionHostOf(mHost).received.effects)
        for (const auto& procPtr : effect.procPtrs)
            if (procPtr.selector == selector && procPtr.procedure != nullptr && !object)
            {
                // Creation procedures answer the object's primary interface,
                // an ACF interface.
                using CreateProc = IACFUnknown* (*)();
                IACFUnknown* const created =
                    reinterpret_cast<CreateProc>(const_cast<void*>(procPtr.procedure))();
                if (created != nullptr)
                    created->QueryInterface(IID_IACFUnknown, object.OutParam());
            }
    mHost.log().add("Session.CreateObject", {std::to_string(selector), object ? "made" : "none"});
    return object;
}

ACFRESULT HostSession::canUnloadNow()
{
    return logged("ACFCanUnloadNow", mModule->canUnloadNow(mHost.unknown()));
}

ACFRESULT HostSession::shutdown()
{
    const ACFRESULT result = logged("ACFShutdown", mModule->shutdown(mHost.unknown()));
    mStarted = false;
    return result;
}

ACFRESULT HostSession::close()
{
    // Released first so ACFCanUnloadNow is asked with no host reference still held; ACFShutdown's
    // answer is only logged.
    mDefinition.Release();
    const ACFRESULT live = canUnloadNow();
    shutdown();
    return live;
}

} // namespace corvale::host
