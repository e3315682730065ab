// The plug-in's description entry for the library tests, standing in for the
// framework adapter's GetEffectDescriptions.

#include "DescriptionFixture.h"

#include "AAX_ICollection.h"
#include "AAX_IComponentDescriptor.h"
#include "AAX_IDescriptionHost.h"
#include "AAX_IEffectDescriptor.h"
#include "AAX_IPropertyMap.h"
#include "AAX_Init.h"
#include "AAX_Errors.h"

#include <memory>

namespace corvale::test
{

namespace
{

// The context the process procedure receives; fields 4 and 5 (MIDI nodes)
// are not described.
struct AlgorithmContext
{
    // AAX_FIELD_INDEX uses each field's position in this struct, so reordering or inserting fields
    // changes every index DescribeComponent reports to the host.
    float** inputChannels;
    float** outputChannels;
    int32_t* bufferSize;
    int32_t* bypass;
    void* midiNodeIn;
    void* midiNodeOut;
    void* pluginInstance;
    int32_t* isPrepared;
    float* const* meterTapBuffers;
    int32_t* sideChainBuffers;
};

// Creates nothing; only its address is used, registered as the GUI creation procedure.
void* CreateGui()
{
    return nullptr;
}

void* CreateEffect()
{
    return nullptr;
}

// Empty process procedure, bound to every component described below.
void AAX_CALLBACK ProcessCallback(AlgorithmContext* const[], const void* const) {}

// Packs four characters into one type ID, first character in the top byte: "ABCD" gives
// 0x41424344. The uint8_t cast keeps characters above 0x7F from sign-extending into the higher
// bytes.
constexpr AAX_CTypeID FourCC(const char (&code)[5])
{
    return (static_cast<AAX_CTypeID>(static_cast<uint8_t>(code[0])) << 24) |
           (static_cast<AAX_CTypeID>(static_cast<uint8_t>(code[1])) << 16) |
           (static_cast<AAX_CTypeID>(static_cast<uint8_t>(code[2])) << 8) |
           static_cast<AAX_CTypeID>(static_cast<uint8_t>(code[3]));
}

void DescribeComponent(AAX_IComponentDescriptor& component, AAX_EStemFormat format)
{
    component.AddAudioIn(AAX_FIELD_INDEX(AlgorithmContext, inputChannels));
    component.AddAudioOut(AAX_FIELD_INDEX(AlgorithmContext, outputChannels));
    component.AddAudioBufferLength(AAX_FIELD_INDEX(AlgorithmContext, bufferSize));
    component.AddDataInPort(AAX_FIELD_INDEX(AlgorithmContext, bypass), sizeof(int32_t));
    component.AddPrivateData(AAX_FIELD_INDEX(AlgorithmContext, pluginInstance), sizeof(void*));
    component.AddPrivateData(AAX_FIELD_INDEX(AlgorithmContext, isPrepared), sizeof(int32_t));
    component.AddPrivateData(AAX_FIELD_INDEX(AlgorithmContext, meterTapBuffers), sizeof(uintptr_t));

    // The properties take effect once the map is passed with the process procedure at the end, so
    // all of them must be added before that call.
    AAX_IPropertyMap* const properties = component.NewPropertyMap();
    properties->AddProperty(AAX_eProperty_ManufacturerID, static_cast<AAX_CPropertyValue>(FourCC("Trnw")));
    properties->AddProperty(AAX_eProperty_ProductID, static_cast<AAX_CPropertyValue>(FourCC("Crvl")));
    properties->AddProperty(AAX_eProperty_CanBypass, true);
    // Input and output share the format, so each component runs mono to mono or stereo to stereo.
    properties->AddProperty(AAX_eProperty_InputStemFormat, format);
    properties->AddProperty(AAX_eProperty_OutputStemFormat, format);
    properties->AddProperty(AAX_eProperty_UsesClientGUI, false);
    // The IDs depend on the format, which keeps the mono and stereo components distinct for both
    // Native and AudioSuite.
    properties->AddProperty(AAX_eProperty_PlugInID_Native, NativePlugInID(format));
    properties->AddProperty(AAX_eProperty_PlugInID_AudioSuite, AudioSuitePlugInID(format));
    properties->AddProperty(AAX_eProperty_Constraint_MultiMonoSupport, true);
    properties->AddProperty(AAX_eProperty_ObservesTransportState, true);

    component.AddPrivateData(AAX_FIELD_INDEX(AlgorithmContext, sideChainBuffers), sizeof(uintptr_t));
    component.AddProcessProc_Native(ProcessCallback, properties);
}

EffectDescriptions& CurrentDescriptions()
{
    // Function-local static that holds the default describer until SetEffectDescriptions
    // overwrites it.
    static EffectDescriptions descriptions = DescribeCorvale;
    return descriptions;
}

} // namespace

AAX_Result DescribeCorvale(AAX_ICollection* collection)
{
    // Filled only when the collection has a description host; the unique_ptr deletes the feature
    // info on return.
    std::unique_ptr<const AAX_IFeatureInfo> stemFormats;
    if (const AAX_IDescriptionHost* const descriptionHost = collection->DescriptionHost())
        stemFormats.reset(descriptionHost->AcquireFeatureProperties(AAXATTR_ClientFeature_StemFormat));

    // Without a descriptor nothing is added to the collection.
    AAX_IEffectDescriptor* const effect = collection->NewDescriptor();
    if (effect == nullptr)
        return AAX_ERROR_NULL_OBJECT;

    effect->AddName("Corvale");
    effect->AddCategory(0x2040);
    // AddProcPtr takes a non-const pointer while the procedures are exposed as const void*, hence
    // the const_cast.
    effect->AddProcPtr(const_cast<void*>(GuiCreationProcedure()), kAAX_ProcPtrID_Create_EffectGUI);
    effect->AddProcPtr(const_cast<void*>(EffectCreationProcedure()), kAAX_ProcPtrID_Create_EffectParameters);
    // One component per format, mono first, each described before it is added to the effect.
    for (const AAX_EStemFormat format : {AAX_eStemFormat_Mono, AAX_eStemFormat_Stereo})
    {
        AAX_IComponentDescriptor* const component = effect->NewComponentDescriptor();
        DescribeComponent(*component, format);
        effect->AddComponent(component);
    }

    collection->AddEffect("com.Tarnwell.Corvale", effect);
    collection->SetManufacturerName("Tarnwell");
    collection->AddPackageName("Corvale");
    collection->AddPackageName("Corvale");
    collection->SetPackageVersion(0x10200);
    return AAX_SUCCESS;
}

// The replacement serves every later GetEffectDescriptions call until it is set again.
void SetEffectDescriptions(EffectDescriptions descriptions)
{
    CurrentDescriptions() = std::move(descriptions);
}

const void* GuiCreationProcedure()
{
    return reinterpret_cast<const void*>(&CreateGui);
}

const void* EffectCreationProcedure()
{
    return reinterpret_cast<const void*>(&CreateEffect);
}

// The same address DescribeComponent registers as the native process procedure, as an untyped
// pointer.
const void* ProcessProcedure()
{
    return reinterpret_cast<const void*>(&ProcessCallback);
}

int32_t NativePlugInID(int32_t stemFormat)
{
    // 'jcaa' plus the layout's index (mono 1, stereo 2) for input and output.
    const int32_t index = AAX_STEM_FORMAT_CHANNEL_COUNT(stemFormat);
    // Adds the channel count to both low bytes: stereo adds (2 << 8) | 2 = 0x202 and mono adds
    // 0x101. The low bytes hold 'a', so nothing carries into a higher byte.
    return static_cast<int32_t>(FourCC("jcaa")) + ((index << 8) | index);
}

int32_t AudioSuitePlugInID(int32_t stemFormat)
{
    const int32_t index = AAX_STEM_FORMAT_CHANNEL_COUNT(stemFormat);
    // Same scheme on another base, so the Native and AudioSuite IDs of one format differ.
    return static_cast<int32_t>(FourCC("jyaa")) + ((index << 8) | index);
}

} // namespace corvale::test

AAX_Result GetEffectDescriptions(AAX_ICollection* collection)
{
    // Host-facing entry point; it calls whichever describer is current.
    return corvale::test::CurrentDescriptions()(collection);
}
