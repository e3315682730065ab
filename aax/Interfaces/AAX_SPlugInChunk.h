#pragma once
// The record through which the host passes a plug-in chunk in and out. The
// host owns the record and its data; fSize bytes of data follow the header.

#include "AAX.h"

#include <cstddef>

struct AAX_SPlugInChunk
{
    int32_t fSize;    // bytes of data in fData
    int32_t fVersion; // the chunk's version
    AAX_CTypeID fManufacturerID;
    AAX_CTypeID fProductID;
    AAX_CTypeID fPlugInID;
    AAX_CTypeID fChunkID;
    unsigned char fName[32]; // zero-terminated display name
    char fData[1];           // the first of fSize data bytes
};

static_assert(offsetof(AAX_SPlugInChunk, fVersion) == 4, "chunk record layout");
static_assert(offsetof(AAX_SPlugInChunk, fChunkID) == 20, "chunk record layout");
static_assert(offsetof(AAX_SPlugInChunk, fName) == 24, "chunk record layout");
static_assert(offsetof(AAX_SPlugInChunk, fData) == 56, "chunk record layout");

// Bytes of the record before its data.
constexpr size_t AAX_SPlugInChunkHeaderSize = offsetof(AAX_SPlugInChunk, fData);
