// A stand-in plug-in library for the command-line tests: it exports the
// seven entry points a host looks up, registers nothing, and at one moment
// of a host's use of it, chosen by its build, acts as a plug-in may:
//   CORVALE_STAND_IN_MOMENT   1 its static constructor (at dlopen),
//                             2 ACFStartup, 3 ACFRegisterPlugin,
//                             4 ACFShutdown (the host's unloading);
//   CORVALE_STAND_IN_STARTS   0: ends the process with exit(), its status
//                             from $CORVALE_STAND_IN_EXIT_STATUS (0 when
//                             unset); 1: runs "gsettings" found on $PATH,
//                             as the framework runs the desktop's settings
//                             program (fork and execvp, no signal touched),
//                             and waits for it.
// A command that reaches its registration fails there.

#include "acfunknown.h"

#include <cstdlib>
#include <sys/wait.h>
#include <unistd.h>

#define STAND_IN_EXPORT extern "C" __attribute__((visibility("default")))

namespace
{
void act(int moment)
{
    if (moment != CORVALE_STAND_IN_MOMENT)
        return;
    if (CORVALE_STAND_IN_STARTS == 0)
    {
        const char* const status = std::getenv("CORVALE_STAND_IN_EXIT_STATUS");
        std::exit(status != nullptr ? std::atoi(status) : 0);
    }
    const pid_t child = fork();
    if (child == 0)
    {
        char* const argv[] = {const_cast<char*>("gsettings"), const_cast<char*>("get"),
                              const_cast<char*>("org.gnome.desktop.interface"),
                              const_cast<char*>("gtk-theme"), nullptr};
        execvp(argv[0], argv);
        _exit(127);
    }
    if (child > 0)
        waitpid(child, nullptr, 0);
}

struct AtLoad
{
    AtLoad() { act(1); }
} atLoad;
} // namespace

STAND_IN_EXPORT ACFRESULT ACFStartup(IACFUnknown*)
{
    act(2);
    return ACF_OK;
}

STAND_IN_EXPORT ACFRESULT ACFRegisterPlugin(IACFUnknown*, IACFUnknown** definition)
{
    act(3);
    *definition = nullptr;
    return ACF_E_UNEXPECTED;
}

STAND_IN_EXPORT ACFRESULT ACFShutdown(IACFUnknown*)
{
    act(4);
    return ACF_OK;
}

STAND_IN_EXPORT ACFRESULT ACFRegisterComponent(IACFUnknown*, uint32_t, IACFUnknown** component)
{
    *component = nullptr;
    return ACF_E_UNEXPECTED;
}

STAND_IN_EXPORT ACFRESULT ACFGetClassFactory(IACFUnknown*, const acfCLSID&, const acfIID&, void** factory)
{
    *factory = nullptr;
    return ACF_E_UNEXPECTED;
}

STAND_IN_EXPORT ACFRESULT ACFCanUnloadNow(IACFUnknown*)
{
    return ACF_OK;
}

STAND_IN_EXPORT ACFRESULT ACFGetSDKVersion(uint64_t* version)
{
    *version = 0;
    return ACF_OK;
}
