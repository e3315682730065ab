/*
 * Implements the host's description host, its feature info, and the step that installs them.
 * installDescriptionClasses must run first: it makes a DescriptionHost the host's unknown
 * extension, which descriptionHostOf finds again by dynamic_cast, and registers the factory
 * classes for the description objects. A plug-in asks the description host for the stem-format
 * feature and gets a FeatureInfo, and from that a PropertyMap filled from the settings. Each
 * method passes the result it would give through call, and the value call returns decides what is
 * written or delivered.
 */
#include "DescriptionHost.h"
#include "DescriptionObjects.h"

#include "AAX_Errors.h"
#include "AAX_UIDs.h"

#include <cstring>
#include <stdexcept>

namespace corvale::host
{

std::string textOf(const char* text)
{
    return text != nullptr ? text : "(null)";
}

std::string pointerText(const void* pointer)
{
    return pointer != nullptr ? "(pointer)" : "(null)";
}

ACFRESULT deliverNew(IACFUnknown* object, const acfIID& iid, void** out)
{
    // Held while asked; an object that answers nothing goes with the Release.
    object->AddRef();
    const ACFRESULT answer = object->QueryInterface(iid, out);
    object->Release();
    return answer;
}

// Registered as a permanent object named "DescriptionHost". The loop fills the per-format map that
// FeatureInfo::AcquireProperties later copies into each property map it hands out.
DescriptionHost::DescriptionHost(Host& host) : HostObject(host, "DescriptionHost", Lifetime::Permanent)
{
    // Every stem format the host knows is supported.
    for (const AAX_EStemFormat format :
         {AAX_eStemFormat_Mono, AAX_eStemFormat_Stereo, AAX_eStemFormat_LCR, AAX_eStemFormat_LCRS,
          AAX_eStemFormat_Quad, AAX_eStemFormat_5_0, AAX_eStemFormat_5_1, AAX_eStemFormat_6_0,
          AAX_eStemFormat_6_1, AAX_eStemFormat_7_0_SDDS, AAX_eStemFormat_7_1_SDDS, AAX_eStemFormat_7_0_DTS,
          AAX_eStemFormat_7_1_DTS, AAX_eStemFormat_7_0_2, AAX_eStemFormat_7_1_2, AAX_eStemFormat_Ambi_1_ACN,
          AAX_eStemFormat_Ambi_2_ACN, AAX_eStemFormat_Ambi_3_ACN})
        settings.stemFormatSupportByFormat[format] = AAX_eSupportLevel_Supported;
}

AAX_Result DescriptionHost::AcquireFeatureProperties(const AAX_Feature_UID& featureID,
                                                     IACFUnknown** featureInfo)
{
    // Only the stem-format feature id proposes success; any other feature UID proposes
    // AAX_ERROR_UNKNOWN_ID.
    const AAX_Result known =
        featureID == AAXATTR_ClientFeature_StemFormat ? AAX_SUCCESS : AAX_ERROR_UNKNOWN_ID;
    const AAX_Result result = call("AcquireFeatureProperties", {idToString(featureID)}, known);
    // The null check comes after call, so even a call with no out-pointer reaches call. The
    // out-pointer is set to null before any later return, so on failure, or when
    // deliverFeatureInfo is false, the plug-in reads null.
    if (featureInfo == nullptr)
        return AAX_ERROR_NULL_ARGUMENT;
    *featureInfo = nullptr;
    if (result != AAX_SUCCESS || !settings.deliverFeatureInfo)
        return result;
    deliverNew((new FeatureInfo(host()))->asUnknown(), IID_IACFUnknown,
               reinterpret_cast<void**>(featureInfo));
    return result;
}

ACFRESULT DescriptionHost::UnusedSlot3()
{
    return call("UnusedSlot3", {}, AAX_ERROR_UNIMPLEMENTED);
}

ACFRESULT DescriptionHost::GetAttributeInfo(const acfIID& attributeID, acfIID* typeID, uint32_t* dataSize)
{
    const bool known = attributeID == AAXATTR_Client_Version;
    const ACFRESULT result =
        call("GetAttributeInfo", {idToString(attributeID)}, known ? AAX_SUCCESS : AAX_ERROR_UNKNOWN_ID);
    // An unknown id returns before the out-pointers are checked, so an unknown id with a null
    // typeID answers AAX_ERROR_UNKNOWN_ID, not AAX_ERROR_NULL_ARGUMENT.
    if (result != AAX_SUCCESS)
        return result;
    if (typeID == nullptr || dataSize == nullptr)
        return AAX_ERROR_NULL_ARGUMENT;
    // The attribute's type is named by the attribute's own id.
    *typeID = AAXATTR_Client_Version;
    *dataSize = settings.hostVersionSize;
    return result;
}

ACFRESULT DescriptionHost::CopyAttribute(const acfIID& attributeID, const acfIID& typeID, void* buffer,
                                         uint32_t bufferSize)
{
    const bool known = attributeID == AAXATTR_Client_Version && typeID == AAXATTR_Client_Version;
    const ACFRESULT result =
        call("CopyAttribute", {idToString(attributeID), idToString(typeID), std::to_string(bufferSize)},
             known ? AAX_SUCCESS : AAX_ERROR_UNKNOWN_ID);
    if (result != AAX_SUCCESS)
        return result;
    // A buffer of at least 4 bytes is needed. With bufferSize 2 the answer is
    // AAX_ERROR_ARGUMENT_BUFFER_OVERFLOW; with bufferSize 8, 4 bytes are copied and the rest is
    // left as it was.
    if (buffer == nullptr || bufferSize < sizeof settings.hostVersion)
        return AAX_ERROR_ARGUMENT_BUFFER_OVERFLOW;
    std::memcpy(buffer, &settings.hostVersion, sizeof settings.hostVersion);
    return result;
}

std::string DescriptionHost::nextName(const std::string& kind)
{
    // Counts are kept per kind, so a host numbers PropertyMap1, PropertyMap2 and FeatureInfo1
    // independently.
    return kind + std::to_string(++mCounts[kind]);
}

FeatureInfo::FeatureInfo(Host& host) : HostObject(host, descriptionHostOf(host).nextName("FeatureInfo")) {}

AAX_Result FeatureInfo::SupportLevel(AAX_ESupportLevel& supportLevel)
{
    const AAX_Result result = call("SupportLevel", {}, AAX_SUCCESS);
    if (result == AAX_SUCCESS)
        supportLevel = descriptionHostOf(host()).settings.stemFormatSupport;
    return result;
}

AAX_Result FeatureInfo::AcquireProperties(IACFUnknown** properties)
{
    const AAX_Result result = call("AcquireProperties", {}, AAX_SUCCESS);
    if (properties == nullptr)
        return AAX_ERROR_NULL_ARGUMENT;
    *properties = nullptr;
    const DescriptionSettings& settings = descriptionHostOf(host()).settings;
    if (result != AAX_SUCCESS || !settings.deliverFeatureProperties)
        return result;
    auto* const map = new PropertyMap(host());
    // The map gets a copy of the per-format levels as they are now; changing the settings later
    // does not reach maps already handed out.
    map->record.values = settings.stemFormatSupportByFormat;
    deliverNew(map->asUnknown(), IID_IACFUnknown, reinterpret_cast<void**>(properties));
    return result;
}

DescriptionHost& descriptionHostOf(Host& host)
{
    auto* const descriptionHost = dynamic_cast<DescriptionHost*>(host.unknownExtension());
    if (descriptionHost == nullptr)
        throw std::logic_error("the host has no description host");
    return *descriptionHost;
}

void installDescriptionClasses(Host& host)
{
    auto* const descriptionHost = new DescriptionHost(host);
    // The deleter deletes through the DescriptionHost pointer, not through the IACFUnknown pointer
    // that the shared_ptr holds, so the whole object is destroyed.
    host.setUnknownExtension(std::shared_ptr<IACFUnknown>(
        descriptionHost->asUnknown(), [descriptionHost](IACFUnknown*) { delete descriptionHost; }));
    host.registerClass<Collection>(AAXCompID_AAXCollection, "Collection");
    host.registerClass<EffectDescriptor>(AAXCompID_EffectDescriptor, "EffectDescriptor");
    host.registerClass<ComponentDescriptor>(AAXCompID_ComponentDescriptor, "ComponentDescriptor");
    host.registerClass<PropertyMap>(AAXCompID_PropertyMap, "PropertyMap");
}

} // namespace corvale::host
