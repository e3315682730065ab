#pragma once
// The host's view container, versions 1 to 3: the host window in which the
// plug-in's view lives. The host implements them, AAX_VViewContainer calls
// them. Each version extends the one before.

#include "AAX.h"
#include "AAX_GUITypes.h"
#include "AAX_UIDs.h"
#include "acfunknown.h"

class AAX_IACFViewContainer : public IACFUnknown
{
public:
    // Slots 3 to 9.
    // An AAX_EViewContainer_Type value.
    virtual int32_t GetType() = 0;
    // The native window of that type.
    virtual void* GetPtr() = 0;
    // A mask of AAX_EModifiers bits.
    virtual AAX_Result GetModifiers(uint32_t* outModifiers) = 0;
    virtual AAX_Result SetViewSize(const AAX_Point& inSize) = 0;
    virtual AAX_Result HandleParameterMouseDown(AAX_CParamID inParamID, uint32_t inModifiers) = 0;
    virtual AAX_Result HandleParameterMouseDrag(AAX_CParamID inParamID, uint32_t inModifiers) = 0;
    virtual AAX_Result HandleParameterMouseUp(AAX_CParamID inParamID, uint32_t inModifiers) = 0;

protected:
    ~AAX_IACFViewContainer() = default;
};

class AAX_IACFViewContainer_V2 : public AAX_IACFViewContainer
{
public:
    // Slots 10 to 12.
    virtual AAX_Result HandleMultipleParametersMouseDown(const AAX_CParamID* inParamIDs,
                                                         uint32_t inNumOfParams, uint32_t inModifiers) = 0;
    virtual AAX_Result HandleMultipleParametersMouseDrag(const AAX_CParamID* inParamIDs,
                                                         uint32_t inNumOfParams, uint32_t inModifiers) = 0;
    virtual AAX_Result HandleMultipleParametersMouseUp(const AAX_CParamID* inParamIDs, uint32_t inNumOfParams,
                                                       uint32_t inModifiers) = 0;

protected:
    ~AAX_IACFViewContainer_V2() = default;
};

class AAX_IACFViewContainer_V3 : public AAX_IACFViewContainer_V2
{
public:
    // Slots 13 and 14.
    virtual AAX_Result HandleParameterMouseEnter(AAX_CParamID inParamID, uint32_t inModifiers) = 0;
    virtual AAX_Result HandleParameterMouseExit(AAX_CParamID inParamID, uint32_t inModifiers) = 0;

protected:
    ~AAX_IACFViewContainer_V3() = default;
};
