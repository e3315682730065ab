#pragma once
// Carries parameter values to fields of the algorithm's context. A parameter
// is registered with a field and a packet handler; when the host reports a
// new value, SetDirty marks its packet; when the host asks for coefficients,
// Dispatch lets the handler fill every dirty packet and posts it through the
// controller. A new registration is dirty, so the first Dispatch posts it.
//
// RegisterPacket, SetDirty, Dispatch and the destructor exclude one another
// across threads; a call back into the dispatcher from a handler or the
// controller, on the same thread, passes the mutex.

#include "AAX.h"
#include "AAX_CMutex.h"
#include "AAX_CPacket.h"
#include "AAX_IACFComponentDescriptor.h"
#include "AAX_IPacketHandler.h"

#include <map>
#include <memory>
#include <string>
#include <utility>

class AAX_IController;
class AAX_IEffectParameters;

class AAX_CPacketDispatcher
{
public:
    AAX_CPacketDispatcher();
    ~AAX_CPacketDispatcher();
    AAX_CPacketDispatcher(const AAX_CPacketDispatcher&) = delete;
    AAX_CPacketDispatcher& operator=(const AAX_CPacketDispatcher&) = delete;

    // The controller that posts packets and the effect whose parameters the
    // stock handler reads; neither is owned.
    void Initialize(AAX_IController* iController, AAX_IEffectParameters* iEffectParameters);

    // Registers the parameter on the field with a clone of the handler; the
    // caller keeps its handler. Registrations on one field share its packet.
    // A null handler is refused with AAX_ERROR_NULL_OBJECT.
    AAX_Result RegisterPacket(AAX_CParamID paramID, AAX_CFieldIndex portID,
                              const AAX_IPacketHandler* iHandler);
    // Registers with the stock handler, GenerateSingleValuePacket.
    AAX_Result RegisterPacket(AAX_CParamID paramID, AAX_CFieldIndex portID);
    // Marks every packet registered for the parameter dirty.
    AAX_Result SetDirty(AAX_CParamID paramID);
    // Fills and posts every dirty packet, in identifier order. Answers the
    // last posting's result, 0 when nothing was posted; a handler's failure
    // is not reported, its packet is simply not posted.
    AAX_Result Dispatch();

    // The stock handler: the parameter's value as a 32-bit integer (for a
    // boolean: 1 or 0), a float, a 32-bit integer or a double, whichever
    // kind it answers first, in native byte order.
    AAX_Result GenerateSingleValuePacket(AAX_CParamID iParam, AAX_CPacket& ioPacket);

private:
    typedef std::pair<AAX_CPacket*, std::unique_ptr<AAX_IPacketHandler>> Registration;

    std::map<AAX_CFieldIndex, std::unique_ptr<AAX_CPacket>> mPacketsHolder;
    std::multimap<std::string, Registration> mPacketsHandlers;
    AAX_IController* mController = nullptr;
    AAX_IEffectParameters* mEffectParameters = nullptr;
    AAX_CMutex mLockGuard;
};
