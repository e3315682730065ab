#pragma once
// ACFPtr: holds one host interface with the one reference it carries, and
// the two rules by which wrappers obtain host interfaces.

#include "IACFComponentFactory.h"

#include <utility>

template <class T>
class ACFPtr
{
public:
    ACFPtr() noexcept = default;

    // Construction by query. A negative answer is thrown as the bare 32-bit
    // code; a successful answer that delivers nothing leaves the holder empty.
    ACFPtr(const acfIID& iid, IACFUnknown* unknown)
    {
        if (unknown == nullptr)
            throw ACF_E_POINTER;
        const ACFRESULT result = unknown->QueryInterface(iid, reinterpret_cast<void**>(&mPtr));
        if (result < 0)
        {
            Release(); // nothing is kept from a refused query
            throw result;
        }
    }

    ACFPtr(const ACFPtr& other) noexcept : mPtr(other.mPtr)
    {
        if (mPtr != nullptr)
            mPtr->AddRef();
    }
    ACFPtr(ACFPtr&& other) noexcept : mPtr(std::exchange(other.mPtr, nullptr)) {}
    ~ACFPtr() { Release(); }

    // Takes the other holder's reference before releasing its own, so that
    // assigning a holder that shares the held object never frees it early.
    ACFPtr& operator=(const ACFPtr& other) noexcept
    {
        if (this != &other)
            *this = other.mPtr;
        return *this;
    }
    ACFPtr& operator=(ACFPtr&& other) noexcept
    {
        if (this != &other)
        {
            Release();
            mPtr = std::exchange(other.mPtr, nullptr);
        }
        return *this;
    }
    ACFPtr& operator=(T* ptr) noexcept
    {
        if (ptr != mPtr)
        {
            if (ptr != nullptr)
                ptr->AddRef();
            T* const old = std::exchange(mPtr, ptr);
            if (old != nullptr)
                old->Release();
        }
        return *this;
    }

    // Releases the held reference, if any, and empties the holder.
    void Release() noexcept
    {
        if (T* const old = std::exchange(mPtr, nullptr))
            old->Release();
    }
    // Empties the holder without releasing; the reference is no longer the
    // holder's.
    void Detach() noexcept { mPtr = nullptr; }

    // For a host call that delivers an interface (QueryInterface or a
    // factory's create call): releases what is held, then hands out the
    // address; the holder takes over the delivered reference.
    void** OutParam() noexcept
    {
        Release();
        return reinterpret_cast<void**>(&mPtr);
    }

    // Access for a call: an empty holder throws ACF_E_POINTER and no call is made.
    T* operator->() const
    {
        if (mPtr == nullptr)
            throw ACF_E_POINTER;
        return mPtr;
    }

    T* get() const noexcept { return mPtr; }
    explicit operator bool() const noexcept { return mPtr != nullptr; }

private:
    T* mPtr = nullptr;
};

// Query rule: ask unknown (when not null) for iid into member. The answer is
// not examined; a host that does not answer leaves the member empty.
template <class T>
void ACFQueryHostInterface(IACFUnknown* unknown, const acfIID& iid, ACFPtr<T>& member)
{
    if (unknown != nullptr)
        unknown->QueryInterface(iid, member.OutParam());
}

// One (interface id, member) pair of the creation rule.
template <class T>
struct ACFComponentRequest
{
    const acfIID& iid;
    ACFPtr<T>& member;
};
template <class T>
ACFComponentRequest<T> ACFRequest(const acfIID& iid, ACFPtr<T>& member) noexcept
{
    return {iid, member};
}

// The component factory of the creation rule, held for as long as a wrapper
// is still obtaining its host interfaces (newer versions are asked of the
// created object before the factory is released). Empty when the host
// unknown is null or its factory query fails; then Create does nothing.
class ACFHostComponentFactory
{
public:
    explicit ACFHostComponentFactory(IACFUnknown* hostUnknown)
        : mAnswered(hostUnknown != nullptr &&
                    hostUnknown->QueryInterface(IID_IACFComponentFactory, mFactory.OutParam()) == ACF_OK)
    {
    }

    // Creates an object of class clsid and delivers its interface iid into
    // member; the answer is not examined. A factory query that succeeded with
    // a null factory throws ACF_E_POINTER here.
    template <class T>
    void Create(const acfCLSID& clsid, const acfIID& iid, ACFPtr<T>& member)
    {
        if (mAnswered)
            mFactory->CreateComponent(clsid, nullptr, iid, member.OutParam());
    }

private:
    ACFPtr<IACFComponentFactory> mFactory;
    const bool mAnswered;
};

// Creation rule: ask the host unknown for its component factory and create
// an object of class clsid once per request, in order, each delivering its
// interface into its member. A factory query that fails leaves every member
// empty; one that succeeds with a null factory throws ACF_E_POINTER. The
// answers of the create calls are not examined.
template <class... T>
void ACFCreateHostComponents(IACFUnknown* hostUnknown, const acfCLSID& clsid,
                             ACFComponentRequest<T>... requests)
{
    ACFHostComponentFactory factory(hostUnknown);
    (factory.Create(clsid, requests.iid, requests.member), ...);
}
