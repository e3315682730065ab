// The view-container wrapper over the host's view container: each operation
// goes to the oldest version that declares it, with fixed answers when that
// version is missing, and the host's container is borrowed: nothing is
// released when the wrapper goes.

#include "LibraryFixture.h"
#include "ViewObjects.h"

#include "AAX_Errors.h"
#include "AAX_VViewContainer.h"

#include <memory>
#include <string>
#include <vector>

using corvale::host::ViewContainer;

namespace
{
class ViewContainerWrapper : public LibraryFixture
{
protected:
    ViewContainerWrapper() { container->AddRef(); }
    void TearDown() override
    {
        container->Release();
        LibraryFixture::TearDown();
    }

    void enableVersions(bool v1, bool v2, bool v3)
    {
        host.setInterfaceEnabled(IID_IAAXViewContainerV1, v1);
        host.setInterfaceEnabled(IID_IAAXViewContainerV2, v2);
        host.setInterfaceEnabled(IID_IAAXViewContainerV3, v3);
    }

    ViewContainer* container = new ViewContainer(host);
};

// Every operation that answers a result, called once with the same arguments.
struct Operation
{
    const char* name;
    int version; // the host version that declares it
    AAX_Result (*call)(AAX_IViewContainer&);
};

const AAX_CParamID kIDs[] = {"lowClean", "mix"};

const Operation kOperations[] = {
    {"GetModifiers", 1,
     [](AAX_IViewContainer& v)
     {
         uint32_t mods = 0;
         return v.GetModifiers(&mods);
     }},
    {"HandleParameterMouseDown", 1,
     [](AAX_IViewContainer& v) { return v.HandleParameterMouseDown("mix", 1); }},
    {"HandleParameterMouseDrag", 1,
     [](AAX_IViewContainer& v) { return v.HandleParameterMouseDrag("mix", 1); }},
    {"HandleParameterMouseUp", 1, [](AAX_IViewContainer& v) { return v.HandleParameterMouseUp("mix", 1); }},
    {"HandleMultipleParametersMouseDown", 2,
     [](AAX_IViewContainer& v) { return v.HandleMultipleParametersMouseDown(kIDs, 2, 1); }},
    {"HandleMultipleParametersMouseDrag", 2,
     [](AAX_IViewContainer& v) { return v.HandleMultipleParametersMouseDrag(kIDs, 2, 1); }},
    {"HandleMultipleParametersMouseUp", 2,
     [](AAX_IViewContainer& v) { return v.HandleMultipleParametersMouseUp(kIDs, 2, 1); }},
    {"HandleParameterMouseEnter", 3,
     [](AAX_IViewContainer& v) { return v.HandleParameterMouseEnter("mix", 1); }},
    {"HandleParameterMouseExit", 3,
     [](AAX_IViewContainer& v) { return v.HandleParameterMouseExit("mix", 1); }},
};
} // namespace

// With the versions up to n answered, an operation of a later version answers
// AAX_ERROR_UNIMPLEMENTED and calls nothing; the others reach the host and
// answer its (scripted) result unchanged.
TEST_F(ViewContainerWrapper, OperationsGoToTheirVersionOrAnswerUnimplemented)
{
    for (const auto& [v1, v2, v3] : {std::tuple{true, true, true},
                                     {true, false, false},
                                     {true, true, false},
                                     {true, false, true},
                                     {false, false, false}})
    {
        enableVersions(v1, v2, v3);
        host.log().clear();
        AAX_VViewContainer wrapper(container->asUnknown());
        const bool present[] = {false, v1, v2, v3};
        for (const Operation& op : kOperations)
        {
            SCOPED_TRACE(std::string(op.name) + " with versions " + std::to_string(v1) + std::to_string(v2) +
                         std::to_string(v3));
            const std::string logged = std::string("ViewContainer.") + op.name;
            host.scriptResult(logged, -20600);
            EXPECT_EQ(op.call(wrapper), present[op.version] ? -20600 : AAX_ERROR_UNIMPLEMENTED);
            EXPECT_EQ(host.log().count(logged), present[op.version] ? 1u : 0u);
            host.clearResultScript(logged);
        }
    }
}

TEST_F(ViewContainerWrapper, VersionOnePassesTheWindowAndItsState)
{
    container->settings().window = container;
    container->settings().modifiers = AAX_eModifiers_Shift | AAX_eModifiers_Alt;
    AAX_VViewContainer wrapper(container->asUnknown());

    EXPECT_EQ(wrapper.GetType(), AAX_eViewContainer_Type_HWND);
    EXPECT_EQ(wrapper.GetPtr(), container);
    uint32_t mods = 0;
    EXPECT_EQ(wrapper.GetModifiers(&mods), AAX_SUCCESS);
    EXPECT_EQ(mods, uint32_t(AAX_eModifiers_Shift | AAX_eModifiers_Alt));
    EXPECT_EQ(wrapper.SetViewSize(AAX_Point{400.0f, 700.0f}), AAX_SUCCESS);
    EXPECT_EQ(container->viewSize().vert, 400.0f);
    EXPECT_EQ(container->viewSize().horz, 700.0f);
    host.scriptResult("ViewContainer.SetViewSize", AAX_ERROR_INVALID_VIEW_SIZE);
    EXPECT_EQ(wrapper.SetViewSize(AAX_Point{1.0f, 1.0f}), AAX_ERROR_INVALID_VIEW_SIZE);

    EXPECT_EQ(wrapper.HandleMultipleParametersMouseUp(kIDs, 2, 4), AAX_SUCCESS);
    EXPECT_EQ(host.log().named("ViewContainer.HandleMultipleParametersMouseUp").at(0).args,
              (std::vector<std::string>{"lowClean,mix", "2", "4"}));
}

// No host container, or one that answers no version: nothing is called.
TEST_F(ViewContainerWrapper, WithoutAnyVersionAnswersTheFallbacks)
{
    enableVersions(false, false, false);
    for (IACFUnknown* unknown : {static_cast<IACFUnknown*>(nullptr), container->asUnknown()})
    {
        AAX_VViewContainer wrapper(unknown);
        host.log().clear();
        EXPECT_EQ(wrapper.GetType(), AAX_eViewContainer_Type_NULL);
        EXPECT_EQ(wrapper.GetPtr(), nullptr);
        EXPECT_EQ(wrapper.SetViewSize(AAX_Point{400.0f, 700.0f}), AAX_SUCCESS);
        for (const Operation& op : kOperations)
            EXPECT_EQ(op.call(wrapper), AAX_ERROR_UNIMPLEMENTED) << op.name;
        EXPECT_TRUE(host.log().all().empty());
    }
}

// The holders are detached, not released: a host container that answered
// each query with a reference keeps those references, and one that lends
// itself (the host stand-in's) is never released below the host's own.
TEST_F(ViewContainerWrapper, DetachesWhatItHoldsWithoutReleasing)
{
    auto wrapper = std::make_unique<AAX_VViewContainer>(container->asUnknown());
    EXPECT_EQ(host.log().count("ViewContainer.QueryInterface"), 3u);
    EXPECT_EQ(host.ledger().references("ViewContainer"), 1) << "lent: the queries took none";
    wrapper.reset();
    EXPECT_EQ(host.ledger().references("ViewContainer"), 1);

    struct CountingContainer : IACFUnknown
    {
        ACFRESULT QueryInterface(const acfIID&, void** out) override
        {
            *out = this;
            AddRef();
            return ACF_OK;
        }
        uint32_t AddRef() override { return ++count; }
        uint32_t Release() override { return --count; }
        uint32_t count = 0;
    } counting;
    wrapper = std::make_unique<AAX_VViewContainer>(&counting);
    EXPECT_EQ(counting.count, 3u);
    wrapper.reset();
    EXPECT_EQ(counting.count, 3u) << "the references stay with the host";
}
