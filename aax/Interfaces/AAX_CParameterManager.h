#pragma once
// The registry of one effect instance's parameters. The order of addition
// gives the indexes through which the host enumerates them; identifiers are
// unique and compared byte by byte. The manager owns every parameter it
// holds and takes no lock: parameters must not be added or removed while
// another thread looks one up.

#include "AAX.h"

#include <map>
#include <string>
#include <vector>

class AAX_IAutomationDelegate;
class AAX_IParameter;

class AAX_CParameterManager
{
public:
    AAX_CParameterManager() = default;
    AAX_CParameterManager(const AAX_CParameterManager&) = delete;
    AAX_CParameterManager& operator=(const AAX_CParameterManager&) = delete;
    virtual ~AAX_CParameterManager();

    // The automation delegate handed to every parameter added from now on.
    void Initialize(AAX_IAutomationDelegate* iAutomationDelegateUnknown);

    int32_t NumParameters() const;
    // Takes ownership of the parameter. Null is ignored. A parameter whose
    // identifier is already registered is refused and deleted at once, so
    // that it is never left without an owner; adding a parameter that is
    // already held changes nothing.
    void AddParameter(AAX_IParameter* param);
    // Deletes every parameter (each unregisters from its automation
    // delegate); the automation delegate stays for later additions.
    void RemoveAllParameters();

    // Null for a null, unknown or differently-cased identifier.
    AAX_IParameter* GetParameterByID(AAX_CParamID identifier);
    const AAX_IParameter* GetParameterByID(AAX_CParamID identifier) const;
    // Null outside 0 to NumParameters() - 1.
    AAX_IParameter* GetParameter(int32_t index);
    const AAX_IParameter* GetParameter(int32_t index) const;
    // -1 for a null or unknown identifier.
    int32_t GetParameterIndex(AAX_CParamID identifier) const;

private:
    AAX_IAutomationDelegate* mAutomationDelegate = nullptr;
    std::vector<AAX_IParameter*> mParameters;
    std::map<std::string, AAX_IParameter*> mParametersByID;
};
