/*
 * Maps parameter identifiers to registrations, each pairing a cloned handler with the packet for
 * its port. Registrations on the same port share one packet. SetDirty marks the packets of an
 * identifier. Dispatch asks each dirty packet's handler to fill it, posts it through the
 * controller and marks it clean. Initialize must have supplied a controller for posting and effect
 * parameters for the default handler. Every operation holds mLockGuard.
 */
#include "AAX_CPacketDispatcher.h"

#include "AAX_CPacketHandler.h"
#include "AAX_Errors.h"
#include "AAX_IController.h"
#include "AAX_IEffectParameters.h"
#include "AAX_IParameter.h"
#include "AAX_StLock_Guard.h"

#include <cstring>

namespace
{
// Every null identifier maps to the empty key, so such registrations all share one key.
std::string identifierText(AAX_CParamID paramID)
{
    return paramID == nullptr ? std::string() : std::string(paramID);
}

template <typename T>
void storeValue(AAX_CPacket& packet, const T& value)
{
    // The raw bytes of the value are copied and the packet's size is set to them: a double gives 8
    // bytes.
    std::memcpy(packet.GetPtr(sizeof value), &value, sizeof value);
    packet.SetSize(sizeof value);
}
} // namespace

AAX_CPacketDispatcher::AAX_CPacketDispatcher() = default;

AAX_CPacketDispatcher::~AAX_CPacketDispatcher()
{
    AAX_StLock_Guard guard(mLockGuard);
    mPacketsHandlers.clear();
    mPacketsHolder.clear();
}

void AAX_CPacketDispatcher::Initialize(AAX_IController* iController, AAX_IEffectParameters* iEffectParameters)
{
    mController = iController;
    mEffectParameters = iEffectParameters;
}

AAX_Result AAX_CPacketDispatcher::RegisterPacket(AAX_CParamID paramID, AAX_CFieldIndex portID,
                                                 const AAX_IPacketHandler* iHandler)
{
    if (iHandler == nullptr)
        return AAX_ERROR_NULL_OBJECT;
    AAX_StLock_Guard guard(mLockGuard);
    // Cloning means the caller's handler, such as the temporary built by the other overload, need
    // not outlive the registration.
    std::unique_ptr<AAX_IPacketHandler> handler(iHandler->Clone());
    // Only the first registration on a port creates its packet; later ones reuse it.
    auto& packet = mPacketsHolder[portID];
    if (!packet)
        packet = std::make_unique<AAX_CPacket>(portID);
    mPacketsHandlers.emplace(identifierText(paramID), Registration(packet.get(), std::move(handler)));
    return AAX_SUCCESS;
}

AAX_Result AAX_CPacketDispatcher::RegisterPacket(AAX_CParamID paramID, AAX_CFieldIndex portID)
{
    // The handler is bound to this dispatcher and fills the packet with the parameter's current
    // value.
    const AAX_CPacketHandler<AAX_CPacketDispatcher> handler(
        this, &AAX_CPacketDispatcher::GenerateSingleValuePacket);
    return RegisterPacket(paramID, portID, &handler);
}

AAX_Result AAX_CPacketDispatcher::SetDirty(AAX_CParamID paramID)
{
    AAX_StLock_Guard guard(mLockGuard);
    const auto range = mPacketsHandlers.equal_range(identifierText(paramID));
    for (auto entry = range.first; entry != range.second; ++entry)
        entry->second.first->SetDirty(true);
    return AAX_SUCCESS;
}

AAX_Result AAX_CPacketDispatcher::Dispatch()
{
    AAX_StLock_Guard guard(mLockGuard);
    AAX_Result result = AAX_SUCCESS;
    // The returned result is that of the last packet posted in this pass. A handler that fails
    // leaves the result unchanged and posts nothing.
    for (auto& [identifier, registration] : mPacketsHandlers)
    {
        AAX_CPacket& packet = *registration.first;
        if (!packet.IsDirty())
            continue;
        if (registration.second->Call(identifier.c_str(), packet) == AAX_SUCCESS)
            result = mController != nullptr
                         ? mController->PostPacket(packet.GetID(), packet.GetPtr(), packet.GetSize())
                         : AAX_ERROR_NULL_OBJECT;
        // Every dirty packet is marked clean, whether or not it was posted.
        packet.SetDirty(false);
    }
    return result;
}

AAX_Result AAX_CPacketDispatcher::GenerateSingleValuePacket(AAX_CParamID iParam, AAX_CPacket& ioPacket)
{
    AAX_IParameter* parameter = nullptr;
    if (mEffectParameters == nullptr || mEffectParameters->GetParameter(iParam, &parameter) != AAX_SUCCESS ||
        parameter == nullptr)
        return AAX_ERROR_NULL_OBJECT;

    bool boolValue = false;
    float floatValue = 0.0f;
    int32_t intValue = 0;
    double doubleValue = 0.0;
    // The first type the parameter answers wins, tried as bool, float, int32, then double. A bool
    // is stored as an int32 of 1 or 0, so it takes 4 bytes.
    if (parameter->GetValueAsBool(&boolValue))
        storeValue(ioPacket, static_cast<int32_t>(boolValue ? 1 : 0));
    else if (parameter->GetValueAsFloat(&floatValue))
        storeValue(ioPacket, floatValue);
    else if (parameter->GetValueAsInt32(&intValue))
        storeValue(ioPacket, intValue);
    else if (parameter->GetValueAsDouble(&doubleValue))
        storeValue(ioPacket, doubleValue);
    else
        return AAX_ERROR_NULL_OBJECT;
    return AAX_SUCCESS;
}
