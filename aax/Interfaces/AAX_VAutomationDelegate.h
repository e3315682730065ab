#pragma once
// Automation delegate backed by the host's automation delegate and, for
// name changes, the controller's notifications.

#include "ACFPtr.h"
#include "AAX_IACFAutomationDelegate.h"
#include "AAX_IACFController.h"
#include "AAX_IAutomationDelegate.h"

class AAX_VAutomationDelegate : public AAX_IAutomationDelegate
{
public:
    // Asks inController (may be null) for the host's automation delegate and
    // the controller's version 2.
    explicit AAX_VAutomationDelegate(IACFUnknown* inController);
    ~AAX_VAutomationDelegate() override;
    AAX_VAutomationDelegate(const AAX_VAutomationDelegate&) = delete;
    AAX_VAutomationDelegate& operator=(const AAX_VAutomationDelegate&) = delete;

    AAX_Result RegisterParameter(AAX_CParamID iParameterID) override;
    AAX_Result UnregisterParameter(AAX_CParamID iParameterID) override;
    AAX_Result PostSetValueRequest(AAX_CParamID iParameterID, double normalizedValue) override;
    AAX_Result PostCurrentValue(AAX_CParamID iParameterID, double normalizedValue) override;
    AAX_Result PostTouchRequest(AAX_CParamID iParameterID) override;
    AAX_Result PostReleaseRequest(AAX_CParamID iParameterID) override;
    AAX_Result GetTouchState(AAX_CParamID iParameterID, AAX_CBoolean* outTouched) override;
    // Sends the notification 'AXpn' with the identifier and its terminator.
    // An identifier that is empty or longer than 31 characters is refused
    // with AAX_ERROR_INVALID_PARAMETER_ID.
    AAX_Result ParameterNameChanged(AAX_CParamID iParameterID) override;

private:
    ACFPtr<AAX_IACFAutomationDelegate> mIAutomationDelegate;
    ACFPtr<AAX_IACFController_V2> mIControllerV2;
};
