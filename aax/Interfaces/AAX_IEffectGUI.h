#pragma once
// The plug-in side's view of a GUI object: what its creation procedure
// answers, and the primary interface of AAX_CEffectGUI.

#include "AAX_IACFEffectGUI.h"

class AAX_IEffectGUI : public AAX_IACFEffectGUI
{
protected:
    ~AAX_IEffectGUI() = default;
};
