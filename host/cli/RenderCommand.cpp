/*
 * Runs the "render" command: it pushes a WAV file through a plug-in instance block by block and
 * writes the result to a new WAV file. Output paths are checked before anything is read. The
 * input's sample rate and any --load state file are checked before the plug-in is loaded. Settings
 * and the --bypass then go in, in command-line order, after the state is restored. Output and
 * state files are made as replacements before rendering. The instance's state is saved after
 * rendering, and both files are moved into place together at the end, followed by counts of
 * samples and bytes that were altered or left out.
 */
#include "RenderCommand.h"

#include "CommandOptions.h"
#include "ErrorReports.h"
#include "LoadedPlugin.h"
#include "ParameterTexts.h"
#include "OutputFiles.h"
#include "ShownPath.h"
#include "FourCharCode.h"
#include "StateFile.h"
#include "WavFile.h"

#include "AAX_Errors.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <optional>
#include <unistd.h>

namespace corvale::host
{

const char* const kRenderUsage = "render PLUGIN IN.wav OUT.wav [--set NAME=TEXT]... [--bypass] [--block N] "
                                 "[--load FILE] [--save FILE]";
// Continuation lines of each help text are indented to line up with the option column.
const std::vector<CommandOption> kRenderOptions = {
    kSetOption,
    {"bypass", nullptr,
     "turns the plug-in's master bypass on, in its place among the --set\n"
     "                    settings: of it and a --set of the master bypass, the later wins\n"},
    {"block", "N", "frames per processing block, 1 to 4096 (512)\n"},
    {"load", "FILE", "restores a state file that --save wrote, before the settings apply\n"},
    {"save", "FILE",
     "writes the instance's state to FILE after rendering (it may be\n"
     "                    the --load file)\n"},
};

namespace
{
// Matches the "(512)" default shown in the --block help.
constexpr int32_t kDefaultBlock = 512;
constexpr int32_t kMaxBlock = 4096;
// The sample rates an AAX host runs a plug-in at; the plug-in restricts
// them no further.
constexpr std::array<int32_t, 6> kSampleRates{44100, 48000, 88200, 96000, 176400, 192000};
// Files this long or longer show their progress on a terminal.
constexpr int32_t kProgressSeconds = 10;
// Larger than any state file of at most kMaxStateChunks chunks.
constexpr uint64_t kMaxStateFileBytes = uint64_t{kMaxStateChunks} * (kMaxStateChunkData + 64) + 12;

// Holds the command line once parsed; settings keep their command-line order.
struct Arguments
{
    std::string plugin, input, output, load, save;
    std::vector<Setting> settings;
    // With --bypass: how many settings come before its last one, which
    // applies there, so that of it and a setting of the master bypass the
    // later one wins.
    std::optional<size_t> bypassAfter;
    int32_t block = kDefaultBlock;
};

int32_t parseBlock(const std::string& text)
{
    size_t used = 0;
    long value = 0;
    try
    {
        // std::stol skips leading spaces and counts them in `used`. A trailing "k" in "64k" leaves
        // used at 2 of 3, and the value is refused.
        value = std::stol(text, &used);
    }
    catch (const std::exception&)
    {
        // Empty or non-numeric text and overflow land here; used of 0 never equals a non-empty
        // size, and an empty text fails the range test.
        used = 0;
    }
    if (used != text.size() || value < 1 || value > kMaxBlock)
        throw UsageError("--block needs a number of frames from 1 to " + std::to_string(kMaxBlock) +
                         ", not \"" + text + "\"");
    return static_cast<int32_t>(value);
}

Arguments parse(const std::vector<std::string>& args)
{
    const ParsedCommandLine line = parseCommandLine(kRenderOptions, args, 3, kRenderUsage);
    Arguments parsed;
    // Options arrive in command-line order, which bypassAfter relies on.
    for (const auto& [name, value] : line.options)
    {
        if (name == kSetOption.name)
            parsed.settings.push_back(splitSetting(value));
        else if (name == "bypass")
            parsed.bypassAfter = parsed.settings.size();
        else if (name == "block")
            parsed.block = parseBlock(value);
        else if (value.empty()) // --load or --save
            throw UsageError("--" + name + " needs a file name");
        else
            (name == "load" ? parsed.load : parsed.save) = value;
    }
    parsed.plugin = line.positional[0];
    parsed.input = line.positional[1];
    parsed.output = line.positional[2];
    return parsed;
}

StateFile readStateFile(const std::string& path)
{
    // Opening at the end lets tellg give the size without a second stat.
    std::ifstream file(path, std::ios::binary | std::ios::ate);
    if (!file)
        throw std::runtime_error(shownPath(path) + ": " + std::strerror(errno));
    // Refuses directories and other non-files before their size is trusted.
    if (std::error_code ignored; !std::filesystem::is_regular_file(path, ignored))
        throw std::runtime_error(shownPath(path) + ": not a state file (not a regular file)");
    const std::streamoff size = file.tellg();
    // The size is capped before the buffer is allocated, so a huge file is refused without reading
    // it.
    if (size < 0 || static_cast<uint64_t>(size) > kMaxStateFileBytes)
        throw std::runtime_error(shownPath(path) + ": not a state file (" + std::to_string(size) +
                                 " bytes is too large)");
    std::vector<uint8_t> bytes(static_cast<size_t>(size));
    file.seekg(0);
    if (!file.read(reinterpret_cast<char*>(bytes.data()), size))
        throw std::runtime_error(shownPath(path) + ": cannot read it");
    std::string error;
    auto state = parseStateFile(bytes.data(), bytes.size(), error);
    if (!state)
        throw std::runtime_error(shownPath(path) + ": " + error);
    return *state;
}

void restoreState(PluginInstance& instance, const StateFile& state, const std::string& path)
{
    for (const auto& chunk : state.chunks)
    {
        // Each chunk becomes a record: header fields first, then the data copied right after
        // AAX_SPlugInChunkHeaderSize bytes.
        SavedChunk saved(chunk.data.size());
        auto* record = saved.record();
        record->fSize = static_cast<int32_t>(chunk.data.size());
        record->fVersion = chunk.version;
        record->fChunkID = chunk.id;
        std::copy(chunk.name.begin(), chunk.name.end(), record->fName);
        std::copy(chunk.data.begin(), chunk.data.end(),
                  reinterpret_cast<unsigned char*>(record) + AAX_SPlugInChunkHeaderSize);
        // Stops at the first chunk the plug-in refuses; chunks restored before it stay in effect.
        if (const AAX_Result result = instance.restoreChunk(saved); result != AAX_SUCCESS)
            throw std::runtime_error(shownPath(path) + ": the plug-in refused chunk " +
                                     fourCharCodeText(chunk.id) + " (error " + std::to_string(result) + ")");
    }
}

StateFile saveState(PluginInstance& instance)
{
    StateFile state;
    // One chunk per id, in the order chunkIDs gives them.
    for (const AAX_CTypeID id : instance.chunkIDs())
    {
        const SavedChunk saved = instance.effect().saveChunk(id);
        if (saved.result != AAX_SUCCESS)
            throw std::runtime_error("the plug-in did not give chunk " + fourCharCodeText(id) + " (error " +
                                     std::to_string(saved.result) + ")");
        StateChunk chunk;
        chunk.id = id;
        chunk.version = saved.record()->fVersion;
        const auto* name = saved.record()->fName;
        // The name ends at the first NUL, or at kMaxStateChunkName bytes when there is none.
        chunk.name.assign(reinterpret_cast<const char*>(name),
                          std::find(name, name + kMaxStateChunkName, '\0') - name);
        const auto data = saved.data();
        chunk.data.assign(data.begin(), data.end());
        // Keeps every chunk within kMaxStateChunkData, the bound that kMaxStateFileBytes is built
        // from.
        if (chunk.data.size() > kMaxStateChunkData)
            throw std::runtime_error("chunk " + fourCharCodeText(id) + " is too large for a state file");
        state.chunks.push_back(std::move(chunk));
    }
    return state;
}

// Shows a percentage on standard error only when that is a terminal and the input lasts at least
// kProgressSeconds; at 48000 Hz that is 480000 frames or more.
class Progress
{
public:
    // `input` as a message shows it.
    Progress(const std::string& input, const WavInfo& info)
        : mInput(input), mTotal(info.frames),
          mShown(isatty(STDERR_FILENO) == 1 && info.frames >= int64_t{kProgressSeconds} * info.sampleRate)
    {
    }
    ~Progress()
    {
        // A mPercent of -1 means nothing was printed; otherwise "\r\033[K" erases the progress
        // line.
        if (mShown && mPercent >= 0)
            std::fprintf(stderr, "\r\033[K");
    }
    Progress(const Progress&) = delete;
    Progress& operator=(const Progress&) = delete;

    void update(int64_t done)
    {
        if (!mShown || mTotal <= 0)
            return;
        // Integer percent: 1234 of 5000 frames prints 24. Printing happens only when that number
        // changes.
        const int percent = static_cast<int>(done * 100 / mTotal);
        if (percent == mPercent)
            return;
        mPercent = percent;
        std::fprintf(stderr, "\rrendering %s: %3d%%", mInput.c_str(), percent);
        std::fflush(stderr);
    }

private:
    std::string mInput; // as a message shows it
    int64_t mTotal;
    bool mShown;
    int mPercent = -1;
};

// "corvale-host render: COUNT WHAT" on standard error, with `one` or `many`
// as WHAT, unless the count is 0.
void sayCount(int64_t count, const std::string& one, const std::string& many)
{
    // A count of 0 prints nothing; 1 takes the singular text.
    if (count > 0)
        std::fprintf(stderr, "corvale-host render: %lld %s\n", static_cast<long long>(count),
                     (count == 1 ? one : many).c_str());
}

// The places of the output and the --save file, as checkOutputPath found
// them.
struct OutputPlaces
{
    OutputPlace output;
    std::optional<OutputPlace> save;
};

// Refuses, before anything is read, outputs that would replace a file the
// command reads or the other output, or that cannot be files. --load and
// --save may name one file: it is read first and written at the end. The
// input "-" is standard input, whichever file it reads.
OutputPlaces checkPaths(const Arguments& parsed)
{
    refuseStandardOutput("the output", parsed.output);
    if (!parsed.save.empty())
        refuseStandardOutput("--save", parsed.save);
    // Both outputs are found before the same-file checks below, which compare against these
    // places.
    OutputPlaces places{checkOutputPath(parsed.output), std::nullopt};
    if (!parsed.save.empty())
        places.save.emplace(checkOutputPath(parsed.save));
    const auto refuseInput = [&parsed](const std::string& role, const OutputPlace& output)
    {
        // For input "-", standard input is checked against the output instead of a path.
        if (parsed.input == kStandardStream)
            refuseStandardInput(role, output);
        else
            refuseSameFile(role, output, "the input", parsed.input);
    };
    const OutputPlace& output = places.output;
    refuseInput("the output", output);
    refuseSameFile("the output", output, "the plug-in library", parsed.plugin);
    if (!parsed.load.empty())
        refuseSameFile("the output", output, "the --load file", parsed.load);
    // Without --save only the output checks apply.
    if (!places.save)
        return places;
    refuseInput("the --save file", *places.save);
    refuseSameFile("the --save file", *places.save, "the output", output);
    refuseSameFile("the --save file", *places.save, "the plug-in library", parsed.plugin);
    return places;
}

int render(const std::vector<std::string>& args)
{
    const Arguments parsed = parse(args);
    OutputPlaces places = checkPaths(parsed);

    WavReader input(parsed.input);
    const std::string shownInput = shownPath(parsed.input);
    const WavInfo& info = input.info();
    // The rate is checked before the plug-in is loaded, so an unsupported file fails early.
    if (std::find(kSampleRates.begin(), kSampleRates.end(), info.sampleRate) == kSampleRates.end())
        throw std::runtime_error(shownInput + ": " + std::to_string(info.sampleRate) +
                                 " Hz is not a sample rate the plug-in runs at (44100, 48000, 88200, 96000, "
                                 "176400 or 192000 Hz)");
    // A bad state file is likewise reported before the plug-in is loaded.
    const std::optional<StateFile> loaded =
        parsed.load.empty() ? std::nullopt : std::optional<StateFile>(readStateFile(parsed.load));

    LoadedPlugin plugin(parsed.plugin);
    auto instance = plugin.makeInstance(info.channels, info.sampleRate);
    // State is restored first so that --set values override what it holds.
    if (loaded)
        restoreState(*instance, *loaded, parsed.load);
    // Applies the settings in [first, end), copied into a vector for applySettings.
    const auto applyFrom = [&](size_t first, size_t end)
    {
        const auto begin = parsed.settings.begin();
        applySettings(instance->effect(),
                      {begin + static_cast<std::ptrdiff_t>(first), begin + static_cast<std::ptrdiff_t>(end)},
                      [&instance](const std::string& id, double value)
                      { return instance->setNormalized(id, value); });
    };
    // Without --bypass every setting runs in the first call and the second gets an empty range.
    const size_t bypassAt = parsed.bypassAfter.value_or(parsed.settings.size());
    applyFrom(0, bypassAt);
    if (parsed.bypassAfter)
    {
        const std::string bypass = instance->bypassParameter();
        // Bypass is set to normalised 1.0; both an empty id and a refused set are reported as
        // having no master bypass.
        if (bypass.empty() || instance->setNormalized(bypass, 1.0) != AAX_SUCCESS)
            throw std::runtime_error("the plug-in has no master bypass");
    }
    applyFrom(bypassAt, parsed.settings.size());

    // Both files are made before rendering, so that a place they cannot go
    // is found at once.
    ReplacementFile outputFile(std::move(places.output));
    std::optional<ReplacementFile> stateFile;
    if (places.save)
        stateFile.emplace(std::move(*places.save));
    // The writer closes its own descriptor; the file's stays open to be
    // flushed to disk before the move.
    const int writerFd = fcntl(outputFile.fd(), F_DUPFD_CLOEXEC, 0);
    if (writerFd < 0)
        throw std::runtime_error("cannot write " + shownPath(parsed.output) + ": " + std::strerror(errno));
    WavWriter output(writerFd, parsed.output, info);

    // One buffer per channel, each parsed.block frames long; the pointer arrays are filled only
    // for the file's channels.
    std::vector<std::vector<float>> in(info.channels, std::vector<float>(parsed.block));
    std::vector<std::vector<float>> out(info.channels, std::vector<float>(parsed.block));
    std::array<float*, PluginInstance::kMaxChannels> inPointers{}, outPointers{};
    for (int32_t c = 0; c < info.channels; ++c)
    {
        inPointers[c] = in[c].data();
        outPointers[c] = out[c].data();
    }
    Progress progress(shownInput, info);
    int64_t done = 0;
    while (true)
    {
        // A read shorter than the block marks the end of input, as does 0, so the loop stops after
        // it.
        const int32_t frames = input.read(inPointers.data(), parsed.block);
        if (frames == 0)
            break;
        instance->process(inPointers.data(), outPointers.data(), frames);
        output.write(outPointers.data(), frames);
        progress.update(done += frames);
        if (frames < parsed.block)
            break;
    }
    // Closing first lets checkWrittenWav inspect the finished file through the descriptor that
    // stayed open.
    output.close();
    checkWrittenWav(outputFile.fd(), parsed.output);
    // This throws before moveIntoPlace, so neither result is moved into place by this call.
    if (done != info.frames)
        throw std::runtime_error(shownInput + ": " + std::to_string(done) + " of " +
                                 std::to_string(info.frames) + " frames could be read");

    // Saved after rendering, so the state reflects the instance as processing left it.
    if (stateFile)
        stateFile->writeAll(serializeStateFile(saveState(*instance)));
    // The instance is released before the results are moved into place.
    instance.reset();

    std::vector<ReplacementFile*> results{&outputFile};
    if (stateFile)
        results.push_back(&*stateFile);
    // Output and state file are moved together in one call.
    moveIntoPlace(results);
    for (const ReplacementFile* result : results)
        for (const std::string& line : result->attributesNotCarried())
            std::fprintf(stderr, "corvale-host render: %s\n", line.c_str());
    // Each count below is reported only when it is above 0.
    const std::string range = std::string(" clipped to the range of ") + wavSampleFormatText(info.format);
    sayCount(output.clippedSamples(), "sample" + range, "samples" + range);
    sayCount(output.nonFiniteSamples(), "sample of the output was NaN or infinite and was written as 0",
             "samples of the output were NaN or infinite and were written as 0");
    sayCount(input.nonFiniteSamples(), "sample of the input was NaN or infinite",
             "samples of the input were NaN or infinite");
    sayCount(input.beyondFloatSamples(),
             "sample of the input was beyond the 32-bit float range and was read as infinite",
             "samples of the input were beyond the 32-bit float range and were read as infinite");
    sayCount(input.partialFrameBytes(),
             "byte at the end of the input's data chunk (part of a frame) was left out",
             "bytes at the end of the input's data chunk (part of a frame) were left out");
    sayCount(static_cast<int64_t>(input.formatBytesLeftOut()),
             "byte at the end of the input's fmt chunk, past the format it gives, was left out",
             "bytes at the end of the input's fmt chunk, past the format it gives, were left out");
    // Written by hand because verb and noun both change with the count: one byte "is … was", more
    // "are … were".
    if (const uint64_t stray = input.strayBytes(); stray > 0)
        std::fprintf(stderr,
                     "corvale-host render: the last %llu %s of %s, after its audio, %s no whole chunk and %s "
                     "left out\n",
                     static_cast<unsigned long long>(stray), stray == 1 ? "byte" : "bytes",
                     shownInput.c_str(), stray == 1 ? "is" : "are", stray == 1 ? "was" : "were");
    return 0;
}
} // namespace

int runRenderCommand(const std::vector<std::string>& args)
{
    // Wraps render so that its errors are reported under the name "render".
    return runReportingErrors("render", render, args);
}

} // namespace corvale::host
