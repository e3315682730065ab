#pragma once
// The host's effect descriptor in its two versions; the host implements them,
// AAX_VEffectDescriptor calls them.

#include "AAX.h"
#include "AAX_Enums.h"
#include "AAX_UIDs.h"
#include "acfunknown.h"

// Selects which creation procedure AddProcPtr hands to the host.
typedef int32_t AAX_CProcPtrID;
inline constexpr AAX_CProcPtrID kAAX_ProcPtrID_Create_EffectParameters = 0;
inline constexpr AAX_CProcPtrID kAAX_ProcPtrID_Create_EffectGUI = 1;

class AAX_IACFEffectDescriptor : public IACFUnknown
{
public:
    // Slot 3: a component, given by its version-1 host descriptor (may be null).
    virtual AAX_Result AddComponent(IACFUnknown* inComponentDescriptor) = 0;
    // Slot 4.
    virtual AAX_Result AddName(const char* inName) = 0;
    // Slot 5.
    virtual AAX_Result AddCategory(uint32_t inCategory) = 0;
    // Slot 6.
    virtual AAX_Result AddCategoryBypassParameter(uint32_t inCategory, AAX_CParamID inParamID) = 0;
    // Slot 7.
    virtual AAX_Result AddProcPtr(void* inProcPtr, AAX_CProcPtrID inProcID) = 0;
    // Slot 8: a host property map, or null.
    virtual AAX_Result SetProperties(IACFUnknown* inProperties) = 0;
    // Slot 9.
    virtual AAX_Result AddResourceInfo(AAX_EResourceType inResourceType, const char* inInfo) = 0;
    // Slot 10: a host property map, or null.
    virtual AAX_Result AddMeterDescription(AAX_CTypeID inMeterID, const char* inMeterName,
                                           IACFUnknown* inProperties) = 0;

protected:
    ~AAX_IACFEffectDescriptor() = default;
};

class AAX_IACFEffectDescriptor_V2 : public AAX_IACFEffectDescriptor
{
public:
    // Slot 11.
    virtual AAX_Result AddControlMIDINode(AAX_CTypeID inNodeID, AAX_EMIDINodeType inNodeType,
                                          const char* inNodeName, uint32_t inChannelMask) = 0;

protected:
    ~AAX_IACFEffectDescriptor_V2() = default;
};
