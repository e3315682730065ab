#pragma once
// The bytes that one field of the algorithm's context receives. A new
// packet is dirty, has data size 0 and a buffer of 8 zero bytes.

#include "AAX.h"

#include <cstdint>
#include <vector>

class AAX_CPacket
{
public:
    explicit AAX_CPacket(int32_t inFieldIndex);

    int32_t GetID() const { return mFieldIndex; }
    bool IsDirty() const { return mDirty; }
    void SetDirty(bool iDirty) { mDirty = iDirty; }
    uint32_t GetSize() const { return mDataSize; }
    void SetSize(uint32_t iSize) { mDataSize = iSize; }
    // Resizes the buffer to byteCount bytes (new bytes are zero) and answers
    // its start; the caller sets the data size to the same count.
    void* GetPtr(uint32_t byteCount);
    const void* GetPtr() const { return mData.data(); }

private:
    int32_t mFieldIndex;
    bool mDirty = true;
    uint32_t mDataSize = 0;
    std::vector<uint8_t> mData;
};
