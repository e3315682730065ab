/*
 * Declares the host objects a plug-in fills while it describes itself, each built on HostObject.
 * Each class names its newest interface version as its base and lists every version it answers
 * with that version's id, so one object serves a query for any version, and a version the host has
 * switched off goes unanswered. Each object keeps what it is told in a public record field. The
 * collection writes into the description record it is bound to, and recordOfMap turns a property
 * map handed over as a bare IACFUnknown back into the contents it holds.
 */
#pragma once
// The host objects that a plug-in fills while it describes itself: the
// collection (which is also the plug-in definition handed back to the host),
// effect descriptors, component descriptors and property maps, each in every
// version. Calls are logged as "<Kind><n>.<op>"; what they describe is
// recorded in the description host's DescriptionRecord. An operation whose
// result is scripted to fail records nothing.

#include "Description.h"
#include "HostObject.h"

#include "AAX_IACFCollection.h"
#include "AAX_IACFComponentDescriptor.h"
#include "AAX_IACFEffectDescriptor.h"
#include "AAX_IACFPropertyMap.h"
#include "IACFDefinition.h"

#include <map>
#include <optional>
#include <vector>

namespace corvale::host
{

// A single object implements property-map version 3 and is also handed out for the version 1 and
// version 2 ids.
class PropertyMap
    : public HostObject<AAX_IACFPropertyMap_V3, Answers<AAX_IACFPropertyMap, IID_IAAXPropertyMapV1>,
                        Answers<AAX_IACFPropertyMap_V2, IID_IAAXPropertyMapV2>,
                        Answers<AAX_IACFPropertyMap_V3, IID_IAAXPropertyMapV3>>
{
public:
    explicit PropertyMap(Host& host);

    AAX_CBoolean GetProperty(AAX_EProperty property, AAX_CPropertyValue* value) override;
    AAX_Result AddProperty(AAX_EProperty property, AAX_CPropertyValue value) override;
    // AAX_ERROR_PROPERTY_UNDEFINED when the map has no such 32-bit property.
    AAX_Result RemoveProperty(AAX_EProperty property) override;
    AAX_Result AddPropertyWithIDArray(AAX_EProperty property, const AAX_SPlugInIdentifierTriad* ids,
                                      uint32_t count) override;
    AAX_CBoolean GetPropertyWithIDArray(AAX_EProperty property, const AAX_SPlugInIdentifierTriad** ids,
                                        uint32_t* count) override;
    AAX_CBoolean GetPointerProperty(AAX_EProperty property, const void** value) override;
    AAX_Result AddPointerProperty(AAX_EProperty property, const void* value) override;

    // What the plug-in has put into this map, as recordOfMap reports it when the map is handed to
    // a descriptor or collection.
    PropertyMapRecord record;
    // Identifier-triad arrays, one vector per property key, kept apart from the record as arrays
    // of triads.
    std::map<int32_t, std::vector<AAX_SPlugInIdentifierTriad>> idArrays;
};

// The contents of a host property map handed over by the plug-in; nothing
// for null.
std::optional<PropertyMapRecord> recordOfMap(IACFUnknown* map);

// Implements component-descriptor version 3 and answers the version 1, 2 and 3 ids with the same
// object.
class ComponentDescriptor
    : public HostObject<AAX_IACFComponentDescriptor_V3,
                        Answers<AAX_IACFComponentDescriptor, IID_IAAXComponentDescriptorV1>,
                        Answers<AAX_IACFComponentDescriptor_V2, IID_IAAXComponentDescriptorV2>,
                        Answers<AAX_IACFComponentDescriptor_V3, IID_IAAXComponentDescriptorV3>>
{
public:
    explicit ComponentDescriptor(Host& host);

    AAX_Result Clear() override;
    AAX_Result AddReservedField(AAX_CFieldIndex index, uint32_t fieldType) override;
    AAX_Result AddAudioIn(AAX_CFieldIndex index) override;
    AAX_Result AddAudioOut(AAX_CFieldIndex index) override;
    AAX_Result AddAudioBufferLength(AAX_CFieldIndex index) override;
    AAX_Result AddSampleRate(AAX_CFieldIndex index) override;
    AAX_Result AddClock(AAX_CFieldIndex index) override;
    AAX_Result AddSideChainIn(AAX_CFieldIndex index) override;
    AAX_Result AddDataInPort(AAX_CFieldIndex index, uint32_t packetSize,
                             AAX_EDataInPortType portType) override;
    AAX_Result AddAuxOutputStem(AAX_CFieldIndex index, int32_t stemFormat, const char* name) override;
    AAX_Result AddPrivateData(AAX_CFieldIndex index, uint32_t dataSize, uint32_t options) override;
    AAX_Result AddDmaInstance(AAX_CFieldIndex index, int32_t dmaMode) override;
    AAX_Result AddMIDINode(AAX_CFieldIndex index, AAX_EMIDINodeType nodeType, const char* name,
                           uint32_t channelMask) override;
    AAX_Result AddProcessProc_Native(AAX_CProcessProc processProc, IACFUnknown* properties,
                                     AAX_CInstanceInitProc instanceInitProc,
                                     AAX_CBackgroundProc backgroundProc, AAX_CSelector* procID) override;
    AAX_Result AddProcessProc_TI(const char* dllFileName, const char* processProcSymbol,
                                 IACFUnknown* properties, const char* instanceInitProcSymbol,
                                 const char* backgroundProcSymbol, AAX_CSelector* procID) override;
    AAX_Result AddMeters(AAX_CFieldIndex index, const AAX_CTypeID* meterIDs, uint32_t meterCount) override;
    AAX_Result AddTemporaryData(AAX_CFieldIndex index, uint32_t dataElementSize) override;
    // Registers one procedure of kind "PropertyMap" with the map's contents.
    AAX_Result AddProcessProc(IACFUnknown* properties, AAX_CSelector* procIDs, int32_t procIDsSize) override;

    // What the plug-in describes for this component, kept on the object so the effect descriptor
    // can take it when the component is added.
    ComponentRecord record;

private:
    // Common step for the field calls: field carries what is recorded, and args are the call's
    // arguments as text.
    AAX_Result addField(FieldRecord field, std::vector<std::string> args);
    // Common step for the process-procedure calls: operation names the call, proc carries what is
    // recorded, and procID receives the selector.
    AAX_Result addProcessProc(const std::string& operation, std::vector<std::string> args,
                              ProcessProcRecord proc, AAX_CSelector* procID);
};

// Implements effect-descriptor version 2 and answers both the version 1 and the version 2 ids with
// the same object.
class EffectDescriptor : public HostObject<AAX_IACFEffectDescriptor_V2,
                                           Answers<AAX_IACFEffectDescriptor, IID_IAAXEffectDescriptorV1>,
                                           Answers<AAX_IACFEffectDescriptor_V2, IID_IAAXEffectDescriptorV2>>
{
public:
    explicit EffectDescriptor(Host& host);

    // AAX_ERROR_NULL_COMPONENT for a null or foreign component.
    AAX_Result AddComponent(IACFUnknown* componentDescriptor) override;
    AAX_Result AddName(const char* name) override;
    AAX_Result AddCategory(uint32_t category) override;
    AAX_Result AddCategoryBypassParameter(uint32_t category, AAX_CParamID paramID) override;
    AAX_Result AddProcPtr(void* procPtr, AAX_CProcPtrID procID) override;
    AAX_Result SetProperties(IACFUnknown* properties) override;
    AAX_Result AddResourceInfo(AAX_EResourceType resourceType, const char* info) override;
    AAX_Result AddMeterDescription(AAX_CTypeID meterID, const char* name, IACFUnknown* properties) override;
    AAX_Result AddControlMIDINode(AAX_CTypeID nodeID, AAX_EMIDINodeType nodeType, const char* name,
                                  uint32_t channelMask) override;

    // What the plug-in describes for this effect, including the components and property maps added
    // to it.
    EffectRecord record;
};

// Joins the collection and plug-in-definition interfaces into one base, so a single HostObject
// implements both vtables and Answers can cast the object to either interface.
struct CollectionInterfaces : AAX_IACFCollection, IACFPluginDefinition
{
};

// The collection; it also answers the plug-in definition.
class Collection : public HostObject<CollectionInterfaces, Answers<AAX_IACFCollection, IID_IAAXCollectionV1>,
                                     Answers<IACFPluginDefinition, IID_IACFPluginDefinition>>
{
public:
    // Starts the description host's record afresh.
    explicit Collection(Host& host);

    AAX_Result UnusedSlot3() override;
    AAX_Result UnusedSlot4() override;
    AAX_Result UnusedSlot5() override;
    AAX_Result UnusedSlot6() override;
    // AAX_ERROR_NULL_OBJECT for a null or foreign descriptor.
    AAX_Result AddEffect(const char* effectID, IACFUnknown* effectDescriptor) override;
    AAX_Result SetManufacturerName(const char* name) override;
    AAX_Result AddPackageName(const char* name) override;
    AAX_Result SetPackageVersion(uint32_t version) override;
    AAX_Result SetProperties(IACFUnknown* properties) override;
    // The plug-in definition has no attributes: AAX_ERROR_UNKNOWN_ID.
    ACFRESULT GetAttributeInfo(const acfIID& attributeID, acfIID* typeID, uint32_t* dataSize) override;
    ACFRESULT CopyAttribute(const acfIID& attributeID, const acfIID& typeID, void* buffer,
                            uint32_t bufferSize) override;

private:
    // Not owned: the collection writes into the description host's record through this reference,
    // so that host must outlive the collection.
    DescriptionRecord& mReceived;
};

} // namespace corvale::host
