// The host's objects of one instance: the controller answers its parts by
// query, its factory makes page tables, and parts outlive the controller
// while the plug-in holds them.

#include "HostFixture.h"
#include "InstanceObjects.h"

#include "ACFPtr.h"
#include "AAX_UIDs.h"

using corvale::host::Controller;
using InstanceObjects = HostFixture;

TEST_F(InstanceObjects, ControllerAnswersEveryInstanceInterface)
{
    ACFPtr<IACFUnknown> controller;
    // The controller is made with new and reached only through the ACFPtr, which releases it when
    // the test ends.
    controller = (new Controller(host))->asUnknown();
    const acfIID* const answered[] = {
        &IID_IAAXControllerV1,
        &IID_IAAXControllerV2,
        &IID_IAAXControllerV3,
        &IID_IAAXPageTableControllerV1,
        &IID_IAAXPageTableControllerV2,
        &IID_IAAXAutomationDelegateV1,
        &IID_IAAXTransportV1,
        &IID_IAAXTransportV2,
        &IID_IAAXTransportV3,
        &IID_IAAXTransportV4,
        &IID_IAAXTransportV5,
        &IID_IAAXTransportControlV1,
        &IID_IAAXHostProcessorDelegateV1,
        &IID_IAAXHostProcessorDelegateV2,
        &IID_IAAXHostProcessorDelegateV3,
        &IID_IACFComponentFactory,
    };
    // Each interface is answered while enabled and refused once switched off, then switched back
    // on, so every later interface is tested with all the others enabled.
    for (const acfIID* iid : answered)
    {
        SCOPED_TRACE(corvale::host::idToString(*iid));
        ACFPtr<IACFUnknown> itf;
        // Reusing the same ACFPtr in the second query shows that a refusal leaves it empty.
        EXPECT_EQ(controller->QueryInterface(*iid, itf.OutParam()), ACF_OK);
        EXPECT_TRUE(itf);

        host.setInterfaceEnabled(*iid, false);
        EXPECT_EQ(controller->QueryInterface(*iid, itf.OutParam()), ACF_E_NOINTERFACE);
        EXPECT_FALSE(itf);
        host.setInterfaceEnabled(*iid, true);
    }
    void* out = nullptr;
    // Host services are not among the controller's interfaces, so it refuses them.
    EXPECT_EQ(controller->QueryInterface(IID_IAAXHostServicesV1, &out), ACF_E_NOINTERFACE);
}

TEST_F(InstanceObjects, PartsOutliveTheControllerWhileHeld)
{
    ACFPtr<AAX_IACFTransport> transport;
    {
        ACFPtr<IACFUnknown> controller;
        controller = (new Controller(host))->asUnknown();
        // transport is declared outside the block so it outlives the controller. Afterwards it
        // still answers, and it is the one live object the ledger counts.
        ASSERT_EQ(controller->QueryInterface(IID_IAAXTransportV1, transport.OutParam()), ACF_OK);
    }
    double tempo = 0;
    EXPECT_EQ(transport->GetCurrentTempo(&tempo), 0);
    EXPECT_EQ(tempo, 120.0);
    EXPECT_EQ(host.ledger().liveObjects(), 1u);
}

TEST_F(InstanceObjects, ControllerFactoryMakesPageTables)
{
    ACFPtr<IACFUnknown> controller;
    controller = (new Controller(host))->asUnknown();
    // This factory is the controller's own, reached by query on the controller rather than on the
    // host unknown.
    ACFPtr<IACFComponentFactory> factory(IID_IACFComponentFactory, controller.get());
    ACFPtr<AAX_IACFPageTable_V2> table;
    EXPECT_EQ(factory->CreateComponent(AAXCompID_PageTable, nullptr, IID_IAAXPageTableV2, table.OutParam()),
              ACF_OK);
    ASSERT_TRUE(table);
    // Page table calls are logged with their arguments as strings, so InsertPage(2) logs "2".
    EXPECT_EQ(table->InsertPage(2), 0);
    EXPECT_EQ(host.log().named("PageTable.InsertPage").at(0).args, std::vector<std::string>{"2"});

    // A scripted answer comes with whatever the factory made.
    host.scriptResult("Controller.CreateComponent", 1);
    // The scripted 1 is returned in place of ACF_OK, yet the table is still delivered.
    EXPECT_EQ(factory->CreateComponent(AAXCompID_PageTable, nullptr, IID_IAAXPageTableV2, table.OutParam()),
              1);
    EXPECT_TRUE(table);
}
