/*
 * Every operation hands back its data through pointer or string out-parameters, so a caller checks
 * the AAX_Result before reading them. Pages are addressed by index and slots within a page by a
 * second index. Name variations are keyed by parameter identifier and also by length.
 */
#pragma once
// A page table of the host: pages of parameter slots for control surfaces,
// and the short name variations of parameters. Every operation answers
// AAX_SUCCESS when it was carried out.

#include "AAX.h"
#include "AAX_IString.h"

class AAX_IPageTable
{
public:
    virtual ~AAX_IPageTable() {}

    virtual AAX_Result Clear() = 0;
    virtual AAX_Result Empty(AAX_CBoolean* oEmpty) const = 0;
    virtual AAX_Result GetNumPages(int32_t* oNumPages) const = 0;
    virtual AAX_Result InsertPage(int32_t iPage) = 0;
    virtual AAX_Result RemovePage(int32_t iPage) = 0;
    // Slot operations take a page and an index within it: MapParameterID puts an identifier in
    // that slot, and ClearMappedParameter empties it.
    virtual AAX_Result GetNumMappedParameterIDs(int32_t iPage, int32_t* oNumParameterIdentifiers) const = 0;
    virtual AAX_Result ClearMappedParameter(int32_t iPage, int32_t iIndex) = 0;
    virtual AAX_Result GetMappedParameterID(int32_t iPage, int32_t iIndex,
                                            AAX_IString* oParameterIdentifier) const = 0;
    virtual AAX_Result MapParameterID(AAX_CParamID iParameterIdentifier, int32_t iPage, int32_t iIndex) = 0;
    virtual AAX_Result GetNumParametersWithNameVariations(int32_t* oNumParameterIdentifiers) const = 0;
    virtual AAX_Result GetNameVariationParameterIDAtIndex(int32_t iIndex,
                                                          AAX_IString* oParameterIdentifier) const = 0;
    virtual AAX_Result GetNumNameVariationsForParameter(AAX_CParamID iParameterIdentifier,
                                                        int32_t* oNumVariations) const = 0;
    // Picks a variation by its position among the parameter's variations and also reports its
    // length, whereas GetParameterNameVariationOfLength picks by length.
    virtual AAX_Result GetParameterNameVariationAtIndex(AAX_CParamID iParameterIdentifier, int32_t iIndex,
                                                        AAX_IString* oNameVariation,
                                                        int32_t* oLength) const = 0;
    virtual AAX_Result GetParameterNameVariationOfLength(AAX_CParamID iParameterIdentifier, int32_t iLength,
                                                         AAX_IString* oNameVariation) const = 0;
    virtual AAX_Result ClearParameterNameVariations() = 0;
    virtual AAX_Result ClearNameVariationsForParameter(AAX_CParamID iParameterIdentifier) = 0;
    // iLength is the length the variation is stored under, which is the key
    // GetParameterNameVariationOfLength looks up.
    virtual AAX_Result SetParameterNameVariation(AAX_CParamID iParameterIdentifier,
                                                 const AAX_IString& iNameVariation, int32_t iLength) = 0;
};
