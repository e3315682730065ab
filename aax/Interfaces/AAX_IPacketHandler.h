#pragma once
// Fills a parameter's packet before the packet dispatcher posts it.

#include "AAX.h"

class AAX_CPacket;

class AAX_IPacketHandler
{
public:
    // Public: handlers are also built and destroyed on the stack.
    virtual ~AAX_IPacketHandler() {}
    // A new handler doing the same, owned by the caller.
    virtual AAX_IPacketHandler* Clone() const = 0;
    virtual AAX_Result Call(AAX_CParamID inParamID, AAX_CPacket& ioPacket) const = 0;
};
