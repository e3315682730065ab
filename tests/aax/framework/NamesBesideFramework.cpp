// The library's headers beside the framework's, as the adapter sees them.

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

using namespace juce;

#include "AAX_Version.h"
#include "AAX_Exports.cpp"

#include "AAX.h"
#include "AAX_Assert.h"
#include "AAX_CHostServices.h"
#include "AAX_CString.h"
#include "AAX_CheckedResult.h"
#include "AAX_Enums.h"
#include "AAX_Errors.h"
#include "AAX_Exception.h"
#include "AAX_IACFHostServices.h"
#include "AAX_ICollection.h"
#include "AAX_IComponentDescriptor.h"
#include "AAX_IDescriptionHost.h"
#include "AAX_IEffectDescriptor.h"
#include "AAX_IFeatureInfo.h"
#include "AAX_IPropertyMap.h"
#include "AAX_VCollection.h"
#include "AAX_VComponentDescriptor.h"
#include "AAX_VDescriptionHost.h"
#include "AAX_VEffectDescriptor.h"
#include "AAX_VFeatureInfo.h"
#include "AAX_VPropertyMap.h"
#include "AAX_UIDs.h"
#include "AAX_VHostServices.h"
#include "AAX_CBinaryDisplayDelegate.h"
#include "AAX_CChunkDataParser.h"
#include "AAX_CMutex.h"
#include "AAX_CPacket.h"
#include "AAX_CPacketDispatcher.h"
#include "AAX_CPacketHandler.h"
#include "AAX_IEffectParameters.h"
#include "AAX_SPlugInChunk.h"
#include "AAX_StLock_Guard.h"
#include "AAX_CBinaryTaperDelegate.h"
#include "AAX_CLinearTaperDelegate.h"
#include "AAX_CNumberDisplayDelegate.h"
#include "AAX_CParameter.h"
#include "AAX_CParameterManager.h"
#include "AAX_IParameter.h"
#include "ACFPtr.h"
#include "CACFClassFactory.h"
#include "CACFUnknown.h"

// The framework's own names stay usable unqualified next to ours.
int useNamesTogether(const AAX_CString& text, const String& other, int32 a, uint32 b, const Component* c)
{
    // Sums both lengths, both numbers and 1 for a non-null component: "ab", "xyz", 1, 2 and a
    // component give 9.
    return static_cast<int>(text.Length()) + other.length() + a + static_cast<int>(b) +
           (c != nullptr ? 1 : 0);
}

// A parameter built and adjusted the way the adapter publishes one.
AAX_IParameter* makeParameterAsTheAdapterDoes(const char* id, const String& name, bool discrete,
                                              bool inverted)
{
    // Default 0.5, with a linear taper and a number display of precision 3.
    auto parameter = new AAX_CParameter<float>(id, AAX_CString(name.toRawUTF8()), 0.5f,
                                               AAX_CLinearTaperDelegate<float, 0>(),
                                               AAX_CNumberDisplayDelegate<float, 3>(), true);
    // The short name is the first four characters, or the whole name if it is shorter.
    parameter->AddShortenedName(name.substring(0, 4).toRawUTF8());
    // 2048 steps, whatever the type.
    parameter->SetNumberOfSteps((uint32_t)2048);
    // Discrete or continuous by the flag; the type is checked again below.
    parameter->SetType(discrete ? AAX_eParameterType_Discrete : AAX_eParameterType_Continuous);
    // Inverted flips every axis, horizontal, vertical and rotary, while single-dot rotary mode is
    // set either way.
    parameter->SetOrientation(
        inverted ? (AAX_eParameterOrientation_RightMinLeftMax | AAX_eParameterOrientation_TopMinBottomMax |
                    AAX_eParameterOrientation_RotarySingleDotMode |
                    AAX_eParameterOrientation_RotaryRightMinLeftMax)
                 : (AAX_eParameterOrientation_LeftMinRightMax | AAX_eParameterOrientation_BottomMinTopMax |
                    AAX_eParameterOrientation_RotarySingleDotMode |
                    AAX_eParameterOrientation_RotaryLeftMinRightMax));
    // Further edits go through the AAX_IParameter interface, the type the function returns.
    AAX_IParameter* aaxParam = parameter;
    // Name and type are reset only when they differ. Right after construction both already match,
    // so neither setter runs here.
    if (aaxParam->Name() != name.toRawUTF8())
        aaxParam->SetName(AAX_CString(name.toRawUTF8()));
    auto newType = discrete ? AAX_eParameterType_Discrete : AAX_eParameterType_Continuous;
    if (aaxParam->GetType() != newType)
        aaxParam->SetType(newType);
    return aaxParam;
}

// The bypass packet registered the way the adapter registers it.
namespace JUCEAlgorithmIDsLike
{
// 3 matches the field index that EffectInit registers for its bypass packet in the
// effect-parameters test.
enum
{
    bypass = 3
};
}
void registerBypassAsTheAdapterDoes(AAX_CPacketDispatcher& dispatcher, const char* aaxParamID)
{
    // Registers the packet for the given parameter ID at the bypass field index.
    dispatcher.RegisterPacket(aaxParamID, JUCEAlgorithmIDsLike::bypass);
}
