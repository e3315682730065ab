/*
 * Loads a plug-in shared library with dlopen and looks up its seven ACF entry points with dlsym.
 * Each failure throws std::runtime_error with the path shown as messages show paths. Handle opens
 * the library in its constructor and closes it in its destructor. Because Handle is built before
 * the entry-point members, a missing symbol that throws during PluginModule's construction still
 * closes the library.
 */
#include "PluginModule.h"

#include "ShownPath.h"

#include <dlfcn.h>

#include <stdexcept>

namespace corvale::host
{

namespace
{
// What dlerror says, with the library's path in it (dlerror names the file
// it could not load) shown as a message shows a path.
std::string loadError(const std::string& path)
{
    const char* const error = dlerror();
    std::string text = error != nullptr ? error : "unknown error";
    const std::string shown = shownPath(path);
    // Every occurrence of the raw path in dlerror's text is replaced. The search resumes after the
    // inserted text, so a shown form that contains the raw path does not loop.
    if (shown != path)
        for (size_t at = text.find(path); at != std::string::npos; at = text.find(path, at + shown.size()))
            text.replace(at, path.size(), shown);
    return text;
}
} // namespace

const char* const PluginModule::kEntryPointNames[7] = {
    "ACFCanUnloadNow",   "ACFGetClassFactory", "ACFGetSDKVersion", "ACFRegisterComponent",
    "ACFRegisterPlugin", "ACFShutdown",        "ACFStartup"};

PluginModule::Handle::Handle(const std::string& path)
    : path(path), library(dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL))
{
    // RTLD_NOW makes unresolved symbols fail here, at load, rather than on first call.
    if (library == nullptr)
        throw std::runtime_error("cannot load " + shownPath(path) + ": " + loadError(path));
}

PluginModule::Handle::~Handle()
{
    dlclose(library);
}

void* PluginModule::Handle::resolve(const char* name) const
{
    void* const symbol = dlsym(library, name);
    if (symbol == nullptr)
        throw std::runtime_error(shownPath(path) + ": a shared library without the entry point " + name +
                                 ", not a plug-in library");
    return symbol;
}

// A resolve that throws here unwinds the already-built mHandle, which calls dlclose.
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
