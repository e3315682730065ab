// The host stand-in's own behaviour: its factory, switchable versions,
// scripted answers, the call log and the reference ledger.

#include "HostFixture.h"
#include "HostServices.h"

#include "ACFPtr.h"
#include "AAX_UIDs.h"

using corvale::host::Host;

namespace
{

// Fetches the host's component factory from its unknown and asks it for the host services class in
// the requested interface version. The result goes to out, and the factory reference is released
// when the helper returns.
ACFRESULT createHostServices(Host& host, const acfIID& iid, void** out)
{
    ACFPtr<IACFComponentFactory> factory(IID_IACFComponentFactory, host.unknown());
    return factory->CreateComponent(AAXCompID_HostServices, nullptr, iid, out);
}

} // namespace

using HostTest = HostFixture;

TEST_F(HostTest, HostUnknownAnswersItsFactoryAndUnknownOnly)
{
    // out starts non-null, so the check below shows that a refused query writes nullptr instead of
    // leaving the old value.
    void* out = reinterpret_cast<void*>(1);
    EXPECT_EQ(host.unknown()->QueryInterface(IID_IAAXHostServicesV1, &out), ACF_E_NOINTERFACE);
    EXPECT_EQ(out, nullptr);

    ACFPtr<IACFComponentFactory> factory(IID_IACFComponentFactory, host.unknown());
    // Each successful query adds one reference to the ledger: one after the factory, and two once
    // the factory is asked back for IACFUnknown.
    EXPECT_EQ(host.ledger().outstandingReferences(), 1);
    ACFPtr<IACFUnknown> unknown(IID_IACFUnknown, factory.get());
    // Asking the factory for IACFUnknown yields the host unknown itself, so the factory and the
    // unknown are one object.
    EXPECT_EQ(unknown.get(), host.unknown());
    EXPECT_EQ(host.ledger().outstandingReferences(), 2);
}

TEST_F(HostTest, FactoryMakesHostServicesInEveryVersionAndTheLastReleaseDeletesThem)
{
    ACFPtr<AAX_IACFHostServices_V3> v3;
    ASSERT_EQ(createHostServices(host, IID_IAAXHostServicesV3, v3.OutParam()), ACF_OK);
    ASSERT_TRUE(v3);
    EXPECT_EQ(host.ledger().liveObjects(), 1u);

    // V1 queried from the V3 object is the same pointer after the static_cast, so both versions
    // are one object. liveObjects reaches 0 only once both pointers are released below.
    ACFPtr<AAX_IACFHostServices> v1(IID_IAAXHostServicesV1, v3.get());
    EXPECT_EQ(static_cast<AAX_IACFHostServices*>(v3.get()), v1.get());
    EXPECT_EQ(v1->Trace(7, "hello"), 0);
    EXPECT_EQ(v3->HandleAssertFailure("f.cpp", 3, "x > 0", 1), 0);

    const auto traces = host.log().named("HostServices.Trace");
    ASSERT_EQ(traces.size(), 1u);
    // Logged arguments are the call's arguments turned into strings, with integers in decimal.
    EXPECT_EQ(traces[0].args, (std::vector<std::string>{"7", "hello"}));
    EXPECT_EQ(host.log().named("HostServices.HandleAssertFailure")[0].args,
              (std::vector<std::string>{"f.cpp", "3", "x > 0", "1"}));

    v1.Release();
    v3.Release();
    EXPECT_EQ(host.ledger().liveObjects(), 0u);
}

TEST_F(HostTest, SwitchedOffVersionsAndClassesAreNotDelivered)
{
    host.setInterfaceEnabled(IID_IAAXHostServicesV2, false);
    void* out = nullptr;
    EXPECT_EQ(createHostServices(host, IID_IAAXHostServicesV2, &out), ACF_E_NOINTERFACE);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(host.ledger().liveObjects(), 0u) << "an object that answers nothing is deleted";

    // With the whole class switched off, the factory returns Host::kClassNotAvailable rather than
    // ACF_E_NOINTERFACE, which tells the two refusals apart.
    host.setClassEnabled(AAXCompID_HostServices, false);
    EXPECT_EQ(createHostServices(host, IID_IAAXHostServicesV1, &out), Host::kClassNotAvailable);
    EXPECT_EQ(out, nullptr);
}

TEST_F(HostTest, ScriptedQueriesAndResults)
{
    // A factory query that succeeds without delivering anything.
    host.scriptQuery(IID_IACFComponentFactory, {ACF_OK, false});
    void* out = reinterpret_cast<void*>(1);
    // The script {ACF_OK, false} makes the query report success yet write nullptr. Clearing it
    // afterwards restores the real answer for the factory query that createHostServices makes
    // next.
    EXPECT_EQ(host.unknown()->QueryInterface(IID_IACFComponentFactory, &out), ACF_OK);
    EXPECT_EQ(out, nullptr);
    host.clearQueryScript(IID_IACFComponentFactory);

    ACFPtr<AAX_IACFHostServices> v1;
    ASSERT_EQ(createHostServices(host, IID_IAAXHostServicesV1, v1.OutParam()), ACF_OK);
    // A scripted result replaces the named method's return value on the calls that follow.
    host.scriptResult("HostServices.Trace", -20009);
    EXPECT_EQ(v1->Trace(1, "x"), -20009);
}

TEST_F(HostTest, LedgerReportsReferencesStillHeld)
{
    // A separate Host, not the fixture's, so the held reference can be seen in its report, which
    // names the class with its count, and released before expectLedgerClear checks it.
    corvale::host::Host other;
    IACFUnknown* held = nullptr;
    ASSERT_EQ(createHostServices(other, IID_IAAXHostServicesV1, reinterpret_cast<void**>(&held)), ACF_OK);
    EXPECT_EQ(other.ledger().outstandingReferences(), 1);
    EXPECT_NE(other.ledger().report().find("HostServices 1"), std::string::npos);
    held->Release();
    expectLedgerClear(other);
}
