/*
 * Implements the host-side description objects that a plug-in fills in: property maps, component
 * descriptors, effect descriptors and the collection. Each operation passes the result the host
 * proposes through call and changes the object's record only when call answers AAX_SUCCESS, so a
 * refused operation leaves the description as it was. Records move upward by value: a component's
 * record is copied into an effect when the component is added, an effect's record into the
 * description host's received description, and a property map's record wherever the map is
 * attached. A child changed after it was attached is therefore not seen by its parent.
 */
#include "DescriptionObjects.h"
#include "DescriptionHost.h"

#include "AAX_Errors.h"

namespace corvale::host
{

namespace
{

std::string number(int64_t value)
{
    return std::to_string(value);
}

// Runs record when the call succeeded; answers the call's result.
template <class Record>
AAX_Result onSuccess(AAX_Result result, Record&& record)
{
    if (result == AAX_SUCCESS)
        record();
    return result;
}

template <class T>
T* hostObjectOf(IACFUnknown* unknown)
{
    // Only objects made by this host are accepted; a null unknown, or one from elsewhere, gives
    // nullptr, and callers treat that as missing.
    return unknown != nullptr ? dynamic_cast<T*>(unknown) : nullptr;
}

} // namespace

// --- PropertyMap ---

PropertyMap::PropertyMap(Host& host) : HostObject(host, descriptionHostOf(host).nextName("PropertyMap")) {}

AAX_CBoolean PropertyMap::GetProperty(AAX_EProperty property, AAX_CPropertyValue* value)
{
    const auto it = record.values.find(property);
    // call is offered 1 when the property exists and 0 when it does not. A nonzero answer counts
    // as found only if the property really exists, so a missing id still returns false whatever
    // call answers.
    const bool found = call("GetProperty", {number(property)}, it != record.values.end()) != 0;
    // value may be null; the method then only reports whether the property is present.
    if (found && it != record.values.end() && value != nullptr)
        *value = it->second;
    return found && it != record.values.end();
}

AAX_Result PropertyMap::AddProperty(AAX_EProperty property, AAX_CPropertyValue value)
{
    // Adding an id that is already present overwrites its value.
    return onSuccess(call("AddProperty", {number(property), number(value)}, AAX_SUCCESS),
                     [&] { record.values[property] = value; });
}

AAX_Result PropertyMap::RemoveProperty(AAX_EProperty property)
{
    // An absent id proposes AAX_ERROR_PROPERTY_UNDEFINED instead of success.
    const bool present = record.values.count(property) != 0;
    return onSuccess(
        call("RemoveProperty", {number(property)}, present ? AAX_SUCCESS : AAX_ERROR_PROPERTY_UNDEFINED),
        [&] { record.values.erase(property); });
}

AAX_Result PropertyMap::AddPropertyWithIDArray(AAX_EProperty property, const AAX_SPlugInIdentifierTriad* ids,
                                               uint32_t count)
{
    // ID arrays are kept in idArrays, outside record, so copies taken by recordOfMap leave them
    // out. A null ids stores an empty array: count 3 with null ids records no entries, while the
    // call still shows 3.
    return onSuccess(call("AddPropertyWithIDArray", {number(property), number(count)}, AAX_SUCCESS),
                     [&] { idArrays[property].assign(ids, ids + (ids != nullptr ? count : 0)); });
}

AAX_CBoolean PropertyMap::GetPropertyWithIDArray(AAX_EProperty property,
                                                 const AAX_SPlugInIdentifierTriad** ids, uint32_t* count)
{
    // The answer of call is not used here; the result depends only on the stored array.
    call("GetPropertyWithIDArray", {number(property)}, 0);
    const auto it = idArrays.find(property);
    // The pointer handed back points into the map's own vector, so it stays valid only while the
    // map lives and the id is not added again.
    if (it == idArrays.end() || ids == nullptr || count == nullptr)
        return false;
    *ids = it->second.data();
    *count = static_cast<uint32_t>(it->second.size());
    return true;
}

AAX_CBoolean PropertyMap::GetPointerProperty(AAX_EProperty property, const void** value)
{
    call("GetPointerProperty", {number(property)}, 0);
    const auto it = record.pointers.find(property);
    if (it == record.pointers.end() || value == nullptr)
        return false;
    *value = it->second;
    return true;
}

AAX_Result PropertyMap::AddPointerProperty(AAX_EProperty property, const void* value)
{
    // Only the pointer is stored, not the data it points to; the call sees just whether it is
    // null.
    return onSuccess(call("AddPointerProperty", {number(property), pointerText(value)}, AAX_SUCCESS),
                     [&] { record.pointers[property] = value; });
}

std::optional<PropertyMapRecord> recordOfMap(IACFUnknown* map)
{
    // Returns a copy of the map's record as it is now; a null or foreign unknown gives nullopt.
    if (const auto* const hostMap = hostObjectOf<PropertyMap>(map))
        return hostMap->record;
    return std::nullopt;
}

// --- ComponentDescriptor ---

ComponentDescriptor::ComponentDescriptor(Host& host)
    : HostObject(host, descriptionHostOf(host).nextName("ComponentDescriptor"))
{
}

// Each field operation reaches call as "Add" plus the kind, with the field index put in front of
// the other arguments. For example, AddDataInPort(2, 64, type) gives "AddDataInPort" with "2",
// "64" and the type number.
AAX_Result ComponentDescriptor::addField(FieldRecord field, std::vector<std::string> args)
{
    args.insert(args.begin(), number(field.index));
    return onSuccess(call("Add" + field.kind, std::move(args), AAX_SUCCESS),
                     [&] { record.fields.push_back(std::move(field)); });
}

AAX_Result ComponentDescriptor::Clear()
{
    // Clear empties both the fields and the process procedures recorded so far.
    return onSuccess(call("Clear", {}, AAX_SUCCESS), [&] { record = ComponentRecord{}; });
}

AAX_Result ComponentDescriptor::AddReservedField(AAX_CFieldIndex index, uint32_t fieldType)
{
    return addField({"ReservedField", index, {fieldType}, {}}, {number(fieldType)});
}

AAX_Result ComponentDescriptor::AddAudioIn(AAX_CFieldIndex index)
{
    return addField({"AudioIn", index, {}, {}}, {});
}

AAX_Result ComponentDescriptor::AddAudioOut(AAX_CFieldIndex index)
{
    return addField({"AudioOut", index, {}, {}}, {});
}

AAX_Result ComponentDescriptor::AddAudioBufferLength(AAX_CFieldIndex index)
{
    return addField({"AudioBufferLength", index, {}, {}}, {});
}

AAX_Result ComponentDescriptor::AddSampleRate(AAX_CFieldIndex index)
{
    return addField({"SampleRate", index, {}, {}}, {});
}

AAX_Result ComponentDescriptor::AddClock(AAX_CFieldIndex index)
{
    return addField({"Clock", index, {}, {}}, {});
}

AAX_Result ComponentDescriptor::AddSideChainIn(AAX_CFieldIndex index)
{
    return addField({"SideChainIn", index, {}, {}}, {});
}

AAX_Result ComponentDescriptor::AddDataInPort(AAX_CFieldIndex index, uint32_t packetSize,
                                              AAX_EDataInPortType portType)
{
    return addField({"DataInPort", index, {packetSize, portType}, {}},
                    {number(packetSize), number(portType)});
}

AAX_Result ComponentDescriptor::AddAuxOutputStem(AAX_CFieldIndex index, int32_t stemFormat, const char* name)
{
    return addField({"AuxOutputStem", index, {stemFormat}, textOf(name)}, {number(stemFormat), textOf(name)});
}

AAX_Result ComponentDescriptor::AddPrivateData(AAX_CFieldIndex index, uint32_t dataSize, uint32_t options)
{
    return addField({"PrivateData", index, {dataSize, options}, {}}, {number(dataSize), number(options)});
}

AAX_Result ComponentDescriptor::AddDmaInstance(AAX_CFieldIndex index, int32_t dmaMode)
{
    return addField({"DmaInstance", index, {dmaMode}, {}}, {number(dmaMode)});
}

AAX_Result ComponentDescriptor::AddMIDINode(AAX_CFieldIndex index, AAX_EMIDINodeType nodeType,
                                            const char* name, uint32_t channelMask)
{
    return addField({"MIDINode", index, {nodeType, channelMask}, textOf(name)},
                    {number(nodeType), textOf(name), number(channelMask)});
}

AAX_Result ComponentDescriptor::AddMeters(AAX_CFieldIndex index, const AAX_CTypeID* meterIDs,
                                          uint32_t meterCount)
{
    FieldRecord field{"Meters", index, {}, {}};
    // A null meterIDs records no ids whatever meterCount is, while meterCount is still passed to
    // call.
    for (uint32_t i = 0; meterIDs != nullptr && i < meterCount; ++i)
        field.values.push_back(meterIDs[i]);
    return addField(std::move(field), {number(meterCount)});
}

AAX_Result ComponentDescriptor::AddTemporaryData(AAX_CFieldIndex index, uint32_t dataElementSize)
{
    return addField({"TemporaryData", index, {dataElementSize}, {}}, {number(dataElementSize)});
}

AAX_Result ComponentDescriptor::addProcessProc(const std::string& operation, std::vector<std::string> args,
                                               ProcessProcRecord proc, AAX_CSelector* procID)
{
    // An id is taken only after a successful call, so a refused registration uses up no number.
    // Ids are counted per host across all components, so the second successful registration on any
    // component gets 2.
    const AAX_Result result = call(operation, std::move(args), AAX_SUCCESS);
    if (result != AAX_SUCCESS)
        return result;
    proc.id = descriptionHostOf(host()).nextProcessProcID();
    // procID may be null; the procedure is still recorded with its id.
    if (procID != nullptr)
        *procID = proc.id;
    record.processProcs.push_back(std::move(proc));
    return result;
}

AAX_Result ComponentDescriptor::AddProcessProc_Native(AAX_CProcessProc processProc, IACFUnknown* properties,
                                                      AAX_CInstanceInitProc instanceInitProc,
                                                      AAX_CBackgroundProc backgroundProc,
                                                      AAX_CSelector* procID)
{
    ProcessProcRecord proc;
    proc.kind = "Native";
    proc.procedure = reinterpret_cast<const void*>(processProc);
    proc.instanceInit = reinterpret_cast<const void*>(instanceInitProc);
    proc.background = reinterpret_cast<const void*>(backgroundProc);
    // The properties are copied now, so changing the map after registration does not reach the
    // record.
    proc.properties = recordOfMap(properties);
    return addProcessProc("AddProcessProc_Native",
                          {pointerText(proc.procedure), pointerText(properties),
                           pointerText(proc.instanceInit), pointerText(proc.background), pointerText(procID)},
                          std::move(proc), procID);
}

AAX_Result ComponentDescriptor::AddProcessProc_TI(const char* dllFileName, const char* processProcSymbol,
                                                  IACFUnknown* properties, const char* instanceInitProcSymbol,
                                                  const char* backgroundProcSymbol, AAX_CSelector* procID)
{
    ProcessProcRecord proc;
    proc.kind = "TI";
    proc.dllFileName = textOf(dllFileName);
    proc.procedureSymbol = textOf(processProcSymbol);
    proc.instanceInitSymbol = textOf(instanceInitProcSymbol);
    proc.backgroundSymbol = textOf(backgroundProcSymbol);
    proc.properties = recordOfMap(properties);
    return addProcessProc("AddProcessProc_TI",
                          {proc.dllFileName, proc.procedureSymbol, pointerText(properties),
                           proc.instanceInitSymbol, proc.backgroundSymbol, pointerText(procID)},
                          std::move(proc), procID);
}

AAX_Result ComponentDescriptor::AddProcessProc(IACFUnknown* properties, AAX_CSelector* procIDs,
                                               int32_t procIDsSize)
{
    ProcessProcRecord proc;
    proc.kind = "PropertyMap";
    proc.properties = recordOfMap(properties);
    AAX_CSelector procID = 0;
    const AAX_Result result =
        addProcessProc("AddProcessProc", {pointerText(properties), pointerText(procIDs), number(procIDsSize)},
                       std::move(proc), &procID);
    if (result == AAX_SUCCESS && procIDs != nullptr)
    {
        // This form answers a list that ends in 0: with procIDsSize 2 or more, procIDs gets {id,
        // 0}. With procIDsSize 1 the procedure has already been recorded and numbered, but the
        // caller gets AAX_ERROR_ARGUMENT_BUFFER_OVERFLOW.
        if (procIDsSize < 2)
            return AAX_ERROR_ARGUMENT_BUFFER_OVERFLOW;
        procIDs[0] = procID;
        procIDs[1] = 0;
    }
    return result;
}

// --- EffectDescriptor ---

EffectDescriptor::EffectDescriptor(Host& host)
    : HostObject(host, descriptionHostOf(host).nextName("EffectDescriptor"))
{
}

AAX_Result EffectDescriptor::AddComponent(IACFUnknown* componentDescriptor)
{
    // Anything other than this host's component descriptor, null included, proposes
    // AAX_ERROR_NULL_COMPONENT.
    const auto* const component = hostObjectOf<ComponentDescriptor>(componentDescriptor);
    const AAX_Result result = call("AddComponent", {component != nullptr ? component->name() : "(null)"},
                                   component != nullptr ? AAX_SUCCESS : AAX_ERROR_NULL_COMPONENT);
    // The component's record is copied at this moment, so fields added to the component later are
    // not seen by this effect.
    if (result == AAX_SUCCESS && component != nullptr)
        record.components.push_back(component->record);
    return result;
}

AAX_Result EffectDescriptor::AddName(const char* name)
{
    return onSuccess(call("AddName", {textOf(name)}, AAX_SUCCESS),
                     [&] { record.names.push_back(textOf(name)); });
}

AAX_Result EffectDescriptor::AddCategory(uint32_t category)
{
    return onSuccess(call("AddCategory", {number(category)}, AAX_SUCCESS),
                     [&] { record.categories.push_back(category); });
}

AAX_Result EffectDescriptor::AddCategoryBypassParameter(uint32_t category, AAX_CParamID paramID)
{
    // Passed to call but kept out of the record, as is AddControlMIDINode.
    return call("AddCategoryBypassParameter", {number(category), textOf(paramID)}, AAX_SUCCESS);
}

AAX_Result EffectDescriptor::AddProcPtr(void* procPtr, AAX_CProcPtrID procID)
{
    return onSuccess(call("AddProcPtr", {pointerText(procPtr), number(procID)}, AAX_SUCCESS),
                     [&] {
                         record.procPtrs.push_back({procPtr, procID});
                     });
}

AAX_Result EffectDescriptor::SetProperties(IACFUnknown* properties)
{
    // A null or foreign map stores nullopt, which replaces any properties set earlier.
    return onSuccess(call("SetProperties", {pointerText(properties)}, AAX_SUCCESS),
                     [&] { record.properties = recordOfMap(properties); });
}

AAX_Result EffectDescriptor::AddResourceInfo(AAX_EResourceType resourceType, const char* info)
{
    return onSuccess(call("AddResourceInfo", {number(resourceType), textOf(info)}, AAX_SUCCESS),
                     [&] { record.resources.emplace_back(resourceType, textOf(info)); });
}

AAX_Result EffectDescriptor::AddMeterDescription(AAX_CTypeID meterID, const char* name,
                                                 IACFUnknown* properties)
{
    return onSuccess(
        call("AddMeterDescription", {number(meterID), textOf(name), pointerText(properties)}, AAX_SUCCESS),
        [&] {
            record.meters.push_back({meterID, textOf(name), recordOfMap(properties)});
        });
}

AAX_Result EffectDescriptor::AddControlMIDINode(AAX_CTypeID nodeID, AAX_EMIDINodeType nodeType,
                                                const char* name, uint32_t channelMask)
{
    return call("AddControlMIDINode", {number(nodeID), number(nodeType), textOf(name), number(channelMask)},
                AAX_SUCCESS);
}

// --- Collection ---

Collection::Collection(Host& host)
    : HostObject(host, descriptionHostOf(host).nextName("Collection")),
      mReceived(descriptionHostOf(host).received)
{
    // Creating a collection empties what the description host has received, so every description
    // starts from nothing. Two collections alive at once write into the same record.
    mReceived = DescriptionRecord{};
}

// The unused slots only pass AAX_ERROR_UNIMPLEMENTED through call.
AAX_Result Collection::UnusedSlot3()
{
    return call("UnusedSlot3", {}, AAX_ERROR_UNIMPLEMENTED);
}

AAX_Result Collection::UnusedSlot4()
{
    return call("UnusedSlot4", {}, AAX_ERROR_UNIMPLEMENTED);
}

AAX_Result Collection::UnusedSlot5()
{
    return call("UnusedSlot5", {}, AAX_ERROR_UNIMPLEMENTED);
}

AAX_Result Collection::UnusedSlot6()
{
    return call("UnusedSlot6", {}, AAX_ERROR_UNIMPLEMENTED);
}

AAX_Result Collection::AddEffect(const char* effectID, IACFUnknown* effectDescriptor)
{
    const auto* const effect = hostObjectOf<EffectDescriptor>(effectDescriptor);
    const AAX_Result result =
        call("AddEffect", {textOf(effectID), effect != nullptr ? effect->name() : "(null)"},
             effect != nullptr ? AAX_SUCCESS : AAX_ERROR_NULL_OBJECT);
    // The effect id is set on the copied record, not on the descriptor, so one descriptor added
    // under two ids gives two effects.
    if (result == AAX_SUCCESS && effect != nullptr)
    {
        mReceived.effects.push_back(effect->record);
        mReceived.effects.back().id = textOf(effectID);
    }
    return result;
}

AAX_Result Collection::SetManufacturerName(const char* name)
{
    // Setting the name again replaces it, while AddPackageName appends each name in order.
    return onSuccess(call("SetManufacturerName", {textOf(name)}, AAX_SUCCESS),
                     [&] { mReceived.manufacturerName = textOf(name); });
}

AAX_Result Collection::AddPackageName(const char* name)
{
    return onSuccess(call("AddPackageName", {textOf(name)}, AAX_SUCCESS),
                     [&] { mReceived.packageNames.push_back(textOf(name)); });
}

AAX_Result Collection::SetPackageVersion(uint32_t version)
{
    return onSuccess(call("SetPackageVersion", {number(version)}, AAX_SUCCESS),
                     [&] { mReceived.packageVersion = version; });
}

AAX_Result Collection::SetProperties(IACFUnknown* properties)
{
    return onSuccess(call("SetProperties", {pointerText(properties)}, AAX_SUCCESS),
                     [&] { mReceived.properties = recordOfMap(properties); });
}

ACFRESULT Collection::GetAttributeInfo(const acfIID& attributeID, acfIID*, uint32_t*)
{
    // Collections know no attributes, and the out-arguments are left untouched.
    return call("GetAttributeInfo", {idToString(attributeID)}, AAX_ERROR_UNKNOWN_ID);
}

ACFRESULT Collection::CopyAttribute(const acfIID& attributeID, const acfIID&, void*, uint32_t)
{
    return call("CopyAttribute", {idToString(attributeID)}, AAX_ERROR_UNKNOWN_ID);
}

} // namespace corvale::host
