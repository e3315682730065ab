/*
 * Wraps the host view container that holds a plug-in GUI. It reports the container type and
 * pointer, passes resize requests and forwards single- and multi-parameter mouse events to the
 * host. Version 1 covers type, pointer, modifiers, size and single-parameter down, drag and up;
 * version 2 adds multi-parameter events and version 3 adds enter and exit. Missing versions report
 * unimplemented, except that SetViewSize succeeds and GetType and GetPtr return a null type and a
 * null pointer.
 */
#include "AAX_VViewContainer.h"

#include "AAX_Errors.h"

AAX_VViewContainer::AAX_VViewContainer(IACFUnknown* inViewContainer)
{
    // Each version is queried separately on the same object, so a host offering only version 1
    // leaves the other two holders empty.
    ACFQueryHostInterface(inViewContainer, IID_IAAXViewContainerV1, mIViewContainer);
    ACFQueryHostInterface(inViewContainer, IID_IAAXViewContainerV2, mIViewContainerV2);
    ACFQueryHostInterface(inViewContainer, IID_IAAXViewContainerV3, mIViewContainerV3);
}

// The host lends its view container: the references that the queries added
// stay with the host, which keeps the container alive until it has detached
// and released the GUI object. The holders give their pointers up unreleased.
AAX_VViewContainer::~AAX_VViewContainer()
{
    mIViewContainer.Detach();
    mIViewContainerV2.Detach();
    mIViewContainerV3.Detach();
}

int32_t AAX_VViewContainer::GetType()
{
    // A missing container reads as the NULL type, so callers need no separate check.
    if (!mIViewContainer)
        return AAX_eViewContainer_Type_NULL;
    return mIViewContainer->GetType();
}

void* AAX_VViewContainer::GetPtr()
{
    // Matches GetType, which reports the NULL type when this returns null.
    if (!mIViewContainer)
        return nullptr;
    return mIViewContainer->GetPtr();
}

AAX_Result AAX_VViewContainer::GetModifiers(uint32_t* outModifiers)
{
    if (!mIViewContainer)
        return AAX_ERROR_UNIMPLEMENTED;
    return mIViewContainer->GetModifiers(outModifiers);
}

// Without a host container there is nothing to resize, which is no failure.
AAX_Result AAX_VViewContainer::SetViewSize(const AAX_Point& inSize)
{
    if (!mIViewContainer)
        return AAX_SUCCESS;
    return mIViewContainer->SetViewSize(inSize);
}

AAX_Result AAX_VViewContainer::HandleParameterMouseDown(AAX_CParamID inParamID, uint32_t inModifiers)
{
    // Single-parameter events need only version 1; the version 2 methods below take several
    // parameter IDs at once.
    if (!mIViewContainer)
        return AAX_ERROR_UNIMPLEMENTED;
    return mIViewContainer->HandleParameterMouseDown(inParamID, inModifiers);
}

AAX_Result AAX_VViewContainer::HandleParameterMouseDrag(AAX_CParamID inParamID, uint32_t inModifiers)
{
    if (!mIViewContainer)
        return AAX_ERROR_UNIMPLEMENTED;
    return mIViewContainer->HandleParameterMouseDrag(inParamID, inModifiers);
}

AAX_Result AAX_VViewContainer::HandleParameterMouseUp(AAX_CParamID inParamID, uint32_t inModifiers)
{
    if (!mIViewContainer)
        return AAX_ERROR_UNIMPLEMENTED;
    return mIViewContainer->HandleParameterMouseUp(inParamID, inModifiers);
}

AAX_Result AAX_VViewContainer::HandleParameterMouseEnter(AAX_CParamID inParamID, uint32_t inModifiers)
{
    // Enter and exit need version 3, so a version 2 host accepts multi-parameter events but
    // reports unimplemented here.
    if (!mIViewContainerV3)
        return AAX_ERROR_UNIMPLEMENTED;
    return mIViewContainerV3->HandleParameterMouseEnter(inParamID, inModifiers);
}

AAX_Result AAX_VViewContainer::HandleParameterMouseExit(AAX_CParamID inParamID, uint32_t inModifiers)
{
    if (!mIViewContainerV3)
        return AAX_ERROR_UNIMPLEMENTED;
    return mIViewContainerV3->HandleParameterMouseExit(inParamID, inModifiers);
}

AAX_Result AAX_VViewContainer::HandleMultipleParametersMouseDown(const AAX_CParamID* inParamIDs,
                                                                 uint32_t inNumOfParams, uint32_t inModifiers)
{
    // The array must hold inNumOfParams IDs, and the count is forwarded unchecked.
    if (!mIViewContainerV2)
        return AAX_ERROR_UNIMPLEMENTED;
    return mIViewContainerV2->HandleMultipleParametersMouseDown(inParamIDs, inNumOfParams, inModifiers);
}

AAX_Result AAX_VViewContainer::HandleMultipleParametersMouseDrag(const AAX_CParamID* inParamIDs,
                                                                 uint32_t inNumOfParams, uint32_t inModifiers)
{
    if (!mIViewContainerV2)
        return AAX_ERROR_UNIMPLEMENTED;
    return mIViewContainerV2->HandleMultipleParametersMouseDrag(inParamIDs, inNumOfParams, inModifiers);
}

AAX_Result AAX_VViewContainer::HandleMultipleParametersMouseUp(const AAX_CParamID* inParamIDs,
                                                               uint32_t inNumOfParams, uint32_t inModifiers)
{
    if (!mIViewContainerV2)
        return AAX_ERROR_UNIMPLEMENTED;
    return mIViewContainerV2->HandleMultipleParametersMouseUp(inParamIDs, inNumOfParams, inModifiers);
}
