// The component descriptor wrapper: forwarding by version, copies of
// property maps, and the registration of process procedures from a map's
// properties when the host's descriptor has no version 3.

#include "DescriptionFixture.h"

#include "DescriptionObjects.h"

#include "AAX_Errors.h"
#include "AAX_UIDs.h"
#include "AAX_VComponentDescriptor.h"
#include "AAX_VPropertyMap.h"
#include "IACFComponentFactory.h"

#include <functional>
#include <memory>

using corvale::host::Call;
using corvale::host::ComponentDescriptor;
using corvale::host::ProcessProcRecord;
using corvale::host::PropertyMap;

namespace
{

// Wraps the host's component descriptor and reads back what the host recorded. The process
// procedure ids and pointer properties point at the native, init and background members.
class ComponentDescriptorTest : public DescriptionFixture
{
protected:
    void SetUp() override
    {
        DescriptionFixture::SetUp();
        // The log is cleared after the base fixture's setup, so log counts and traces cover only
        // the test body.
        host.log().clear();
    }

    std::unique_ptr<AAX_VComponentDescriptor> newComponent()
    {
        return std::make_unique<AAX_VComponentDescriptor>(host.unknown());
    }

    // Needs a wrapper whose GetIUnknown is non-null, because the result of the cast is
    // dereferenced without a check.
    static ComponentDescriptor& hostComponent(const AAX_VComponentDescriptor& component)
    {
        return *dynamic_cast<ComponentDescriptor*>(component.GetIUnknown());
    }

    static std::map<int32_t, int32_t> valuesOf(const AAX_IPropertyMap& map)
    {
        // This returns a copy of the host map's values, so later changes to the map do not alter
        // it.
        return dynamic_cast<PropertyMap*>(map.GetIUnknown())->record.values;
    }

    // Each HandleAssertFailure call's first four arguments are joined as "a:b c d", the form the
    // expected strings below use.
    std::vector<std::string> assertions() const
    {
        std::vector<std::string> reports;
        for (const Call& call : host.log().named("HostServices.HandleAssertFailure"))
            reports.push_back(call.args.at(0) + ":" + call.args.at(1) + " " + call.args.at(2) + " " +
                              call.args.at(3));
        return reports;
    }

    // Only the addresses of these members matter: they serve as procedure pointers that the host
    // must record unchanged.
    int native = 0, init = 0, background = 0;
};

} // namespace

TEST_F(ComponentDescriptorTest, ForwardersWithoutTheirVersionAnswerTheirFallback)
{
    host.setInterfaceEnabled(IID_IAAXComponentDescriptorV2, false);
    {
        const auto component = newComponent();
        EXPECT_EQ(component->AddTemporaryData(1, 4), AAX_ERROR_UNIMPLEMENTED);
        EXPECT_EQ(component->AddAudioIn(0), AAX_SUCCESS);
    }

    host.setInterfaceEnabled(IID_IAAXComponentDescriptorV1, false);
    const auto component = newComponent();
    EXPECT_EQ(component->GetIUnknown(), nullptr);
    const AAX_CTypeID meters[] = {1};
    const std::vector<std::pair<const char*, std::function<AAX_Result()>>> calls = {
        {"Clear", [&] { return component->Clear(); }},
        {"AddAudioIn", [&] { return component->AddAudioIn(0); }},
        {"AddAudioOut", [&] { return component->AddAudioOut(1); }},
        {"AddAudioBufferLength", [&] { return component->AddAudioBufferLength(2); }},
        {"AddSampleRate", [&] { return component->AddSampleRate(3); }},
        {"AddClock", [&] { return component->AddClock(3); }},
        {"AddSideChainIn", [&] { return component->AddSideChainIn(9); }},
        {"AddDataInPort", [&] { return component->AddDataInPort(3, 4); }},
        {"AddAuxOutputStem", [&] { return component->AddAuxOutputStem(0, AAX_eStemFormat_Stereo, "Aux"); }},
        {"AddPrivateData", [&] { return component->AddPrivateData(6, 8); }},
        {"AddDmaInstance", [&] { return component->AddDmaInstance(5, 0); }},
        {"AddMeters", [&] { return component->AddMeters(8, meters, 1); }},
        {"AddMIDINode",
         [&] { return component->AddMIDINode(4, AAX_eMIDINodeType_LocalInput, "In", 0xFFFF); }},
        {"AddReservedField", [&] { return component->AddReservedField(5, 0); }},
        {"AddProcessProc_Native", [&] { return component->AddProcessProc_Native(nullptr, nullptr); }},
        {"AddProcessProc_TI", [&] { return component->AddProcessProc_TI("a.dll", "proc", nullptr); }},
        {"AddProcessProc", [&] { return component->AddProcessProc(component->NewPropertyMap()); }},
    };
    for (const auto& call : calls)
        EXPECT_EQ(call.second(), AAX_ERROR_NULL_OBJECT) << call.first;
    // The log shows that none of these calls reached the host.
    EXPECT_EQ(host.log().count("ComponentDescriptor2.Add"), 0u);
}

// Without V3, a null map is refused in the wrapper. With V3 it reaches the host, which records a
// PropertyMap procedure with no properties, and the wrapper writes the returned id into ids[0].
TEST_F(ComponentDescriptorTest, AddProcessProcWithNullMap)
{
    host.setInterfaceEnabled(IID_IAAXComponentDescriptorV3, false);
    EXPECT_EQ(newComponent()->AddProcessProc(nullptr), AAX_ERROR_NULL_OBJECT);

    host.setInterfaceEnabled(IID_IAAXComponentDescriptorV3, true);
    const auto component = newComponent();
    AAX_CSelector ids[2] = {9, 9};
    EXPECT_EQ(component->AddProcessProc(nullptr, ids, 2), AAX_SUCCESS);
    const auto& procs = hostComponent(*component).record.processProcs;
    ASSERT_EQ(procs.size(), 1u);
    EXPECT_EQ(procs[0].kind, "PropertyMap");
    EXPECT_FALSE(procs[0].properties.has_value()) << "the host received a null map";
    EXPECT_EQ(ids[0], procs[0].id);
}

namespace
{

// A map for ManuallyAddProcessProcs: which plug-in ids and pointer
// properties it has.
struct ProcMap
{
    // Aggregate order is native, ti, bufferLength, nativeProc, tiNames. For example, {true, true}
    // adds both plug-in ids and keeps the pointer properties, and {true, true, false, false,
    // false} drops the native procedure and the TI names.
    bool native = false, ti = false, bufferLength = false;
    bool nativeProc = true, tiNames = true;
};

} // namespace

class ManualRegistration : public ComponentDescriptorTest
{
protected:
    // V3 is off, so AddProcessProc takes the manual path that builds registrations from the map's
    // properties.
    void SetUp() override
    {
        ComponentDescriptorTest::SetUp();
        host.setInterfaceEnabled(IID_IAAXComponentDescriptorV3, false);
        component = newComponent();
    }
    void TearDown() override
    {
        // The component is released before the base teardown, so its host objects are gone by the
        // time the fixture finishes.
        component.reset();
        ComponentDescriptorTest::TearDown();
    }

    AAX_IPropertyMap& fill(const ProcMap& m)
    {
        // The map belongs to the component. ManufacturerID 11 is always added, and the log is
        // cleared at the end so that logs and traces show only what AddProcessProc does.
        AAX_IPropertyMap& map = *component->NewPropertyMap();
        map.AddProperty(AAX_eProperty_ManufacturerID, 11);
        if (m.native)
            map.AddProperty(AAX_eProperty_PlugInID_Native, 13);
        if (m.ti)
            map.AddProperty(AAX_eProperty_PlugInID_TI, 15);
        if (m.bufferLength)
            map.AddProperty(AAX_eProperty_NativeAudioBufferLength, 64);
        if (m.nativeProc)
            map.AddPointerProperty(AAX_eProperty_NativeProcessProc, &native);
        map.AddPointerProperty(AAX_eProperty_NativeInstanceInitProc, &init);
        map.AddPointerProperty(AAX_eProperty_NativeBackgroundProc, &background);
        if (m.tiNames)
        {
            map.AddPointerProperty(AAX_eProperty_TIDLLFileName, "Corvale.dll");
            map.AddPointerProperty(AAX_eProperty_TIProcessProc, "ProcessTI");
        }
        host.log().clear();
        return map;
    }

    const std::vector<ProcessProcRecord>& registered() const
    {
        return hostComponent(*component).record.processProcs;
    }

    std::unique_ptr<AAX_VComponentDescriptor> component;
};

TEST_F(ManualRegistration, NativeProcedureFromTheMapsPointers)
{
    // With only the native id, exactly one Native procedure is registered. Its pointers come from
    // the map, its properties are those of the given map, and ids gets its one id followed by 0 as
    // the end marker.
    AAX_IPropertyMap& map = fill({true});
    AAX_CSelector ids[2] = {7, 7};
    EXPECT_EQ(component->AddProcessProc(&map, ids, 2), AAX_SUCCESS);

    ASSERT_EQ(registered().size(), 1u);
    const ProcessProcRecord& proc = registered()[0];
    EXPECT_EQ(proc.kind, "Native");
    EXPECT_EQ(proc.procedure, &native);
    EXPECT_EQ(proc.instanceInit, &init);
    EXPECT_EQ(proc.background, &background);
    EXPECT_EQ(proc.properties->values, valuesOf(map)) << "the given map itself";
    EXPECT_EQ(ids[0], proc.id);
    EXPECT_EQ(ids[1], 0u);
    // No trace is written, because every pointer property was present.
    EXPECT_TRUE(traces().empty());
}

TEST_F(ManualRegistration, IdsThatDoNotFitWithTheirEndMarkerLeaveTheArrayUntouched)
{
    struct Case
    {
        ProcMap map;
        int32_t capacity;
        AAX_Result answer;
        size_t registrations;
    };
    // One id needs two slots, the id and its 0 marker, so capacity 1 overflows. Two ids need 3
    // slots, so capacity 2 overflows. No ids still need the marker, so capacity 0 overflows. The
    // procedures are registered anyway; only the array is left as it was.
    const Case cases[] = {
        {{true}, 1, AAX_ERROR_ARGUMENT_BUFFER_OVERFLOW, 1},
        {{true, true}, 2, AAX_ERROR_ARGUMENT_BUFFER_OVERFLOW, 2},
        {{}, 0, AAX_ERROR_ARGUMENT_BUFFER_OVERFLOW, 0},
        {{}, 1, AAX_SUCCESS, 0},
        {{true, true}, 3, AAX_SUCCESS, 2},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.map.native << c.map.ti << " capacity " << c.capacity);
        // The count is taken first because registrations add up on the same component from case to
        // case.
        const size_t before = registered().size();
        AAX_CSelector ids[3] = {7, 7, 7};
        EXPECT_EQ(component->AddProcessProc(&fill(c.map), ids, c.capacity), c.answer);
        ASSERT_EQ(registered().size() - before, c.registrations);
        if (c.answer == AAX_SUCCESS)
        {
            for (size_t i = 0; i < c.registrations; ++i)
                EXPECT_EQ(ids[i], registered()[before + i].id) << "native first, then TI";
            // Right after the last id comes the 0 end marker; with no ids it lands in ids[0].
            EXPECT_EQ(ids[c.registrations], 0u);
        }
        else
        {
            EXPECT_EQ(ids[0], 7u);
            EXPECT_EQ(ids[1], 7u);
        }
    }
    // A null array receives nothing and changes no answer.
    EXPECT_EQ(component->AddProcessProc(&fill({true}), nullptr, 0), AAX_SUCCESS);
}

TEST_F(ManualRegistration, BufferLengthIsLeftOutOfTheNativeMapOnly)
{
    // Both ids and the buffer length are present. Native gets a copy without the length that keeps
    // all five pointer properties: the native, init, background, DLL name and TI procedure. TI
    // gets the given map untouched.
    AAX_IPropertyMap& map = fill({true, true, true});
    EXPECT_EQ(component->AddProcessProc(&map), AAX_SUCCESS);

    ASSERT_EQ(registered().size(), 2u);
    std::map<int32_t, int32_t> withoutLength = valuesOf(map);
    ASSERT_EQ(withoutLength.erase(AAX_eProperty_NativeAudioBufferLength), 1u);
    EXPECT_EQ(registered()[0].kind, "Native");
    EXPECT_EQ(registered()[0].properties->values, withoutLength);
    EXPECT_EQ(registered()[0].properties->pointers.size(), 5u) << "the copy keeps the pointer properties";
    EXPECT_EQ(registered()[1].kind, "TI");
    EXPECT_EQ(registered()[1].properties->values, valuesOf(map)) << "TI gets the given map";
    EXPECT_EQ(registered()[1].dllFileName, "Corvale.dll");
    EXPECT_EQ(registered()[1].procedureSymbol, "ProcessTI");
    EXPECT_TRUE(assertions().empty());
}

TEST_F(ManualRegistration, CopyThatCannotDropTheBufferLengthIsReported)
{
    // The copy (the component's second map) refuses to remove it: reported,
    // and the copy is registered all the same.
    AAX_IPropertyMap& map = fill({true, false, true});
    // Only RemoveProperty on the copy fails, so the copy keeps the length and the same number of
    // values as the given map.
    host.scriptResult("PropertyMap2.RemoveProperty", AAX_ERROR_INVALID_ARGUMENT);
    EXPECT_EQ(component->AddProcessProc(&map), AAX_SUCCESS);
    // The expected text is the host's assertion report naming the failed condition.
    EXPECT_EQ(assertions(), std::vector<std::string>{"AAX_VComponentDescriptor:103 "
                                                     "AAX_SUCCESS == removeNativeAudioBufferLengthResult 1"});
    EXPECT_EQ(registered().at(0).properties->values.count(AAX_eProperty_NativeAudioBufferLength), 1u);
    EXPECT_EQ(registered().at(0).properties->values.size(), valuesOf(map).size());
}

TEST_F(ManualRegistration, CopyWithoutTheBufferLengthIsReportedAndTheGivenMapRegistered)
{
    // The copy (the component's second map) takes no properties at all.
    AAX_IPropertyMap& map = fill({true, false, true});
    // The copy takes no properties, so after the report the native procedure is registered with
    // the given map instead.
    host.scriptResult("PropertyMap2.AddProperty", AAX_ERROR_INVALID_ARGUMENT);
    EXPECT_EQ(component->AddProcessProc(&map), AAX_SUCCESS);
    EXPECT_EQ(assertions(),
              std::vector<std::string>{"AAX_VComponentDescriptor:99 0 != gotPropertySuccess 1"});
    EXPECT_EQ(registered().at(0).properties->values, valuesOf(map));
}

TEST_F(ManualRegistration, MissingProcedurePointersAreTracedAndRegisteredAsNull)
{
    // Both ids, with no native procedure and no TI names, give three high-priority traces, one per
    // missing property. Both procedures are still registered: native with a null procedure but its
    // init pointer, and TI with a DLL name that the host records as "(null)".
    AAX_IPropertyMap& map = fill({true, true, false, false, false});
    EXPECT_EQ(component->AddProcessProc(&map), AAX_SUCCESS);
    const std::string prefix = "AAX_VComponentDescriptor: ManuallyAddProcessProcs() - no value found for ";
    EXPECT_EQ(traces(), (std::vector<std::string>{prefix + "AAX_eProperty_NativeProcessProc",
                                                  prefix + "AAX_eProperty_TIDLLFileName",
                                                  prefix + "AAX_eProperty_TIProcessProc"}));
    for (const Call& call : host.log().named("HostServices.Trace"))
        EXPECT_EQ(call.args.at(0), std::to_string(AAX_eTracePriorityHost_High));
    ASSERT_EQ(registered().size(), 2u);
    EXPECT_EQ(registered()[0].procedure, nullptr);
    EXPECT_EQ(registered()[0].instanceInit, &init);
    EXPECT_EQ(registered()[1].dllFileName, "(null)");
}

TEST_F(ManualRegistration, FirstFailedRegistrationEndsIt)
{
    // Native is registered first. When it fails, its error is returned, TI is never tried, and ids
    // is left untouched.
    host.scriptResult("ComponentDescriptor1.AddProcessProc_Native", AAX_ERROR_NULL_OBJECT);
    AAX_CSelector ids[3] = {7, 7, 7};
    EXPECT_EQ(component->AddProcessProc(&fill({true, true}), ids, 3), AAX_ERROR_NULL_OBJECT);
    EXPECT_EQ(host.log().count("ComponentDescriptor1.AddProcessProc_TI"), 0u);
    EXPECT_EQ(ids[0], 7u);
    EXPECT_EQ(ids[1], 7u);
}

TEST_F(ComponentDescriptorTest, DuplicateCopiesTheRangeAndPointersOnlyWhereNoValueIs)
{
    const auto component = newComponent();
    AAX_IPropertyMap& source = *component->NewPropertyMap();
    int p = 0, q = 0, r = 0;
    // The values have ids 9, 10, 37, 401 and 402, and the pointers have ids 36, 37 and 400. The
    // copy keeps the values 10, 37 and 401, dropping 9 and 402. It keeps the pointers 36 and 400,
    // dropping 37, which already has a value.
    for (const auto& [id, value] : std::map<int32_t, int32_t>{{9, 1}, {10, 2}, {37, 5}, {401, 3}, {402, 4}})
        source.AddProperty(static_cast<AAX_EProperty>(id), value);
    source.AddPointerProperty(static_cast<AAX_EProperty>(36), &p);
    source.AddPointerProperty(static_cast<AAX_EProperty>(37), &q);
    source.AddPointerProperty(static_cast<AAX_EProperty>(400), &r);

    AAX_IPropertyMap* const copy = component->DuplicatePropertyMap(&source);
    ASSERT_NE(copy, nullptr);
    ASSERT_NE(copy, &source);
    const auto& record = dynamic_cast<PropertyMap*>(copy->GetIUnknown())->record;
    EXPECT_EQ(record.values, (std::map<int32_t, int32_t>{{10, 2}, {37, 5}, {401, 3}}));
    EXPECT_EQ(record.pointers, (std::map<int32_t, const void*>{{36, &p}, {400, &r}}));

    // A null source gives nullptr, and so does a factory that cannot deliver the new map.
    EXPECT_EQ(component->DuplicatePropertyMap(nullptr), nullptr);
    host.scriptQuery(IID_IACFComponentFactory, {ACF_E_NOINTERFACE, false});
    EXPECT_EQ(component->DuplicatePropertyMap(&source), nullptr) << "no map could be made";
}
