#pragma once
// The host's direct access to an instance's data ports; the host implements
// it, AAX_VPrivateDataAccess calls it.

#include "AAX.h"
#include "AAX_IACFComponentDescriptor.h"
#include "AAX_UIDs.h"
#include "acfunknown.h"

class AAX_IACFPrivateDataAccess : public IACFUnknown
{
public:
    // Slots 3 and 4: copy inSize bytes at inOffset of a field out of or into
    // the instance's data.
    virtual AAX_Result ReadPortDirect(AAX_CFieldIndex inFieldIndex, uint32_t inOffset, uint32_t inSize,
                                      void* outBuffer) = 0;
    virtual AAX_Result WritePortDirect(AAX_CFieldIndex inFieldIndex, uint32_t inOffset, uint32_t inSize,
                                       const void* inBuffer) = 0;

protected:
    ~AAX_IACFPrivateDataAccess() = default;
};
