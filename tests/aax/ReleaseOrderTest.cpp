// The order in which the instance wrappers and the offline and direct-data
// objects give back what they hold: newest version first, and the objects
// in the reverse of the order they were obtained. The host answers every
// interface with a separate object here, so each release can be told apart.

#include "LibraryFixture.h"

#include "AAX_CEffectDirectData.h"
#include "AAX_CHostProcessor.h"
#include "AAX_Errors.h"
#include "AAX_UIDs.h"
#include "AAX_VAutomationDelegate.h"
#include "AAX_VController.h"
#include "AAX_VPageTable.h"
#include "AAX_VTransport.h"
#include "InstanceObjects.h"

#include <memory>
#include <string>
#include <vector>

namespace
{
using namespace corvale::host;

// A host object that notes its tag each time a reference is given back.
template <class Part>
class Tagged final : public Part
{
public:
    template <class... Args>
    Tagged(std::vector<std::string>& releases, std::string tag, Args&&... args)
        : Part(std::forward<Args>(args)...), mReleases(releases), mTag(std::move(tag))
    {
    }

    // Records the tag before passing the call on to Part::Release, since that call may destroy
    // this object, and mTag with it.
    uint32_t Release() override
    {
        mReleases.push_back(mTag);
        return Part::Release();
    }

private:
    // Held by reference: the fixture's releases vector must outlive every tagged object, which
    // holds because TearDown releases them before the fixture's members go.
    std::vector<std::string>& mReleases;
    const std::string mTag;
};

// The host unknown handed to the plug-in: each interface id is answered by
// the object routed to it, asked for the routed id.
class RoutingUnknown : public IACFUnknown
{
public:
    // The first route whose id matches wins, so routing an id twice keeps the first object. The
    // routed object is asked for the route's own asked id, which lets an id be answered by an
    // object asked for another id. With no match, *out stays null and ACF_E_NOINTERFACE is
    // returned.
    ACFRESULT QueryInterface(const acfIID& iid, void** out) override
    {
        *out = nullptr;
        for (const Route& route : mRoutes)
            if (*route.iid == iid)
                return route.object->QueryInterface(*route.asked, out);
        return ACF_E_NOINTERFACE;
    }
    // Fixed counts: this unknown lives on the stack or in the fixture and is never freed through
    // its count, so its own references never appear in releases.
    uint32_t AddRef() override { return 1; }
    uint32_t Release() override { return 1; }

    void route(const acfIID& iid, IACFUnknown* object, const acfIID& asked)
    {
        // Only the addresses of the two ids are kept, so they must outlive the route; the global
        // IID constants do.
        mRoutes.push_back({&iid, object, &asked});
    }
    void route(const acfIID& iid, IACFUnknown* object) { route(iid, object, iid); }

private:
    struct Route
    {
        const acfIID* iid;
        IACFUnknown* object;
        const acfIID* asked;
    };
    std::vector<Route> mRoutes;
};

class ReleaseOrder : public LibraryFixture
{
protected:
    // Each object made by make is released here, once, dropping the test's own reference after
    // every wrapper in the test has given its references back; the base teardown runs only after
    // that.
    void TearDown() override
    {
        for (IACFUnknown* const object : mHeld)
            object->Release();
        LibraryFixture::TearDown();
    }

    // A new tagged host object, held by the test until it ends.
    template <class Part, class... Args>
    IACFUnknown* make(const char* tag, Args&&... args)
    {
        // Tagged receives releases and the tag, then the fixture's host, then any further
        // arguments; for example, the transports also get the shared settings.
        auto* const object = new Tagged<Part>(releases, tag, host, std::forward<Args>(args)...);
        // The test's own reference keeps the object alive after a wrapper's release, because
        // routes persist across the blocks of a test and later wrappers are answered by the same
        // objects.
        object->AddRef();
        mHeld.push_back(object->asUnknown());
        return object->asUnknown();
    }

    // Routes the controller's own three versions and its component factory
    // to four controllers, the page-table controller's two to two more.
    void routeController()
    {
        unknown.route(IID_IAAXControllerV1, make<Controller>("controller v1"));
        unknown.route(IID_IAAXControllerV2, make<Controller>("controller v2"));
        unknown.route(IID_IAAXControllerV3, make<Controller>("controller v3"));
        unknown.route(IID_IAAXPageTableControllerV1, make<PageTableController>("page-table controller v1"));
        unknown.route(IID_IAAXPageTableControllerV2, make<PageTableController>("page-table controller v2"));
        unknown.route(IID_IACFComponentFactory, make<Controller>("component factory"));
    }

    // The reverse of the order in which routeController routes these ids; the component factory,
    // routed last, is expected to be given back first.
    const std::vector<std::string> controllerReleases{"component factory",
                                                      "page-table controller v2",
                                                      "page-table controller v1",
                                                      "controller v3",
                                                      "controller v2",
                                                      "controller v1"};

    std::vector<std::string> releases;
    // Routes accumulate for the whole test; later blocks still reach the controller objects routed
    // by earlier ones.
    RoutingUnknown unknown;

private:
    std::vector<IACFUnknown*> mHeld;
};

// Gives the caller one reference; the Release at the end of each block drops it.
template <class T>
T* newReferenced()
{
    T* const object = new T;
    object->AddRef();
    return object;
}
} // namespace

TEST_F(ReleaseOrder, WrappersReleaseTheNewestVersionFirst)
{
    {
        SCOPED_TRACE("controller");
        routeController();
        auto wrapper = std::make_unique<AAX_VController>(&unknown);
        // Drops whatever was released while the wrapper was being built, so that only the releases
        // caused by destroying it are compared.
        releases.clear();
        wrapper.reset();
        EXPECT_EQ(releases, controllerReleases);
    }
    {
        SCOPED_TRACE("automation delegate");
        unknown.route(IID_IAAXAutomationDelegateV1, make<AutomationDelegate>("automation delegate"));
        auto wrapper = std::make_unique<AAX_VAutomationDelegate>(&unknown);
        releases.clear();
        wrapper.reset();
        // The delegate wrapper also obtains controller v2 through the route set up in the first
        // block, and is expected to give it back before the delegate itself.
        EXPECT_EQ(releases, (std::vector<std::string>{"controller v2", "automation delegate"}));
    }
    {
        SCOPED_TRACE("transport");
        const auto settings = std::make_shared<const InstanceSettings>();
        const acfIID* const versions[] = {&IID_IAAXTransportV1, &IID_IAAXTransportV2, &IID_IAAXTransportV3,
                                          &IID_IAAXTransportV4, &IID_IAAXTransportV5};
        // Routes IID_IAAXTransportV1 to V5 to objects tagged "transport v1" to "transport v5"; for
        // example, index 0 gets "transport v1".
        for (size_t version = 0; version < std::size(versions); ++version)
            unknown.route(*versions[version],
                          make<Transport>(("transport v" + std::to_string(version + 1)).c_str(), settings));
        unknown.route(IID_IAAXTransportControlV1, make<TransportControl>("transport control"));
        auto wrapper = std::make_unique<AAX_VTransport>(&unknown);
        releases.clear();
        wrapper.reset();
        EXPECT_EQ(releases, (std::vector<std::string>{"transport control", "transport v5", "transport v4",
                                                      "transport v3", "transport v2", "transport v1"}));
    }
    {
        SCOPED_TRACE("page table");
        // A separate unknown that answers only the page-table ids; the wrapper is reset before it
        // goes out of scope.
        RoutingUnknown table;
        table.route(IID_IAAXPageTableV1, make<PageTable>("page table v1"));
        table.route(IID_IAAXPageTableV2, make<PageTable>("page table v2"));
        auto wrapper = std::make_unique<AAX_VPageTable>(&table);
        releases.clear();
        wrapper.reset();
        EXPECT_EQ(releases, (std::vector<std::string>{"page table v2", "page table v1"}));
    }
}

TEST_F(ReleaseOrder, OfflineAndDirectDataObjectsReleaseEffectParametersThenDelegateThenController)
{
    routeController();
    // The effect parameters are held as a bare unknown; any host object serves.
    unknown.route(IID_IAAXEffectParametersV1, make<AutomationDelegate>("effect parameters"), IID_IACFUnknown);
    unknown.route(IID_IAAXHostProcessorDelegateV1, make<HostProcessorDelegate>("host-processor delegate"));

    // The offline processor is expected to give back the effect parameters, then the delegate,
    // then all the controller objects in controllerReleases order.
    std::vector<std::string> processorReleases{"effect parameters", "host-processor delegate"};
    processorReleases.insert(processorReleases.end(), controllerReleases.begin(), controllerReleases.end());
    // The direct-data object holds no host-processor delegate, so its expected list lacks that
    // entry.
    std::vector<std::string> directDataReleases{"effect parameters"};
    directDataReleases.insert(directDataReleases.end(), controllerReleases.begin(), controllerReleases.end());

    {
        SCOPED_TRACE("host processor, Uninitialize");
        auto* const processor = newReferenced<AAX_CHostProcessor>();
        ASSERT_EQ(processor->Initialize(&unknown), AAX_SUCCESS);
        // Drops any releases made while Initialize obtained its objects.
        releases.clear();
        processor->Uninitialize();
        EXPECT_EQ(releases, processorReleases);
        processor->Release();
    }
    {
        SCOPED_TRACE("host processor, destroyed while initialised");
        auto* const processor = newReferenced<AAX_CHostProcessor>();
        ASSERT_EQ(processor->Initialize(&unknown), AAX_SUCCESS);
        releases.clear();
        // Destroying an object that is still initialised must give back the same objects, in the
        // same order, as Uninitialize.
        processor->Release();
        EXPECT_EQ(releases, processorReleases);
    }
    {
        SCOPED_TRACE("direct data, Uninitialize");
        auto* const object = newReferenced<AAX_CEffectDirectData>();
        ASSERT_EQ(object->Initialize(&unknown), AAX_SUCCESS);
        releases.clear();
        object->Uninitialize();
        EXPECT_EQ(releases, directDataReleases);
        object->Release();
    }
    {
        SCOPED_TRACE("direct data, destroyed while initialised");
        auto* const object = newReferenced<AAX_CEffectDirectData>();
        ASSERT_EQ(object->Initialize(&unknown), AAX_SUCCESS);
        releases.clear();
        object->Release();
        EXPECT_EQ(releases, directDataReleases);
    }
}
