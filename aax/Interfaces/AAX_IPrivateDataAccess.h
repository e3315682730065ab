#pragma once
// Direct access to an instance's data ports, as the host offers it.

#include "AAX.h"
#include "AAX_IACFComponentDescriptor.h"

class AAX_IPrivateDataAccess
{
public:
    virtual ~AAX_IPrivateDataAccess() {}

    virtual AAX_Result ReadPortDirect(AAX_CFieldIndex inFieldIndex, uint32_t inOffset, uint32_t inSize,
                                      void* outBuffer) = 0;
    virtual AAX_Result WritePortDirect(AAX_CFieldIndex inFieldIndex, uint32_t inOffset, uint32_t inSize,
                                       const void* inBuffer) = 0;
};
