/*
 * Wraps a host property map that records a plug-in's integer and pointer properties. Create builds
 * a fresh map through the host's component factory, and Acquire wraps one the host already holds.
 * Both also look for a description host, whose presence lets AddProperty accept newer stem
 * formats. Without version 3 of the map, pointer properties live in a local table limited to a
 * fixed set of IDs, so the pointer getter and setter work either way. GetIUnknown hands the newest
 * available interface to any host call that takes the map.
 */
#include "AAX_VPropertyMap.h"

#include <memory>
#include <set>

#include "AAX_Errors.h"

namespace
{

// Ids of the properties whose values are pointers (process procedures and
// the files and symbols that name them).
const std::set<AAX_EProperty>& PointerPropertyIDs()
{
    // Built once on first use; since C++11, a function-local static is initialized exactly once
    // even across threads.
    static const std::set<AAX_EProperty> ids{
        AAX_eProperty_NativeProcessProc,    AAX_eProperty_NativeInstanceInitProc,
        AAX_eProperty_NativeBackgroundProc, AAX_eProperty_TIDLLFileName,
        AAX_eProperty_TIProcessProc,        AAX_eProperty_TIInstanceInitProc,
        AAX_eProperty_TIBackgroundProc};
    return ids;
}

// A stem format that hosts without a description host understand: format
// index 0 to 12, or "any" or "none" without channels.
bool IsStemFormatKnownToOlderHosts(AAX_CPropertyValue inValue)
{
    // For example, an index of 13 fails the range test and passes only if the whole value equals
    // AAX_eStemFormat_Any or AAX_eStemFormat_None; a negative index fails likewise.
    const int16_t index = AAX_STEM_FORMAT_INDEX(inValue);
    return (index >= 0 && index <= 12) || inValue == AAX_eStemFormat_Any || inValue == AAX_eStemFormat_None;
}

} // namespace

AAX_VPropertyMap* AAX_VPropertyMap::Create(IACFUnknown* inUnknown)
{
    // A null host gives null, and nothing is allocated.
    if (inUnknown == nullptr)
        return nullptr;

    ACFPtr<IACFComponentFactory> factory;
    // A host that does not answer as a component factory also gives null, with nothing allocated.
    if (inUnknown->QueryInterface(IID_IACFComponentFactory, factory.OutParam()) != ACF_OK)
        return nullptr;

    auto map = std::make_unique<AAX_VPropertyMap>();
    // A successful query that still yields no factory returns an empty map, so GetProperty returns
    // false and AddProperty reports a null object for most inputs.
    if (!factory)
        return map.release();

    // The result code is ignored; success is judged only by whether the holder was filled.
    factory->CreateComponent(AAXCompID_PropertyMap, nullptr, IID_IAAXPropertyMapV1,
                             map->mIPropertyMap.OutParam());
    if (map->mIPropertyMap)
    {
        ACFQueryHostInterface(map->mIPropertyMap.get(), IID_IAAXPropertyMapV2, map->mIPropertyMapV2);
        ACFQueryHostInterface(map->mIPropertyMap.get(), IID_IAAXPropertyMapV3, map->mIPropertyMapV3);
    }

    // The first object that answers for the description host, in this order.
    IACFUnknown* const candidates[] = {inUnknown, factory.get(), map->mIPropertyMapV2.get(),
                                       map->mIPropertyMapV3.get(), map->mIPropertyMap.get()};
    for (IACFUnknown* candidate : candidates)
    {
        // The check comes before each query, so the search stops at the first candidate that
        // answers and later ones are never asked.
        if (map->mIDescriptionHost)
            break;
        ACFQueryHostInterface(candidate, IID_IAAXDescriptionHostV1, map->mIDescriptionHost);
    }
    return map.release();
}

AAX_VPropertyMap* AAX_VPropertyMap::Acquire(IACFUnknown* inPropertyMapUnknown)
{
    auto map = std::make_unique<AAX_VPropertyMap>();
    // Every interface is optional; a missing one leaves its holder empty, and the methods needing
    // it return false or an error.
    ACFQueryHostInterface(inPropertyMapUnknown, IID_IAAXPropertyMapV1, map->mIPropertyMap);
    ACFQueryHostInterface(inPropertyMapUnknown, IID_IAAXPropertyMapV2, map->mIPropertyMapV2);
    ACFQueryHostInterface(inPropertyMapUnknown, IID_IAAXPropertyMapV3, map->mIPropertyMapV3);
    ACFQueryHostInterface(inPropertyMapUnknown, IID_IAAXDescriptionHostV1, map->mIDescriptionHost);
    return map.release();
}

AAX_VPropertyMap::AAX_VPropertyMap() = default;

AAX_VPropertyMap::~AAX_VPropertyMap()
{
    // The table holds only pointer values, so clearing it frees nothing they point to.
    mLocalPointerProperties.clear();
    mIDescriptionHost.Release();
    mIPropertyMapV3.Release();
    mIPropertyMapV2.Release();
    mIPropertyMap.Release();
}

AAX_CBoolean AAX_VPropertyMap::GetProperty(AAX_EProperty inProperty, AAX_CPropertyValue* outValue) const
{
    if (!mIPropertyMap)
        return false;
    return mIPropertyMap->GetProperty(inProperty, outValue);
}

AAX_CBoolean AAX_VPropertyMap::GetPointerProperty(AAX_EProperty inProperty, const void** outValue) const
{
    // With version 3 the host keeps pointer properties, and the local table is never read or
    // written.
    if (mIPropertyMapV3)
        return mIPropertyMapV3->GetPointerProperty(inProperty, outValue);

    // On the local path, a null output pointer gives false instead of a write through null.
    if (outValue == nullptr)
        return false;
    const auto entry = mLocalPointerProperties.find(inProperty);
    if (entry == mLocalPointerProperties.end())
        return false;
    *outValue = entry->second;
    return true;
}

AAX_Result AAX_VPropertyMap::AddProperty(AAX_EProperty inProperty, AAX_CPropertyValue inValue)
{
    const bool isStemFormat =
        inProperty == AAX_eProperty_InputStemFormat || inProperty == AAX_eProperty_OutputStemFormat;
    // Without a description host, an input stem format with index 13, for instance, is refused
    // with AAX_ERROR_PROPERTY_UNDEFINED before reaching the host. With one, any value is
    // forwarded, and other properties skip this check.
    if (isStemFormat && !mIDescriptionHost && !IsStemFormatKnownToOlderHosts(inValue))
        return AAX_ERROR_PROPERTY_UNDEFINED;

    if (!mIPropertyMap)
        return AAX_ERROR_NULL_OBJECT;
    return mIPropertyMap->AddProperty(inProperty, inValue);
}

AAX_Result AAX_VPropertyMap::AddPointerProperty(AAX_EProperty inProperty, const char* inValue)
{
    // On the local path only the pointer is stored, so the characters must stay valid while the
    // map is read.
    return AddPointerProperty(inProperty, static_cast<const void*>(inValue));
}

AAX_Result AAX_VPropertyMap::AddPointerProperty(AAX_EProperty inProperty, const void* inValue)
{
    if (mIPropertyMapV3)
        return mIPropertyMapV3->AddPointerProperty(inProperty, inValue);

    // Locally, only the seven IDs in PointerPropertyIDs are accepted; any other ID reports
    // unimplemented.
    if (PointerPropertyIDs().count(inProperty) == 0)
        return AAX_ERROR_UNIMPLEMENTED;
    // Adding the same ID again overwrites the earlier value.
    mLocalPointerProperties[inProperty] = inValue;
    return AAX_SUCCESS;
}

AAX_Result AAX_VPropertyMap::RemoveProperty(AAX_EProperty inProperty)
{
    if (!mIPropertyMap)
        return AAX_ERROR_NULL_OBJECT;
    return mIPropertyMap->RemoveProperty(inProperty);
}

AAX_Result AAX_VPropertyMap::AddPropertyWithIDArray(AAX_EProperty inProperty,
                                                    const AAX_SPlugInIdentifierTriad* inIDs,
                                                    uint32_t inNumIDs)
{
    if (!mIPropertyMapV2)
        return AAX_ERROR_UNIMPLEMENTED;
    return mIPropertyMapV2->AddPropertyWithIDArray(inProperty, inIDs, inNumIDs);
}

AAX_CBoolean AAX_VPropertyMap::GetPropertyWithIDArray(AAX_EProperty inProperty,
                                                      const AAX_SPlugInIdentifierTriad** outIDs,
                                                      uint32_t* outNumIDs) const
{
    if (!mIPropertyMapV2)
        return false;
    return mIPropertyMapV2->GetPropertyWithIDArray(inProperty, outIDs, outNumIDs);
}

IACFUnknown* AAX_VPropertyMap::GetIUnknown() const
{
    // Newest version first; with no interface at all, this returns null.
    if (mIPropertyMapV3)
        return mIPropertyMapV3.get();
    if (mIPropertyMapV2)
        return mIPropertyMapV2.get();
    return mIPropertyMap.get();
}
