// ACF objects: ids, the reference-counting part, the live-object count and
// the class factory.

#include "CACFClassFactory.h"
#include "CACFUnknown.h"
#include "AAX_UIDs.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{

// {11111111-2222-3333-4455-66778899AABB}
constexpr acfIID kProbeId = {0x11111111, 0x2222, 0x3333, {0x44, 0x55, 0x66, 0x77, 0x88, 0x99, 0xAA, 0xBB}};

// An object laid out as the plug-in's objects are: primary interface first,
// then the reference-counting part.
class Probe : public IACFUnknown, public CACFUnknown
{
public:
    explicit Probe(bool* destroyed = nullptr) : mDestroyed(destroyed) {}
    ~Probe() override
    {
        if (mDestroyed != nullptr)
            *mDestroyed = true;
    }

    // The test below relies on the primary interface's QueryInterface, AddRef and Release moving
    // the same count that GetRefCount reports.
    ACF_DECLARE_STANDARD_UNKNOWN()

    ACFRESULT InternalQueryInterface(const acfIID& iid, void** out) override
    {
        // Only kProbeId is answered here; any other id goes to the base, which the life-cycle test
        // shows answers IID_IACFUnknown with the private unknown and anything else with
        // ACF_E_NOINTERFACE and a null out pointer.
        if (iid == kProbeId)
        {
            *out = static_cast<IACFUnknown*>(this);
            // This is the reference the caller of QueryInterface owns; the probe starts at zero,
            // so the first query takes it to 1.
            static_cast<IACFUnknown*>(this)->AddRef();
            return ACF_OK;
        }
        return CACFUnknown::InternalQueryInterface(iid, out);
    }

private:
    bool* mDestroyed;
};

} // namespace

TEST(AcfId, IsSixteenBytesWithLittleEndianIntegersAndEqualityOverAllBytes)
{
    // The expected bytes are in memory order, and memcmp over all sixteen checks the object's
    // layout, not just its field values.
    const uint8_t expected[16] = {0x2D, 0x2C, 0xD4, 0x96, 0xBC, 0xEB, 0xEF, 0x41,
                                  0xB0, 0xAB, 0x99, 0x91, 0xA0, 0xED, 0x0C, 0xCA};
    EXPECT_EQ(std::memcmp(&IID_IAAXHostServicesV1, expected, 16),
              0); // {96D42C2D-EBBC-41EF-B0AB-9991A0ED0CCA}

    acfIID other = IID_IAAXHostServicesV1;
    EXPECT_TRUE(other == IID_IAAXHostServicesV1);
    // Flipping one bit in each byte in turn shows that inequality is decided over every one of the
    // 16 bytes.
    for (size_t byte = 0; byte < sizeof(acfIID); ++byte)
    {
        // Each flip starts from a fresh copy, so exactly one byte differs per pass.
        other = IID_IAAXHostServicesV1;
        reinterpret_cast<uint8_t*>(&other)[byte] ^= 0x01;
        EXPECT_TRUE(other != IID_IAAXHostServicesV1) << "byte " << byte;
    }
}

TEST(AcfObject, LifeCycleFromQueryToFinalRelease)
{
    // Other objects may still be alive from elsewhere, so the count is checked relative to this
    // value.
    const int32_t liveBefore = CACFUnknown::GetActiveObjectCount();
    bool destroyed = false;
    auto* probe = new Probe(&destroyed);
    EXPECT_EQ(probe->GetRefCount(), 0);
    EXPECT_EQ(CACFUnknown::GetActiveObjectCount(), liveBefore + 1);

    IACFUnknown* primary = nullptr;
    ASSERT_EQ(probe->QueryInterface(kProbeId, reinterpret_cast<void**>(&primary)), ACF_OK);
    EXPECT_EQ(primary, static_cast<IACFUnknown*>(probe));
    EXPECT_EQ(probe->GetRefCount(), 1);
    EXPECT_EQ(primary->AddRef(), 2u);

    IACFUnknown* inner = nullptr;
    ASSERT_EQ(primary->QueryInterface(IID_IACFUnknown, reinterpret_cast<void**>(&inner)), ACF_OK);
    EXPECT_EQ(inner, probe->GetPrivateUnknown()) << "IACFUnknown is the private unknown";
    EXPECT_NE(inner, primary);

    void* none = reinterpret_cast<void*>(1);
    EXPECT_EQ(primary->QueryInterface(IID_IAAXEffectGUIV1, &none), ACF_E_NOINTERFACE);
    EXPECT_EQ(none, nullptr);
    // Three references: the first query's, the AddRef and the IID_IACFUnknown query's; the refused
    // query took none.
    EXPECT_EQ(probe->GetRefCount(), 3);

    // Each Release returns the count left, 3 to 2 to 1 to 0; only the last one deletes the probe
    // and brings the live count back.
    EXPECT_EQ(inner->Release(), 2u) << "the private unknown counts the same references";
    EXPECT_EQ(primary->Release(), 1u);
    EXPECT_FALSE(destroyed);
    EXPECT_EQ(primary->Release(), 0u);
    EXPECT_TRUE(destroyed);
    EXPECT_EQ(CACFUnknown::GetActiveObjectCount(), liveBefore);
}

namespace
{

// Reset for each case and raised by createProbe, so a case can tell whether the factory called the
// creation procedure.
int gCreateCalls = 0;

ACFRESULT createProbe(IACFUnknown*, IACFUnknown*, const acfIID& iid, void** out)
{
    ++gCreateCalls;
    // The new probe's only reference is the one its QueryInterface hands back through out.
    return (new Probe)->QueryInterface(iid, out);
}

struct CreateInstanceCase
{
    const char* name;
    bool withProc;
    bool withHost;
    bool withOuter;
    const acfIID* iid;
    bool withOut;
    ACFRESULT answer;
    bool created;
};

} // namespace

// With an outer unknown, only a request for IID_IACFUnknown is created; any other id gets
// ACF_CLASS_E_NOAGGREGATION and the procedure is not called.
TEST(AcfClassFactory, CreateInstanceCases)
{
    // clang-format off
    const CreateInstanceCase cases[] = {
        {"no creation procedure",          false, true,  false, &kProbeId,       true,  ACF_E_UNEXPECTED,          false},
        {"no host unknown",                true,  false, false, &kProbeId,       true,  ACF_E_INVALIDARG,          false},
        {"no out pointer",                 true,  true,  false, &kProbeId,       false, ACF_E_INVALIDARG,          false},
        {"aggregation with another id",    true,  true,  true,  &kProbeId,       true,  ACF_CLASS_E_NOAGGREGATION, false},
        {"aggregation with IACFUnknown",   true,  true,  true,  &IID_IACFUnknown, true, ACF_OK,                    true},
        {"plain creation",                 true,  true,  false, &kProbeId,       true,  ACF_OK,                    true},
    };
    // clang-format on
    Probe hostUnknown;
    Probe outer;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        gCreateCalls = 0;
        const int32_t liveBefore = CACFUnknown::GetActiveObjectCount();
        auto* factory = new CACFClassFactory(c.withProc ? &createProbe : nullptr);
        IACFClassFactory* itf = nullptr;
        // The factory also starts at zero references; this query gives it its only one, so the
        // Release at the end of each pass returns 0 and deletes it.
        ASSERT_EQ(factory->QueryInterface(IID_IACFClassFactory, reinterpret_cast<void**>(&itf)), ACF_OK);

        // Non-null start value, so the check below shows a refusing factory writes null when it
        // has an out pointer, a procedure and a host.
        IACFUnknown* made = reinterpret_cast<IACFUnknown*>(1);
        EXPECT_EQ(itf->CreateInstance(c.withHost ? &hostUnknown : nullptr, c.withOuter ? &outer : nullptr,
                                      *c.iid, c.withOut ? reinterpret_cast<void**>(&made) : nullptr),
                  c.answer);
        EXPECT_EQ(gCreateCalls, c.created ? 1 : 0);
        if (c.created)
        {
            // Dropping the created probe's only reference deletes it, so the live count can return
            // to its starting value.
            made->Release();
        }
        else if (c.withOut && c.withProc && c.withHost)
        {
            EXPECT_EQ(made, nullptr);
        }

        // A null out pointer is refused with ACF_E_INVALIDARG and takes no reference, so the
        // factory still holds one.
        EXPECT_EQ(itf->QueryInterface(IID_IACFClassFactory, nullptr), ACF_E_INVALIDARG);
        EXPECT_EQ(itf->Release(), 0u);
        EXPECT_EQ(CACFUnknown::GetActiveObjectCount(), liveBefore);
    }
}
