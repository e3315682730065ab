/*
 * Builds a plug-in effect's description for the host. A host-made effect descriptor component
 * takes names, categories, process procedures, properties, resources, meters and MIDI nodes
 * through thin forwarding methods. Component descriptors and property maps come from the factory
 * methods here. They are kept in sets owned by this object and deleted in its destructor, so
 * callers use them but never delete them. Version 1 methods report a null object when the
 * descriptor is missing, while the one version 2 method reports unimplemented.
 */
#include "AAX_VEffectDescriptor.h"

#include "AAX_Errors.h"
#include "AAX_VComponentDescriptor.h"
#include "AAX_VPropertyMap.h"

AAX_VEffectDescriptor::AAX_VEffectDescriptor(IACFUnknown* inHostUnknown)
{
    // Kept so that each component descriptor and property map made later is created against the
    // same host.
    mHostUnknown = inHostUnknown;
    // The factory is released only after version 2 has been asked for.
    ACFHostComponentFactory factory(inHostUnknown);
    // If creation leaves the holder empty, every version 1 method below returns
    // AAX_ERROR_NULL_OBJECT.
    factory.Create(AAXCompID_EffectDescriptor, IID_IAAXEffectDescriptorV1, mIACFEffectDescriptor);
    ACFQueryHostInterface(mIACFEffectDescriptor.get(), IID_IAAXEffectDescriptorV2, mIACFEffectDescriptorV2);
}

AAX_VEffectDescriptor::~AAX_VEffectDescriptor()
{
    // Deleting here ends every pointer that NewComponentDescriptor and NewPropertyMap handed out,
    // so none may be used after this object is destroyed.
    for (AAX_IComponentDescriptor* component : mComponentDescriptors)
        delete component;
    mComponentDescriptors.clear();
    for (AAX_IPropertyMap* map : mPropertyMaps)
        delete map;
    mPropertyMaps.clear();
    // Interfaces are released newest first, with the host pointer last.
    mIACFEffectDescriptorV2.Release();
    mIACFEffectDescriptor.Release();
    mHostUnknown.Release();
}

AAX_IComponentDescriptor* AAX_VEffectDescriptor::NewComponentDescriptor()
{
    auto* const component = new AAX_VComponentDescriptor(mHostUnknown.get());
    // Stored so the destructor can delete it; the caller gets the same pointer to fill in before
    // passing it to AddComponent.
    mComponentDescriptors.insert(component);
    return component;
}

AAX_Result AAX_VEffectDescriptor::AddComponent(AAX_IComponentDescriptor* inComponentDescriptor)
{
    if (!mIACFEffectDescriptor)
        return AAX_ERROR_NULL_OBJECT;
    // Only this library's component descriptor carries a host object. Any other implementation, or
    // null, reaches the host as a null component, and the host decides the result.
    const auto* const component = dynamic_cast<const AAX_VComponentDescriptor*>(inComponentDescriptor);
    return mIACFEffectDescriptor->AddComponent(component != nullptr ? component->GetIUnknown() : nullptr);
}

AAX_Result AAX_VEffectDescriptor::AddName(const char* inPlugInName)
{
    if (!mIACFEffectDescriptor)
        return AAX_ERROR_NULL_OBJECT;
    return mIACFEffectDescriptor->AddName(inPlugInName);
}

AAX_Result AAX_VEffectDescriptor::AddCategory(uint32_t inCategory)
{
    if (!mIACFEffectDescriptor)
        return AAX_ERROR_NULL_OBJECT;
    return mIACFEffectDescriptor->AddCategory(inCategory);
}

AAX_Result AAX_VEffectDescriptor::AddCategoryBypassParameter(uint32_t inCategory, AAX_CParamID inParamID)
{
    if (!mIACFEffectDescriptor)
        return AAX_ERROR_NULL_OBJECT;
    return mIACFEffectDescriptor->AddCategoryBypassParameter(inCategory, inParamID);
}

AAX_Result AAX_VEffectDescriptor::AddProcPtr(void* inProcPtr, AAX_CProcPtrID inProcID)
{
    if (!mIACFEffectDescriptor)
        return AAX_ERROR_NULL_OBJECT;
    return mIACFEffectDescriptor->AddProcPtr(inProcPtr, inProcID);
}

AAX_IPropertyMap* AAX_VEffectDescriptor::NewPropertyMap()
{
    // A null result from Create is still inserted and returned; deleting it in the destructor does
    // nothing.
    AAX_IPropertyMap* const map = AAX_VPropertyMap::Create(mHostUnknown.get());
    mPropertyMaps.insert(map);
    return map;
}

AAX_Result AAX_VEffectDescriptor::SetProperties(AAX_IPropertyMap* inProperties)
{
    if (!mIACFEffectDescriptor)
        return AAX_ERROR_NULL_OBJECT;
    // The host receives the map's underlying object, not the wrapper, and a null map is passed on
    // as null.
    return mIACFEffectDescriptor->SetProperties(inProperties != nullptr ? inProperties->GetIUnknown()
                                                                        : nullptr);
}

AAX_Result AAX_VEffectDescriptor::AddResourceInfo(AAX_EResourceType inResourceType, const char* inInfo)
{
    if (!mIACFEffectDescriptor)
        return AAX_ERROR_NULL_OBJECT;
    return mIACFEffectDescriptor->AddResourceInfo(inResourceType, inInfo);
}

AAX_Result AAX_VEffectDescriptor::AddMeterDescription(AAX_CTypeID inMeterID, const char* inMeterName,
                                                      AAX_IPropertyMap* inProperties)
{
    if (!mIACFEffectDescriptor)
        return AAX_ERROR_NULL_OBJECT;
    return mIACFEffectDescriptor->AddMeterDescription(
        inMeterID, inMeterName, inProperties != nullptr ? inProperties->GetIUnknown() : nullptr);
}

AAX_Result AAX_VEffectDescriptor::AddControlMIDINode(AAX_CTypeID inNodeID, AAX_EMIDINodeType inNodeType,
                                                     const char* inNodeName, uint32_t inChannelMask)
{
    // MIDI control nodes need version 2, so an older host gets AAX_ERROR_UNIMPLEMENTED rather than
    // a null-object error.
    if (!mIACFEffectDescriptorV2)
        return AAX_ERROR_UNIMPLEMENTED;
    return mIACFEffectDescriptorV2->AddControlMIDINode(inNodeID, inNodeType, inNodeName, inChannelMask);
}
