#include "WavFile.h"

#include "OutputFiles.h"

#include <sndfile.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <map>
#include <optional>
#include <stdexcept>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace corvale::host
{

namespace
{
constexpr int32_t kMaxChannels = 2;
constexpr int32_t kScratchFrames = 4096;
// A data chunk's size when the writer did not know it.
constexpr uint32_t kUnknownDataSize = 0xFFFFFFFFu;
// The largest size a WAV file's 32-bit size fields hold: that of the data
// chunk, and that of the RIFF chunk (the file after its first 8 bytes).
constexpr uint64_t kMaxChunkSize = 0xFFFFFFFFu;
// The most bytes a WAV file holds: its RIFF size and the 8 bytes before it.
constexpr uint64_t kMaxFileBytes = kMaxChunkSize + 8;

struct Encoding
{
    WavSampleFormat format;
    int subtype;   // libsndfile's
    int32_t bits;  // of a PCM sample; 0 for floats
    int32_t bytes; // of a sample in the file
    const char* text;
};

// In the order of WavSampleFormat.
constexpr Encoding kEncodings[] = {
    {WavSampleFormat::Pcm8, SF_FORMAT_PCM_U8, 8, 1, "8-bit PCM"},
    {WavSampleFormat::Pcm16, SF_FORMAT_PCM_16, 16, 2, "16-bit PCM"},
    {WavSampleFormat::Pcm24, SF_FORMAT_PCM_24, 24, 3, "24-bit PCM"},
    {WavSampleFormat::Pcm32, SF_FORMAT_PCM_32, 32, 4, "32-bit PCM"},
    {WavSampleFormat::Float32, SF_FORMAT_FLOAT, 0, 4, "32-bit float"},
    {WavSampleFormat::Float64, SF_FORMAT_DOUBLE, 0, 8, "64-bit float"},
};

static_assert(
    []
    {
        for (size_t i = 0; i < std::size(kEncodings); ++i)
            if (static_cast<size_t>(kEncodings[i].format) != i)
                return false;
        return true;
    }(),
    "kEncodings is in the order of WavSampleFormat");

const Encoding& encodingOf(WavSampleFormat format) noexcept
{
    return kEncodings[static_cast<size_t>(format)];
}

bool isFloat(WavSampleFormat format) noexcept
{
    return encodingOf(format).bits == 0;
}

// Bits below a PCM sample in the 32-bit integers libsndfile reads and writes.
int32_t shiftOf(WavSampleFormat format) noexcept
{
    return isFloat(format) ? 0 : 32 - encodingOf(format).bits;
}

// libsndfile's name of a format or encoding ("U-Law", "IMA ADPCM").
std::string formatName(int format)
{
    SF_FORMAT_INFO info{};
    info.format = format;
    if (sf_command(nullptr, SFC_GET_FORMAT_INFO, &info, sizeof info) != 0 || info.name == nullptr)
        return "this encoding";
    return info.name;
}

// A 32-bit size field in the file's byte order.
uint32_t size32(const unsigned char* p, bool bigEndian) noexcept
{
    if (bigEndian)
        return static_cast<uint32_t>(p[0]) << 24 | static_cast<uint32_t>(p[1]) << 16 |
               static_cast<uint32_t>(p[2]) << 8 | static_cast<uint32_t>(p[3]);
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
           static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}

// Appends a 32-bit size field in the file's byte order.
void appendSize32(std::string& bytes, uint64_t value, bool bigEndian)
{
    for (int i = 0; i < 4; ++i)
        bytes += static_cast<char>(value >> 8 * (bigEndian ? 3 - i : i) & 0xFF);
}

// Reads up to `size` bytes at `at`, again where a read was interrupted or
// short; answers the number read, fewer at the end of the file or on an
// error, whose number is then in `error` when given.
size_t readFully(int fd, void* to, size_t size, uint64_t at, int* error = nullptr) noexcept
{
    size_t done = 0;
    while (done < size)
    {
        const ssize_t got =
            pread(fd, static_cast<char*>(to) + done, size - done, static_cast<off_t>(at + done));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0 && error != nullptr)
            *error = errno;
        if (got <= 0)
            break;
        done += static_cast<size_t>(got);
    }
    return done;
}

// The text tags libsndfile has string ids for, with their INFO ids, in the
// order of the ids. It has none for the other INFO ids, and a WAV file has
// no place for its licence (SF_STR_LICENSE).
struct TagKind
{
    int kind;
    char id[5];
    const char* name;
};

constexpr TagKind kTagKinds[] = {
    {SF_STR_TITLE, "INAM", "title"},       {SF_STR_COPYRIGHT, "ICOP", "copyright"},
    {SF_STR_SOFTWARE, "ISFT", "software"}, {SF_STR_ARTIST, "IART", "artist"},
    {SF_STR_COMMENT, "ICMT", "comment"},   {SF_STR_DATE, "ICRD", "date"},
    {SF_STR_ALBUM, "IPRD", "album"},       {SF_STR_TRACKNUMBER, "ITRK", "track number"},
    {SF_STR_GENRE, "IGNR", "genre"},
};

// libsndfile reads no INFO text of this many characters or more (with its
// zero byte, an entry of more than 2046 bytes), nor any text after it.
constexpr size_t kLongTagCharacters = 2046;

const TagKind* tagKindOf(int kind) noexcept
{
    const auto* found = std::find_if(std::begin(kTagKinds), std::end(kTagKinds),
                                     [&](const TagKind& each) { return each.kind == kind; });
    return found == std::end(kTagKinds) ? nullptr : found;
}

const TagKind* tagKindOfId(const unsigned char* id) noexcept
{
    const auto* found = std::find_if(std::begin(kTagKinds), std::end(kTagKinds),
                                     [&](const TagKind& each) { return std::memcmp(each.id, id, 4) == 0; });
    return found == std::end(kTagKinds) ? nullptr : found;
}

// A chunk id: four printable characters.
bool isChunkId(const unsigned char* id) noexcept
{
    return std::all_of(id, id + 4, [](unsigned char c) { return c >= 0x20 && c <= 0x7E; });
}

// Where the chunk after one whose body of `size` bytes starts at `body`
// begins, before `end`: after its pad byte when the size is odd, or right
// after the body where a writer left the pad byte out (a chunk id follows
// at once, and none after the pad byte); `padMissing` says which.
uint64_t nextChunkAt(int fd, uint64_t body, uint32_t size, uint64_t end, bool& padMissing) noexcept
{
    const uint64_t after = body + size;
    padMissing = false;
    if ((size & 1) == 0)
        return after;
    unsigned char id[4];
    if (after + 1 + 8 <= end && readFully(fd, id, 4, after + 1) == 4 && isChunkId(id))
        return after + 1;
    if (after + 8 <= end && readFully(fd, id, 4, after) == 4 && isChunkId(id))
    {
        padMissing = true;
        return after;
    }
    return after + 1;
}

// Whether what lies from `at` to `end` is chunks, each with an id and a
// size within `end`, rather than audio: what follows a data chunk left at
// size 0. Silence and audio are no chunk ids.
bool chunksFollow(int fd, uint64_t at, uint64_t end, bool bigEndian) noexcept
{
    bool any = false;
    unsigned char header[8];
    while (at + 8 <= end)
    {
        if (readFully(fd, header, sizeof header, at) != sizeof header || !isChunkId(header))
            return false;
        const uint32_t size = size32(header + 4, bigEndian);
        if (size > end - at - 8)
            return false;
        bool padMissing = false;
        at = nextChunkAt(fd, at + 8, size, end, padMissing);
        any = true;
    }
    return any || at >= end;
}

// The texts of a LIST chunk's INFO entries between `body` and `end` that
// libsndfile has string ids for, each up to its first zero byte; a later
// entry of a kind replaces an earlier one, as libsndfile has it.
void readInfoTags(int fd, uint64_t body, uint64_t end, bool bigEndian, std::map<int, std::string>& tags)
{
    unsigned char header[8];
    if (body + 4 > end || readFully(fd, header, 4, body) != 4 || std::memcmp(header, "INFO", 4) != 0)
        return;
    uint64_t at = body + 4;
    while (at + 8 <= end && readFully(fd, header, sizeof header, at) == sizeof header)
    {
        const uint32_t size = size32(header + 4, bigEndian);
        const uint64_t textAt = at + 8;
        if (const TagKind* kind = tagKindOfId(header))
        {
            std::string text(static_cast<size_t>(std::min<uint64_t>(size, end - textAt)), '\0');
            text.resize(readFully(fd, text.data(), text.size(), textAt));
            if (const size_t zero = text.find('\0'); zero != std::string::npos)
                text.resize(zero);
            tags[kind->kind] = std::move(text);
        }
        bool padMissing = false;
        at = nextChunkAt(fd, textAt, size, end, padMissing);
    }
}

// A regular WAV file's chunks as the reader finds them itself.
struct Layout
{
    bool wav = false; // starts as a RIFF or RIFX WAVE file
    bool bigEndian = false;
    uint64_t fileSize = 0;
    bool hasData = false;
    uint64_t dataAt = 0;    // the data chunk's header
    uint32_t dataSize = 0;  // as the chunk says
    bool dataToEnd = false; // its audio reaches to the end of the file
    bool hasFormat = false;
    bool formatAfterData = false;
    std::optional<uint32_t> sampleRate; // as the fmt chunk says
    std::string unpaddedId;             // of the first chunk before the data without its pad byte
    uint32_t unpaddedSize = 0;
    std::map<int, std::string> tags; // by libsndfile's string id
};

// Walks a regular file's chunks. A data chunk's size that says "unknown"
// (0xFFFFFFFF), or 0 when audio rather than chunks follows it, makes its
// audio reach to the end of the file.
Layout scanLayout(int fd, uint64_t fileSize)
{
    Layout layout;
    layout.fileSize = fileSize;
    unsigned char header[12];
    if (readFully(fd, header, sizeof header, 0) != sizeof header || std::memcmp(header + 8, "WAVE", 4) != 0)
        return layout;
    layout.bigEndian = std::memcmp(header, "RIFX", 4) == 0;
    layout.wav = layout.bigEndian || std::memcmp(header, "RIFF", 4) == 0;
    if (!layout.wav)
        return layout;
    uint64_t at = 12; // after "RIFF", its size and "WAVE"
    while (at + 8 <= fileSize && readFully(fd, header, 8, at) == 8)
    {
        const uint32_t size = size32(header + 4, layout.bigEndian);
        const uint64_t body = at + 8;
        if (std::memcmp(header, "data", 4) == 0 && !layout.hasData)
        {
            layout.hasData = true;
            layout.dataAt = at;
            layout.dataSize = size;
            layout.dataToEnd = size == kUnknownDataSize ||
                               (size == 0 && !chunksFollow(fd, body, fileSize, layout.bigEndian));
            if (layout.dataToEnd)
                break;
        }
        else if (std::memcmp(header, "fmt ", 4) == 0 && !layout.hasFormat)
        {
            layout.hasFormat = true;
            layout.formatAfterData = layout.hasData;
            unsigned char rate[4];
            if (size >= 8 && readFully(fd, rate, sizeof rate, body + 4) == sizeof rate)
                layout.sampleRate = size32(rate, layout.bigEndian);
        }
        else if (std::memcmp(header, "LIST", 4) == 0)
            readInfoTags(fd, body, std::min<uint64_t>(body + size, fileSize), layout.bigEndian, layout.tags);
        bool padMissing = false;
        at = nextChunkAt(fd, body, size, fileSize, padMissing);
        if (padMissing && !layout.hasData && layout.unpaddedId.empty())
        {
            layout.unpaddedId.assign(reinterpret_cast<const char*>(header), 4);
            layout.unpaddedSize = size;
        }
    }
    return layout;
}

// A stream (a pipe, a terminal) copied whole into an unnamed temporary file
// (in $TMPDIR, else /tmp), so that it is read as a regular file is: its
// chunks walked, its tags read and its sizes checked. It is closed; throws
// std::runtime_error, naming the input, when it cannot be kept, and when it
// holds more than any WAV file can, before it has all been read. A stream
// that does not begin as a WAV file is kept only that far, for libsndfile
// to refuse.
int spooled(int stream, const std::string& path)
{
    const auto beginsAsWav = [](const char* bytes)
    {
        return (std::memcmp(bytes, "RIFF", 4) == 0 || std::memcmp(bytes, "RIFX", 4) == 0) &&
               std::memcmp(bytes + 8, "WAVE", 4) == 0;
    };
    char start[12];
    bool checked = false;
    const char* folder = std::getenv("TMPDIR");
    if (folder == nullptr || *folder == '\0')
        folder = "/tmp";
    const int fd = ::open(folder, O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    int error = fd < 0 ? errno : 0;
    std::array<char, 1 << 16> buffer;
    uint64_t kept = 0;
    while (error == 0)
    {
        const ssize_t got = ::read(stream, buffer.data(), buffer.size());
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
        {
            error = got < 0 ? errno : 0;
            break;
        }
        const uint64_t before = kept;
        kept += static_cast<uint64_t>(got);
        if (kept > kMaxFileBytes)
            break;
        error = writeFully(fd, buffer.data(), static_cast<size_t>(got));
        if (!checked && before < sizeof start)
        {
            const size_t copied = std::min(sizeof start - before, static_cast<size_t>(got));
            std::memcpy(start + before, buffer.data(), copied);
            checked = before + copied == sizeof start;
            if (checked && !beginsAsWav(start))
                break;
        }
    }
    ::close(stream);
    if (error == 0 && kept <= kMaxFileBytes)
        return fd;
    if (fd >= 0)
        ::close(fd);
    if (error != 0)
        throw std::runtime_error(path + ": cannot keep what it streams for reading (in " + folder +
                                 "): " + std::strerror(error));
    throw std::runtime_error(path + ": too large for a WAV file: it streams more than the " +
                             std::to_string(kMaxFileBytes) + " bytes a WAV file can hold");
}

// Why libsndfile could not read a file whose chunks are as found, or
// nothing when they do not say.
std::string unreadableReason(const Layout& layout)
{
    if (!layout.wav)
        return {};
    if (layout.formatAfterData)
        return "its fmt chunk comes after its data chunk (a WAV file gives its format before its audio)";
    if (!layout.unpaddedId.empty())
        return "its '" + layout.unpaddedId + "' chunk of " + std::to_string(layout.unpaddedSize) +
               " bytes has no pad byte after it (a chunk of odd size is followed by one), so the chunks "
               "after it are out of place";
    if (layout.hasFormat && layout.sampleRate == 0u)
        return "its fmt chunk gives a sample rate of 0 Hz";
    return {};
}

// libsndfile reads as much of a cut-short data chunk as there is and says
// nothing; the chunk's declared size is checked against the file here. A
// data chunk whose audio reaches to the end of the file is read to there by
// libsndfile, but no further than a data chunk can hold: a file whose audio
// runs past that is refused rather than cut.
void checkDataChunk(const Layout& layout, const std::string& path)
{
    if (!layout.hasData)
        return;
    const uint64_t held = layout.fileSize - layout.dataAt - 8;
    if (!layout.dataToEnd && layout.dataSize > held)
        throw std::runtime_error(path + ": truncated WAV file: its data chunk claims " +
                                 std::to_string(layout.dataSize) + " bytes, the file holds " +
                                 std::to_string(held));
    if (layout.dataToEnd && held > kMaxChunkSize)
        throw std::runtime_error(path + ": too large for a WAV file: its data chunk " +
                                 (layout.dataSize == 0 ? "left at size 0" : "of unknown size") + " runs " +
                                 std::to_string(held) + " bytes to the end of the file, more than the " +
                                 std::to_string(kMaxChunkSize) + " bytes a data chunk can hold");
}

void closeFile(SNDFILE*& file) noexcept
{
    if (file != nullptr)
        sf_close(file);
    file = nullptr;
}

void closeDescriptor(int& fd) noexcept
{
    if (fd >= 0)
        ::close(fd);
    fd = -1;
}

// The tags as a LIST chunk of INFO entries, none when there are no tags.
// The texts libsndfile does not read go last, so that it keeps the others.
std::string infoChunk(const std::vector<WavTag>& tags, bool bigEndian, const std::string& path)
{
    if (tags.empty())
        return {};
    std::vector<std::pair<const TagKind*, const WavTag*>> order;
    for (const auto& tag : tags)
    {
        const TagKind* kind = tagKindOf(tag.kind);
        if (kind == nullptr)
            throw std::runtime_error("cannot write " + path +
                                     ": a WAV file has no place for its tag of kind " +
                                     std::to_string(tag.kind));
        if (tag.text.find('\0') != std::string::npos)
            throw std::runtime_error("cannot write " + path + ": its " + kind->name +
                                     " tag holds a zero byte, which ends a WAV file's text");
        order.emplace_back(kind, &tag);
    }
    std::stable_partition(order.begin(), order.end(),
                          [](const auto& entry) { return entry.second->text.size() < kLongTagCharacters; });
    std::string body = "INFO";
    for (const auto& [kind, tag] : order)
    {
        const uint64_t size = uint64_t{tag->text.size()} + 1;
        if (size + (size & 1) + 8 > kMaxChunkSize - body.size())
            throw std::runtime_error("cannot write " + path + ": its " + kind->name + " tag of " +
                                     std::to_string(tag->text.size()) +
                                     " characters, with the tags before it, is more than the " +
                                     std::to_string(kMaxChunkSize) + " bytes a WAV chunk can hold");
        body.append(kind->id, 4);
        appendSize32(body, size, bigEndian);
        body += tag->text;
        body.append(size & 1 ? 2 : 1, '\0');
    }
    std::string chunk = "LIST";
    appendSize32(chunk, body.size(), bigEndian);
    return chunk + body;
}

// The longest of the tags, for a message.
std::string longestTagText(const std::vector<WavTag>& tags)
{
    const auto longest =
        std::max_element(tags.begin(), tags.end(),
                         [](const WavTag& a, const WavTag& b) { return a.text.size() < b.text.size(); });
    return std::string(tagKindOf(longest->kind)->name) + " tag of " + std::to_string(longest->text.size()) +
           " characters";
}
} // namespace

// A regular file as libsndfile reads it through its virtual I/O, where the
// 4-byte size fields at `unknownSizes` read as 0xFFFFFFFF ("unknown").
struct WavSource
{
    int fd = -1;
    int64_t size = 0;
    int64_t position = 0;
    std::vector<uint64_t> unknownSizes;
    int error = 0; // of a read that failed
    SF_VIRTUAL_IO io{};

    ~WavSource() { closeDescriptor(fd); }
};

namespace
{
WavSource& sourceOf(void* user) noexcept
{
    return *static_cast<WavSource*>(user);
}

sf_count_t sourceLength(void* user)
{
    return sourceOf(user).size;
}

sf_count_t sourceSeek(sf_count_t offset, int whence, void* user)
{
    WavSource& source = sourceOf(user);
    const sf_count_t base = whence == SEEK_CUR ? source.position : whence == SEEK_END ? source.size : 0;
    if (base + offset < 0)
        return -1;
    source.position = base + offset;
    return source.position;
}

sf_count_t sourceRead(void* to, sf_count_t count, void* user)
{
    WavSource& source = sourceOf(user);
    if (count <= 0)
        return 0;
    const auto at = static_cast<uint64_t>(source.position);
    const size_t got = readFully(source.fd, to, static_cast<size_t>(count), at, &source.error);
    auto* bytes = static_cast<unsigned char*>(to);
    for (const uint64_t field : source.unknownSizes)
        for (uint64_t i = std::max(field, at); i < std::min(field + 4, at + got); ++i)
            bytes[i - at] = 0xFF;
    source.position += static_cast<sf_count_t>(got);
    return static_cast<sf_count_t>(got);
}

sf_count_t sourceWrite(const void*, sf_count_t, void*)
{
    return 0;
}

sf_count_t sourceTell(void* user)
{
    return sourceOf(user).position;
}

std::runtime_error tooLargeError(const std::string& path, int64_t frames, int64_t maxFrames)
{
    return std::runtime_error("cannot write " + path + ": " + std::to_string(frames) +
                              " frames would take it past the 4 GiB a WAV file can hold (" +
                              std::to_string(maxFrames) + " frames fit)");
}
} // namespace

const char* wavSampleFormatText(WavSampleFormat format) noexcept
{
    return encodingOf(format).text;
}

int64_t maxWavFrames(uint64_t otherBytes, uint64_t frameBytes) noexcept
{
    if (otherBytes >= kMaxFileBytes)
        return 0;
    const uint64_t room = kMaxFileBytes - otherBytes;
    uint64_t frames = room / frameBytes;
    if (frames * frameBytes == room && room % 2 == 1)
        --frames;
    return static_cast<int64_t>(frames);
}

// --- WavReader ---

WavReader::WavReader(const std::string& path) : mPath(path)
{
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        throw std::runtime_error(path + ": " + std::strerror(errno));
    struct stat status
    {
    };
    if (fstat(fd, &status) != 0)
    {
        const int error = errno;
        ::close(fd);
        throw std::runtime_error(path + ": " + std::strerror(error));
    }
    if (S_ISDIR(status.st_mode))
    {
        ::close(fd);
        throw std::runtime_error(path + ": a directory, not a WAV file");
    }
    if (!S_ISREG(status.st_mode))
    {
        fd = spooled(fd, path);
        if (fstat(fd, &status) != 0)
        {
            const int error = errno;
            ::close(fd);
            throw std::runtime_error(path + ": " + std::strerror(error));
        }
    }
    mSource = std::make_unique<WavSource>();
    mSource->fd = fd;
    mSource->size = status.st_size;
    mSource->io = {sourceLength, sourceSeek, sourceRead, sourceWrite, sourceTell};
    Layout layout = scanLayout(fd, static_cast<uint64_t>(status.st_size));
    // libsndfile reads a data chunk of unknown size to the end of the file;
    // one left at size 0 before audio reads as one.
    if (layout.dataToEnd && layout.dataSize == 0)
        mSource->unknownSizes = {4, layout.dataAt + 4};
    SF_INFO info{};
    mFile = sf_open_virtual(&mSource->io, SFM_READ, &info, mSource.get());
    if (mFile == nullptr)
    {
        const std::string reason = unreadableReason(layout);
        throw std::runtime_error(path + ": " +
                                 (reason.empty()
                                      ? "not a readable WAV file (" + std::string(sf_strerror(nullptr)) + ")"
                                      : reason));
    }
    try
    {
        const int major = info.format & SF_FORMAT_TYPEMASK;
        if (major != SF_FORMAT_WAV && major != SF_FORMAT_WAVEX)
            throw std::runtime_error(path + ": not a WAV file");
        const int subtype = info.format & SF_FORMAT_SUBMASK;
        const auto* encoding = std::find_if(std::begin(kEncodings), std::end(kEncodings),
                                            [&](const Encoding& each) { return each.subtype == subtype; });
        if (encoding == std::end(kEncodings))
            throw std::runtime_error(
                path + ": " + formatName(subtype) +
                " is not supported (8-, 16-, 24- or 32-bit PCM, or 32- or 64-bit float)");
        if (info.channels < 1 || info.channels > kMaxChannels)
            throw std::runtime_error(path + ": " + std::to_string(info.channels) +
                                     " channels; only mono and stereo are supported");
        mInfo.bigEndian = (info.format & SF_FORMAT_ENDMASK) == SF_ENDIAN_BIG;
        checkDataChunk(layout, path);
        mInfo.format = encoding->format;
        mInfo.extensible = major == SF_FORMAT_WAVEX;
        if (mInfo.extensible)
        {
            std::vector<int> map(static_cast<size_t>(info.channels));
            if (sf_command(mFile, SFC_GET_CHANNEL_MAP_INFO, map.data(),
                           static_cast<int>(map.size() * sizeof(int))) == SF_TRUE &&
                std::find(map.begin(), map.end(), SF_CHANNEL_MAP_INVALID) == map.end())
                mInfo.channelMap.assign(map.begin(), map.end());
        }
        // The file's own INFO texts; libsndfile's stand for a kind they do
        // not give.
        std::map<int, std::string> tags = std::move(layout.tags);
        for (int kind = SF_STR_FIRST; kind <= SF_STR_LAST; ++kind)
            if (const char* text = sf_get_string(mFile, kind); text != nullptr)
                tags.emplace(kind, text);
        for (auto& [kind, text] : tags)
            mInfo.tags.push_back({kind, std::move(text)});
    }
    catch (...)
    {
        closeFile(mFile);
        throw;
    }
    mInfo.channels = info.channels;
    mInfo.sampleRate = info.samplerate;
    mInfo.frames = info.frames;
    mShift = shiftOf(mInfo.format);
}

WavReader::~WavReader()
{
    closeFile(mFile);
}

int32_t WavReader::read(float* const* channels, int32_t frames)
{
    const bool floats = isFloat(mInfo.format);
    int32_t done = 0;
    std::array<float, kScratchFrames * kMaxChannels> floatSamples;
    std::array<int, kScratchFrames * kMaxChannels> intSamples;
    while (done < frames)
    {
        const int32_t want = std::min(frames - done, kScratchFrames);
        const sf_count_t got = floats ? sf_readf_float(mFile, floatSamples.data(), want)
                                      : sf_readf_int(mFile, intSamples.data(), want);
        if (sf_error(mFile) != SF_ERR_NO_ERROR)
            throw std::runtime_error(mPath + ": read error: " + sf_strerror(mFile));
        if (mSource != nullptr && mSource->error != 0)
            throw std::runtime_error(mPath + ": read error: " + std::strerror(mSource->error));
        const double scale = 1.0 / static_cast<double>(int64_t{1} << (31 - mShift));
        for (sf_count_t i = 0; i < got; ++i)
            for (int32_t c = 0; c < mInfo.channels; ++c)
            {
                const size_t at = static_cast<size_t>(i * mInfo.channels + c);
                if (floats)
                {
                    mNonFinite += std::isfinite(floatSamples[at]) ? 0 : 1;
                    channels[c][done + i] = floatSamples[at];
                }
                else
                    channels[c][done + i] = static_cast<float>((intSamples[at] >> mShift) * scale);
            }
        done += static_cast<int32_t>(got);
        if (got < want)
            break;
    }
    return done;
}

// --- WavWriter ---

WavWriter::WavWriter(int fd, const std::string& path, const WavInfo& info)
    : mPath(path), mFd(fd), mInfo(info), mShift(shiftOf(info.format))
{
    try
    {
        // libsndfile writes the file from the descriptor's position on.
        mStart = lseek(fd, 0, SEEK_CUR);
        mTagChunk = infoChunk(mInfo.tags, mInfo.bigEndian, mPath);
        SF_INFO sfInfo{};
        sfInfo.channels = mInfo.channels;
        sfInfo.samplerate = mInfo.sampleRate;
        const bool extensible = mInfo.extensible && !mInfo.bigEndian;
        sfInfo.format = (extensible ? SF_FORMAT_WAVEX : SF_FORMAT_WAV) | encodingOf(mInfo.format).subtype |
                        (mInfo.bigEndian ? SF_ENDIAN_BIG : SF_ENDIAN_FILE);
        mFile = sf_open_fd(fd, SFM_WRITE, &sfInfo, SF_FALSE);
        if (mFile == nullptr)
            throw std::runtime_error("cannot write " + mPath + ": " + sf_strerror(nullptr));
        // Set before any audio, so that libsndfile writes the header's
        // channel mask from it.
        if (extensible && !mInfo.channelMap.empty())
        {
            std::vector<int> map(mInfo.channelMap.begin(), mInfo.channelMap.end());
            if (map.size() != static_cast<size_t>(mInfo.channels) ||
                sf_command(mFile, SFC_SET_CHANNEL_MAP_INFO, map.data(),
                           static_cast<int>(map.size() * sizeof(int))) != SF_TRUE)
                throw std::runtime_error("cannot write " + mPath + ": its channel map has no channel mask");
        }
        // The header as it will stay leaves the descriptor where the audio
        // begins.
        sf_command(mFile, SFC_UPDATE_HEADER_NOW, nullptr, 0);
        const off_t audio = lseek(fd, 0, SEEK_CUR);
        if (mStart < 0 || audio < mStart)
            throw std::runtime_error("cannot write " + mPath + ": it is not a file that can be positioned");
        const uint64_t otherBytes = static_cast<uint64_t>(audio - mStart) + mTagChunk.size();
        if (otherBytes > kMaxFileBytes)
            throw std::runtime_error("cannot write " + mPath + ": its " + longestTagText(mInfo.tags) +
                                     " takes it past the 4 GiB a WAV file can hold");
        const Encoding& encoding = encodingOf(mInfo.format);
        mMaxFrames = maxWavFrames(otherBytes, static_cast<uint64_t>(encoding.bytes) *
                                                  static_cast<uint64_t>(mInfo.channels));
        if (mInfo.frames > mMaxFrames)
            throw tooLargeError(mPath, mInfo.frames, mMaxFrames);
    }
    catch (...)
    {
        closeFile(mFile);
        closeDescriptor(mFd);
        throw;
    }
}

WavWriter::~WavWriter()
{
    closeFile(mFile);
    closeDescriptor(mFd);
}

void WavWriter::write(const float* const* channels, int32_t frames)
{
    const bool floats = isFloat(mInfo.format);
    std::array<float, kScratchFrames * kMaxChannels> floatSamples;
    std::array<int, kScratchFrames * kMaxChannels> intSamples;
    const double scale = static_cast<double>(int64_t{1} << (31 - mShift));
    const double top = scale - 1.0;
    // The top steps of 32-bit PCM have no float of their own: they read as
    // 1.0, which therefore writes as the top step and is not clipping.
    const double topAsRead = mShift == 0 ? scale : top;
    if (frames > mMaxFrames - mWritten)
        throw tooLargeError(mPath, mWritten + frames, mMaxFrames);
    for (int32_t done = 0; done < frames;)
    {
        const int32_t count = std::min(frames - done, kScratchFrames);
        for (int32_t i = 0; i < count; ++i)
            for (int32_t c = 0; c < mInfo.channels; ++c)
            {
                const size_t at = static_cast<size_t>(i * mInfo.channels + c);
                const float x = channels[c][done + i];
                if (floats)
                {
                    floatSamples[at] = x;
                    continue;
                }
                double step = std::nearbyint(static_cast<double>(x) * scale);
                if (!(step >= -scale && step <= topAsRead)) // NaN clips to zero
                {
                    ++mClipped;
                    step = std::isnan(step) ? 0.0 : step < 0.0 ? -scale : top;
                }
                step = std::min(step, top);
                intSamples[at] = static_cast<int>(static_cast<int64_t>(step) * (int64_t{1} << mShift));
            }
        const sf_count_t written = floats ? sf_writef_float(mFile, floatSamples.data(), count)
                                          : sf_writef_int(mFile, intSamples.data(), count);
        if (written != count)
            throw std::runtime_error("cannot write " + mPath + ": " + sf_strerror(mFile));
        done += count;
        mWritten += count;
    }
}

void WavWriter::close()
{
    SNDFILE* file = mFile;
    mFile = nullptr;
    if (file != nullptr && sf_close(file) != 0)
    {
        closeDescriptor(mFd);
        throw std::runtime_error("cannot complete " + mPath);
    }
    if (mFd >= 0 && !mTagChunk.empty())
    {
        // The tags follow the audio and its pad byte (libsndfile writes
        // one); the RIFF size then counts them.
        const off_t end = lseek(mFd, 0, SEEK_END);
        std::string tail = (end - mStart) % 2 == 1 ? std::string(1, '\0') : std::string();
        tail += mTagChunk;
        std::string riffSize;
        appendSize32(riffSize, static_cast<uint64_t>(end - mStart) + tail.size() - 8, mInfo.bigEndian);
        int error = end < 0 ? errno : writeFully(mFd, tail.data(), tail.size());
        if (error == 0)
            error = lseek(mFd, mStart + 4, SEEK_SET) < 0 ? errno
                                                         : writeFully(mFd, riffSize.data(), riffSize.size());
        if (error != 0)
        {
            closeDescriptor(mFd);
            throw std::runtime_error("cannot write " + mPath + ": " + std::strerror(error));
        }
    }
    const int fd = mFd;
    mFd = -1;
    if (fd >= 0 && ::close(fd) != 0)
        throw std::runtime_error("cannot write " + mPath + ": " + std::strerror(errno));
}

} // namespace corvale::host
