// The seven entry points as a host sees them: the stand-in plug-in library
// is loaded afresh for every test.

#include "HostFixture.h"
#include "HostSession.h"

#include "AAX_Errors.h"
#include "AAX_UIDs.h"
#include "IACFClassFactory.h"

#include <cstdio>
#include <memory>
#include <set>

using corvale::host::Host;
using corvale::host::HostSession;

namespace
{

// The lines a tool prints about the stand-in library.
std::vector<std::string> toolOutput(const std::string& tool, const std::string& options)
{
    // The library path is appended after the tool's options, so each helper call inspects the same
    // library file that the sessions load.
    const std::string command = tool + " " + options + " " + CORVALE_TEST_AAXDLL;
    FILE* const pipe = popen(command.c_str(), "r");
    std::vector<std::string> lines;
    // If the pipe cannot be opened, an empty list comes back, and the caller's own expectation
    // then fails on the missing lines.
    if (pipe == nullptr)
        return lines;
    // fgets reads at most 511 characters per call, so an output line longer than that arrives as
    // several entries in the list.
    char line[512];
    while (std::fgets(line, sizeof line, pipe) != nullptr)
        lines.emplace_back(line);
    // A nonzero status from the tool fails the test, and the full command is shown in the failure
    // message.
    EXPECT_EQ(pclose(pipe), 0) << command;
    return lines;
}

// Joins the second argument of every logged HostServices.Trace call, each followed by ';': traces
// "a" then "b" give "a;b;", and no trace gives "".
std::string traceTexts(const Host& host)
{
    std::string texts;
    for (const auto& call : host.log().named("HostServices.Trace"))
        texts += call.args.at(1) + ";";
    return texts;
}

} // namespace

class Exports : public HostFixture
{
protected:
    // The session is reset before HostFixture::TearDown runs, so its shutdown and unloading happen
    // while the fixture's host still exists.
    void TearDown() override
    {
        session.reset(); // shuts down and unloads
        HostFixture::TearDown();
    }

    // Each test gets its own session on the fixture's host, made when the fixture is constructed
    // and before the test body runs.
    std::unique_ptr<HostSession> session = std::make_unique<HostSession>(host, CORVALE_TEST_AAXDLL);
};

// These ExportsTable tests use plain TEST without the fixture: they only read the library file
// through the tools and open no session.
TEST(ExportsTable, ExactlyTheSevenEntryPointsAreExported)
{
    std::set<std::string> names;
    for (const auto& line : toolOutput(CORVALE_NM, "-D --defined-only"))
    {
        char name[256];
        // Two fields are skipped and the third is taken as the name, so a line "0000000000001234 T
        // ACFStartup" yields "ACFStartup"; a line with fewer fields adds nothing.
        if (std::sscanf(line.c_str(), "%*s %*s %255s", name) == 1)
            names.insert(name);
    }
    const std::set<std::string> expected(std::begin(corvale::host::PluginModule::kEntryPointNames),
                                         std::end(corvale::host::PluginModule::kEntryPointNames));
    // Comparing whole sets fails the test on an extra export as well as on a missing entry point.
    EXPECT_EQ(names, expected);
}

TEST(ExportsTable, LibraryNamesItselfCorvaleAaxdll)
{
    bool named = false;
    // The library passes only if one and the same line carries both the SONAME tag and the
    // bracketed name.
    for (const auto& line : toolOutput(CORVALE_READELF, "-d"))
        named = named || (line.find("(SONAME)") != std::string::npos &&
                          line.find("[Corvale.aaxdll]") != std::string::npos);
    EXPECT_TRUE(named);
}

TEST_F(Exports, HostOrderFromLoadToShutdown)
{
    EXPECT_EQ(session->canUnloadNow(), 0) << "no object right after loading";
    EXPECT_EQ(session->startup(), 0);
    EXPECT_EQ(session->sdkVersion(), 0x0000020801345980u);
    EXPECT_EQ(session->registerPlugin(), 0);
    ASSERT_NE(session->definition(), nullptr);
    EXPECT_EQ(session->canUnloadNow(), 0) << "registration leaves no object of the plug-in alive";

    // Two live objects are expected to read back as 2, then 1 after the GUI object is released.
    ACFPtr<IACFUnknown> effect = session->createObject(0);
    ACFPtr<IACFUnknown> gui = session->createObject(1);
    ASSERT_TRUE(effect && gui);
    EXPECT_EQ(session->canUnloadNow(), 2) << "the host holds two objects";
    gui.Release();
    EXPECT_EQ(session->canUnloadNow(), 1);
    effect.Release();
    // close is expected to ask ACFCanUnloadNow once more and then shut down, as the last two
    // entries of the logged order show.
    EXPECT_EQ(session->close(), 0);

    std::vector<std::string> order;
    // Only names beginning "Session.ACF" are kept; substr(8) drops "Session.", so a
    // Session.ACFStartup call answering 0 becomes "ACFStartup=0".
    for (const auto& call : host.log().all())
        if (call.name.rfind("Session.ACF", 0) == 0)
            order.push_back(call.name.substr(8) + "=" + call.args.at(0));
    EXPECT_EQ(order,
              (std::vector<std::string>{"ACFCanUnloadNow=0", "ACFStartup=0", "ACFGetSDKVersion=0",
                                        "ACFRegisterPlugin=0", "ACFCanUnloadNow=0", "ACFCanUnloadNow=2",
                                        "ACFCanUnloadNow=1", "ACFCanUnloadNow=0", "ACFShutdown=0"}));
    EXPECT_EQ(traceTexts(host), "registering stand-in;");
}

TEST_F(Exports, StartupKeepsTheFirstHostAndRestartsAfterANullStartup)
{
    Host second;
    EXPECT_EQ(session->startup(), 0);
    // A second startup with another host still answers 0, but the traces go to the first host, and
    // the second host is never asked for a component.
    EXPECT_EQ(session->startupWith(second.unknown()), 0);
    session->registerPlugin();
    EXPECT_EQ(traceTexts(host), "registering stand-in;");
    EXPECT_EQ(second.log().count("HostUnknown.CreateComponent"), 0u);

    // A null startup releases the held services, so the following registration traces nothing; a
    // later startup with the second host then takes effect.
    EXPECT_EQ(session->startupWith(nullptr), 0);
    EXPECT_EQ(host.ledger().outstandingReferences(), 1)
        << "the services are released; the definition is held";
    session->registerPlugin();
    EXPECT_EQ(traceTexts(host), "registering stand-in;") << "traces are dropped without services";

    EXPECT_EQ(session->startupWith(second.unknown()), 0);
    session->registerPlugin();
    EXPECT_EQ(traceTexts(second), "registering stand-in;");
    session->close();
    // After close the second host must hold no outstanding references.
    expectLedgerClear(second);
}

TEST_F(Exports, ShutdownWithoutStartupChangesNothing)
{
    // Shutting down twice without a startup answers 0 both times and never asks the host for a
    // component.
    EXPECT_EQ(session->shutdown(), 0);
    EXPECT_EQ(session->shutdown(), 0);
    EXPECT_EQ(host.log().count("HostUnknown.CreateComponent"), 0u);
}

TEST_F(Exports, ClassFactoryAndComponentsAreNotOffered)
{
    // The out pointer is preset to a non-null value so the test can see the call write nullptr.
    void* factory = reinterpret_cast<void*>(1);
    EXPECT_EQ(session->module().getClassFactory(host.unknown(), AAXCompID_HostServices, IID_IACFClassFactory,
                                                &factory),
              -20009);
    EXPECT_EQ(factory, nullptr);
    // The indices include 0xFFFFFFFF, and each out pointer is preset to the host unknown so the
    // test can see it cleared.
    for (const uint32_t index : {0u, 1u, 0xFFFFFFFFu})
    {
        IACFUnknown* component = host.unknown();
        EXPECT_EQ(session->module().registerComponent(host.unknown(), index, &component), 0);
        EXPECT_EQ(component, nullptr);
    }
}

TEST_F(Exports, NullOutPointersAreRefused)
{
    auto& module = session->module();
    EXPECT_EQ(module.getSDKVersion(nullptr), ACF_E_INVALIDARG);
    EXPECT_EQ(module.registerComponent(host.unknown(), 0, nullptr), ACF_E_INVALIDARG);
    EXPECT_EQ(module.getClassFactory(host.unknown(), AAXCompID_HostServices, IID_IACFClassFactory, nullptr),
              ACF_E_INVALIDARG);
}

TEST_F(Exports, StartupOnAHostWithANullFactoryFailsAndStaysSilent)
{
    // The host's query for its component factory is scripted to succeed without giving an object,
    // and startup then answers ACF_E_UNEXPECTED.
    host.scriptQuery(IID_IACFComponentFactory, {ACF_OK, false});
    EXPECT_EQ(session->startup(), ACF_E_UNEXPECTED);
    host.clearQueryScript(IID_IACFComponentFactory);
    session->registerPlugin();
    EXPECT_EQ(traceTexts(host), "") << "no services were kept";
}

TEST_F(Exports, RegistrationPassesTheLibrarysAnswerOn)
{
    // Without a host unknown there is no host collection to give the definition.
    IACFUnknown* definition = host.unknown();
    EXPECT_EQ(session->module().registerPlugin(nullptr, &definition), AAX_ERROR_NULL_OBJECT);
    EXPECT_EQ(definition, nullptr);
    EXPECT_EQ(session->module().registerPlugin(host.unknown(), nullptr), ACF_E_INVALIDARG);
}

TEST_F(Exports, HostServicesWithoutSomeVersions)
{
    // Startup still succeeds without version 1; three references stay outstanding afterwards.
    host.setInterfaceEnabled(IID_IAAXHostServicesV1, false);
    EXPECT_EQ(session->startup(), 0);
    session->registerPlugin();
    EXPECT_EQ(traceTexts(host), "") << "traces need version 1";
    EXPECT_EQ(host.ledger().outstandingReferences(), 3) << "versions 2 and 3 and the plug-in definition";
}
