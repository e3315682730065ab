#pragma once
// The host window in which the plug-in's view lives, as the GUI object sees
// it. Each operation answers the host's result unchanged.

#include "AAX.h"
#include "AAX_Enums.h"
#include "AAX_GUITypes.h"

class AAX_IViewContainer
{
public:
    virtual ~AAX_IViewContainer() {}

    // An AAX_EViewContainer_Type value.
    virtual int32_t GetType() = 0;
    // The native window of that type.
    virtual void* GetPtr() = 0;
    // A mask of AAX_EModifiers bits.
    virtual AAX_Result GetModifiers(uint32_t* outModifiers) = 0;
    // Asks the host to give the view this size, height first.
    virtual AAX_Result SetViewSize(const AAX_Point& inSize) = 0;
    // The user pressed, dragged or released the mouse on a parameter's control.
    virtual AAX_Result HandleParameterMouseDown(AAX_CParamID inParamID, uint32_t inModifiers) = 0;
    virtual AAX_Result HandleParameterMouseDrag(AAX_CParamID inParamID, uint32_t inModifiers) = 0;
    virtual AAX_Result HandleParameterMouseUp(AAX_CParamID inParamID, uint32_t inModifiers) = 0;
    // The mouse entered or left a parameter's control.
    virtual AAX_Result HandleParameterMouseEnter(AAX_CParamID inParamID, uint32_t inModifiers) = 0;
    virtual AAX_Result HandleParameterMouseExit(AAX_CParamID inParamID, uint32_t inModifiers) = 0;
    // The same for a control that stands for several parameters.
    virtual AAX_Result HandleMultipleParametersMouseDown(const AAX_CParamID* inParamIDs,
                                                         uint32_t inNumOfParams, uint32_t inModifiers) = 0;
    virtual AAX_Result HandleMultipleParametersMouseDrag(const AAX_CParamID* inParamIDs,
                                                         uint32_t inNumOfParams, uint32_t inModifiers) = 0;
    virtual AAX_Result HandleMultipleParametersMouseUp(const AAX_CParamID* inParamIDs, uint32_t inNumOfParams,
                                                       uint32_t inModifiers) = 0;
};
