#pragma once
// One instance of a loaded plug-in as a host runs it: the effect-parameters
// object made through its registered creation procedure and initialised with
// the host's controller, the processing component that matches the track's
// channels, the algorithm context that the host builds from the component's
// fields (audio, block length, data ports, private data), and the native
// process procedure.
//
// Threads: everything but process() runs on the host's main thread;
// process() runs on its audio thread. Packets that the plug-in posts on the
// main thread reach the context's data ports before the next block.

#include "Description.h"
#include "EffectInstance.h"
#include "HostSession.h"

#include <array>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace corvale::host
{

// A parameter as the host lists it.
struct ParameterInfo
{
    std::string id;
    std::string name;
    double defaultValue = 0.0; // normalised
    int32_t steps = 0;
    double value = 0.0; // normalised
    std::string valueText;
};

class PluginInstance
{
public:
    static constexpr int32_t kMaxChannels = 2;

    // Makes the effect-parameters object and picks the component whose input
    // and output have `channels` channels. Throws std::runtime_error when the
    // plug-in has no such component or makes no object.
    PluginInstance(HostSession& session, int32_t channels, AAX_CSampleRate sampleRate);
    ~PluginInstance();
    PluginInstance(const PluginInstance&) = delete;
    PluginInstance& operator=(const PluginInstance&) = delete;

    // Initialises the object, then sets up the context: every private data
    // block is handed to ResetFieldData, and the first coefficient request is
    // made. Answers the first failure, or success.
    AAX_Result initialize();

    EffectInstance& effect() noexcept { return *mEffect; }
    const ComponentRecord& component() const noexcept { return mComponent; }
    int32_t channels() const noexcept { return mChannels; }
    AAX_CSampleRate sampleRate() const noexcept { return mSampleRate; }

    // --- Parameters (main thread) ---
    std::vector<std::string> parameterIDs() const;
    ParameterInfo parameter(const std::string& id) const;
    // The id of the parameter with this id or name, or empty.
    std::string findParameter(const std::string& idOrName) const;
    // As a host control does: SetParameterNormalizedValue, then the host
    // answers the plug-in's set-value requests. A coefficient request follows.
    AAX_Result setNormalized(const std::string& id, double value);
    // The text goes through the plug-in's own text-to-value conversion.
    AAX_Result setFromText(const std::string& id, const std::string& text);
    double normalized(const std::string& id) const;
    // The plug-in's master bypass parameter, or empty.
    std::string bypassParameter() const;
    // Answers whatever set-value requests the plug-in has posted (a gesture
    // from its editor, a restored chunk), then makes a coefficient request.
    void answerRequests();
    // A host control's gesture: the host tells the plug-in that the
    // parameter is touched, sets values, and tells it that it is released.
    AAX_Result beginGesture(const std::string& id);
    AAX_Result endGesture(const std::string& id);

    // --- State (main thread) ---
    std::vector<AAX_CTypeID> chunkIDs() const;
    // Every chunk the plug-in lists, saved in its order.
    std::vector<SavedChunk> saveChunks() const;
    // Restores one chunk (by the id in its record), then answers the
    // set-value requests it posted, also when it was refused: a host
    // services requests as they come, so that they are answered before the
    // next chunk is restored, whose own requests would otherwise undo them.
    AAX_Result restoreChunk(const SavedChunk& chunk);
    // Restores the chunks in order, each as restoreChunk does. Answers the
    // first failure, or success.
    AAX_Result restoreChunks(const std::vector<SavedChunk>& chunks);
    // CompareActiveChunk of one saved chunk; equal is false when it fails.
    AAX_Result compareChunk(const SavedChunk& chunk, bool* equal) const;

    // Uninitialises the effect-parameters object, as a host does before
    // releasing it (destruction does it too when it was not done).
    AAX_Result uninitialize();

    // --- Audio ---
    // Main thread: asks the plug-in for coefficients, which posts the packets
    // of changed parameters; they are delivered before the next block.
    AAX_Result generateCoefficients();
    // Audio thread: delivers pending packets into the data ports, then runs
    // the native process procedure once on this instance's context. frames
    // must be at least 1; inputs and outputs hold channels() pointers.
    void process(const float* const* inputs, float* const* outputs, int32_t frames) noexcept;

private:
    using ProcessProc = void (*)(void* const instancesBegin[], const void* instancesEnd);

    // A field's memory: a data port's value or a private data block. A port
    // also keeps the last posted packet until the audio thread takes it.
    struct Block
    {
        Block(AAX_CFieldIndex fieldIndex, uint32_t byteCount);
        AAX_CFieldIndex index;
        uint32_t size;
        std::unique_ptr<std::max_align_t[]> bytes;
        std::unique_ptr<std::max_align_t[]> pending;
        bool hasPending = false;
    };

    void deliverPackets() noexcept;

    Host& mHost;
    const int32_t mChannels;
    AAX_CSampleRate mSampleRate;
    ComponentRecord mComponent;
    ProcessProc mProcess = nullptr;
    ACFPtr<IACFUnknown> mObject;
    std::unique_ptr<EffectInstance> mEffect;

    // The algorithm context: one pointer per field.
    std::vector<void*> mContext;
    std::array<float*, kMaxChannels> mInputs{};
    std::array<float*, kMaxChannels> mOutputs{};
    int32_t mFrames = 0;
    std::vector<Block> mPorts;
    std::vector<Block> mPrivateData;

    // Guards the ports' pending packets; the audio thread only tries it, so
    // a packet posted while a block runs arrives with the next one.
    std::mutex mPacketMutex;
};

} // namespace corvale::host
