#pragma once
// Component descriptor backed by the host's component descriptor in its
// three versions.

#include <set>

#include "ACFPtr.h"
#include "AAX_IACFComponentDescriptor.h"
#include "AAX_IComponentDescriptor.h"

class AAX_VComponentDescriptor : public AAX_IComponentDescriptor
{
public:
    // Keeps a reference to inHostUnknown and creates the host's descriptor
    // through its component factory. Throws ACF_E_POINTER when the factory
    // query succeeds with a null factory.
    explicit AAX_VComponentDescriptor(IACFUnknown* inHostUnknown);
    // Deletes the maps made through this descriptor, then releases the host
    // descriptor's versions 3, 2 and 1 and the host unknown.
    ~AAX_VComponentDescriptor() override;
    AAX_VComponentDescriptor(const AAX_VComponentDescriptor&) = delete;
    AAX_VComponentDescriptor& operator=(const AAX_VComponentDescriptor&) = delete;

    AAX_Result Clear() override;
    AAX_Result AddAudioIn(AAX_CFieldIndex inFieldIndex) override;
    AAX_Result AddAudioOut(AAX_CFieldIndex inFieldIndex) override;
    AAX_Result AddAudioBufferLength(AAX_CFieldIndex inFieldIndex) override;
    AAX_Result AddSampleRate(AAX_CFieldIndex inFieldIndex) override;
    AAX_Result AddClock(AAX_CFieldIndex inFieldIndex) override;
    AAX_Result AddSideChainIn(AAX_CFieldIndex inFieldIndex) override;
    AAX_Result AddDataInPort(AAX_CFieldIndex inFieldIndex, uint32_t inPacketSize,
                             AAX_EDataInPortType inPortType = AAX_eDataInPortType_Unbuffered) override;
    AAX_Result AddAuxOutputStem(AAX_CFieldIndex inFieldIndex, int32_t inStemFormat,
                                const char* inNameUTF8) override;
    AAX_Result AddPrivateData(AAX_CFieldIndex inFieldIndex, uint32_t inDataSize,
                              uint32_t inOptions = 0) override;
    AAX_Result AddTemporaryData(AAX_CFieldIndex inFieldIndex, uint32_t inDataElementSize) override;
    AAX_Result AddDmaInstance(AAX_CFieldIndex inFieldIndex, int32_t inDmaMode) override;
    AAX_Result AddMeters(AAX_CFieldIndex inFieldIndex, const AAX_CTypeID* inMeterIDs,
                         uint32_t inMeterCount) override;
    AAX_Result AddMIDINode(AAX_CFieldIndex inFieldIndex, AAX_EMIDINodeType inNodeType, const char* inNodeName,
                           uint32_t inChannelMask) override;
    AAX_Result AddReservedField(AAX_CFieldIndex inFieldIndex, uint32_t inFieldType) override;
    AAX_IPropertyMap* NewPropertyMap() override;
    // Null for a null source.
    AAX_IPropertyMap* DuplicatePropertyMap(AAX_IPropertyMap* inPropertyMap) override;
    using AAX_IComponentDescriptor::AddProcessProc_Native;
    AAX_Result AddProcessProc_Native(AAX_CProcessProc inProcessProc, AAX_IPropertyMap* inProperties = nullptr,
                                     AAX_CInstanceInitProc inInstanceInitProc = nullptr,
                                     AAX_CBackgroundProc inBackgroundProc = nullptr,
                                     AAX_CSelector* outProcID = nullptr) override;
    AAX_Result AddProcessProc_TI(const char* inDLLFileName, const char* inProcessProcSymbol,
                                 AAX_IPropertyMap* inProperties,
                                 const char* inInstanceInitProcSymbol = nullptr,
                                 const char* inBackgroundProcSymbol = nullptr,
                                 AAX_CSelector* outProcID = nullptr) override;
    // Without a version-3 host descriptor the procedures are registered one
    // kind at a time from the map's properties.
    AAX_Result AddProcessProc(AAX_IPropertyMap* inProperties, AAX_CSelector* outProcIDs = nullptr,
                              int32_t inProcIDsSize = 0) override;

    // The version-1 host descriptor, or null; no reference is added.
    IACFUnknown* GetIUnknown() const { return mIACFComponentDescriptor.get(); }

private:
    AAX_Result ManuallyAddProcessProcs(AAX_IPropertyMap& inProperties, AAX_CSelector* outProcIDs,
                                       int32_t inProcIDsSize);

    ACFPtr<IACFUnknown> mHostUnknown;
    ACFPtr<AAX_IACFComponentDescriptor> mIACFComponentDescriptor;
    ACFPtr<AAX_IACFComponentDescriptor_V2> mIACFComponentDescriptorV2;
    ACFPtr<AAX_IACFComponentDescriptor_V3> mIACFComponentDescriptorV3;
    std::set<AAX_IPropertyMap*> mPropertyMaps;
};
