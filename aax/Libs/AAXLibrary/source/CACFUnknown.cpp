/*
 * Reference counting and interface lookup for ACF objects. Each object embeds a private unknown
 * that forwards QueryInterface, AddRef and Release to the owner's Internal methods, and the outer
 * unknown starts out pointing at it. A module-wide atomic counts live objects: the constructor
 * raises it and the destructor lowers it. When the reference count reaches zero, FinalRelease runs
 * and then DeleteThis.
 */
#include "CACFUnknown.h"

namespace
{
// Live ACF objects of this module; 0 when the library is loaded.
std::atomic<int32_t> gActiveObjectCount{0};
} // namespace

int32_t ACFInterlockedIncrement(std::atomic<int32_t>* counter) noexcept
{
    // fetch_add returns the old value, so adding 1 gives the new count: a counter at 3 becomes 4,
    // and 4 is returned.
    return counter->fetch_add(1) + 1;
}

int32_t ACFInterlockedDecrement(std::atomic<int32_t>* counter) noexcept
{
    return counter->fetch_sub(1) - 1;
}

int32_t CACFUnknown::GetActiveObjectCount() noexcept
{
    return gActiveObjectCount.load(std::memory_order_relaxed);
}

int32_t CACFUnknown::IncrementActiveObjectCount() noexcept
{
    return ACFInterlockedIncrement(&gActiveObjectCount);
}

int32_t CACFUnknown::DecrementActiveObjectCount() noexcept
{
    return ACFInterlockedDecrement(&gActiveObjectCount);
}

CACFUnknown::CACFUnknown() noexcept : mOuterUnknown(&mPrivateUnknown), mPrivateUnknown(this)
{
    IncrementActiveObjectCount();
}

CACFUnknown::~CACFUnknown()
{
    DecrementActiveObjectCount();
}

ACFRESULT CACFUnknown::FinalConstruct()
{
    return ACF_OK;
}

void CACFUnknown::FinalRelease() {}

void CACFUnknown::DeleteThis()
{
    delete this;
}

ACFRESULT CACFUnknown::InternalQueryInterface(const acfIID& iid, void** out)
{
    *out = nullptr;
    // out is written before the id is checked, so it is null whenever ACF_E_NOINTERFACE comes
    // back; a hit adds a reference.
    if (iid == IID_IACFUnknown)
    {
        *out = &mPrivateUnknown;
        mPrivateUnknown.AddRef();
        return ACF_OK;
    }
    return ACF_E_NOINTERFACE;
}

uint32_t CACFUnknown::InternalAddRef()
{
    return static_cast<uint32_t>(ACFInterlockedIncrement(&mRefCount));
}

uint32_t CACFUnknown::InternalRelease()
{
    const int32_t count = ACFInterlockedDecrement(&mRefCount);
    // The count is a local, so returning it after DeleteThis touches no member of the destroyed
    // object.
    if (count == 0)
    {
        FinalRelease();
        DeleteThis();
    }
    return static_cast<uint32_t>(count);
}

ACFRESULT CACFUnknown::PrivateUnknown::QueryInterface(const acfIID& iid, void** out)
{
    return mOwner->InternalQueryInterface(iid, out);
}

uint32_t CACFUnknown::PrivateUnknown::AddRef()
{
    return mOwner->InternalAddRef();
}

uint32_t CACFUnknown::PrivateUnknown::Release()
{
    return mOwner->InternalRelease();
}
