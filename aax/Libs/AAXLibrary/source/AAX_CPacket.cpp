/*
 * Packet data is a byte buffer per field index, sized on demand by GetPtr.
 */
#include "AAX_CPacket.h"

#include <cstddef>

namespace
{
constexpr size_t kInitialBufferBytes = 8;
}

AAX_CPacket::AAX_CPacket(int32_t inFieldIndex) : mFieldIndex(inFieldIndex), mData(kInitialBufferBytes, 0) {}

void* AAX_CPacket::GetPtr(uint32_t byteCount)
{
    mData.resize(byteCount);
    return mData.data();
}
