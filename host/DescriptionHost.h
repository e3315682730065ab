#pragma once
// The host's side of a plug-in's description: its description host and
// definition (answered through the host unknown), its feature info, and the
// description it has received. Calls are logged as "DescriptionHost.<op>"
// and "FeatureInfo<n>.<op>".

#include "Description.h"
#include "HostObject.h"

#include "AAX_Enums.h"
#include "AAX_IACFDescriptionHost.h"
#include "IACFDefinition.h"

#include <map>
#include <string>

namespace corvale::host
{

// What the host tells a plug-in about itself while it is described.
struct DescriptionSettings
{
    // The host version attribute of the definition, and the size the
    // definition reports for it.
    uint32_t hostVersion = 0x0C050000;
    uint32_t hostVersionSize = sizeof(uint32_t);
    // The stem-format feature: its support level and, by stem format, the
    // support level its property map answers.
    AAX_ESupportLevel stemFormatSupport = AAX_eSupportLevel_ByProperty;
    std::map<int32_t, int32_t> stemFormatSupportByFormat;
    // Whether a successful acquisition delivers an object (a host that
    // answers success with a null pointer when false).
    bool deliverFeatureInfo = true;
    bool deliverFeatureProperties = true;
};

struct DescriptionHostInterfaces : AAX_IACFDescriptionHost, IACFDefinition
{
};

class DescriptionHost : public HostObject<DescriptionHostInterfaces,
                                          Answers<AAX_IACFDescriptionHost, IID_IAAXDescriptionHostV1>,
                                          Answers<IACFDefinition, IID_IACFDefinition>>
{
public:
    explicit DescriptionHost(Host& host);

    // Only the stem-format feature is known; others answer AAX_ERROR_UNKNOWN_ID.
    AAX_Result AcquireFeatureProperties(const AAX_Feature_UID& featureID, IACFUnknown** featureInfo) override;

    ACFRESULT UnusedSlot3() override;
    // Only the host version attribute is known; others answer AAX_ERROR_UNKNOWN_ID.
    ACFRESULT GetAttributeInfo(const acfIID& attributeID, acfIID* typeID, uint32_t* dataSize) override;
    ACFRESULT CopyAttribute(const acfIID& attributeID, const acfIID& typeID, void* buffer,
                            uint32_t bufferSize) override;

    DescriptionSettings settings;
    // What the plug-in described; a new collection starts it afresh.
    DescriptionRecord received;

    // Names of the host's description objects: the kind and a number, counted
    // per host from 1 ("PropertyMap3").
    std::string nextName(const std::string& kind);
    // Ids of registered process procedures, counted per host from 1.
    AAX_CSelector nextProcessProcID() { return ++mLastProcessProcID; }

private:
    std::map<std::string, int> mCounts;
    AAX_CSelector mLastProcessProcID = 0;
};

class FeatureInfo
    : public HostObject<AAX_IACFFeatureInfo, Answers<AAX_IACFFeatureInfo, IID_IAAXFeatureInfoV1>>
{
public:
    explicit FeatureInfo(Host& host);

    AAX_Result SupportLevel(AAX_ESupportLevel& supportLevel) override;
    // A new property map with the support level of each stem format.
    AAX_Result AcquireProperties(IACFUnknown** properties) override;
};

// The description host that installDescriptionClasses gave the host.
DescriptionHost& descriptionHostOf(Host& host);

// Makes the host answer the description: its unknown answers the description
// host and definition, and its factory makes collections, effect and
// component descriptors and property maps.
void installDescriptionClasses(Host& host);

// Gives a new host object's interface iid to out, with one reference.
ACFRESULT deliverNew(IACFUnknown* object, const acfIID& iid, void** out);

// Texts of call arguments for the log.
std::string textOf(const char* text);
std::string pointerText(const void* pointer);

} // namespace corvale::host
