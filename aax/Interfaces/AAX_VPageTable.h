/*
 * Forwards page-table operations to the host's page table. One group maps parameter ids to an
 * index on a page and edits the pages. The other stores name variations of a parameter, each with
 * a length. The two versions sit in separate holders filled at construction, and these are the
 * wrapper's only state. Queries are const and edits are not, though both reach the host through
 * the same holders.
 */
#pragma once
// Page table backed by the host's page table, versions 1 and 2. Operations
// of a version the host did not answer answer AAX_ERROR_UNIMPLEMENTED.

#include "ACFPtr.h"
#include "AAX_IACFPageTable.h"
#include "AAX_IPageTable.h"

class AAX_VPageTable : public AAX_IPageTable
{
public:
    // Asks inPageTable (may be null) for both versions of the host's page table.
    explicit AAX_VPageTable(IACFUnknown* inPageTable);
    // Unless the destructor body releases them first, version 2 is released before version 1, in
    // reverse order of declaration.
    ~AAX_VPageTable() override;
    // Copying is deleted, which also suppresses moving, so the two host references belong to
    // exactly one wrapper.
    AAX_VPageTable(const AAX_VPageTable&) = delete;
    AAX_VPageTable& operator=(const AAX_VPageTable&) = delete;

    // Whether the host answered version 1.
    bool IsSupported() const { return static_cast<bool>(mIPageTable); }

    AAX_Result Clear() override;
    AAX_Result Empty(AAX_CBoolean* oEmpty) const override;
    AAX_Result GetNumPages(int32_t* oNumPages) const override;
    AAX_Result InsertPage(int32_t iPage) override;
    AAX_Result RemovePage(int32_t iPage) override;
    AAX_Result GetNumMappedParameterIDs(int32_t iPage, int32_t* oNumParameterIdentifiers) const override;
    AAX_Result ClearMappedParameter(int32_t iPage, int32_t iIndex) override;
    AAX_Result GetMappedParameterID(int32_t iPage, int32_t iIndex,
                                    AAX_IString* oParameterIdentifier) const override;
    AAX_Result MapParameterID(AAX_CParamID iParameterIdentifier, int32_t iPage, int32_t iIndex) override;
    AAX_Result GetNumParametersWithNameVariations(int32_t* oNumParameterIdentifiers) const override;
    AAX_Result GetNameVariationParameterIDAtIndex(int32_t iIndex,
                                                  AAX_IString* oParameterIdentifier) const override;
    AAX_Result GetNumNameVariationsForParameter(AAX_CParamID iParameterIdentifier,
                                                int32_t* oNumVariations) const override;
    AAX_Result GetParameterNameVariationAtIndex(AAX_CParamID iParameterIdentifier, int32_t iIndex,
                                                AAX_IString* oNameVariation, int32_t* oLength) const override;
    AAX_Result GetParameterNameVariationOfLength(AAX_CParamID iParameterIdentifier, int32_t iLength,
                                                 AAX_IString* oNameVariation) const override;
    AAX_Result ClearParameterNameVariations() override;
    AAX_Result ClearNameVariationsForParameter(AAX_CParamID iParameterIdentifier) override;
    // iLength is given with each variation. GetParameterNameVariationOfLength selects a variation
    // by that number, and GetParameterNameVariationAtIndex writes it to oLength beside the string.
    AAX_Result SetParameterNameVariation(AAX_CParamID iParameterIdentifier, const AAX_IString& iNameVariation,
                                         int32_t iLength) override;

private:
    ACFPtr<AAX_IACFPageTable> mIPageTable;
    // This holder is filled independently of mIPageTable. It can therefore be held while
    // IsSupported answers false, since IsSupported tests version 1 only.
    ACFPtr<AAX_IACFPageTable_V2> mIPageTableV2;
};
