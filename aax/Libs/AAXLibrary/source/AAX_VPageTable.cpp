/*
 * Wraps a host page table that maps plug-in parameter IDs to slots given by page and index, and
 * stores name variations for parameters. Version 1 covers pages and mappings, and version 2 covers
 * name variations. Each method forwards its arguments unchanged. When the needed version is
 * missing, it returns AAX_ERROR_UNIMPLEMENTED rather than a null-object error, so any call can
 * serve as a probe for support.
 */
#include "AAX_VPageTable.h"

#include "AAX_Errors.h"

AAX_VPageTable::AAX_VPageTable(IACFUnknown* inPageTable)
{
    // Both versions are queried on the same object; a host offering only version 1 leaves
    // mIPageTableV2 empty and all name-variation calls unimplemented.
    ACFQueryHostInterface(inPageTable, IID_IAAXPageTableV1, mIPageTable);
    ACFQueryHostInterface(inPageTable, IID_IAAXPageTableV2, mIPageTableV2);
}

AAX_VPageTable::~AAX_VPageTable()
{
    // Released newest first, the reverse of the constructor's order.
    mIPageTableV2.Release();
    mIPageTable.Release();
}

AAX_Result AAX_VPageTable::Clear()
{
    // Here a missing interface counts as unimplemented, unlike the null-object code used by the
    // effect descriptor and transport wrappers.
    if (!mIPageTable)
        return AAX_ERROR_UNIMPLEMENTED;
    return mIPageTable->Clear();
}

AAX_Result AAX_VPageTable::Empty(AAX_CBoolean* oEmpty) const
{
    if (!mIPageTable)
        return AAX_ERROR_UNIMPLEMENTED;
    // The result is written only by the host; with no interface, oEmpty is left untouched.
    return mIPageTable->Empty(oEmpty);
}

AAX_Result AAX_VPageTable::GetNumPages(int32_t* oNumPages) const
{
    if (!mIPageTable)
        return AAX_ERROR_UNIMPLEMENTED;
    return mIPageTable->GetNumPages(oNumPages);
}

AAX_Result AAX_VPageTable::InsertPage(int32_t iPage)
{
    // The page number goes to the host unchecked, and any renumbering of other pages is the host's
    // affair.
    if (!mIPageTable)
        return AAX_ERROR_UNIMPLEMENTED;
    return mIPageTable->InsertPage(iPage);
}

AAX_Result AAX_VPageTable::RemovePage(int32_t iPage)
{
    if (!mIPageTable)
        return AAX_ERROR_UNIMPLEMENTED;
    return mIPageTable->RemovePage(iPage);
}

AAX_Result AAX_VPageTable::GetNumMappedParameterIDs(int32_t iPage, int32_t* oNumParameterIdentifiers) const
{
    // Page and index arguments in this group are not range-checked here; any limits are the
    // host's.
    if (!mIPageTable)
        return AAX_ERROR_UNIMPLEMENTED;
    return mIPageTable->GetNumMappedParameterIDs(iPage, oNumParameterIdentifiers);
}

AAX_Result AAX_VPageTable::ClearMappedParameter(int32_t iPage, int32_t iIndex)
{
    if (!mIPageTable)
        return AAX_ERROR_UNIMPLEMENTED;
    return mIPageTable->ClearMappedParameter(iPage, iIndex);
}

AAX_Result AAX_VPageTable::GetMappedParameterID(int32_t iPage, int32_t iIndex,
                                                AAX_IString* oParameterIdentifier) const
{
    // The host writes the ID into the caller-supplied string object.
    if (!mIPageTable)
        return AAX_ERROR_UNIMPLEMENTED;
    return mIPageTable->GetMappedParameterID(iPage, iIndex, oParameterIdentifier);
}

AAX_Result AAX_VPageTable::MapParameterID(AAX_CParamID iParameterIdentifier, int32_t iPage, int32_t iIndex)
{
    if (!mIPageTable)
        return AAX_ERROR_UNIMPLEMENTED;
    return mIPageTable->MapParameterID(iParameterIdentifier, iPage, iIndex);
}

AAX_Result AAX_VPageTable::GetNumParametersWithNameVariations(int32_t* oNumParameterIdentifiers) const
{
    // Counts parameters that have name variations; the index passed to
    // GetNameVariationParameterIDAtIndex is forwarded as given.
    if (!mIPageTableV2)
        return AAX_ERROR_UNIMPLEMENTED;
    return mIPageTableV2->GetNumParametersWithNameVariations(oNumParameterIdentifiers);
}

AAX_Result AAX_VPageTable::GetNameVariationParameterIDAtIndex(int32_t iIndex,
                                                              AAX_IString* oParameterIdentifier) const
{
    if (!mIPageTableV2)
        return AAX_ERROR_UNIMPLEMENTED;
    return mIPageTableV2->GetNameVariationParameterIDAtIndex(iIndex, oParameterIdentifier);
}

AAX_Result AAX_VPageTable::GetNumNameVariationsForParameter(AAX_CParamID iParameterIdentifier,
                                                            int32_t* oNumVariations) const
{
    if (!mIPageTableV2)
        return AAX_ERROR_UNIMPLEMENTED;
    return mIPageTableV2->GetNumNameVariationsForParameter(iParameterIdentifier, oNumVariations);
}

AAX_Result AAX_VPageTable::GetParameterNameVariationAtIndex(AAX_CParamID iParameterIdentifier, int32_t iIndex,
                                                            AAX_IString* oNameVariation,
                                                            int32_t* oLength) const
{
    // Returns both the variation and its length, so a caller can walk a parameter's variations by
    // index and learn each one's length.
    if (!mIPageTableV2)
        return AAX_ERROR_UNIMPLEMENTED;
    return mIPageTableV2->GetParameterNameVariationAtIndex(iParameterIdentifier, iIndex, oNameVariation,
                                                           oLength);
}

AAX_Result AAX_VPageTable::GetParameterNameVariationOfLength(AAX_CParamID iParameterIdentifier,
                                                             int32_t iLength,
                                                             AAX_IString* oNameVariation) const
{
    // Looks a variation up by length rather than by position.
    if (!mIPageTableV2)
        return AAX_ERROR_UNIMPLEMENTED;
    return mIPageTableV2->GetParameterNameVariationOfLength(iParameterIdentifier, iLength, oNameVariation);
}

AAX_Result AAX_VPageTable::ClearParameterNameVariations()
{
    // Clears the variations of every parameter; ClearNameVariationsForParameter below limits this
    // to one ID.
    if (!mIPageTableV2)
        return AAX_ERROR_UNIMPLEMENTED;
    return mIPageTableV2->ClearParameterNameVariations();
}

AAX_Result AAX_VPageTable::ClearNameVariationsForParameter(AAX_CParamID iParameterIdentifier)
{
    if (!mIPageTableV2)
        return AAX_ERROR_UNIMPLEMENTED;
    return mIPageTableV2->ClearNameVariationsForParameter(iParameterIdentifier);
}

AAX_Result AAX_VPageTable::SetParameterNameVariation(AAX_CParamID iParameterIdentifier,
                                                     const AAX_IString& iNameVariation, int32_t iLength)
{
    // The length is supplied separately from the string and forwarded as is; this wrapper does not
    // compare the two.
    if (!mIPageTableV2)
        return AAX_ERROR_UNIMPLEMENTED;
    return mIPageTableV2->SetParameterNameVariation(iParameterIdentifier, iNameVariation, iLength);
}
