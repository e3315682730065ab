#pragma once
// Enumerations that cross the AAX interfaces. Each has a fixed 32-bit
// underlying type; values not fixed by the host are chosen here, once.
// New enumerations are appended at the end of this file.

#include <cstdint>

// Trace priorities, as the host interprets them.
enum AAX_ETracePriorityHost : int32_t
{
    AAX_eTracePriorityHost_None = 0,
    AAX_eTracePriorityHost_Critical = 0x10000000,
    AAX_eTracePriorityHost_High = 0x08000000,
    AAX_eTracePriorityHost_Normal = 0x04000000,
    AAX_eTracePriorityHost_Low = 0x02000000,
    AAX_eTracePriorityHost_Lowest = 0x01000000
};

// Flags of an assertion report.
enum AAX_EAssertFlags : int32_t
{
    AAX_eAssertFlags_Default = 0,
    AAX_eAssertFlags_Log = 1
};

// ---------------------------------------------------------------------------
// Description of the plug-in: properties, stem formats, feature support,
// resources, MIDI nodes, meters, data ports.

// Property ids of a property map. Ids run from AAX_eProperty_MinProp to
// AAX_eProperty_MaxProp, both included. The underlying type is fixed because
// stem-format values are used as property ids of a feature's map.
enum AAX_EProperty : int32_t
{
    AAX_eProperty_NoID = 0,
    AAX_eProperty_MinProp = 10,
    AAX_eProperty_ManufacturerID = 11,
    AAX_eProperty_ProductID = 12,
    AAX_eProperty_PlugInID_Native = 13,
    AAX_eProperty_PlugInID_AudioSuite = 14,
    AAX_eProperty_PlugInID_TI = 15,
    // Pointer-valued properties of the process procedures.
    AAX_eProperty_NativeProcessProc = 36,
    AAX_eProperty_NativeInstanceInitProc = 37,
    AAX_eProperty_NativeBackgroundProc = 38,
    AAX_eProperty_TIDLLFileName = 39,
    AAX_eProperty_TIProcessProc = 40,
    AAX_eProperty_TIInstanceInitProc = 41,
    AAX_eProperty_TIBackgroundProc = 42,
    AAX_eProperty_InputStemFormat = 51,
    AAX_eProperty_OutputStemFormat = 52,
    AAX_eProperty_NativeAudioBufferLength = 54,
    AAX_eProperty_CanBypass = 60,
    AAX_eProperty_SupportsSideChainInput = 116,
    AAX_eProperty_UsesClientGUI = 151,
    AAX_eProperty_Meter_Type = 200,
    AAX_eProperty_Meter_Orientation = 201,
    AAX_eProperty_Constraint_MultiMonoSupport = 304,
    AAX_eProperty_Constraint_AlwaysProcess = 305,
    AAX_eProperty_Constraint_DoNotApplyDefaultSettings = 306,
    AAX_eProperty_SupportsSaveRestore = 307,
    AAX_eProperty_ObservesTransportState = 309,
    AAX_eProperty_MaxProp = 401
};

// A stem format (channel layout): a signed 16-bit format index in the upper
// and the channel count in the lower 16 bits.
#define AAX_STEM_FORMAT(index, channels)                                                                     \
    (static_cast<int32_t>((static_cast<uint32_t>(static_cast<uint16_t>(index)) << 16) |                      \
                          static_cast<uint32_t>(static_cast<uint16_t>(channels))))
#define AAX_STEM_FORMAT_INDEX(format) (static_cast<int16_t>(static_cast<uint32_t>(format) >> 16))
#define AAX_STEM_FORMAT_CHANNEL_COUNT(format) (static_cast<uint16_t>(static_cast<uint32_t>(format) & 0xFFFFu))

enum AAX_EStemFormat : int32_t
{
    AAX_eStemFormat_Mono = AAX_STEM_FORMAT(0, 1),
    AAX_eStemFormat_Stereo = AAX_STEM_FORMAT(1, 2),
    AAX_eStemFormat_LCR = AAX_STEM_FORMAT(2, 3),
    AAX_eStemFormat_LCRS = AAX_STEM_FORMAT(3, 4),
    AAX_eStemFormat_Quad = AAX_STEM_FORMAT(4, 4),
    AAX_eStemFormat_5_0 = AAX_STEM_FORMAT(5, 5),
    AAX_eStemFormat_5_1 = AAX_STEM_FORMAT(6, 6),
    AAX_eStemFormat_6_0 = AAX_STEM_FORMAT(7, 6),
    AAX_eStemFormat_6_1 = AAX_STEM_FORMAT(8, 7),
    AAX_eStemFormat_7_0_SDDS = AAX_STEM_FORMAT(9, 7),
    AAX_eStemFormat_7_1_SDDS = AAX_STEM_FORMAT(10, 8),
    AAX_eStemFormat_7_0_DTS = AAX_STEM_FORMAT(11, 7),
    AAX_eStemFormat_7_1_DTS = AAX_STEM_FORMAT(12, 8),
    // Formats from here on are unknown to hosts that understand only indices 0 to 12.
    AAX_eStemFormat_7_0_2 = AAX_STEM_FORMAT(13, 9),
    AAX_eStemFormat_7_1_2 = AAX_STEM_FORMAT(14, 10),
    AAX_eStemFormat_Ambi_1_ACN = AAX_STEM_FORMAT(15, 4),
    AAX_eStemFormat_Ambi_2_ACN = AAX_STEM_FORMAT(16, 9),
    AAX_eStemFormat_Ambi_3_ACN = AAX_STEM_FORMAT(17, 16),
    AAX_eStemFormat_Reserved_1 = AAX_STEM_FORMAT(18, 0),
    AAX_eStemFormat_Reserved_2 = AAX_STEM_FORMAT(19, 0),
    AAX_eStemFormat_Reserved_3 = AAX_STEM_FORMAT(20, 0),
    // Number of format indices above.
    AAX_eStemFormatNum = 21,
    // Any format (index -1, no channels).
    AAX_eStemFormat_Any = AAX_STEM_FORMAT(-1, 0),
    // No format (index -100, no channels).
    AAX_eStemFormat_None = AAX_STEM_FORMAT(-100, 0),
    // A layout that has no stem format.
    AAX_eStemFormat_INT32_MAX = 0x7FFFFFFF
};

// How far a host supports a feature.
enum AAX_ESupportLevel : int32_t
{
    AAX_eSupportLevel_Uninitialized = 0,
    AAX_eSupportLevel_Unsupported = 1,
    AAX_eSupportLevel_Supported = 2,
    AAX_eSupportLevel_Disabled = 3,
    // Supported as the feature's property map says, entry by entry.
    AAX_eSupportLevel_ByProperty = 4
};

// Kinds of resource named by an effect descriptor's AddResourceInfo.
enum AAX_EResourceType : int32_t
{
    AAX_eResourceType_None = 0,
    AAX_eResourceType_PageTableDir = 1,
    AAX_eResourceType_PageTable = 2
};

// Kinds of MIDI node of a component.
enum AAX_EMIDINodeType : int32_t
{
    AAX_eMIDINodeType_LocalInput = 0,
    AAX_eMIDINodeType_LocalOutput = 1,
    AAX_eMIDINodeType_Global = 2,
    AAX_eMIDINodeType_Transport = 3
};

// How a data input port delivers packets to the process procedure.
enum AAX_EDataInPortType : int32_t
{
    AAX_eDataInPortType_Buffered = 0,
    AAX_eDataInPortType_Unbuffered = 1,
    AAX_eDataInPortType_Incremental = 2
};

// Meter kinds and orientations (values of the meter properties).
enum AAX_EMeterType : int32_t
{
    AAX_eMeterType_Input = 0,
    AAX_eMeterType_Output = 1,
    AAX_eMeterType_CLGain = 2,
    AAX_eMeterType_EGGain = 3,
    AAX_eMeterType_Analysis = 4,
    AAX_eMeterType_Other = 5
};

enum AAX_EMeterOrientation : int32_t
{
    AAX_eMeterOrientation_Default = 0,
    AAX_eMeterOrientation_TopRight = 1,
    AAX_eMeterOrientation_Center = 2
};

// ---------------------------------------------------------------------------
// Parameters: kind of control and the orientation the host draws it in.

enum AAX_EParameterType : int32_t
{
    AAX_eParameterType_Discrete = 0,
    AAX_eParameterType_Continuous = 1
};

// Orientation flags; a parameter's orientation is any combination of them,
// stored for the host without interpretation.
enum AAX_EParameterOrientationBits : int32_t
{
    AAX_eParameterOrientation_Default = 0,
    AAX_eParameterOrientation_BottomMinTopMax = 0,
    AAX_eParameterOrientation_TopMinBottomMax = 1,
    AAX_eParameterOrientation_LeftMinRightMax = 0,
    AAX_eParameterOrientation_RightMinLeftMax = 2,
    AAX_eParameterOrientation_RotarySingleDotMode = 0,
    AAX_eParameterOrientation_RotaryBoostCutMode = 4,
    AAX_eParameterOrientation_RotaryWrapMode = 8,
    AAX_eParameterOrientation_RotaryLeftMinRightMax = 0,
    AAX_eParameterOrientation_RotaryRightMinLeftMax = 16
};
typedef int32_t AAX_EParameterOrientation;

// ---------------------------------------------------------------------------
// Transport: time-code and feet-and-frames rates as the host's transport
// reports them.

enum AAX_EFrameRate : int32_t
{
    AAX_eFrameRate_Undeclared = 0,
    AAX_eFrameRate_24Frame = 1,
    AAX_eFrameRate_25Frame = 2,
    AAX_eFrameRate_2997NonDrop = 3,
    AAX_eFrameRate_2997DropFrame = 4,
    AAX_eFrameRate_30NonDrop = 5,
    AAX_eFrameRate_30DropFrame = 6,
    AAX_eFrameRate_23976 = 7,
    AAX_eFrameRate_47952 = 8,
    AAX_eFrameRate_48Frame = 9,
    AAX_eFrameRate_50Frame = 10,
    AAX_eFrameRate_5994NonDrop = 11,
    AAX_eFrameRate_5994DropFrame = 12,
    AAX_eFrameRate_60NonDrop = 13,
    AAX_eFrameRate_60DropFrame = 14,
    AAX_eFrameRate_100Frame = 15,
    AAX_eFrameRate_11988NonDrop = 16,
    AAX_eFrameRate_11988DropFrame = 17,
    AAX_eFrameRate_120NonDrop = 18,
    AAX_eFrameRate_120DropFrame = 19
};

enum AAX_EFeetFramesRate : int32_t
{
    AAX_eFeetFramesRate_23976 = 0,
    AAX_eFeetFramesRate_24 = 1,
    AAX_eFeetFramesRate_25 = 2
};

// Encodings of file paths handed to the host.
enum AAX_ETextEncoding : int32_t
{
    AAX_eTextEncoding_Undefined = -1,
    AAX_eTextEncoding_UTF8 = 0
};

// Effect parameters: where a parameter value reported by the host comes from.
enum AAX_EUpdateSource : int32_t
{
    AAX_eUpdateSource_Unspecified = 0,
    AAX_eUpdateSource_Parameter = 1,
    AAX_eUpdateSource_Chunk = 2,
    AAX_eUpdateSource_Delay = 3
};

// Effect parameters: the notification through which the host switches an
// instance's preview; its data is a 32-bit integer, non-zero for on.
constexpr uint32_t AAX_eNotificationEvent_ASPreviewState = 0x41535076; // 'ASPv'

// ---------------------------------------------------------------------------
// The plug-in's view: the kind of native window the host's view container
// offers, the modifier keys it reports, the colours in which the host asks
// for a control to be highlighted, and the labels a host may ask for.

enum AAX_EViewContainer_Type : int32_t
{
    AAX_eViewContainer_Type_NULL = 0,
    AAX_eViewContainer_Type_NSView = 1,
    AAX_eViewContainer_Type_UIView = 2,
    AAX_eViewContainer_Type_HWND = 3
};

// Bits of the modifier mask.
enum AAX_EModifiers : int32_t
{
    AAX_eModifiers_None = 0,
    AAX_eModifiers_Shift = 1 << 0,
    AAX_eModifiers_Control = 1 << 1,
    AAX_eModifiers_Option = 1 << 2,
    AAX_eModifiers_Command = 1 << 3,
    AAX_eModifiers_SecondaryButton = 1 << 4,
    AAX_eModifiers_Alt = AAX_eModifiers_Option,
    AAX_eModifiers_WINKEY = AAX_eModifiers_Command
};

enum AAX_EHighlightColor : int32_t
{
    AAX_eHighlightColor_Red = 0,
    AAX_eHighlightColor_Blue = 1,
    AAX_eHighlightColor_Green = 2,
    AAX_eHighlightColor_Yellow = 3,
    AAX_eHighlightColor_Num = 4
};

enum AAX_EPlugInStrings : int32_t
{
    AAX_ePlugInStrings_Analysis = 0,
    AAX_ePlugInStrings_MonoMode = 1,
    AAX_ePlugInStrings_File = 2,
    AAX_ePlugInStrings_ClipIndicator = 3
};

// ---------------------------------------------------------------------------
// Further notifications that the host may send an instance's effect
// parameters (NotificationReceived), beside 'ASPv' above. Their data, where
// they have any: the processing state for AAX_eNotificationEvent_ASProcessingState,
// an AAX_IString for the track name, an AAX_TransportStateInfo_V1 for the
// transport state. None has a meaning for the library itself.
constexpr uint32_t AAX_eNotificationEvent_EnteringOfflineMode = 0x41584f6e;        // 'AXOn'
constexpr uint32_t AAX_eNotificationEvent_ExitingOfflineMode = 0x41584f66;         // 'AXOf'
constexpr uint32_t AAX_eNotificationEvent_ASProcessingState = 0x41535073;          // 'ASPs'
constexpr uint32_t AAX_eNotificationEvent_TrackNameChanged = 0x41585472;           // 'AXTr'
constexpr uint32_t AAX_eNotificationEvent_SideChainBeingConnected = 0x41585343;    // 'AXSC'
constexpr uint32_t AAX_eNotificationEvent_SideChainBeingDisconnected = 0x41585364; // 'AXSd'
constexpr uint32_t AAX_eNotificationEvent_TransportStateChanged = 0x41585453;      // 'AXTS'

// The state of an offline (AudioSuite) pass, sent with
// AAX_eNotificationEvent_ASProcessingState.
enum AAX_EProcessingState : int32_t
{
    AAX_eProcessingState_None = 0,
    AAX_eProcessingState_StartPass = 1,
    AAX_eProcessingState_StopPass = 2,
    AAX_eProcessingState_BeginPassGroup = 3,
    AAX_eProcessingState_EndPassGroup = 4
};

// Kinds of response curve a host may ask an instance for.
enum AAX_ECurveType : uint32_t
{
    AAX_eCurveType_None = 0,
    AAX_eCurveType_EQ = 0x41584551,       // 'AXEQ'
    AAX_eCurveType_Dynamics = 0x41584479, // 'AXDy'
    AAX_eCurveType_Reduction = 0x41585264 // 'AXRd'
};

// Block lengths of native processing, as powers of two: the largest block a
// host hands an instance is 1 << AAX_eAudioBufferLength_Max samples.
enum AAX_EAudioBufferLength : int32_t
{
    AAX_eAudioBufferLength_Undefined = -1,
    AAX_eAudioBufferLength_1 = 0,
    AAX_eAudioBufferLength_1024 = 10,
    AAX_eAudioBufferLength_Max = AAX_eAudioBufferLength_1024
};
