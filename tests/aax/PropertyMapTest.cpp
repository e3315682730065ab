// The property map wrapper: forwarding by version, the stem-format rule for
// older hosts, pointer properties kept locally without version 3, and the
// ways a map is made.

#include "HostFixture.h"

#include "DescriptionObjects.h"

#include "AAX_Errors.h"
#include "AAX_UIDs.h"
#include "AAX_VPropertyMap.h"
#include "IACFComponentFactory.h"

#include <memory>

using corvale::host::PropertyMap;

namespace
{

using MapPtr = std::unique_ptr<AAX_VPropertyMap>;

class PropertyMapTest : public HostFixture
{
protected:
    // Creates the wrapper through the fixture's host unknown. The unique_ptr owns the wrapper.
    MapPtr newMap() { return MapPtr(AAX_VPropertyMap::Create(host.unknown())); }

    // The host object behind a wrapper.
    static PropertyMap& hostMap(const AAX_VPropertyMap& map)
    {
        // The cast is dereferenced unchecked. The tests call this only on maps whose host object
        // exists.
        return *dynamic_cast<PropertyMap*>(map.GetIUnknown());
    }

    size_t hostCalls(const std::string& operation) const
    {
        // The host logs property-map calls under "PropertyMap1.", so this counts calls of one
        // operation by name.
        return host.log().count("PropertyMap1." + operation);
    }
};

} // namespace

TEST_F(PropertyMapTest, StemFormatsOlderHostsCannotTakeAreRefusedWithoutDescriptionHost)
{
    struct Case
    {
        AAX_EProperty id;
        int32_t value;
        AAX_Result answer;
    };
    const Case cases[] = {
        {AAX_eProperty_InputStemFormat, AAX_eStemFormat_Stereo, AAX_SUCCESS},
        {AAX_eProperty_InputStemFormat, AAX_STEM_FORMAT(12, 8), AAX_SUCCESS},
        {AAX_eProperty_OutputStemFormat, AAX_STEM_FORMAT(13, 9), AAX_ERROR_PROPERTY_UNDEFINED},
        {AAX_eProperty_InputStemFormat, AAX_eStemFormat_Any, AAX_SUCCESS},
        {AAX_eProperty_InputStemFormat, AAX_eStemFormat_None, AAX_SUCCESS},
        {AAX_eProperty_InputStemFormat, AAX_STEM_FORMAT(-2, 0), AAX_ERROR_PROPERTY_UNDEFINED},
        {AAX_eProperty_InputStemFormat, AAX_STEM_FORMAT(-1, 2), AAX_ERROR_PROPERTY_UNDEFINED},
        {static_cast<AAX_EProperty>(53), AAX_STEM_FORMAT(13, 9), AAX_SUCCESS},
    };
    // Without the description host, some stem formats are refused. (12,8) passes and (13,9) does
    // not, formats with a negative first part are refused, and Any and None pass. Each refused
    // value never reaches the host, which the call-count difference shows. The id that is neither
    // stem-format property takes (13,9) freely.
    host.setInterfaceEnabled(IID_IAAXDescriptionHostV1, false);
    const MapPtr map = newMap();
    for (const Case& c : cases)
    {
        // Printing the value in hex makes the packed stem format easier to read in a failure
        // trace.
        SCOPED_TRACE(testing::Message() << c.id << " " << std::hex << c.value);
        const size_t before = hostCalls("AddProperty");
        EXPECT_EQ(map->AddProperty(c.id, c.value), c.answer);
        EXPECT_EQ(hostCalls("AddProperty") - before, c.answer == AAX_SUCCESS ? 1u : 0u);
    }
}

TEST_F(PropertyMapTest, HostWithDescriptionHostTakesEveryStemFormat)
{
    const MapPtr map = newMap();
    // With the description host present, (13,9) and (-2,0) are both accepted. The value reads back
    // unchanged.
    EXPECT_EQ(map->AddProperty(AAX_eProperty_OutputStemFormat, AAX_STEM_FORMAT(13, 9)), AAX_SUCCESS);
    EXPECT_EQ(map->AddProperty(AAX_eProperty_InputStemFormat, AAX_STEM_FORMAT(-2, 0)), AAX_SUCCESS);
    AAX_CPropertyValue value = 0;
    EXPECT_TRUE(map->GetProperty(AAX_eProperty_OutputStemFormat, &value));
    EXPECT_EQ(value, AAX_STEM_FORMAT(13, 9));
}

TEST_F(PropertyMapTest, RefusedStemFormatIsAnsweredBeforeTheMissingVersionIs)
{
    host.setInterfaceEnabled(IID_IAAXDescriptionHostV1, false);
    host.setInterfaceEnabled(IID_IAAXPropertyMapV1, false);
    const MapPtr map = newMap();
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(map->GetIUnknown(), nullptr);
    // With neither interface present, the stem-format check runs first. A refused format answers
    // PROPERTY_UNDEFINED, and an allowed one reaches the missing host map and answers NULL_OBJECT.
    EXPECT_EQ(map->AddProperty(AAX_eProperty_InputStemFormat, AAX_STEM_FORMAT(13, 9)),
              AAX_ERROR_PROPERTY_UNDEFINED);
    EXPECT_EQ(map->AddProperty(AAX_eProperty_InputStemFormat, AAX_eStemFormat_Mono), AAX_ERROR_NULL_OBJECT);
}

TEST_F(PropertyMapTest, WithoutHostMapsEveryForwarderAnswersItsFallback)
{
    // Without version 1 there is no host map. Reads return false and leave their out values (7 and
    // 9) alone, adds and removes answer NULL_OBJECT, and the ID-array add answers UNIMPLEMENTED.
    host.setInterfaceEnabled(IID_IAAXPropertyMapV1, false);
    const MapPtr map = newMap();
    AAX_CPropertyValue value = 7;
    const AAX_SPlugInIdentifierTriad* ids = nullptr;
    uint32_t count = 9;
    EXPECT_FALSE(map->GetProperty(AAX_eProperty_ProductID, &value));
    EXPECT_EQ(value, 7);
    EXPECT_EQ(map->AddProperty(AAX_eProperty_ProductID, 1), AAX_ERROR_NULL_OBJECT);
    EXPECT_EQ(map->RemoveProperty(AAX_eProperty_ProductID), AAX_ERROR_NULL_OBJECT);
    EXPECT_EQ(map->AddPropertyWithIDArray(AAX_eProperty_ProductID, nullptr, 0), AAX_ERROR_UNIMPLEMENTED);
    EXPECT_FALSE(map->GetPropertyWithIDArray(AAX_eProperty_ProductID, &ids, &count));
    EXPECT_EQ(count, 9u);
}

TEST_F(PropertyMapTest, PointerPropertiesLiveInTheWrapperWithoutVersion3)
{
    // With version 3 disabled but a host map present, pointer properties are kept by the wrapper.
    // Only ids 36 to 42 are accepted, and the ids on either side are refused.
    host.setInterfaceEnabled(IID_IAAXPropertyMapV3, false);
    const MapPtr map = newMap();
    ASSERT_NE(map->GetIUnknown(), nullptr);
    int first = 0;
    int second = 0;

    // Exactly the ids 36 to 42 are pointer properties.
    for (int32_t id = 35; id <= 43; ++id)
        EXPECT_EQ(map->AddPointerProperty(static_cast<AAX_EProperty>(id), &first),
                  id >= 36 && id <= 42 ? AAX_SUCCESS : AAX_ERROR_UNIMPLEMENTED)
            << id;

    const void* out = &second;
    EXPECT_FALSE(map->GetPointerProperty(static_cast<AAX_EProperty>(35), &out));
    EXPECT_FALSE(map->GetPointerProperty(static_cast<AAX_EProperty>(43), &out));
    EXPECT_EQ(out, &second) << "a missing property leaves the out pointer as it was";

    EXPECT_EQ(map->AddPointerProperty(AAX_eProperty_NativeProcessProc, &second), AAX_SUCCESS);
    EXPECT_TRUE(map->GetPointerProperty(AAX_eProperty_NativeProcessProc, &out));
    EXPECT_EQ(out, &second) << "adding again replaces";
    // A null out pointer makes the read return false, even for a stored property.
    EXPECT_FALSE(map->GetPointerProperty(AAX_eProperty_NativeProcessProc, nullptr));

    // The text overload stores the text's address like the untyped one.
    const char* const dll = "Corvale.dll";
    EXPECT_EQ(map->AddPointerProperty(AAX_eProperty_TIDLLFileName, dll), AAX_SUCCESS);
    EXPECT_TRUE(map->GetPointerProperty(AAX_eProperty_TIDLLFileName, &out));
    EXPECT_EQ(out, dll);

    // Neither pointer operation reached the host, and the host's record holds no pointers.
    EXPECT_EQ(hostCalls("AddPointerProperty") + hostCalls("GetPointerProperty"), 0u);
    EXPECT_TRUE(hostMap(*map).record.pointers.empty());
}

TEST_F(PropertyMapTest, WithVersion3PointerPropertiesGoToTheHostWhateverTheId)
{
    const MapPtr map = newMap();
    int value = 0;
    // With version 3, the id-range check does not apply: 43 is accepted and lands in the host's
    // record.
    EXPECT_EQ(map->AddPointerProperty(static_cast<AAX_EProperty>(43), &value), AAX_SUCCESS);
    const void* out = nullptr;
    EXPECT_TRUE(map->GetPointerProperty(static_cast<AAX_EProperty>(43), &out));
    EXPECT_EQ(out, &value);
    EXPECT_EQ(hostMap(*map).record.pointers.at(43), &value);

    // The host is scripted to answer its AddPointerProperty with an error, and the wrapper returns
    // that error unchanged.
    host.scriptResult("PropertyMap1.AddPointerProperty", AAX_ERROR_INVALID_ARGUMENT);
    EXPECT_EQ(map->AddPointerProperty(AAX_eProperty_NativeProcessProc, &value), AAX_ERROR_INVALID_ARGUMENT)
        << "the host's answer is passed on";
}

namespace
{

// An object that answers each property-map version with another host map.
class SplitMap : public IACFUnknown
{
public:
    // Holds two borrowed unknowns. AddRef and Release count nothing, so the test's stack scope
    // alone decides its lifetime.
    SplitMap(IACFUnknown* v1, IACFUnknown* v2) : mV1(v1), mV2(v2) {}
    ACFRESULT QueryInterface(const acfIID& iid, void** out) override
    {
        *out = nullptr;
        if (iid == IID_IAAXPropertyMapV1)
            return mV1->QueryInterface(iid, out);
        if (iid == IID_IAAXPropertyMapV2)
            return mV2->QueryInterface(iid, out);
        return ACF_E_NOINTERFACE;
    }
    uint32_t AddRef() override { return 1; }
    uint32_t Release() override { return 1; }

private:
    IACFUnknown* mV1;
    IACFUnknown* mV2;
};

} // namespace

TEST_F(PropertyMapTest, GetIUnknownAnswersTheNewestVersionHeld)
{
    const MapPtr first = newMap();
    const MapPtr second = newMap();
    SplitMap split(first->GetIUnknown(), second->GetIUnknown());

    // Acquire takes the version 2 object as its IUnknown. AddProperty still goes through version
    // 1, which is the first map, as its record shows.
    const MapPtr acquired(AAX_VPropertyMap::Acquire(&split));
    EXPECT_EQ(acquired->GetIUnknown(), second->GetIUnknown()) << "version 2 before version 1";
    EXPECT_EQ(acquired->AddProperty(AAX_eProperty_ProductID, 5), AAX_SUCCESS);
    EXPECT_EQ(hostMap(*first).record.values.at(AAX_eProperty_ProductID), 5)
        << "version 1 still serves its slots";

    // Acquiring null yields a wrapper object that holds no host map.
    const MapPtr empty(AAX_VPropertyMap::Acquire(nullptr));
    EXPECT_EQ(empty->GetIUnknown(), nullptr);
}

TEST_F(PropertyMapTest, CreateAnswersNullWithoutUnknownOrFactory)
{
    EXPECT_EQ(AAX_VPropertyMap::Create(nullptr), nullptr);
    // The factory query is scripted to fail, so Create returns null.
    host.scriptQuery(IID_IACFComponentFactory, {ACF_E_NOINTERFACE, false});
    EXPECT_EQ(AAX_VPropertyMap::Create(host.unknown()), nullptr);
}

TEST_F(PropertyMapTest, CreateWithNullFactoryMakesAnEmptyWrapper)
{
    // The query succeeds but delivers a null factory, so Create returns a wrapper with no host
    // map. Its value calls answer NULL_OBJECT, while pointer properties are still stored locally.
    host.scriptQuery(IID_IACFComponentFactory, {ACF_OK, false});
    const MapPtr map = newMap();
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(map->GetIUnknown(), nullptr);
    EXPECT_EQ(map->AddProperty(AAX_eProperty_ProductID, 1), AAX_ERROR_NULL_OBJECT);
    EXPECT_EQ(map->AddPointerProperty(AAX_eProperty_TIDLLFileName, "Corvale.dll"), AAX_SUCCESS);
    // No description host was asked for: the stem-format rule applies.
    EXPECT_EQ(map->AddProperty(AAX_eProperty_InputStemFormat, AAX_STEM_FORMAT(13, 9)),
              AAX_ERROR_PROPERTY_UNDEFINED);
}
