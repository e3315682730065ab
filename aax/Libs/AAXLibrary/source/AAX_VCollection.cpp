/*
 * Builds the description of a plug-in collection through the host's collection component. Effect
 * descriptors and property maps are created on request, kept in this object's own sets and deleted
 * when the collection is destroyed, so callers only ever hold borrowed pointers to them. Effects,
 * the manufacturer and package names, the package version and the collection properties are
 * forwarded to the host component. The host version is read as an attribute of the host definition
 * that the description host member supplies.
 */
#include "AAX_VCollection.h"

#include <cstring>

#include "AAX_Errors.h"
#include "AAX_VEffectDescriptor.h"
#include "AAX_VPropertyMap.h"

namespace
{

// Builds an ACFPtr that holds the given pointer, so mHostUnknown can be set in the constructor's
// initializer list.
ACFPtr<IACFUnknown> Referenced(IACFUnknown* inUnknown)
{
    ACFPtr<IACFUnknown> holder;
    holder = inUnknown;
    return holder;
}

} // namespace

AAX_VCollection::AAX_VCollection(IACFUnknown* inHostUnknown)
    : mHostUnknown(Referenced(inHostUnknown)), mDescriptionHost(inHostUnknown)
{
    // When the host cannot create the collection, mIACFCollection stays empty and every forwarding
    // method answers AAX_ERROR_NULL_OBJECT.
    ACFCreateHostComponents(inHostUnknown, AAXCompID_AAXCollection,
                            ACFRequest(IID_IAAXCollectionV1, mIACFCollection));
}

AAX_VCollection::~AAX_VCollection()
{
    // Descriptors and maps made by NewDescriptor and NewPropertyMap are owned here, so any pointer
    // handed out becomes invalid once the collection is destroyed.
    for (AAX_IEffectDescriptor* descriptor : mEffectDescriptors)
        delete descriptor;
    mEffectDescriptors.clear();
    for (AAX_IPropertyMap* map : mPropertyMaps)
        delete map;
    mPropertyMaps.clear();
    // The description host, a member, releases its interfaces next.
}

AAX_IEffectDescriptor* AAX_VCollection::NewDescriptor()
{
    // The new descriptor is built on the same host object as the collection and recorded so that
    // the destructor deletes it.
    auto* const descriptor = new AAX_VEffectDescriptor(mHostUnknown.get());
    mEffectDescriptors.insert(descriptor);
    return descriptor;
}

AAX_Result AAX_VCollection::AddEffect(const char* inEffectID, AAX_IEffectDescriptor* inEffectDescriptor)
{
    // Only an AAX_VEffectDescriptor carries the host object that can be passed on; a null
    // descriptor or any other kind yields AAX_ERROR_NULL_OBJECT.
    const auto* const descriptor = dynamic_cast<const AAX_VEffectDescriptor*>(inEffectDescriptor);
    if (!mIACFCollection || descriptor == nullptr)
        return AAX_ERROR_NULL_OBJECT;
    return mIACFCollection->AddEffect(inEffectID, descriptor->GetIUnknown());
}

AAX_Result AAX_VCollection::SetManufacturerName(const char* inPackageName)
{
    if (!mIACFCollection)
        return AAX_ERROR_NULL_OBJECT;
    return mIACFCollection->SetManufacturerName(inPackageName);
}

AAX_Result AAX_VCollection::AddPackageName(const char* inPackageName)
{
    if (!mIACFCollection)
        return AAX_ERROR_NULL_OBJECT;
    return mIACFCollection->AddPackageName(inPackageName);
}

AAX_Result AAX_VCollection::SetPackageVersion(uint32_t inVersion)
{
    if (!mIACFCollection)
        return AAX_ERROR_NULL_OBJECT;
    return mIACFCollection->SetPackageVersion(inVersion);
}

AAX_IPropertyMap* AAX_VCollection::NewPropertyMap()
{
    AAX_IPropertyMap* const map = AAX_VPropertyMap::Create(mHostUnknown.get());
    mPropertyMaps.insert(map);
    return map;
}

AAX_Result AAX_VCollection::SetProperties(AAX_IPropertyMap* inProperties)
{
    if (!mIACFCollection)
        return AAX_ERROR_NULL_OBJECT;
    // A null map is passed on as a null object instead of being rejected.
    return mIACFCollection->SetProperties(inProperties != nullptr ? inProperties->GetIUnknown() : nullptr);
}

AAX_Result AAX_VCollection::GetHostVersion(uint32_t* outVersion) const
{
    if (outVersion == nullptr)
        return AAX_ERROR_NULL_ARGUMENT;
    IACFDefinition* const definition = mDescriptionHost.HostDefinition();
    if (definition == nullptr)
        return AAX_ERROR_NULL_OBJECT;

    acfIID typeID;
    std::memset(&typeID, 0, sizeof typeID);
    uint32_t size = 0;
    // The first call finds the attribute's type and size. Only a value of exactly four bytes is
    // accepted, and the type found is reused for the copy.
    AAX_Result result = definition->GetAttributeInfo(AAXATTR_Client_Version, &typeID, &size);
    if (result != AAX_SUCCESS)
        return result;
    if (size != sizeof(uint32_t))
        return AAX_ERROR_INVALID_ARGUMENT;

    uint32_t version = 0;
    result = definition->CopyAttribute(AAXATTR_Client_Version, typeID, &version, sizeof version);
    if (result != AAX_SUCCESS)
        return result;
    *outVersion = version;
    return AAX_SUCCESS;
}

const AAX_IDescriptionHost* AAX_VCollection::DescriptionHost() const
{
    // Null tells the caller that the host offers no description host.
    return mDescriptionHost.Supported() ? &mDescriptionHost : nullptr;
}

AAX_IDescriptionHost* AAX_VCollection::DescriptionHost()
{
    return mDescriptionHost.Supported() ? &mDescriptionHost : nullptr;
}

IACFDefinition* AAX_VCollection::HostDefinition() const
{
    return mDescriptionHost.HostDefinition();
}
