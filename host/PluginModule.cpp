#include "PluginModule.h"

#include <dlfcn.h>

#include <stdexcept>

namespace corvale::host
{

const char* const PluginModule::kEntryPointNames[7] = {
    "ACFCanUnloadNow",   "ACFGetClassFactory", "ACFGetSDKVersion", "ACFRegisterComponent",
    "ACFRegisterPlugin", "ACFShutdown",        "ACFStartup"};

PluginModule::Handle::Handle(const std::string& path)
    : path(path), library(dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL))
{
    if (library == nullptr)
    {
        const char* const error = dlerror();
        throw std::runtime_error("cannot load " + path + ": " + (error != nullptr ? error : "unknown error"));
    }
}

PluginModule::Handle::~Handle()
{
    dlclose(library);
}

void* PluginModule::Handle::resolve(const char* name) const
{
    void* const symbol = dlsym(library, name);
    if (symbol == nullptr)
        throw std::runtime_error(path + ": a shared library without the entry point " + name +
                                 ", not a plug-in library");
    return symbol;
}

PluginModule::PluginModule(const std::string& path)
    : mHandle(path), registerPlugin(reinterpret_cast<RegisterPluginFn>(mHandle.resolve("ACFRegisterPlugin"))),
      registerComponent(reinterpret_cast<RegisterComponentFn>(mHandle.resolve("ACFRegisterComponent"))),
      getClassFactory(reinterpret_cast<GetClassFactoryFn>(mHandle.resolve("ACFGetClassFactory"))),
      canUnloadNow(reinterpret_cast<CanUnloadNowFn>(mHandle.resolve("ACFCanUnloadNow"))),
      startup(reinterpret_cast<StartupFn>(mHandle.resolve("ACFStartup"))),
      shutdown(reinterpret_cast<ShutdownFn>(mHandle.resolve("ACFShutdown"))),
      getSDKVersion(reinterpret_cast<GetSDKVersionFn>(mHandle.resolve("ACFGetSDKVersion")))
{
}

PluginModule::~PluginModule() = default;

} // namespace corvale::host
