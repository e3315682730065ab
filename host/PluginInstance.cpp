/*
 * Runs one plug-in instance as a host does. The constructor takes the first native process
 * procedure, across all received effects and components, whose input and output stem formats both
 * carry the track's channel count. It then makes the effect-parameters object and builds the
 * algorithm context: one pointer per field index, aimed at the member audio pointer arrays, the
 * frame count, or heap blocks for data ports and private data. Setting a value or restoring a
 * chunk ends in answerRequests, which generates coefficients. generateCoefficients copies the
 * posted packets into the ports' pending buffers under mPacketMutex, and process() on the audio
 * thread copies them into the live port bytes before it calls the procedure.
 */
#include "PluginInstance.h"

#include "DescriptionHost.h"
#include "HostString.h"

#include "AAX_Errors.h"
#include "AAX_Enums.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace corvale::host
{

namespace
{
constexpr int32_t kInputStemFormat = AAX_eProperty_InputStemFormat;
constexpr int32_t kOutputStemFormat = AAX_eProperty_OutputStemFormat;

int32_t channelsOf(int32_t stemFormat)
{
    // The low 16 bits of the stem format are taken as its channel count, so a format whose low
    // half-word is 2 counts as two channels.
    return static_cast<int32_t>(static_cast<uint32_t>(stemFormat) & 0xFFFFu);
}

// The first native process procedure of a component whose input and output
// both have `channels` channels.
const ProcessProcRecord* nativeProcedure(const ComponentRecord& component, int32_t channels)
{
    for (const auto& proc : component.processProcs)
    {
        // The stem formats are read from the property record, so a procedure without one cannot be
        // matched and is skipped.
        if (proc.kind != "Native" || proc.procedure == nullptr || !proc.properties)
            continue;
        const auto& values = proc.properties->values;
        const auto in = values.find(kInputStemFormat);
        const auto out = values.find(kOutputStemFormat);
        // Both formats must be present; a procedure missing either is skipped rather than matched.
        if (in != values.end() && out != values.end() && channelsOf(in->second) == channels &&
            channelsOf(out->second) == channels)
            return &proc;
    }
    return nullptr;
}

size_t wordsFor(uint32_t bytes)
{
    // Rounds up to whole max_align_t words and never below one, so even a zero-byte field gets a
    // real pointer. With a 16-byte max_align_t, 20 bytes gives (20 + 15) / 16 = 2 words, and 0
    // bytes gives 1.
    return std::max<size_t>(1, (bytes + sizeof(std::max_align_t) - 1) / sizeof(std::max_align_t));
}
} // namespace

// The trailing () zero-fills both buffers; bytes is what the context points at, pending is where
// the main thread stages a packet.
PluginInstance::Block::Block(AAX_CFieldIndex fieldIndex, uint32_t byteCount)
    : index(fieldIndex), size(byteCount), bytes(new std::max_align_t[wordsFor(byteCount)]()),
      pending(new std::max_align_t[wordsFor(byteCount)]())
{
}

PluginInstance::PluginInstance(HostSession& session, int32_t channels, AAX_CSampleRate sampleRate)
    : mHost(session.host()), mChannels(channels), mSampleRate(sampleRate)
{
    // mInputs and mOutputs hold kMaxChannels pointers, so a larger count would overrun them in
    // process().
    if (channels < 1 || channels > kMaxChannels)
        throw std::runtime_error("the host runs mono and stereo tracks only");
    const ProcessProcRecord* procedure = nullptr;
    int32_t stemFormat = 0;
    // The loops run to the end, but the null test keeps the first match, whose component is copied
    // into mComponent.
    for (const auto& effect : descriptionHostOf(mHost).received.effects)
        for (const auto& component : effect.components)
            if (procedure == nullptr && (procedure = nativeProcedure(component, channels)) != nullptr)
            {
                mComponent = component;
                // at() cannot throw here, since nativeProcedure only answers procedures whose
                // properties hold the input stem format.
                stemFormat = procedure->properties->values.at(kInputStemFormat);
            }
    if (procedure == nullptr)
        throw std::runtime_error("the plug-in has no component for " + std::to_string(channels) + " channel" +
                                 (channels == 1 ? "" : "s"));
    mProcess = reinterpret_cast<ProcessProc>(const_cast<void*>(procedure->procedure));

    mObject = session.createObject(0);
    if (!mObject)
        throw std::runtime_error("the plug-in made no effect-parameters object");
    mEffect = std::make_unique<EffectInstance>(mHost, mObject.get());
    if (!*mEffect)
        throw std::runtime_error("the plug-in's object has no effect-parameters interface");
    auto& settings = mEffect->controller().settings();
    settings.sampleRate = sampleRate;
    settings.inputStemFormat = static_cast<AAX_EStemFormat>(stemFormat);
    settings.outputStemFormat = static_cast<AAX_EStemFormat>(stemFormat);

    // The context is sized by the highest field index plus one. Fields at 0, 1 and 4 give five
    // entries, and 2 and 3 stay null.
    AAX_CFieldIndex fieldCount = 0;
    for (const auto& field : mComponent.fields)
        fieldCount = std::max<AAX_CFieldIndex>(fieldCount, field.index + 1);
    mContext.assign(fieldCount, nullptr);
    for (const auto& field : mComponent.fields)
    {
        void*& slot = mContext[field.index];
        // The audio fields point at the member arrays, whose addresses never change; process()
        // fills the arrays per block.
        if (field.kind == "AudioIn")
            slot = mInputs.data();
        else if (field.kind == "AudioOut")
            slot = mOutputs.data();
        else if (field.kind == "AudioBufferLength")
            slot = &mFrames;
        else if (field.kind == "DataInPort")
            slot = mPorts.emplace_back(field.index, static_cast<uint32_t>(field.values.at(0))).bytes.get();
        else if (field.kind == "PrivateData")
            slot =
                mPrivateData.emplace_back(field.index, static_cast<uint32_t>(field.values.at(0))).bytes.get();
    }
}

PluginInstance::~PluginInstance()
{
    // The effect wrapper was made from the object's pointer, so it goes before the object is
    // released.
    mEffect.reset();
    mObject.Release();
}

AAX_Result PluginInstance::initialize()
{
    AAX_Result result = mEffect->initialize();
    // After the first failure the remaining blocks are not reset, and no coefficients are
    // generated.
    for (auto& block : mPrivateData)
        if (result == AAX_SUCCESS)
            result = (*mEffect)->ResetFieldData(block.index, block.bytes.get(), block.size);
    return result == AAX_SUCCESS ? generateCoefficients() : result;
}

std::vector<std::string> PluginInstance::parameterIDs() const
{
    // A failed count leaves zero and an empty list. An index whose id cannot be read is skipped,
    // so positions need not match indices.
    int32_t count = 0;
    (*mEffect)->GetNumberOfParameters(&count);
    std::vector<std::string> ids;
    for (int32_t i = 0; i < count; ++i)
    {
        HostString id;
        if ((*mEffect)->GetParameterIDFromIndex(i, &id) == AAX_SUCCESS)
            ids.push_back(id.text());
    }
    return ids;
}

ParameterInfo PluginInstance::parameter(const std::string& id) const
{
    ParameterInfo info;
    info.id = id;
    HostString name, text;
    (*mEffect)->GetParameterName(id.c_str(), &name);
    info.name = name.text();
    (*mEffect)->GetParameterDefaultNormalizedValue(id.c_str(), &info.defaultValue);
    (*mEffect)->GetParameterNumberOfSteps(id.c_str(), &info.steps);
    info.value = normalized(id);
    (*mEffect)->GetParameterStringFromValue(id.c_str(), info.value, &text, 32);
    info.valueText = text.text();
    return info;
}

std::string PluginInstance::findParameter(const std::string& idOrName) const
{
    const auto ids = parameterIDs();
    // An exact id wins over a name. Otherwise the first id in the plug-in's order whose name
    // matches is answered.
    for (const auto& id : ids)
        if (id == idOrName)
            return id;
    for (const auto& id : ids)
    {
        HostString name;
        if ((*mEffect)->GetParameterName(id.c_str(), &name) == AAX_SUCCESS && name.text() == idOrName)
            return id;
    }
    return {};
}

AAX_Result PluginInstance::setNormalized(const std::string& id, double value)
{
    const AAX_Result result = (*mEffect)->SetParameterNormalizedValue(id.c_str(), value);
    // Requests are answered even when the set failed, and that call's result is what is returned.
    answerRequests();
    return result;
}

AAX_Result PluginInstance::setFromText(const std::string& id, const std::string& text)
{
    double value = 0.0;
    const HostString hostText(text);
    const AAX_Result result = (*mEffect)->GetParameterValueFromString(id.c_str(), &value, hostText);
    // When the text cannot be converted, nothing is set and no requests are answered.
    return result == AAX_SUCCESS ? setNormalized(id, value) : result;
}

double PluginInstance::normalized(const std::string& id) const
{
    double value = 0.0;
    (*mEffect)->GetParameterNormalizedValue(id.c_str(), &value);
    return value;
}

std::string PluginInstance::bypassParameter() const
{
    HostString id;
    (*mEffect)->GetMasterBypassParameter(&id);
    return id.text();
}

void PluginInstance::answerRequests()
{
    mEffect->answerSetValueRequests();
    // The coefficient result is dropped; only the packets it posts matter here.
    generateCoefficients();
}

AAX_Result PluginInstance::beginGesture(const std::string& id)
{
    return (*mEffect)->UpdateParameterTouch(id.c_str(), 1);
}

AAX_Result PluginInstance::endGesture(const std::string& id)
{
    return (*mEffect)->UpdateParameterTouch(id.c_str(), 0);
}

std::vector<AAX_CTypeID> PluginInstance::chunkIDs() const
{
    int32_t count = 0;
    (*mEffect)->GetNumberOfChunks(&count);
    std::vector<AAX_CTypeID> ids;
    for (int32_t i = 0; i < count; ++i)
    {
        AAX_CTypeID id = 0;
        if ((*mEffect)->GetChunkIDFromIndex(i, &id) == AAX_SUCCESS)
            ids.push_back(id);
    }
    return ids;
}

std::vector<SavedChunk> PluginInstance::saveChunks() const
{
    std::vector<SavedChunk> chunks;
    for (const AAX_CTypeID id : chunkIDs())
        chunks.push_back(mEffect->saveChunk(id));
    return chunks;
}

AAX_Result PluginInstance::restoreChunk(const SavedChunk& chunk)
{
    const AAX_Result result = mEffect->restoreChunk(chunk.record()->fChunkID, chunk);
    // The adapter's own chunk asks for every parameter's value as it holds
    // it, which must not undo the values an earlier chunk asked for.
    answerRequests();
    return result;
}

AAX_Result PluginInstance::restoreChunks(const std::vector<SavedChunk>& chunks)
{
    AAX_Result result = AAX_SUCCESS;
    for (const auto& chunk : chunks)
        if (const AAX_Result restored = restoreChunk(chunk); result == AAX_SUCCESS)
            result = restored;
    return result;
}

AAX_Result PluginInstance::compareChunk(const SavedChunk& chunk, bool* equal) const
{
    AAX_CBoolean isEqual = 0;
    const AAX_Result result = (*mEffect)->CompareActiveChunk(chunk.record(), &isEqual);
    *equal = result == AAX_SUCCESS && isEqual != 0;
    return result;
}

AAX_Result PluginInstance::uninitialize()
{
    return mEffect->uninitialize();
}

AAX_Result PluginInstance::generateCoefficients()
{
    const AAX_Result result = (*mEffect)->GenerateCoefficients();
    // With no packets the mutex is never taken.
    const auto packets = mEffect->controller().takePostedPackets();
    if (packets.empty())
        return result;
    const std::lock_guard<std::mutex> lock(mPacketMutex);
    // Several packets for one port leave only the last in pending. A packet whose field matches no
    // port is dropped.
    for (const auto& packet : packets)
        for (auto& port : mPorts)
            if (port.index == packet.field)
            {
                // A port takes as many bytes as it holds; a short packet
                // leaves the rest zero.
                auto* pending = reinterpret_cast<unsigned char*>(port.pending.get());
                std::memset(pending, 0, port.size);
                std::memcpy(pending, packet.payload.data(),
                            std::min<size_t>(port.size, packet.payload.size()));
                port.hasPending = true;
            }
    return result;
}

void PluginInstance::deliverPackets() noexcept
{
    // The audio thread never waits. If the main thread holds the lock, pending packets stay for a
    // later block.
    std::unique_lock<std::mutex> lock(mPacketMutex, std::try_to_lock);
    if (!lock.owns_lock())
        return;
    for (auto& port : mPorts)
        if (port.hasPending)
        {
            // The whole port is copied, including the zero tail a short packet left.
            std::memcpy(port.bytes.get(), port.pending.get(), port.size);
            port.hasPending = false;
        }
}

void PluginInstance::process(const float* const* inputs, float* const* outputs, int32_t frames) noexcept
{
    deliverPackets();
    for (int32_t c = 0; c < mChannels; ++c)
    {
        // Only mChannels entries are set; the context's pointer arrays are non-const, hence the
        // cast.
        mInputs[c] = const_cast<float*>(inputs[c]);
        mOutputs[c] = outputs[c];
    }
    mFrames = frames;
    // The procedure takes a range of instance contexts; this passes a range of exactly one.
    void* const contexts[1] = {mContext.data()};
    mProcess(contexts, contexts + 1);
}

} // namespace corvale::host
