#pragma once
// A packet handler that runs a member operation of a worker object: one
// that takes the identifier and the packet, or one that takes the packet.

#include "AAX_Errors.h"
#include "AAX_IPacketHandler.h"

template <class TWorker>
class AAX_CPacketHandler : public AAX_IPacketHandler
{
public:
    typedef AAX_Result (TWorker::*PacketCallback)(AAX_CPacket& ioPacket);
    typedef AAX_Result (TWorker::*IdentifierCallback)(AAX_CParamID inParamID, AAX_CPacket& ioPacket);

    AAX_CPacketHandler(TWorker* iWorker, PacketCallback iCallback)
        : mWorker(iWorker), mPacketCallback(iCallback)
    {
    }
    AAX_CPacketHandler(TWorker* iWorker, IdentifierCallback iCallback)
        : mWorker(iWorker), mIdentifierCallback(iCallback)
    {
    }

    AAX_CPacketHandler* Clone() const override { return new AAX_CPacketHandler(*this); }

    // The identifier callback when there is one, else the packet callback;
    // without a callback, or without a worker to run it on, the null-object
    // result.
    AAX_Result Call(AAX_CParamID inParamID, AAX_CPacket& ioPacket) const override
    {
        if (mWorker == nullptr)
            return AAX_ERROR_NULL_OBJECT;
        if (mIdentifierCallback != nullptr)
            return (mWorker->*mIdentifierCallback)(inParamID, ioPacket);
        if (mPacketCallback != nullptr)
            return (mWorker->*mPacketCallback)(ioPacket);
        return AAX_ERROR_NULL_OBJECT;
    }

private:
    TWorker* mWorker;
    PacketCallback mPacketCallback = nullptr;
    IdentifierCallback mIdentifierCallback = nullptr;
};
