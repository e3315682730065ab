#pragma once
// Private data access backed by the host's; AAX_ERROR_NULL_OBJECT without it.

#include "ACFPtr.h"
#include "AAX_IACFPrivateDataAccess.h"
#include "AAX_IPrivateDataAccess.h"

class AAX_VPrivateDataAccess : public AAX_IPrivateDataAccess
{
public:
    // Asks inUnknown (may be null) for the host's private data access.
    explicit AAX_VPrivateDataAccess(IACFUnknown* inUnknown);
    ~AAX_VPrivateDataAccess() override;
    AAX_VPrivateDataAccess(const AAX_VPrivateDataAccess&) = delete;
    AAX_VPrivateDataAccess& operator=(const AAX_VPrivateDataAccess&) = delete;

    AAX_Result ReadPortDirect(AAX_CFieldIndex inFieldIndex, uint32_t inOffset, uint32_t inSize,
                              void* outBuffer) override;
    AAX_Result WritePortDirect(AAX_CFieldIndex inFieldIndex, uint32_t inOffset, uint32_t inSize,
                               const void* inBuffer) override;

private:
    ACFPtr<AAX_IACFPrivateDataAccess> mIPrivateDataAccess;
};
