#pragma once
// The host's component descriptor in its three versions; the host implements
// them, AAX_VComponentDescriptor calls them. Also the types of the process
// procedures that a component registers.

#include <cstddef>

#include "AAX.h"
#include "AAX_Enums.h"
#include "AAX_UIDs.h"
#include "acfunknown.h"

// Index of a field of the algorithm context that the host hands the process
// procedure: the field's offset in pointer-sized steps.
typedef int32_t AAX_CFieldIndex;
#define AAX_FIELD_INDEX(aContextType, aMember)                                                               \
    (static_cast<AAX_CFieldIndex>(offsetof(aContextType, aMember) / sizeof(void*)))

// The native process procedure: called with the instances' contexts.
typedef void(AAX_CALLBACK* AAX_CProcessProc)(void* const inInstancesBegin[],
                                             const void* const inInstancesEnd);
// Called when an instance's context is created or destroyed.
typedef int32_t(AAX_CALLBACK* AAX_CInstanceInitProc)(const void* inInstanceContext, int32_t inAction);
// Called by the host when it has time to spare.
typedef int32_t(AAX_CALLBACK* AAX_CBackgroundProc)();

class AAX_IACFComponentDescriptor : public IACFUnknown
{
public:
    // Slot 3.
    virtual AAX_Result Clear() = 0;
    // Slot 4.
    virtual AAX_Result AddReservedField(AAX_CFieldIndex inFieldIndex, uint32_t inFieldType) = 0;
    // Slot 5.
    virtual AAX_Result AddAudioIn(AAX_CFieldIndex inFieldIndex) = 0;
    // Slot 6.
    virtual AAX_Result AddAudioOut(AAX_CFieldIndex inFieldIndex) = 0;
    // Slot 7.
    virtual AAX_Result AddAudioBufferLength(AAX_CFieldIndex inFieldIndex) = 0;
    // Slot 8.
    virtual AAX_Result AddSampleRate(AAX_CFieldIndex inFieldIndex) = 0;
    // Slot 9.
    virtual AAX_Result AddClock(AAX_CFieldIndex inFieldIndex) = 0;
    // Slot 10.
    virtual AAX_Result AddSideChainIn(AAX_CFieldIndex inFieldIndex) = 0;
    // Slot 11.
    virtual AAX_Result AddDataInPort(AAX_CFieldIndex inFieldIndex, uint32_t inPacketSize,
                                     AAX_EDataInPortType inPortType) = 0;
    // Slot 12.
    virtual AAX_Result AddAuxOutputStem(AAX_CFieldIndex inFieldIndex, int32_t inStemFormat,
                                        const char* inNameUTF8) = 0;
    // Slot 13.
    virtual AAX_Result AddPrivateData(AAX_CFieldIndex inFieldIndex, uint32_t inDataSize,
                                      uint32_t inOptions) = 0;
    // Slot 14.
    virtual AAX_Result AddDmaInstance(AAX_CFieldIndex inFieldIndex, int32_t inDmaMode) = 0;
    // Slot 15.
    virtual AAX_Result AddMIDINode(AAX_CFieldIndex inFieldIndex, AAX_EMIDINodeType inNodeType,
                                   const char* inNodeName, uint32_t inChannelMask) = 0;
    // Slot 16: inProperties is a host property map, or null.
    virtual AAX_Result AddProcessProc_Native(AAX_CProcessProc inProcessProc, IACFUnknown* inProperties,
                                             AAX_CInstanceInitProc inInstanceInitProc,
                                             AAX_CBackgroundProc inBackgroundProc,
                                             AAX_CSelector* outProcID) = 0;
    // Slot 17: the procedures are named by text.
    virtual AAX_Result AddProcessProc_TI(const char* inDLLFileName, const char* inProcessProcSymbol,
                                         IACFUnknown* inProperties, const char* inInstanceInitProcSymbol,
                                         const char* inBackgroundProcSymbol, AAX_CSelector* outProcID) = 0;
    // Slot 18.
    virtual AAX_Result AddMeters(AAX_CFieldIndex inFieldIndex, const AAX_CTypeID* inMeterIDs,
                                 uint32_t inMeterCount) = 0;

protected:
    ~AAX_IACFComponentDescriptor() = default;
};

class AAX_IACFComponentDescriptor_V2 : public AAX_IACFComponentDescriptor
{
public:
    // Slot 19.
    virtual AAX_Result AddTemporaryData(AAX_CFieldIndex inFieldIndex, uint32_t inDataElementSize) = 0;

protected:
    ~AAX_IACFComponentDescriptor_V2() = default;
};

class AAX_IACFComponentDescriptor_V3 : public AAX_IACFComponentDescriptor_V2
{
public:
    // Slot 20: registers every process procedure that the map names; the ids
    // go into outProcIDs, which holds inProcIDsSize entries.
    virtual AAX_Result AddProcessProc(IACFUnknown* inProperties, AAX_CSelector* outProcIDs,
                                      int32_t inProcIDsSize) = 0;

protected:
    ~AAX_IACFComponentDescriptor_V3() = default;
};
