#pragma once
// Loads a plug-in library as a host does and resolves its seven ACF entry
// points. Unloading (destruction) closes the library.

#include "acfunknown.h"

#include <cstdint>
#include <string>

namespace corvale::host
{

class PluginModule
{
    // The open library; declared first so that it exists before the entry
    // points are resolved from it.
    struct Handle
    {
        explicit Handle(const std::string& path);
        ~Handle();
        Handle(const Handle&) = delete;
        Handle& operator=(const Handle&) = delete;
        // Throws std::runtime_error, naming the library, when it lacks `name`.
        void* resolve(const char* name) const;
        const std::string path;
        void* library;
    };
    const Handle mHandle;

public:
    using RegisterPluginFn = ACFRESULT (*)(IACFUnknown*, IACFUnknown**);
    using RegisterComponentFn = ACFRESULT (*)(IACFUnknown*, uint32_t, IACFUnknown**);
    using GetClassFactoryFn = ACFRESULT (*)(IACFUnknown*, const acfCLSID&, const acfIID&, void**);
    using CanUnloadNowFn = ACFRESULT (*)(IACFUnknown*);
    using StartupFn = ACFRESULT (*)(IACFUnknown*);
    using ShutdownFn = ACFRESULT (*)(IACFUnknown*);
    using GetSDKVersionFn = ACFRESULT (*)(uint64_t*);

    // The seven entry points, by their exported names.
    static const char* const kEntryPointNames[7];

    // Throws std::runtime_error when the library cannot be loaded or lacks
    // one of the seven entry points.
    explicit PluginModule(const std::string& path);
    ~PluginModule();
    PluginModule(const PluginModule&) = delete;
    PluginModule& operator=(const PluginModule&) = delete;

    const std::string& path() const noexcept { return mHandle.path; }

    const RegisterPluginFn registerPlugin;
    const RegisterComponentFn registerComponent;
    const GetClassFactoryFn getClassFactory;
    const CanUnloadNowFn canUnloadNow;
    const StartupFn startup;
    const ShutdownFn shutdown;
    const GetSDKVersionFn getSDKVersion;
};

} // namespace corvale::host
