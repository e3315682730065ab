#pragma once
// Description of one processing component of an effect: the fields of the
// context that the host hands the process procedure, and the process
// procedures themselves.

#include "AAX.h"
#include "AAX_Enums.h"
#include "AAX_IACFComponentDescriptor.h"

class AAX_IPropertyMap;

class AAX_IComponentDescriptor
{
public:
    virtual ~AAX_IComponentDescriptor() {}

    virtual AAX_Result Clear() = 0;
    virtual AAX_Result AddAudioIn(AAX_CFieldIndex inFieldIndex) = 0;
    virtual AAX_Result AddAudioOut(AAX_CFieldIndex inFieldIndex) = 0;
    virtual AAX_Result AddAudioBufferLength(AAX_CFieldIndex inFieldIndex) = 0;
    virtual AAX_Result AddSampleRate(AAX_CFieldIndex inFieldIndex) = 0;
    virtual AAX_Result AddClock(AAX_CFieldIndex inFieldIndex) = 0;
    virtual AAX_Result AddSideChainIn(AAX_CFieldIndex inFieldIndex) = 0;
    virtual AAX_Result AddDataInPort(AAX_CFieldIndex inFieldIndex, uint32_t inPacketSize,
                                     AAX_EDataInPortType inPortType = AAX_eDataInPortType_Unbuffered) = 0;
    virtual AAX_Result AddAuxOutputStem(AAX_CFieldIndex inFieldIndex, int32_t inStemFormat,
                                        const char* inNameUTF8) = 0;
    virtual AAX_Result AddPrivateData(AAX_CFieldIndex inFieldIndex, uint32_t inDataSize,
                                      uint32_t inOptions = 0) = 0;
    virtual AAX_Result AddTemporaryData(AAX_CFieldIndex inFieldIndex, uint32_t inDataElementSize) = 0;
    virtual AAX_Result AddDmaInstance(AAX_CFieldIndex inFieldIndex, int32_t inDmaMode) = 0;
    virtual AAX_Result AddMeters(AAX_CFieldIndex inFieldIndex, const AAX_CTypeID* inMeterIDs,
                                 uint32_t inMeterCount) = 0;
    virtual AAX_Result AddMIDINode(AAX_CFieldIndex inFieldIndex, AAX_EMIDINodeType inNodeType,
                                   const char* inNodeName, uint32_t inChannelMask) = 0;
    virtual AAX_Result AddReservedField(AAX_CFieldIndex inFieldIndex, uint32_t inFieldType) = 0;
    // A new empty map owned by this descriptor, or null.
    virtual AAX_IPropertyMap* NewPropertyMap() = 0;
    // A new map owned by this descriptor holding the properties of the given
    // map, or null.
    virtual AAX_IPropertyMap* DuplicatePropertyMap(AAX_IPropertyMap* inPropertyMap) = 0;
    virtual AAX_Result AddProcessProc_Native(AAX_CProcessProc inProcessProc,
                                             AAX_IPropertyMap* inProperties = nullptr,
                                             AAX_CInstanceInitProc inInstanceInitProc = nullptr,
                                             AAX_CBackgroundProc inBackgroundProc = nullptr,
                                             AAX_CSelector* outProcID = nullptr) = 0;
    virtual AAX_Result AddProcessProc_TI(const char* inDLLFileName, const char* inProcessProcSymbol,
                                         AAX_IPropertyMap* inProperties,
                                         const char* inInstanceInitProcSymbol = nullptr,
                                         const char* inBackgroundProcSymbol = nullptr,
                                         AAX_CSelector* outProcID = nullptr) = 0;
    // Registers every process procedure that the map names; their ids go into
    // outProcIDs (inProcIDsSize entries), followed by a 0.
    virtual AAX_Result AddProcessProc(AAX_IPropertyMap* inProperties, AAX_CSelector* outProcIDs = nullptr,
                                      int32_t inProcIDsSize = 0) = 0;

    // A native process procedure that takes the plug-in's own context type.
    template <typename aContextType>
    AAX_Result AddProcessProc_Native(void(AAX_CALLBACK* inProcessProc)(aContextType* const inInstancesBegin[],
                                                                       const void* const inInstancesEnd),
                                     AAX_IPropertyMap* inProperties = nullptr,
                                     AAX_CInstanceInitProc inInstanceInitProc = nullptr,
                                     AAX_CBackgroundProc inBackgroundProc = nullptr,
                                     AAX_CSelector* outProcID = nullptr)
    {
        // Through the generic function pointer type, which converts to any other.
        return AddProcessProc_Native(
            reinterpret_cast<AAX_CProcessProc>(reinterpret_cast<void (*)()>(inProcessProc)), inProperties,
            inInstanceInitProc, inBackgroundProc, outProcID);
    }
};
