/*
 * Pure interfaces in which every method returns an AAX_Result and hands data back only through out
 * pointers or caller-supplied AAX_IString objects. Slots follow declaration order, so the
 * version-2 methods must stay after MapParameterID and no method may be moved. Mappings are
 * addressed by page, then index. Name variations are keyed by parameter identifier.
 */
#pragma once
// The host's page table, versions 1 and 2 (version 2 extends version 1);
// the host implements it, AAX_VPageTable calls it.

#include "AAX.h"
#include "AAX_IString.h"
#include "AAX_UIDs.h"
#include "acfunknown.h"

class AAX_IACFPageTable : public IACFUnknown
{
public:
    // Slots 3 to 11.
    virtual AAX_Result Clear() = 0;
    // Answers through an AAX_CBoolean out pointer, not through the return value, which carries
    // only the result code.
    virtual AAX_Result Empty(AAX_CBoolean* oEmpty) = 0;
    virtual AAX_Result GetNumPages(int32_t* oNumPages) = 0;
    virtual AAX_Result InsertPage(int32_t iPage) = 0;
    virtual AAX_Result RemovePage(int32_t iPage) = 0;
    virtual AAX_Result GetNumMappedParameterIDs(int32_t iPage, int32_t* oNumParameterIdentifiers) = 0;
    virtual AAX_Result ClearMappedParameter(int32_t iPage, int32_t iIndex) = 0;
    virtual AAX_Result GetMappedParameterID(int32_t iPage, int32_t iIndex,
                                            AAX_IString* oParameterIdentifier) = 0;
    // Takes the identifier first, then the page and index, unlike the other per-slot methods.
    virtual AAX_Result MapParameterID(AAX_CParamID iParameterIdentifier, int32_t iPage, int32_t iIndex) = 0;

protected:
    ~AAX_IACFPageTable() = default;
};

class AAX_IACFPageTable_V2 : public AAX_IACFPageTable
{
public:
    // Slots 12 to 19.
    virtual AAX_Result GetNumParametersWithNameVariations(int32_t* oNumParameterIdentifiers) = 0;
    virtual AAX_Result GetNameVariationParameterIDAtIndex(int32_t iIndex,
                                                          AAX_IString* oParameterIdentifier) = 0;
    virtual AAX_Result GetNumNameVariationsForParameter(AAX_CParamID iParameterIdentifier,
                                                        int32_t* oNumVariations) = 0;
    virtual AAX_Result GetParameterNameVariationAtIndex(AAX_CParamID iParameterIdentifier, int32_t iIndex,
                                                        AAX_IString* oNameVariation, int32_t* oLength) = 0;
    // Selects a variation by the same length argument that SetParameterNameVariation takes.
    virtual AAX_Result GetParameterNameVariationOfLength(AAX_CParamID iParameterIdentifier, int32_t iLength,
                                                         AAX_IString* oNameVariation) = 0;
    virtual AAX_Result ClearParameterNameVariations() = 0;
    virtual AAX_Result ClearNameVariationsForParameter(AAX_CParamID iParameterIdentifier) = 0;
    virtual AAX_Result SetParameterNameVariation(AAX_CParamID iParameterIdentifier,
                                                 const AAX_IString& iNameVariation, int32_t iLength) = 0;

protected:
    ~AAX_IACFPageTable_V2() = default;
};
