#pragma once
// The plug-in side's view of an instance's effect-parameters object: all four
// versions of the host interface. The packet dispatcher and the effect GUI
// reach the instance through it.

#include "AAX_IACFEffectParameters.h"

class AAX_IEffectParameters : public AAX_IACFEffectParameters_V4
{
protected:
    ~AAX_IEffectParameters() = default;
};
