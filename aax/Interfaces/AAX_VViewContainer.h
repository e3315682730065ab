#pragma once
// View container backed by the host's view container versions 1 to 3. The
// GUI object owns one for each attached host window.

#include "ACFPtr.h"
#include "AAX_IACFViewContainer.h"
#include "AAX_IViewContainer.h"

class AAX_VViewContainer : public AAX_IViewContainer
{
public:
    // Asks inViewContainer (may be null) for every version it knows.
    explicit AAX_VViewContainer(IACFUnknown* inViewContainer);
    // Releases every version held, newest first.
    ~AAX_VViewContainer() override;
    AAX_VViewContainer(const AAX_VViewContainer&) = delete;
    AAX_VViewContainer& operator=(const AAX_VViewContainer&) = delete;

    // Version 1. Without it GetType answers AAX_eViewContainer_Type_NULL,
    // GetPtr null, SetViewSize AAX_SUCCESS and the others
    // AAX_ERROR_UNIMPLEMENTED.
    int32_t GetType() override;
    void* GetPtr() override;
    AAX_Result GetModifiers(uint32_t* outModifiers) override;
    AAX_Result SetViewSize(const AAX_Point& inSize) override;
    AAX_Result HandleParameterMouseDown(AAX_CParamID inParamID, uint32_t inModifiers) override;
    AAX_Result HandleParameterMouseDrag(AAX_CParamID inParamID, uint32_t inModifiers) override;
    AAX_Result HandleParameterMouseUp(AAX_CParamID inParamID, uint32_t inModifiers) override;
    // Version 3; AAX_ERROR_UNIMPLEMENTED without it.
    AAX_Result HandleParameterMouseEnter(AAX_CParamID inParamID, uint32_t inModifiers) override;
    AAX_Result HandleParameterMouseExit(AAX_CParamID inParamID, uint32_t inModifiers) override;
    // Version 2; AAX_ERROR_UNIMPLEMENTED without it.
    AAX_Result HandleMultipleParametersMouseDown(const AAX_CParamID* inParamIDs, uint32_t inNumOfParams,
                                                 uint32_t inModifiers) override;
    AAX_Result HandleMultipleParametersMouseDrag(const AAX_CParamID* inParamIDs, uint32_t inNumOfParams,
                                                 uint32_t inModifiers) override;
    AAX_Result HandleMultipleParametersMouseUp(const AAX_CParamID* inParamIDs, uint32_t inNumOfParams,
                                               uint32_t inModifiers) override;

private:
    ACFPtr<AAX_IACFViewContainer> mIViewContainer;
    ACFPtr<AAX_IACFViewContainer_V2> mIViewContainerV2;
    ACFPtr<AAX_IACFViewContainer_V3> mIViewContainerV3;
};
