#pragma once
// A host's use of one plug-in library, in the order a host keeps:
//   load (static initialisers run) -> ACFStartup -> ACFGetSDKVersion ->
//   ACFRegisterPlugin -> instances -> release everything held ->
//   ACFCanUnloadNow -> ACFShutdown -> unload (static destructors run).
// Each entry-point call is recorded in the host's call log as
// "Session.<entry point>" with its answer, so that the order can be checked.

#include "ACFPtr.h"
#include "Host.h"
#include "PluginModule.h"

#include <memory>
#include <string>

namespace corvale::host
{

class HostSession
{
public:
    // Loads the library; throws std::runtime_error when that fails.
    HostSession(Host& host, const std::string& path);
    // Completes the order: releases what the host holds, asks
    // ACFCanUnloadNow and shuts down when started, then unloads.
    ~HostSession();
    HostSession(const HostSession&) = delete;
    HostSession& operator=(const HostSession&) = delete;

    ACFRESULT startup();
    ACFRESULT startupWith(IACFUnknown* hostUnknown);
    uint64_t sdkVersion();
    ACFRESULT registerPlugin();
    ACFRESULT canUnloadNow();
    ACFRESULT shutdown();
    // Releases what the host holds, asks ACFCanUnloadNow and shuts down;
    // answers what ACFCanUnloadNow answered.
    ACFRESULT close();

    // Calls the creation procedure that registration gave with selector (0
    // the effect-parameters object, 1 the GUI object) and asks the new object
    // for IACFUnknown; answers it with that reference, or empty.
    ACFPtr<IACFUnknown> createObject(int32_t selector);

    // The plug-in definition that registration delivered, or null.
    IACFUnknown* definition() const noexcept { return mDefinition.get(); }
    void releaseDefinition() noexcept { mDefinition.Release(); }

    PluginModule& module() noexcept { return *mModule; }
    Host& host() noexcept { return mHost; }
    bool started() const noexcept { return mStarted; }

private:
    ACFRESULT logged(const char* entryPoint, ACFRESULT result);

    Host& mHost;
    std::unique_ptr<PluginModule> mModule;
    ACFPtr<IACFUnknown> mDefinition;
    bool mStarted = false;
};

} // namespace corvale::host
