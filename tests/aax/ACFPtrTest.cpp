// ACFPtr: ownership of exactly one reference, and the rules by which
// wrappers obtain host interfaces.

#include "LibraryFixture.h"

#include "ACFPtr.h"
#include "AAX_IACFHostServices.h"
#include "AAX_UIDs.h"

namespace
{

// Counts the calls made on it; never deleted by Release.
struct Counted : IACFUnknown
{
    // The out pointer is written whether or not the object delivers, and answer is returned
    // separately, so a test can script a success that delivers null or a refusal.
    ACFRESULT QueryInterface(const acfIID&, void** out) override
    {
        *out = delivers ? this : nullptr;
        if (delivers)
            AddRef();
        return answer;
    }
    // Returns adds minus releases after the call and never deletes, so stack objects can be held
    // and their counts read afterwards.
    uint32_t AddRef() override { return static_cast<uint32_t>(++adds - releases); }
    uint32_t Release() override { return static_cast<uint32_t>(adds - ++releases); }
    int32_t held() const { return adds - releases; }

    int32_t adds = 0;
    int32_t releases = 0;
    ACFRESULT answer = ACF_OK;
    bool delivers = true;
};

// Owns a holder that its last release empties, as an object whose members
// go with it.
struct Owner : Counted
{
    // Empties its member only when its own count reaches zero, so a holder that released the owner
    // before taking the member would see the member dropped first.
    uint32_t Release() override
    {
        const uint32_t count = Counted::Release();
        if (count == 0)
            member.Release();
        return count;
    }
    ACFPtr<IACFUnknown> member;
};

} // namespace

TEST(ACFPtr, ResetDetachAndSelfAssignment)
{
    Counted a;
    {
        ACFPtr<IACFUnknown> empty;
        empty.Release(); // nothing to release
        // A call through an empty holder throws ACF_E_POINTER as an ACFRESULT instead of going
        // through null.
        EXPECT_THROW(empty->AddRef(), ACFRESULT) << "a call through an empty holder throws";
        try
        {
            empty->AddRef();
        }
        catch (ACFRESULT code)
        {
            EXPECT_EQ(code, ACF_E_POINTER);
        }

        ACFPtr<IACFUnknown> holder;
        holder = &a;
        EXPECT_EQ(a.held(), 1);
        // Assigning the pointer already held must not take a second reference.
        holder = &a;
        ACFPtr<IACFUnknown>& same = holder;
        holder = same;
        EXPECT_EQ(a.adds, 1) << "assigning the held pointer or the holder itself changes nothing";
        EXPECT_EQ(a.releases, 0);

        // Detach gives up the pointer without a Release, so the reference stays with a and the
        // holder is empty.
        holder.Detach();
        EXPECT_FALSE(holder);
    }
    EXPECT_EQ(a.held(), 1) << "a detached reference is not released by the holder";
}

TEST(ACFPtr, AssignmentBetweenHoldersSharesTheObjectAndNeverDropsItEarly)
{
    Counted a;
    Counted b;
    ACFPtr<IACFUnknown> first;
    first = &a;
    {
        ACFPtr<IACFUnknown> second;
        second = &b;
        // Assigning a holder takes a reference on a and drops b's: a goes to 2, b to 0.
        second = first;
        EXPECT_EQ(a.held(), 2);
        EXPECT_EQ(b.held(), 0);

        second = first;
        EXPECT_EQ(a.held(), 2) << "assigning a holder of the same object changes nothing";
    }
    // The inner holder's destructor released its reference on a.
    EXPECT_EQ(a.held(), 1);
    first = nullptr;
    EXPECT_EQ(a.held(), 0);
}

TEST(ACFPtr, AssigningAMemberOfTheHeldObjectTakesItBeforeReleasingTheOwner)
{
    Owner owner;
    Counted inner;
    owner.member = &inner;
    ACFPtr<IACFUnknown> holder;
    holder = &owner;

    // The member is AddRef'd before the owner is released; the owner's release then empties its
    // member, taking inner from 2 back to 1, the holder's reference.
    holder = owner.member; // the owner's last reference goes here
    EXPECT_EQ(holder.get(), &inner);
    EXPECT_EQ(inner.held(), 1);
    EXPECT_EQ(owner.held(), 0);
}

TEST(ACFPtr, ConstructionByQuery)
{
    Counted refuses;
    refuses.answer = ACF_E_NOINTERFACE;
    refuses.delivers = false;
    try
    {
        // The two-argument constructor queries the object for the id and throws when the query
        // fails.
        ACFPtr<IACFUnknown> holder(IID_IACFUnknown, &refuses);
        FAIL() << "a refused query throws";
    }
    catch (ACFRESULT code)
    {
        // Both literals must equal the code, so it is the same 32-bit pattern read as unsigned or
        // as signed.
        EXPECT_EQ(code, static_cast<ACFRESULT>(0x80000004u));
        EXPECT_EQ(code, -2147483644);
    }

    Counted answers;
    {
        ACFPtr<IACFUnknown> holder(IID_IACFUnknown, &answers);
        EXPECT_EQ(holder.get(), &answers);
        EXPECT_EQ(answers.held(), 1) << "the holder takes over the reference the query delivered";
    }
    EXPECT_EQ(answers.held(), 0);

    // A null object to query also throws.
    EXPECT_THROW((ACFPtr<IACFUnknown>(IID_IACFUnknown, nullptr)), ACFRESULT);
}

TEST(ACFPtr, OutParamReleasesWhatItHeldFirst)
{
    Counted old;
    Counted delivered;
    ACFPtr<IACFUnknown> holder;
    holder = &old;
    // OutParam releases the old object before the query writes its slot, and the holder adopts the
    // delivered reference without adding one.
    delivered.QueryInterface(IID_IACFUnknown, holder.OutParam());
    EXPECT_EQ(old.held(), 0);
    EXPECT_EQ(holder.get(), &delivered);
    EXPECT_EQ(delivered.held(), 1);
}

using HostInterfaceRules = LibraryFixture;

TEST_F(HostInterfaceRules, CreationRuleFillsEachVersionTheHostOffers)
{
    host.setInterfaceEnabled(IID_IAAXHostServicesV2, false);
    ACFPtr<AAX_IACFHostServices> v1;
    ACFPtr<AAX_IACFHostServices_V2> v2;
    // CreateComponent is called for each request, even the version the host has disabled, whose
    // holder stays empty.
    ACFCreateHostComponents(host.unknown(), AAXCompID_HostServices, ACFRequest(IID_IAAXHostServicesV1, v1),
                            ACFRequest(IID_IAAXHostServicesV2, v2));
    EXPECT_TRUE(v1);
    EXPECT_FALSE(v2);
    EXPECT_EQ(host.log().count("HostUnknown.CreateComponent"), 2u);
    EXPECT_EQ(host.ledger().outstandingReferences(), 1) << "the factory is released again";
}

TEST_F(HostInterfaceRules, CreationRuleWithoutFactoryOrUnknown)
{
    ACFPtr<AAX_IACFHostServices> v1;
    // With no host unknown nothing is asked and nothing is thrown; the holder stays empty.
    ACFCreateHostComponents(nullptr, AAXCompID_HostServices, ACFRequest(IID_IAAXHostServicesV1, v1));
    EXPECT_FALSE(v1);

    // A refused factory query is no error: the members stay empty.
    host.setInterfaceEnabled(IID_IACFComponentFactory, false);
    ACFCreateHostComponents(host.unknown(), AAXCompID_HostServices, ACFRequest(IID_IAAXHostServicesV1, v1));
    EXPECT_FALSE(v1);
    EXPECT_EQ(host.log().count("HostUnknown.CreateComponent"), 0u);

    // A factory query that succeeds with nothing throws the null-pointer code.
    host.setInterfaceEnabled(IID_IACFComponentFactory, true);
    host.scriptQuery(IID_IACFComponentFactory, {ACF_OK, false});
    EXPECT_THROW(ACFCreateHostComponents(host.unknown(), AAXCompID_HostServices,
                                         ACFRequest(IID_IAAXHostServicesV1, v1)),
                 ACFRESULT);
    // The throw leaves the holder empty.
    EXPECT_FALSE(v1);
}

TEST_F(HostInterfaceRules, QueryRuleLeavesTheMemberEmptyWhenNotAnswered)
{
    ACFPtr<IACFComponentFactory> factory;
    ACFQueryHostInterface(nullptr, IID_IACFComponentFactory, factory);
    EXPECT_FALSE(factory);
    // The host unknown does not answer this id, so the holder stays empty.
    ACFQueryHostInterface(host.unknown(), IID_IAAXHostServicesV1, factory);
    EXPECT_FALSE(factory);
    ACFQueryHostInterface(host.unknown(), IID_IACFComponentFactory, factory);
    EXPECT_TRUE(factory);
}
