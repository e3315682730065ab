/*
 * Fixes the slot layout the host uses to call a plug-in instance. After IACFUnknown's three slots,
 * version 1 holds slots 3 to 44, version 2 adds 45 to 47, version 3 adds 48 and 49, and version 4
 * adds slot 50. The section comments only group the calls; they do not change the order. A method
 * that is inserted, moved or removed shifts every later slot in this class and in each version
 * derived from it.
 */
#pragma once
// The effect-parameters interface of a plug-in instance, versions 1 to 4, as
// the host calls it. The plug-in implements it (AAX_CEffectParameters). The
// declaration order is the slot order the host relies on; each version adds
// its slots after those of the version it derives from.

#include "AAX.h"
#include "AAX_Enums.h"
#include "AAX_IACFComponentDescriptor.h"
#include "AAX_IString.h"
#include "AAX_SPlugInChunk.h"
#include "AAX_UIDs.h"
#include "acfunknown.h"

// Forward declarations are enough because each of these three types appears below only behind a
// pointer or a reference.
class AAX_IParameter;
struct AAX_CMidiPacket;
struct AAX_SHybridRenderInfo;

// Each method's position gives its slot: Initialize is slot 3, GetNumberOfParameters slot 6 and
// DoMIDITransfers slot 44. Marking a method const leaves its slot unchanged.
class AAX_IACFEffectParameters : public IACFUnknown
{
public:
    // Set-up and tear-down; the controller may be null.
    virtual AAX_Result Initialize(IACFUnknown* iController) = 0;
    virtual AAX_Result Uninitialize() = 0;
    virtual AAX_Result NotificationReceived(AAX_CTypeID inNotificationType, const void* inNotificationData,
                                            uint32_t inNotificationDataSize) = 0;

    // Parameters.
    virtual AAX_Result GetNumberOfParameters(int32_t* oNumControls) const = 0;
    virtual AAX_Result GetMasterBypassParameter(AAX_IString* oIDString) const = 0;
    virtual AAX_Result GetParameterIsAutomatable(AAX_CParamID iParameterID,
                                                 AAX_CBoolean* oAutomatable) const = 0;
    virtual AAX_Result GetParameterNumberOfSteps(AAX_CParamID iParameterID, int32_t* oNumSteps) const = 0;
    virtual AAX_Result GetParameterName(AAX_CParamID iParameterID, AAX_IString* oName) const = 0;
    virtual AAX_Result GetParameterNameOfLength(AAX_CParamID iParameterID, AAX_IString* oName,
                                                int32_t iNameLength) const = 0;
    virtual AAX_Result GetParameterDefaultNormalizedValue(AAX_CParamID iParameterID,
                                                          double* oValue) const = 0;
    // Slot 13, the only setter among the parameter-description calls in slots 6 to 15.
    virtual AAX_Result SetParameterDefaultNormalizedValue(AAX_CParamID iParameterID, double iValue) = 0;
    virtual AAX_Result GetParameterType(AAX_CParamID iParameterID,
                                        AAX_EParameterType* oParameterType) const = 0;
    virtual AAX_Result GetParameterOrientation(AAX_CParamID iParameterID,
                                               AAX_EParameterOrientation* oParameterOrientation) const = 0;
    // Slot 16 answers the parameter object itself through oParameter. Unlike its neighbours in
    // slots 15 and 17, it is not const.
    virtual AAX_Result GetParameter(AAX_CParamID iParameterID, AAX_IParameter** oParameter) = 0;
    // Slots 17 and 18 map between ID and index in each direction; the ID comes back through an
    // AAX_IString rather than a raw pointer.
    virtual AAX_Result GetParameterIndex(AAX_CParamID iParameterID, int32_t* oControlIndex) const = 0;
    virtual AAX_Result GetParameterIDFromIndex(int32_t iControlIndex,
                                               AAX_IString* oParameterIDString) const = 0;
    virtual AAX_Result GetParameterValueInfo(AAX_CParamID iParameterID, int32_t iSelector,
                                             int32_t* oValue) const = 0;
    virtual AAX_Result GetParameterValueFromString(AAX_CParamID iParameterID, double* oValue,
                                                   const AAX_IString& iValueString) const = 0;
    virtual AAX_Result GetParameterStringFromValue(AAX_CParamID iParameterID, double iValue,
                                                   AAX_IString* oValueString, int32_t iMaxLength) const = 0;
    virtual AAX_Result GetParameterValueString(AAX_CParamID iParameterID, AAX_IString* oValueString,
                                               int32_t iMaxLength) const = 0;
    virtual AAX_Result GetParameterNormalizedValue(AAX_CParamID iParameterID, double* oValuePtr) const = 0;
    // Slot 24. Slot 25 below takes the same arguments in the relative form, and the Update calls
    // in slots 29 and 30 pair with these two.
    virtual AAX_Result SetParameterNormalizedValue(AAX_CParamID iParameterID, double iValue) = 0;
    virtual AAX_Result SetParameterNormalizedRelative(AAX_CParamID iParameterID, double iValue) = 0;

    // Automation: the host's touch state and the values it reports.
    virtual AAX_Result TouchParameter(AAX_CParamID iParameterID) = 0;
    virtual AAX_Result ReleaseParameter(AAX_CParamID iParameterID) = 0;
    // Slot 28 carries the touch state as a value, whereas slots 26 and 27 name only the parameter.
    virtual AAX_Result UpdateParameterTouch(AAX_CParamID iParameterID, AAX_CBoolean iTouchState) = 0;
    // Slot 29. iSource tells the implementation where the new value came from.
    virtual AAX_Result UpdateParameterNormalizedValue(AAX_CParamID iParameterID, double iValue,
                                                      AAX_EUpdateSource iSource) = 0;
    virtual AAX_Result UpdateParameterNormalizedRelative(AAX_CParamID iParameterID, double iValue) = 0;
    virtual AAX_Result GenerateCoefficients() = 0;

    // Algorithm context fields that the plug-in sets up itself.
    virtual AAX_Result ResetFieldData(AAX_CFieldIndex iFieldIndex, void* oData, uint32_t iDataSize) const = 0;

    // State chunks.
    virtual AAX_Result GetNumberOfChunks(int32_t* oNumChunks) const = 0;
    virtual AAX_Result GetChunkIDFromIndex(int32_t iIndex, AAX_CTypeID* oChunkID) const = 0;
    // Slot 35 answers the size on its own, apart from GetChunk in slot 36, which writes into the
    // chunk the caller passes.
    virtual AAX_Result GetChunkSize(AAX_CTypeID iChunkID, uint32_t* oSize) const = 0;
    virtual AAX_Result GetChunk(AAX_CTypeID iChunkID, AAX_SPlugInChunk* oChunk) const = 0;
    virtual AAX_Result SetChunk(AAX_CTypeID iChunkID, const AAX_SPlugInChunk* iChunk) = 0;
    // Slot 38 answers the comparison through oIsEqual rather than through the result code.
    virtual AAX_Result CompareActiveChunk(const AAX_SPlugInChunk* iChunkP, AAX_CBoolean* oIsEqual) const = 0;
    virtual AAX_Result GetNumberOfChanges(int32_t* oNumChanges) const = 0;

    // Threads, curves, custom data and MIDI.
    virtual AAX_Result TimerWakeup() = 0;
    virtual AAX_Result GetCurveData(AAX_CTypeID iCurveType, const float* iValues, uint32_t iNumValues,
                                    float* oValues) const = 0;
    // Slot 42 takes the caller's buffer with its size in inDataSize and answers a separate count
    // in oDataWritten. SetCustomData in slot 43 takes the same id and size with read-only data.
    virtual AAX_Result GetCustomData(AAX_CTypeID iDataBlockID, uint32_t inDataSize, void* oData,
                                     uint32_t* oDataWritten) const = 0;
    virtual AAX_Result SetCustomData(AAX_CTypeID iDataBlockID, uint32_t inDataSize, const void* iData) = 0;
    // Slot 44, the last of version 1; version 2's first slot follows directly after it.
    virtual AAX_Result DoMIDITransfers() = 0;

protected:
    // Protected and non-virtual, so the host cannot delete the instance through this pointer, and
    // no destructor entry is added that would move version 2's slots.
    ~AAX_IACFEffectParameters() = default;
};

class AAX_IACFEffectParameters_V2 : public AAX_IACFEffectParameters
{
public:
    // Slot 45. The render info is passed as a non-const pointer, so the call may change it.
    virtual AAX_Result RenderAudio_Hybrid(AAX_SHybridRenderInfo* ioRenderInfo) = 0;
    // Slots 46 and 47 both take the packet by non-const reference; slot 46 names the MIDI node by
    // context field index, slot 47 by a type id.
    virtual AAX_Result UpdateMIDINodes(AAX_CFieldIndex inFieldIndex, AAX_CMidiPacket& iPacket) = 0;
    virtual AAX_Result UpdateControlMIDINodes(AAX_CTypeID nodeID, AAX_CMidiPacket& iPacket) = 0;

protected:
    ~AAX_IACFEffectParameters_V2() = default;
};

class AAX_IACFEffectParameters_V3 : public AAX_IACFEffectParameters_V2
{
public:
    // Slots 48 and 49 answer only through out-pointers; slot 49 writes four display bounds for the
    // curve type.
    virtual AAX_Result GetCurveDataMeterIds(AAX_CTypeID iCurveType, uint32_t* oXMeterId,
                                            uint32_t* oYMeterId) const = 0;
    virtual AAX_Result GetCurveDataDisplayRange(AAX_CTypeID iCurveType, float* oXMin, float* oXMax,
                                                float* oYMin, float* oYMax) const = 0;

protected:
    ~AAX_IACFEffectParameters_V3() = default;
};

// Slot 50, the only addition in version 4. Because it is const, filling the host's table cannot
// modify the instance's non-mutable members.
class AAX_IACFEffectParameters_V4 : public AAX_IACFEffectParameters_V3
{
public:
    // The host hands its page table (ioPageTableUnknown) to be filled for the
    // given table type and page size; iHostUnknown is not used.
    virtual AAX_Result UpdatePageTable(uint32_t inTableType, int32_t inTablePageSize,
                                       IACFUnknown* iHostUnknown, IACFUnknown* ioPageTableUnknown) const = 0;

protected:
    ~AAX_IACFEffectParameters_V4() = default;
};
