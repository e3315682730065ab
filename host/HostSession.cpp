#include "HostSession.h"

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
    mDefinition.Release();
    const ACFRESULT live = canUnloadNow();
    shutdown();
    return live;
}

} // namespace corvale::host
