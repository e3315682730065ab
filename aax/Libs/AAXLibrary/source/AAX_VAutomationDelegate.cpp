/*
 * Forwards a plug-in's automation requests to the host's automation delegate interface:
 * registering and unregistering parameters, posting requested and current values, touch and
 * release requests, and reading the touch state. It also sends a parameter's changed name as a
 * notification through the host's second controller interface. The constructor asks the given
 * controller for both interfaces, and either may be absent, so every method checks its interface
 * before using it. Delegate methods answer AAX_ERROR_NULL_OBJECT without the delegate, while the
 * name notification answers AAX_ERROR_UNIMPLEMENTED without the controller.
 */
#include "AAX_VAutomationDelegate.h"

#include "AAX_Errors.h"

#include <cstring>

namespace
{
// Notification type of a parameter's changed name: 'AXpn'.
constexpr AAX_CTypeID kParameterNameChangedNotification = 0x4158706E;
// Identifiers are at most 31 characters; the terminator must lie within this.
constexpr size_t kMaxParameterIDSize = 32;
} // namespace

AAX_VAutomationDelegate::AAX_VAutomationDelegate(IACFUnknown* inController)
{
    ACFQueryHostInterface(inController, IID_IAAXAutomationDelegateV1, mIAutomationDelegate);
    ACFQueryHostInterface(inController, IID_IAAXControllerV2, mIControllerV2);
}

AAX_VAutomationDelegate::~AAX_VAutomationDelegate()
{
    // Releases the interfaces in the reverse order of the queries in the constructor.
    mIControllerV2.Release();
    mIAutomationDelegate.Release();
}

AAX_Result AAX_VAutomationDelegate::RegisterParameter(AAX_CParamID iParameterID)
{
    // An empty delegate reference is reported, not dereferenced; each forwarding method below
    // makes the same check.
    if (!mIAutomationDelegate)
        return AAX_ERROR_NULL_OBJECT;
    return mIAutomationDelegate->RegisterParameter(iParameterID);
}

AAX_Result AAX_VAutomationDelegate::UnregisterParameter(AAX_CParamID iParameterID)
{
    if (!mIAutomationDelegate)
        return AAX_ERROR_NULL_OBJECT;
    return mIAutomationDelegate->UnregisterParameter(iParameterID);
}

AAX_Result AAX_VAutomationDelegate::PostSetValueRequest(AAX_CParamID iParameterID, double normalizedValue)
{
    if (!mIAutomationDelegate)
        return AAX_ERROR_NULL_OBJECT;
    return mIAutomationDelegate->PostSetValueRequest(iParameterID, normalizedValue);
}

AAX_Result AAX_VAutomationDelegate::PostCurrentValue(AAX_CParamID iParameterID, double normalizedValue)
{
    if (!mIAutomationDelegate)
        return AAX_ERROR_NULL_OBJECT;
    return mIAutomationDelegate->PostCurrentValue(iParameterID, normalizedValue);
}

AAX_Result AAX_VAutomationDelegate::PostTouchRequest(AAX_CParamID iParameterID)
{
    if (!mIAutomationDelegate)
        return AAX_ERROR_NULL_OBJECT;
    return mIAutomationDelegate->PostTouchRequest(iParameterID);
}

AAX_Result AAX_VAutomationDelegate::PostReleaseRequest(AAX_CParamID iParameterID)
{
    if (!mIAutomationDelegate)
        return AAX_ERROR_NULL_OBJECT;
    return mIAutomationDelegate->PostReleaseRequest(iParameterID);
}

AAX_Result AAX_VAutomationDelegate::GetTouchState(AAX_CParamID iParameterID, AAX_CBoolean* outTouched)
{
    if (!mIAutomationDelegate)
        return AAX_ERROR_NULL_OBJECT;
    return mIAutomationDelegate->GetTouchState(iParameterID, outTouched);
}

AAX_Result AAX_VAutomationDelegate::ParameterNameChanged(AAX_CParamID iParameterID)
{
    if (!mIControllerV2)
        return AAX_ERROR_UNIMPLEMENTED;
    // A null identifier is rejected before memchr can read through it.
    if (iParameterID == nullptr)
        return AAX_ERROR_INVALID_PARAMETER_ID;
    // Reads no further than the identifier's terminator or the 32-byte limit.
    const void* const terminator = std::memchr(iParameterID, '\0', kMaxParameterIDSize);
    // No terminator within the first 32 bytes means the identifier is too long, and a terminator
    // at the first byte means it is empty; both cases are rejected.
    if (terminator == nullptr || terminator == iParameterID)
        return AAX_ERROR_INVALID_PARAMETER_ID;
    // The size includes the terminator: for "Gain" the terminator is at offset 4, so 5 bytes are
    // sent with the notification.
    const auto size = static_cast<uint32_t>(static_cast<const char*>(terminator) - iParameterID + 1);
    return mIControllerV2->SendNotification(kParameterNameChangedNotification, iParameterID, size);
}
