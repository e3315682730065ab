// The host's description side as the plug-in reaches it: the host unknown
// answers the description host and definition of its extension, and a new
// collection starts the received description afresh.

#include "HostFixture.h"

#include "DescriptionHost.h"

#include "ACFPtr.h"
#include "AAX_IACFCollection.h"
#include "AAX_UIDs.h"
#include "IACFComponentFactory.h"
#include "IACFDefinition.h"

using corvale::host::descriptionHostOf;

using DescriptionHostTest = HostFixture;

// The inner block scopes both pointers so their release can be checked: while they are held the
// ledger counts two references, and afterwards it counts none, yet descriptionHostOf still reaches
// the host's object.
TEST_F(DescriptionHostTest, HostUnknownAnswersTheDescriptionHostAndDefinition)
{
    {
        ACFPtr<AAX_IACFDescriptionHost> descriptionHost(IID_IAAXDescriptionHostV1, host.unknown());
        ACFPtr<IACFDefinition> definition(IID_IACFDefinition, host.unknown());
        ASSERT_TRUE(descriptionHost);
        ASSERT_TRUE(definition);
        // Both queries reach one object: the dynamic_cast from the definition interface lands on
        // the host's own DescriptionHost.
        EXPECT_EQ(dynamic_cast<corvale::host::DescriptionHost*>(definition.get()), &descriptionHostOf(host));
        EXPECT_EQ(host.ledger().outstandingReferences(), 2);
    }
    EXPECT_EQ(host.ledger().outstandingReferences(), 0) << "the description host stays with the host";

    // Once the definition interface is switched off, the host unknown refuses it with
    // ACF_E_NOINTERFACE and leaves the out pointer null.
    host.setInterfaceEnabled(IID_IACFDefinition, false);
    void* out = nullptr;
    EXPECT_EQ(host.unknown()->QueryInterface(IID_IACFDefinition, &out), ACF_E_NOINTERFACE);
    EXPECT_EQ(out, nullptr);
}

TEST_F(DescriptionHostTest, NewCollectionStartsTheReceivedDescriptionAfresh)
{
    ACFPtr<IACFComponentFactory> factory(IID_IACFComponentFactory, host.unknown());
    for (const char* manufacturer : {"Tarnwell", "Other"})
    {
        // Each pass makes a fresh collection through the host's factory. The name is empty before
        // it is set in both passes, so the second pass ("Other") shows that creating a collection
        // clears "Tarnwell" from the first.
        ACFPtr<AAX_IACFCollection> collection;
        ASSERT_EQ(factory->CreateComponent(AAXCompID_AAXCollection, nullptr, IID_IAAXCollectionV1,
                                           collection.OutParam()),
                  ACF_OK);
        EXPECT_TRUE(descriptionHostOf(host).received.manufacturerName.empty());
        EXPECT_EQ(collection->SetManufacturerName(manufacturer), 0);
        EXPECT_EQ(descriptionHostOf(host).received.manufacturerName, manufacturer);
    }
}
