#pragma once
// The library's base of a plug-in instance's data model: the object through
// which the host initialises an instance, reads and sets its parameters,
// saves and restores its state and asks for parameter packets. A derived
// class adds its parameters in EffectInit and replaces what it needs.
//
// The object owns its parameters (through the parameter manager), the
// packet dispatcher, the controls-chunk parser and, between Initialize and
// Uninitialize, the wrappers of the host's controller, automation delegate
// and transport. It takes no lock of its own: the host must not overlap
// chunk calls, nor add or remove parameters while others are looked up.

#include "AAX_CChunkDataParser.h"
#include "AAX_CPacketDispatcher.h"
#include "AAX_CParameter.h"
#include "AAX_CParameterManager.h"
#include "AAX_IController.h"
#include "AAX_IEffectParameters.h"
#include "AAX_ITransport.h"
#include "CACFUnknown.h"

#include <memory>
#include <set>
#include <string>

class AAX_IController;
class AAX_IPageTable;
class AAX_ITransport;
class AAX_VAutomationDelegate;
class AAX_VController;
class AAX_VTransport;

// The identifier of the controls chunk, and its display name.
constexpr AAX_CTypeID AAX_ControlsChunkID = 0x656C636B; // 'elck'
constexpr const char* AAX_ControlsChunkName = "Complete Controls State";
// The identifier under which the framework publishes its master bypass.
constexpr const char* AAX_MasterBypassParameterID = "MasterBypassID";
// The same identifier under the name the framework's adapter uses.
constexpr const char* cDefaultMasterBypassID = AAX_MasterBypassParameterID;
// The parameter that NotificationReceived switches on a preview notification.
constexpr const char* AAX_PreviewParameterID = "PreviewID";

class AAX_CEffectParameters : public AAX_IEffectParameters, public CACFUnknown
{
public:
    ACF_DECLARE_STANDARD_UNKNOWN()

    AAX_CEffectParameters();
    ~AAX_CEffectParameters() override;
    AAX_CEffectParameters(const AAX_CEffectParameters&) = delete;
    AAX_CEffectParameters& operator=(const AAX_CEffectParameters&) = delete;

    // Answers the four effect-parameters interfaces with this object.
    ACFRESULT InternalQueryInterface(const acfIID& riid, void** ppvObjOut) override;

    // Set-up and tear-down.
    AAX_Result Initialize(IACFUnknown* iController) override;
    AAX_Result Uninitialize() override;
    AAX_Result NotificationReceived(AAX_CTypeID inNotificationType, const void* inNotificationData,
                                    uint32_t inNotificationDataSize) override;

    // Parameters. A by-identifier operation answers AAX_ERROR_INVALID_PARAMETER_ID
    // for an identifier that names no parameter, unless noted.
    AAX_Result GetNumberOfParameters(int32_t* oNumControls) const override;
    AAX_Result GetMasterBypassParameter(AAX_IString* oIDString) const override;
    AAX_Result GetParameterIsAutomatable(AAX_CParamID iParameterID,
                                         AAX_CBoolean* oAutomatable) const override;
    AAX_Result GetParameterNumberOfSteps(AAX_CParamID iParameterID, int32_t* oNumSteps) const override;
    // An unknown identifier gives the empty name and success.
    AAX_Result GetParameterName(AAX_CParamID iParameterID, AAX_IString* oName) const override;
    // The longest line of the shortened name that fits iNameLength, else its
    // first iNameLength characters. An unknown identifier gives the empty name.
    AAX_Result GetParameterNameOfLength(AAX_CParamID iParameterID, AAX_IString* oName,
                                        int32_t iNameLength) const override;
    AAX_Result GetParameterDefaultNormalizedValue(AAX_CParamID iParameterID, double* oValue) const override;
    AAX_Result SetParameterDefaultNormalizedValue(AAX_CParamID iParameterID, double iValue) override;
    AAX_Result GetParameterType(AAX_CParamID iParameterID, AAX_EParameterType* oParameterType) const override;
    AAX_Result GetParameterOrientation(AAX_CParamID iParameterID,
                                       AAX_EParameterOrientation* oParameterOrientation) const override;
    AAX_Result GetParameter(AAX_CParamID iParameterID, AAX_IParameter** oParameter) override;
    AAX_Result GetParameterIndex(AAX_CParamID iParameterID, int32_t* oControlIndex) const override;
    AAX_Result GetParameterIDFromIndex(int32_t iControlIndex, AAX_IString* oParameterIDString) const override;
    AAX_Result GetParameterValueInfo(AAX_CParamID iParameterID, int32_t iSelector,
                                     int32_t* oValue) const override;
    AAX_Result GetParameterValueFromString(AAX_CParamID iParameterID, double* oValue,
                                           const AAX_IString& iValueString) const override;
    AAX_Result GetParameterStringFromValue(AAX_CParamID iParameterID, double iValue,
                                           AAX_IString* oValueString, int32_t iMaxLength) const override;
    AAX_Result GetParameterValueString(AAX_CParamID iParameterID, AAX_IString* oValueString,
                                       int32_t iMaxLength) const override;
    AAX_Result GetParameterNormalizedValue(AAX_CParamID iParameterID, double* oValuePtr) const override;
    AAX_Result SetParameterNormalizedValue(AAX_CParamID iParameterID, double iValue) override;
    AAX_Result SetParameterNormalizedRelative(AAX_CParamID iParameterID, double iValue) override;

    // Automation.
    AAX_Result TouchParameter(AAX_CParamID iParameterID) override;
    AAX_Result ReleaseParameter(AAX_CParamID iParameterID) override;
    AAX_Result UpdateParameterTouch(AAX_CParamID iParameterID, AAX_CBoolean iTouchState) override;
    AAX_Result UpdateParameterNormalizedValue(AAX_CParamID iParameterID, double iValue,
                                              AAX_EUpdateSource iSource) override;
    AAX_Result UpdateParameterNormalizedRelative(AAX_CParamID iParameterID, double iValue) override;
    AAX_Result GenerateCoefficients() override;

    AAX_Result ResetFieldData(AAX_CFieldIndex iFieldIndex, void* oData, uint32_t iDataSize) const override;

    // State chunks: the controls chunk 'elck', the values of every parameter
    // not filtered out by FilterParameterIDOnSave.
    AAX_Result GetNumberOfChunks(int32_t* oNumChunks) const override;
    AAX_Result GetChunkIDFromIndex(int32_t iIndex, AAX_CTypeID* oChunkID) const override;
    AAX_Result GetChunkSize(AAX_CTypeID iChunkID, uint32_t* oSize) const override;
    // Needs a GetChunkSize of the same chunk before it, with the same size now.
    AAX_Result GetChunk(AAX_CTypeID iChunkID, AAX_SPlugInChunk* oChunk) const override;
    AAX_Result SetChunk(AAX_CTypeID iChunkID, const AAX_SPlugInChunk* iChunk) override;
    AAX_Result CompareActiveChunk(const AAX_SPlugInChunk* iChunkP, AAX_CBoolean* oIsEqual) const override;
    AAX_Result GetNumberOfChanges(int32_t* oNumChanges) const override;

    AAX_Result TimerWakeup() override;
    AAX_Result GetCurveData(AAX_CTypeID iCurveType, const float* iValues, uint32_t iNumValues,
                            float* oValues) const override;
    AAX_Result GetCustomData(AAX_CTypeID iDataBlockID, uint32_t inDataSize, void* oData,
                             uint32_t* oDataWritten) const override;
    AAX_Result SetCustomData(AAX_CTypeID iDataBlockID, uint32_t inDataSize, const void* iData) override;
    AAX_Result DoMIDITransfers() override;

    AAX_Result RenderAudio_Hybrid(AAX_SHybridRenderInfo* ioRenderInfo) override;
    AAX_Result UpdateMIDINodes(AAX_CFieldIndex inFieldIndex, AAX_CMidiPacket& iPacket) override;
    AAX_Result UpdateControlMIDINodes(AAX_CTypeID nodeID, AAX_CMidiPacket& iPacket) override;

    AAX_Result GetCurveDataMeterIds(AAX_CTypeID iCurveType, uint32_t* oXMeterId,
                                    uint32_t* oYMeterId) const override;
    AAX_Result GetCurveDataDisplayRange(AAX_CTypeID iCurveType, float* oXMin, float* oXMax, float* oYMin,
                                        float* oYMax) const override;

    // Calls the hook below with the host's page table when it offers one.
    AAX_Result UpdatePageTable(uint32_t inTableType, int32_t inTablePageSize, IACFUnknown* iHostUnknown,
                               IACFUnknown* ioPageTableUnknown) const override;
    // Fills the host's page table; not implemented here.
    virtual AAX_Result UpdatePageTable(uint32_t inTableType, int32_t inTablePageSize,
                                       AAX_IPageTable& ioPageTable) const;

    // The derived class's own set-up, called by Initialize once the host
    // interfaces are in place: the place to add parameters and packets.
    virtual AAX_Result EffectInit();

protected:
    // Leaves the parameter out of the controls chunk; null does nothing.
    void FilterParameterIDOnSave(AAX_CParamID iParameterID);
    // Fills the chunk parser with the values of every parameter that goes
    // into the controls chunk, in the parameter manager's order.
    void BuildChunkData() const;

    // The host wrappers; null outside Initialize ... Uninitialize.
    AAX_IController* Controller();
    const AAX_IController* Controller() const;
    AAX_ITransport* Transport();
    const AAX_ITransport* Transport() const;

    // The host's value changes, for GetNumberOfChanges. It wraps as a
    // two's-complement counter: past 2^31 - 1 changes it is negative (and
    // not reported) until it counts up to 0 again.
    int32_t mNumPlugInChanges = 0;
    mutable int32_t mChunkSize = 0;
    mutable AAX_CChunkDataParser mChunkParser;
    int32_t mNumChunkedParameters = 0;
    AAX_CPacketDispatcher mPacketDispatcher;
    AAX_CParameterManager mParameterManager;
    std::set<std::string> mFilteredParameterIDs;

private:
    // Deletes the parameters and then the host wrappers.
    void ReleaseHostInterfaces();
    bool IsFilteredOnSave(AAX_CParamID iParameterID) const;

    std::unique_ptr<AAX_VController> mController;
    std::unique_ptr<AAX_VTransport> mTransport;
    std::unique_ptr<AAX_VAutomationDelegate> mAutomationDelegate;
};
