// The end of a host's use of the real library: uninitialise, release, shut
// down, ACFCanUnloadNow, unload; and the whole of it many times in a row.

#include "HostFixture.h"

#include "HostSession.h"
#include "PluginFixture.h"
#include "PluginInstance.h"

#include <dlfcn.h>

using corvale::host::HostSession;
using corvale::host::PluginInstance;
using corvale::test::blocksOf;
using corvale::test::noise;
using corvale::test::renderHosted;

namespace
{
bool libraryLoaded()
{
    void* const handle = dlopen(CORVALE_PLUGIN_AAXDLL, RTLD_NOLOAD | RTLD_LAZY);
    if (handle != nullptr)
        dlclose(handle);
    return handle != nullptr;
}

// One host's whole use of the library: load, start, register, run an
// instance (values, audio, its chunks saved and restored), uninitialise and
// release it, ACFCanUnloadNow, shut down, unload.
void useOnce(corvale::host::Host& host, int32_t channels)
{
    HostSession session(host, CORVALE_PLUGIN_AAXDLL);
    ASSERT_EQ(session.startup(), 0);
    ASSERT_EQ(session.registerPlugin(), 0);
    {
        PluginInstance instance(session, channels, 48000.0f);
        ASSERT_EQ(instance.initialize(), 0);
        ASSERT_EQ(instance.setFromText("lowClean", "80"), 0);
        renderHosted(instance, noise(channels, 1500, 2), blocksOf({1000, 500}));
        ASSERT_EQ(instance.restoreChunks(instance.saveChunks()), 0);
        EXPECT_NE(session.canUnloadNow(), 0) << "an instance is alive";
        EXPECT_EQ(instance.uninitialize(), 0);
    }
    EXPECT_EQ(session.close(), 0) << "ACFCanUnloadNow once everything is released";
}
} // namespace

class Teardown : public HostFixture
{
};

TEST_F(Teardown, EveryStepAnswersAndTheLibraryUnloads)
{
    useOnce(host, 2);
    EXPECT_FALSE(libraryLoaded());
    std::vector<std::string> order;
    for (const auto& call : host.log().all())
        if (call.name.rfind("Session.ACF", 0) == 0)
            order.push_back(call.name.substr(sizeof("Session.") - 1) + " " + call.args.at(0));
    EXPECT_EQ(order, (std::vector<std::string>{"ACFStartup 0", "ACFRegisterPlugin 0", "ACFCanUnloadNow 1",
                                               "ACFCanUnloadNow 0", "ACFShutdown 0"}));
}

// Under AddressSanitizer this also shows that nothing leaks across loads.
TEST_F(Teardown, FiftyLoadsRunsAndUnloadsInARow)
{
    for (int i = 0; i < 50; ++i)
    {
        SCOPED_TRACE(i);
        useOnce(host, 1 + i % 2);
        ASSERT_FALSE(libraryLoaded());
        expectLedgerClear(host);
        if (HasFailure())
            break;
    }
}
