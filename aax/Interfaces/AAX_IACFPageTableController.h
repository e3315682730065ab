#pragma once
// The host's page-table controller, versions 1 and 2: fills a page table
// that the plug-in hands it (the last argument) with a copy of one of the
// host's tables. The host implements it, AAX_VController calls it.

#include "AAX.h"
#include "AAX_Enums.h"
#include "AAX_UIDs.h"
#include "acfunknown.h"

class AAX_IACFPageTableController : public IACFUnknown
{
public:
    // Slots 3 and 4.
    virtual AAX_Result CopyTableForEffect(AAX_CPropertyValue inManufacturerID, AAX_CPropertyValue inProductID,
                                          AAX_CPropertyValue inPlugInID, uint32_t inTableType,
                                          int32_t inTablePageSize, IACFUnknown* ioPageTable) = 0;
    virtual AAX_Result CopyTableForLayout(const char* inEffectID, const char* inLayoutName,
                                          uint32_t inTableType, int32_t inTablePageSize,
                                          IACFUnknown* ioPageTable) = 0;

protected:
    ~AAX_IACFPageTableController() = default;
};

class AAX_IACFPageTableController_V2 : public AAX_IACFPageTableController
{
public:
    // Slots 5 and 6.
    virtual AAX_Result CopyTableForEffectFromFile(const char* inPageTableFilePath,
                                                  AAX_ETextEncoding inFilePathEncoding,
                                                  AAX_CPropertyValue inManufacturerID,
                                                  AAX_CPropertyValue inProductID,
                                                  AAX_CPropertyValue inPlugInID, uint32_t inTableType,
                                                  int32_t inTablePageSize, IACFUnknown* ioPageTable) = 0;
    virtual AAX_Result CopyTableForLayoutFromFile(const char* inPageTableFilePath,
                                                  AAX_ETextEncoding inFilePathEncoding,
                                                  const char* inLayoutName, uint32_t inTableType,
                                                  int32_t inTablePageSize, IACFUnknown* ioPageTable) = 0;

protected:
    ~AAX_IACFPageTableController_V2() = default;
};
