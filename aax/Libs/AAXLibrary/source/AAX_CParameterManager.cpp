/*
 * Owns the plug-in's parameters. They are kept in insertion order for index lookups and in a map
 * for identifier lookups. AddParameter attaches the automation delegate set by Initialize and
 * ignores duplicates. The destructor deletes every parameter still held.
 */
#include "AAX_CParameterManager.h"

#include "AAX_IParameter.h"

#include <cstring>

AAX_CParameterManager::~AAX_CParameterManager()
{
    RemoveAllParameters();
}

void AAX_CParameterManager::Initialize(AAX_IAutomationDelegate* iAutomationDelegateUnknown)
{
    mAutomationDelegate = iAutomationDelegateUnknown;
}

int32_t AAX_CParameterManager::NumParameters() const
{
    return static_cast<int32_t>(mParameters.size());
}

void AAX_CParameterManager::AddParameter(AAX_IParameter* param)
{
    if (param == nullptr)
        return;
    // A duplicate identifier deletes the new object unless it is the one already registered. The
    // caller must not use param after the call in that case.
    if (const AAX_IParameter* registered = GetParameterByID(param->Identifier()))
    {
        if (registered != param)
            delete param;
        return;
    }
    // A parameter keeps the delegate current when it was added; a later Initialize does not reach
    // it.
    param->SetAutomationDelegate(mAutomationDelegate);
    mParameters.push_back(param);
    mParametersByID.emplace(param->Identifier(), param);
}

void AAX_CParameterManager::RemoveAllParameters()
{
    for (AAX_IParameter* parameter : mParameters)
        delete parameter;
    mParameters.clear();
    mParametersByID.clear();
}

AAX_IParameter* AAX_CParameterManager::GetParameterByID(AAX_CParamID identifier)
{
    // The non-const lookups reuse the const ones.
    return const_cast<AAX_IParameter*>(
        static_cast<const AAX_CParameterManager&>(*this).GetParameterByID(identifier));
}

const AAX_IParameter* AAX_CParameterManager::GetParameterByID(AAX_CParamID identifier) const
{
    if (identifier == nullptr)
        return nullptr;
    const auto found = mParametersByID.find(identifier);
    return found == mParametersByID.end() ? nullptr : found->second;
}

AAX_IParameter* AAX_CParameterManager::GetParameter(int32_t index)
{
    return const_cast<AAX_IParameter*>(static_cast<const AAX_CParameterManager&>(*this).GetParameter(index));
}

const AAX_IParameter* AAX_CParameterManager::GetParameter(int32_t index) const
{
    if (index < 0 || index >= NumParameters())
        return nullptr;
    // Indices follow insertion order: the first parameter added is index 0.
    return mParameters[static_cast<size_t>(index)];
}

int32_t AAX_CParameterManager::GetParameterIndex(AAX_CParamID identifier) const
{
    if (identifier == nullptr)
        return -1;
    // Unlike GetParameterByID, this is a linear search by string comparison. It answers -1 for a
    // null or unknown identifier.
    for (size_t index = 0; index < mParameters.size(); ++index)
        if (std::strcmp(mParameters[index]->Identifier(), identifier) == 0)
            return static_cast<int32_t>(index);
    return -1;
}
