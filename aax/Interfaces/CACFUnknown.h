#pragma once
// The reference-counting part embedded in every object that the plug-in hands
// to the host, and the module's count of live objects.

#include "acfunknown.h"

#include <atomic>

class CACFUnknown
{
public:
    // The object's non-delegating unknown: answers for the object itself.
    class PrivateUnknown : public IACFUnknown
    {
    public:
        explicit PrivateUnknown(CACFUnknown* owner) noexcept : mOwner(owner) {}
        ACFRESULT QueryInterface(const acfIID& iid, void** out) override;
        uint32_t AddRef() override;
        uint32_t Release() override;
        // Lives inside its owner and is never freed on its own.
        virtual ~PrivateUnknown() = default;

        PrivateUnknown(const PrivateUnknown&) = delete;
        PrivateUnknown& operator=(const PrivateUnknown&) = delete;

    private:
        CACFUnknown* const mOwner;
    };

    CACFUnknown() noexcept;
    CACFUnknown(const CACFUnknown&) = delete;
    CACFUnknown& operator=(const CACFUnknown&) = delete;

    // Each concrete class's destructor destroys and frees the whole object.
    virtual ~CACFUnknown();
    // Not called by the library; kept for derived classes that want it.
    virtual ACFRESULT FinalConstruct();
    // Called once when the count reaches zero, before DeleteThis.
    virtual void FinalRelease();
    virtual void DeleteThis();
    // Answers IACFUnknown with the private unknown. Concrete classes test
    // their own ids first and then call this.
    virtual ACFRESULT InternalQueryInterface(const acfIID& iid, void** out);
    virtual uint32_t InternalAddRef();
    virtual uint32_t InternalRelease();

    // The primary interface's three IACFUnknown slots forward here, to the
    // outer unknown, unchanged.
    ACFRESULT ForwardQueryInterface(const acfIID& iid, void** out)
    {
        return mOuterUnknown->QueryInterface(iid, out);
    }
    uint32_t ForwardAddRef() { return mOuterUnknown->AddRef(); }
    uint32_t ForwardRelease() { return mOuterUnknown->Release(); }

    IACFUnknown* GetPrivateUnknown() noexcept { return &mPrivateUnknown; }
    // The reference count, for diagnostics and tests.
    int32_t GetRefCount() const noexcept { return mRefCount.load(); }

    // The module's count of live ACF objects: a plain read, and atomic
    // changes answering the new value.
    static int32_t GetActiveObjectCount() noexcept;
    static int32_t IncrementActiveObjectCount() noexcept;
    static int32_t DecrementActiveObjectCount() noexcept;

private:
    std::atomic<int32_t> mRefCount{0};
    IACFUnknown* mOuterUnknown;
    PrivateUnknown mPrivateUnknown;
};

// Atomic increment and decrement of any 32-bit counter; each answers the new value.
int32_t ACFInterlockedIncrement(std::atomic<int32_t>* counter) noexcept;
int32_t ACFInterlockedDecrement(std::atomic<int32_t>* counter) noexcept;

// Fills a primary interface's three IACFUnknown slots with the forwarders.
// Place it in the public section of a class derived from an ACF interface and
// from CACFUnknown.
#define ACF_DECLARE_STANDARD_UNKNOWN()                                                                       \
    ACFRESULT QueryInterface(const acfIID& iid, void** out) override                                         \
    {                                                                                                        \
        return CACFUnknown::ForwardQueryInterface(iid, out);                                                 \
    }                                                                                                        \
    uint32_t AddRef() override                                                                               \
    {                                                                                                        \
        return CACFUnknown::ForwardAddRef();                                                                 \
    }                                                                                                        \
    uint32_t Release() override                                                                              \
    {                                                                                                        \
        return CACFUnknown::ForwardRelease();                                                                \
    }
