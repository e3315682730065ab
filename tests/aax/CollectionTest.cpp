// The collection, description host, feature info and effect descriptor
// wrappers: fallbacks by version, the host version, feature information and
// ownership of everything made through them.

#include "LibraryFixture.h"

#include "DescriptionHost.h"
#include "DescriptionObjects.h"

#include "AAX_Errors.h"
#include "AAX_UIDs.h"
#include "AAX_VCollection.h"
#include "AAX_VComponentDescriptor.h"
#include "AAX_VEffectDescriptor.h"
#include "AAX_VPropertyMap.h"
#include "IACFComponentFactory.h"

#include <functional>
#include <memory>

using corvale::host::descriptionHostOf;

using CollectionTest = LibraryFixture;

TEST_F(CollectionTest, OnNullHostUnknownEveryForwarderAnswersNullObject)
{
    AAX_VCollection collection(nullptr);
    AAX_VPropertyMap* const noMap = nullptr;
    EXPECT_EQ(collection.GetIUnknown(), nullptr);
    EXPECT_EQ(collection.DescriptionHost(), nullptr);
    EXPECT_EQ(static_cast<const AAX_VCollection&>(collection).DescriptionHost(), nullptr);
    EXPECT_EQ(collection.HostDefinition(), nullptr);
    uint32_t version = 0;
    EXPECT_EQ(collection.GetHostVersion(&version), AAX_ERROR_NULL_OBJECT);
    EXPECT_EQ(collection.GetHostVersion(nullptr), AAX_ERROR_NULL_ARGUMENT);
    EXPECT_EQ(collection.SetManufacturerName("Tarnwell"), AAX_ERROR_NULL_OBJECT);
    EXPECT_EQ(collection.AddPackageName("Corvale"), AAX_ERROR_NULL_OBJECT);
    EXPECT_EQ(collection.SetPackageVersion(1), AAX_ERROR_NULL_OBJECT);
    EXPECT_EQ(collection.SetProperties(noMap), AAX_ERROR_NULL_OBJECT);
    EXPECT_EQ(collection.NewPropertyMap(), nullptr);

    AAX_IEffectDescriptor* const effect = collection.NewDescriptor();
    ASSERT_NE(effect, nullptr);
    EXPECT_EQ(collection.AddEffect("com.Tarnwell.Corvale", effect), AAX_ERROR_NULL_OBJECT);
    EXPECT_EQ(effect->AddName("Corvale"), AAX_ERROR_NULL_OBJECT);
    EXPECT_NE(effect->NewComponentDescriptor(), nullptr);
}

// Disabling V2 leaves the host's V1 effect descriptor, so the V2-only AddControlMIDINode answers
// its unimplemented fallback while a V1 forwarder such as AddName still reaches the host.
TEST_F(CollectionTest, EffectDescriptorForwardersWithoutTheirVersion)
{
    host.setInterfaceEnabled(IID_IAAXEffectDescriptorV2, false);
    AAX_VEffectDescriptor withV1(host.unknown());
    EXPECT_EQ(withV1.AddControlMIDINode(1, AAX_eMIDINodeType_Global, "Control", 1), AAX_ERROR_UNIMPLEMENTED);
    EXPECT_EQ(withV1.AddName("Corvale"), AAX_SUCCESS);

    // The V2 switch set above stays off, so this wrapper finds neither version: GetIUnknown is
    // null, and the V1 forwarders answer the null-object error.
    host.setInterfaceEnabled(IID_IAAXEffectDescriptorV1, false);
    AAX_VEffectDescriptor effect(host.unknown());
    EXPECT_EQ(effect.GetIUnknown(), nullptr);
    AAX_IPropertyMap* const map = effect.NewPropertyMap();
    int procedure = 0;
    // Each lambda is paired with its name so that a failing expectation in the loop reports which
    // forwarder broke.
    const std::vector<std::pair<const char*, std::function<AAX_Result()>>> calls = {
        {"AddComponent", [&] { return effect.AddComponent(effect.NewComponentDescriptor()); }},
        {"AddName", [&] { return effect.AddName("Corvale"); }},
        {"AddCategory", [&] { return effect.AddCategory(0x2040); }},
        {"AddCategoryBypassParameter", [&] { return effect.AddCategoryBypassParameter(0x2040, "bypass"); }},
        {"AddProcPtr", [&] { return effect.AddProcPtr(&procedure, kAAX_ProcPtrID_Create_EffectGUI); }},
        {"SetProperties", [&] { return effect.SetProperties(map); }},
        {"AddResourceInfo", [&] { return effect.AddResourceInfo(AAX_eResourceType_PageTable, "pages.xml"); }},
        {"AddMeterDescription", [&] { return effect.AddMeterDescription(1, "Meter", map); }},
    };
    for (const auto& call : calls)
        EXPECT_EQ(call.second(), AAX_ERROR_NULL_OBJECT) << call.first;
    // With no V2 this call keeps its unimplemented answer even when V1 is missing too, so the
    // missing version is checked rather than the missing object.
    EXPECT_EQ(effect.AddControlMIDINode(1, AAX_eMIDINodeType_Global, "Control", 1), AAX_ERROR_UNIMPLEMENTED);
}

// Objects made through the wrappers reach the host as the host objects behind them, which the
// recorded effect shows: the meter's map still carries ProductID 12, and the resource keeps its
// type and file name.
TEST_F(CollectionTest, DescriptorsArePassedToTheHostByTheirHostObjects)
{
    AAX_VCollection collection(host.unknown());
    AAX_IEffectDescriptor* const effect = collection.NewDescriptor();
    AAX_IPropertyMap* const map = effect->NewPropertyMap();
    map->AddProperty(AAX_eProperty_ProductID, 12);
    EXPECT_EQ(effect->AddMeterDescription(7, "Meter", map), AAX_SUCCESS);
    EXPECT_EQ(effect->AddResourceInfo(AAX_eResourceType_PageTable, "pages.xml"), AAX_SUCCESS);

    // A null component goes to the host, which decides; a null effect does not.
    EXPECT_EQ(effect->AddComponent(nullptr), AAX_ERROR_NULL_COMPONENT);
    // One logged host call shows that the null component was forwarded instead of being refused in
    // the wrapper.
    EXPECT_EQ(host.log().count("EffectDescriptor1.AddComponent"), 1u);
    EXPECT_EQ(collection.AddEffect("com.Tarnwell.Corvale", nullptr), AAX_ERROR_NULL_OBJECT);
    // No AddEffect call is logged, so the collection refused the null effect itself with the
    // null-object error.
    EXPECT_EQ(host.log().count("Collection1.AddEffect"), 0u);

    EXPECT_EQ(collection.AddEffect("com.Tarnwell.Corvale", effect), AAX_SUCCESS);
    // received.effects records what the host was given; index 0 is the effect added just above,
    // together with its meter and resource.
    const auto& recorded = descriptionHostOf(host).received.effects.at(0);
    ASSERT_EQ(recorded.meters.size(), 1u);
    EXPECT_EQ(recorded.meters[0].properties->values.at(AAX_eProperty_ProductID), 12);
    EXPECT_EQ(recorded.resources.at(0),
              std::make_pair(int32_t{AAX_eResourceType_PageTable}, std::string("pages.xml")));

    // A map made by the collection itself is accepted, and received.properties is filled only once
    // the host receives it.
    EXPECT_EQ(collection.SetProperties(collection.NewPropertyMap()), AAX_SUCCESS);
    EXPECT_TRUE(descriptionHostOf(host).received.properties.has_value());
}

TEST_F(CollectionTest, HostVersionComesFromTheDefinitionsAttribute)
{
    auto& settings = descriptionHostOf(host).settings;
    // The host's setting is read back unchanged, so the wrapper copies the definition's attribute
    // value with no conversion.
    settings.hostVersion = 0x0C050000;
    AAX_VCollection collection(host.unknown());
    uint32_t version = 0;
    EXPECT_EQ(collection.GetHostVersion(&version), AAX_SUCCESS);
    EXPECT_EQ(version, 0x0C050000u);

    // An attribute of another size is refused before it is copied.
    settings.hostVersionSize = 8;
    // The log is cleared so that the count at 118 covers only the refused call.
    host.log().clear();
    // Presetting version to 1 makes it visible whether a refused or failed call wrote to it.
    version = 1;
    EXPECT_EQ(collection.GetHostVersion(&version), AAX_ERROR_INVALID_ARGUMENT);
    EXPECT_EQ(version, 1u);
    EXPECT_EQ(host.log().count("DescriptionHost.CopyAttribute"), 0u);
    // The size is restored to 4 so that the loop below tests only the scripted failures.
    settings.hostVersionSize = 4;

    // The definition's failures are answered unchanged.
    for (const char* call : {"DescriptionHost.GetAttributeInfo", "DescriptionHost.CopyAttribute"})
    {
        // Scripting one definition call to fail checks that its code is returned as is and that
        // version keeps 1, whichever of the two steps fails.
        host.scriptResult(call, AAX_ERROR_UNKNOWN_ID);
        EXPECT_EQ(collection.GetHostVersion(&version), AAX_ERROR_UNKNOWN_ID) << call;
        EXPECT_EQ(version, 1u);
        // The script is cleared so that the next pass fails only in its own call.
        host.clearResultScript(call);
    }
    // The null out-pointer is still refused with a working definition, not only when there is no
    // host.
    EXPECT_EQ(collection.GetHostVersion(nullptr), AAX_ERROR_NULL_ARGUMENT);
}

// DescriptionHost needs the host's description-host interface, while GetHostVersion needs the
// definition. Each can be missing alone: without the description host the version is still read,
// and without the definition the version call answers the null-object error.
TEST_F(CollectionTest, DescriptionHostNeedsTheHostsDescriptionHostNotTheDefinition)
{
    host.setInterfaceEnabled(IID_IAAXDescriptionHostV1, false);
    AAX_VCollection collection(host.unknown());
    EXPECT_EQ(collection.DescriptionHost(), nullptr);
    EXPECT_NE(collection.HostDefinition(), nullptr);
    uint32_t version = 0;
    EXPECT_EQ(collection.GetHostVersion(&version), AAX_SUCCESS);

    host.setInterfaceEnabled(IID_IAAXDescriptionHostV1, true);
    host.setInterfaceEnabled(IID_IACFDefinition, false);
    AAX_VCollection withoutDefinition(host.unknown());
    EXPECT_NE(withoutDefinition.DescriptionHost(), nullptr);
    EXPECT_EQ(withoutDefinition.GetHostVersion(&version), AAX_ERROR_NULL_OBJECT);
}

TEST_F(CollectionTest, FeaturePropertiesOfTheStemFormatFeature)
{
    AAX_VCollection collection(host.unknown());
    const AAX_IDescriptionHost* const descriptionHost = collection.DescriptionHost();
    ASSERT_NE(descriptionHost, nullptr);

    // Acquired objects belong to the caller, so they are held in unique_ptr and deleted at the end
    // of the test.
    std::unique_ptr<const AAX_IFeatureInfo> info(
        descriptionHost->AcquireFeatureProperties(AAXATTR_ClientFeature_StemFormat));
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->ID(), AAXATTR_ClientFeature_StemFormat);
    AAX_ESupportLevel level = AAX_eSupportLevel_Uninitialized;
    EXPECT_EQ(info->SupportLevel(level), AAX_SUCCESS);
    // The stem format feature is supported by property, so the detail is read from its property
    // map below.
    EXPECT_EQ(level, AAX_eSupportLevel_ByProperty);

    std::unique_ptr<const AAX_IPropertyMap> properties(info->AcquireProperties());
    ASSERT_NE(properties, nullptr);
    AAX_CPropertyValue support = 0;
    // The map is keyed by stem format, so the format value is cast to a property id to look up its
    // support level.
    EXPECT_TRUE(properties->GetProperty(static_cast<AAX_EProperty>(AAX_eStemFormat_Stereo), &support));
    EXPECT_EQ(support, AAX_eSupportLevel_Supported);

    // A host answering success without an object gives nothing; so does an
    // unknown feature.
    descriptionHostOf(host).settings.deliverFeatureProperties = false;
    // Turning off deliverFeatureProperties makes the host answer success without an object, and
    // AcquireProperties then gives nullptr.
    EXPECT_EQ(info->AcquireProperties(), nullptr);
    descriptionHostOf(host).settings.deliverFeatureInfo = false;
    EXPECT_EQ(descriptionHost->AcquireFeatureProperties(AAXATTR_ClientFeature_StemFormat), nullptr);
    descriptionHostOf(host).settings.deliverFeatureInfo = true;
    // An id that is not a feature, here a collection interface id, also gives nullptr.
    EXPECT_EQ(descriptionHost->AcquireFeatureProperties(IID_IAAXCollectionV1), nullptr);
}

// Without the host's feature-info interface, the wrapper is still made and keeps the ID it was
// asked for, but SupportLevel answers the null-object error and AcquireProperties gives nullptr.
TEST_F(CollectionTest, FeatureInfoWithoutItsHostInterface)
{
    host.setInterfaceEnabled(IID_IAAXFeatureInfoV1, false);
    AAX_VCollection collection(host.unknown());
    std::unique_ptr<const AAX_IFeatureInfo> info(
        collection.DescriptionHost()->AcquireFeatureProperties(AAXATTR_ClientFeature_StemFormat));
    ASSERT_NE(info, nullptr);
    AAX_ESupportLevel level = AAX_eSupportLevel_Uninitialized;
    EXPECT_EQ(info->SupportLevel(level), AAX_ERROR_NULL_OBJECT);
    EXPECT_EQ(info->AcquireProperties(), nullptr);
    EXPECT_EQ(info->ID(), AAXATTR_ClientFeature_StemFormat);
}

// Nothing made through the collection is deleted by the test. Two effects, each with a map, a
// component, and a component map with its duplicate, are built. Resetting the collection alone
// must leave the ledger clear, so the collection owns the whole tree.
TEST_F(CollectionTest, DeletingTheCollectionDeletesTheTreeAndReleasesEveryHostObject)
{
    auto collection = std::make_unique<AAX_VCollection>(host.unknown());
    collection->NewPropertyMap();
    for (int i = 0; i < 2; ++i)
    {
        AAX_IEffectDescriptor* const effect = collection->NewDescriptor();
        effect->NewPropertyMap();
        AAX_IComponentDescriptor* const component = effect->NewComponentDescriptor();
        // The duplicate is not kept by the test, so its release can come only from the component
        // that made it.
        component->DuplicatePropertyMap(component->NewPropertyMap());
        effect->AddComponent(component);
        collection->AddEffect("com.Tarnwell.Corvale", effect);
    }
    EXPECT_GT(host.ledger().liveObjects(), 0u);
    collection.reset();
    expectLedgerClear(host);
}

TEST_F(CollectionTest, ConstructorsThatMeetANullFactoryThrowAndKeepNoReference)
{
    // The factory query is scripted to answer ACF_OK yet to deliver no object.
    host.scriptQuery(IID_IACFComponentFactory, {ACF_OK, false});
    const std::vector<std::pair<const char*, std::function<void()>>> constructions = {
        {"collection", [&] { AAX_VCollection collection(host.unknown()); }},
        {"effect descriptor", [&] { AAX_VEffectDescriptor effect(host.unknown()); }},
        {"component descriptor", [&] { AAX_VComponentDescriptor component(host.unknown()); }},
    };
    for (const auto& construction : constructions)
    {
        // Failures in the loop are labelled with the name of the construction that caused them.
        SCOPED_TRACE(construction.first);
        try
        {
            construction.second();
            // Reached only when the constructor did not throw.
            ADD_FAILURE() << "no exception";
        }
        catch (ACFRESULT code)
        {
            EXPECT_EQ(code, ACF_E_POINTER);
        }
        // The ledger is checked after each construction, so a reference kept by any one of them is
        // caught.
        expectLedgerClear(host);
    }
}

namespace
{

// A host descriptor that notes how many references the plug-in holds on the
// host unknown (which is also the component factory) each time it is asked
// for one of its newer versions.
template <class Descriptor>
class FactoryWatchingDescriptor : public Descriptor
{
public:
    FactoryWatchingDescriptor(corvale::host::Host& host, const acfIID& newerVersion,
                              std::vector<int64_t>& references)
        : Descriptor(host), mNewerVersion(newerVersion), mReferences(references)
    {
    }

    // The reference count is recorded before forwarding, at the moment the wrapper asks for the
    // newer version.
    ACFRESULT QueryInterface(const acfIID& iid, void** out) override
    {
        if (iid == mNewerVersion)
            mReferences.push_back(this->host().ledger().references("HostUnknown"));
        return Descriptor::QueryInterface(iid, out);
    }

private:
    // Both are references: the IID and the vector must outlive every descriptor the factory makes.
    const acfIID& mNewerVersion;
    std::vector<int64_t>& mReferences;
};

// Makes the host's factory create watching descriptors of this class.
template <class Descriptor>
void WatchNewerVersion(corvale::host::Host& host, const acfCLSID& clsid, const acfIID& newerVersion,
                       std::vector<int64_t>& references)
{
    // The lambda captures newerVersion and references by reference, so each of them must outlive
    // the registered class.
    host.registerClass(
        clsid, "Descriptor",
        [&newerVersion, &references](corvale::host::Host& h)
        { return (new FactoryWatchingDescriptor<Descriptor>(h, newerVersion, references))->asUnknown(); });
}

} // namespace

TEST_F(CollectionTest, DescriptorsAskForNewerVersionsBeforeReleasingTheFactory)
{
    // The wrapper keeps one reference on the host unknown; the factory it
    // obtained from it is the second, and must still be held.
    std::vector<int64_t> references;
    WatchNewerVersion<corvale::host::EffectDescriptor>(host, AAXCompID_EffectDescriptor,
                                                       IID_IAAXEffectDescriptorV2, references);
    WatchNewerVersion<corvale::host::ComponentDescriptor>(host, AAXCompID_ComponentDescriptor,
                                                          IID_IAAXComponentDescriptorV3, references);
    {
        AAX_VEffectDescriptor effect(host.unknown());
        // A single entry means the newer version was asked for exactly once, while both references
        // were held.
        EXPECT_EQ(references, std::vector<int64_t>{2}) << "effect descriptor";
    }
    // The list is cleared so that the component descriptor's query is checked on its own.
    references.clear();
    {
        AAX_VComponentDescriptor component(host.unknown());
        EXPECT_EQ(references, std::vector<int64_t>{2}) << "component descriptor";
    }
}
