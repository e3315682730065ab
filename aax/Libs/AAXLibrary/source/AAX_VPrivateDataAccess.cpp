/*
 * Wraps the host's private data access, which reads or writes a byte range of a field chosen by
 * field index, offset and size. Both calls forward unchanged and report a null object when the
 * interface is missing.
 */
#include "AAX_VPrivateDataAccess.h"

#include "AAX_Errors.h"

AAX_VPrivateDataAccess::AAX_VPrivateDataAccess(IACFUnknown* inUnknown)
{
    ACFQueryHostInterface(inUnknown, IID_IAAXPrivateDataAccessV1, mIPrivateDataAccess);
}

AAX_VPrivateDataAccess::~AAX_VPrivateDataAccess()
{
    mIPrivateDataAccess.Release();
}

AAX_Result AAX_VPrivateDataAccess::ReadPortDirect(AAX_CFieldIndex inFieldIndex, uint32_t inOffset,
                                                  uint32_t inSize, void* outBuffer)
{
    if (!mIPrivateDataAccess)
        return AAX_ERROR_NULL_OBJECT;
    // Offset and size are not checked here, so bounds are left to the host.
    return mIPrivateDataAccess->ReadPortDirect(inFieldIndex, inOffset, inSize, outBuffer);
}

AAX_Result AAX_VPrivateDataAccess::WritePortDirect(AAX_CFieldIndex inFieldIndex, uint32_t inOffset,
                                                   uint32_t inSize, const void* inBuffer)
{
    if (!mIPrivateDataAccess)
        return AAX_ERROR_NULL_OBJECT;
    return mIPrivateDataAccess->WritePortDirect(inFieldIndex, inOffset, inSize, inBuffer);
}
