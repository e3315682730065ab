/*
 * Builds and reads the byte layout of a plug-in state chunk. It starts with four header bytes of
 * 0x01, then holds one entry per value: a two-letter type prefix and a name with its zero
 * terminator, padded to a multiple of four, then the big-endian value, also padded to four. The
 * Add methods collect entries in order, and GetChunkDataSize and GetChunkData size them and write
 * them into the host's buffer. LoadChunk clears the list, refills it from a chunk and records
 * whether the bytes matched that layout exactly. The Find methods look entries up by name and
 * type, continuing from the last hit.
 */
#include "AAX_CChunkDataParser.h"

#include "AAX_CHostServices.h"
#include "AAX_Enums.h"
#include "AAX_Errors.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <stdexcept>

namespace
{
// Every byte of the four-byte header must hold this value, or LoadChunk reads no entries.
constexpr uint8_t kHeaderByte = 0x01;
constexpr int64_t kHeaderSize = 4;
// The most bytes LoadChunk scans for a prefixed name's terminator. A longer text is cut at this
// length and then fails the zero-byte check that follows it.
constexpr int64_t kMaxNameLength = 255;

// Rounds up to the next multiple of four: 5 gives 8 and 8 stays 8.
int64_t roundUpTo4(int64_t count)
{
    return (count + 3) & ~int64_t(3);
}

// Gives the bytes a value takes after its name, padding included. A 16-bit value still takes four.
// The text "abc" with its terminator takes 4, while "abcd" takes 8. An unknown type adds nothing.
int64_t valueStep(const AAX_CChunkDataParser::DataValue& entry)
{
    switch (entry.mDataType)
    {
    case AAX_CChunkDataParser::eDataType_Float:
    case AAX_CChunkDataParser::eDataType_Int32:
    case AAX_CChunkDataParser::eDataType_Int16:
        return 4;
    case AAX_CChunkDataParser::eDataType_Double:
        return 8;
    case AAX_CChunkDataParser::eDataType_String:
        return roundUpTo4(int64_t(entry.mStringValue.Length()) + 1);
    default:
        return 0;
    }
}

// Gives the two bytes written before a name; LoadChunk reads the type back from the first letter.
// An unknown type gets no prefix, so those two bytes stay zero.
const char* prefixOf(int32_t type)
{
    switch (type)
    {
    case AAX_CChunkDataParser::eDataType_Float:
        return "f_";
    case AAX_CChunkDataParser::eDataType_Int32:
        return "l_";
    case AAX_CChunkDataParser::eDataType_Double:
        return "d_";
    case AAX_CChunkDataParser::eDataType_Int16:
        return "s_";
    case AAX_CChunkDataParser::eDataType_String:
        return "r_";
    default:
        return nullptr;
    }
}

// The low byteCount bytes of bits, most significant first.
void writeBigEndian(uint64_t bits, int byteCount, char* out)
{
    for (int i = 0; i < byteCount; ++i)
        out[i] = static_cast<char>((bits >> (8 * (byteCount - 1 - i))) & 0xFF);
}

// Example: the bytes 00 00 01 02 read as four give 258.
uint64_t readBigEndian(const uint8_t* in, int byteCount)
{
    uint64_t bits = 0;
    for (int i = 0; i < byteCount; ++i)
        bits = (bits << 8) | in[i];
    return bits;
}
} // namespace

// Version -1 together with not-well-formed marks a parser that holds no loaded chunk. The name
// search restarts from the first entry.
void AAX_CChunkDataParser::Clear()
{
    mLastFound = -1;
    mVersion = -1;
    mWellFormed = false;
    mEntries.clear();
}

void AAX_CChunkDataParser::AddInt32(const char* name, int32_t value)
{
    DataValue entry;
    entry.mDataType = eDataType_Int32;
    entry.mDataName = AAX_CString(name);
    // The value is kept as its unsigned bit pattern. For example, -1 becomes 0xFFFFFFFF, which
    // GetChunkData writes as FF FF FF FF and FindInt32 casts back to -1.
    entry.mValue = static_cast<uint32_t>(value);
    mEntries.push_back(std::move(entry));
}

void AAX_CChunkDataParser::AddDouble(const char* name, double value)
{
    DataValue entry;
    entry.mDataType = eDataType_Double;
    entry.mDataName = AAX_CString(name);
    // The double's eight bytes are kept bit for bit, so the value survives the trip through the
    // chunk unchanged, NaN and infinities included.
    std::memcpy(&entry.mValue, &value, sizeof value);
    mEntries.push_back(std::move(entry));
}

void AAX_CChunkDataParser::AddString(const char* name, AAX_CString value)
{
    DataValue entry;
    entry.mDataType = eDataType_String;
    entry.mDataName = AAX_CString(name);
    entry.mStringValue = value;
    mEntries.push_back(std::move(entry));
}

// Sums exactly what GetChunkData writes. Each entry adds its prefix, name and terminator rounded
// up to four, plus the value's step. Example: an Int32 named "gain" takes roundUpTo4(4 + 3) = 8
// plus 4, so a chunk holding only it is 16 bytes. Answers -1 once the total would not fit in
// int32_t.
int32_t AAX_CChunkDataParser::GetChunkDataSize() const
{
    int64_t size = kHeaderSize;
    for (const DataValue& entry : mEntries)
    {
        size += roundUpTo4(int64_t(entry.mDataName.Length()) + 3) + valueStep(entry);
        if (size > std::numeric_limits<int32_t>::max())
            return -1;
    }
    return static_cast<int32_t>(size);
}

// The buffer at chunk->fData must hold at least GetChunkDataSize bytes. It is zeroed first, so
// every padding and terminator byte that LoadChunk checks is zero. fSize is set only on success. A
// failure is traced and answered as AAX_RESULT_CHUNK_WRITE_FAILED.
AAX_Result AAX_CChunkDataParser::GetChunkData(AAX_SPlugInChunk* chunk) const
{
    if (chunk == nullptr)
        return AAX_RESULT_CHUNK_WRITE_FAILED;
    const int64_t size = GetChunkDataSize();
    // Also catches the -1 that GetChunkDataSize answers for a list too large for int32_t.
    if (size < kHeaderSize)
        return AAX_RESULT_CHUNK_WRITE_FAILED;
    try
    {
        char* data = chunk->fData;
        std::memset(data, 0, static_cast<size_t>(size));
        std::memset(data, kHeaderByte, static_cast<size_t>(kHeaderSize));
        int64_t position = kHeaderSize;
        for (const DataValue& entry : mEntries)
        {
            const int64_t nameBytes = int64_t(entry.mDataName.Length()) + 1;
            char number[8];
            const char* valueBytes = number;
            int64_t valueLength = 4;
            switch (entry.mDataType)
            {
            case eDataType_Double:
                valueLength = 8;
                writeBigEndian(entry.mValue, 8, number);
                break;
            case eDataType_Int16:
                // Only the low two bytes are written, yet the entry still advances by four. For
                // example, 0x1234 is stored as 12 34 00 00.
                valueLength = 2;
                writeBigEndian(entry.mValue, 2, number);
                break;
            case eDataType_String:
                valueLength = int64_t(entry.mStringValue.Length()) + 1;
                // The text is copied with its terminator; the padding after it comes from the zero
                // fill above.
                valueBytes = entry.mStringValue.Get();
                break;
            default:
                writeBigEndian(entry.mValue, 4, number);
                break;
            }
            // The value is written at the next multiple of 4 after the name:
            // that is where it must still fit.
            const int64_t valuePosition = roundUpTo4(position + 2 + nameBytes);
            if (valuePosition + valueLength > size)
                throw std::out_of_range("aborting: chunk data will overflow buffer");

            if (const char* prefix = prefixOf(entry.mDataType))
                std::memcpy(data + position, prefix, 2);
            position += 2;
            // The name's text up to its first zero byte; the rest stays zero.
            const char* name = entry.mDataName.Get();
            std::memcpy(data + position, name, ::strnlen(name, static_cast<size_t>(nameBytes)));
            position = valuePosition;
            std::memcpy(data + position, valueBytes, static_cast<size_t>(valueLength));
            // Advances by the same step that valueStep counts, so position stays in step with
            // GetChunkDataSize. Float, Int32 and Int16 entries all advance by 4.
            position += entry.mDataType == eDataType_Double   ? 8
                        : entry.mDataType == eDataType_String ? roundUpTo4(valueLength)
                                                              : 4;
        }
        chunk->fSize = static_cast<int32_t>(size);
        return AAX_SUCCESS;
    }
    catch (const std::exception& error)
    {
        AAX_CHostServices::Trace(AAX_eTracePriorityHost_High, "AAX_CChunkDataParser::GetChunkData ERROR: %s",
                                 error.what());
    }
    catch (...)
    {
    }
    return AAX_RESULT_CHUNK_WRITE_FAILED;
}

// Reads a chunk laid out as GetChunkData writes it; fSize must not exceed the bytes at fData.
// Entries are appended as they are decoded. A truncated value or text stops the scan, keeps the
// entries read so far and leaves the chunk not well formed. A chunk shorter than four bytes, or
// with a wrong header, yields no entries at all, only the version.
void AAX_CChunkDataParser::LoadChunk(const AAX_SPlugInChunk* chunk)
{
    Clear();
    if (chunk == nullptr)
        return;
    mVersion = chunk->fVersion;
    const int64_t size = chunk->fSize;
    const auto* data = reinterpret_cast<const uint8_t*>(chunk->fData);
    if (size < kHeaderSize || data[0] != kHeaderByte || data[1] != kHeaderByte || data[2] != kHeaderByte ||
        data[3] != kHeaderByte)
        return;

    // Well-formed so far: every byte read belonged to a complete entry of a
    // known type, and every zero byte the writer puts in was zero.
    bool wellFormed = true;
    // True when the bytes from from up to to lie inside the data and are all zero. An empty range
    // counts as zero.
    const auto zerosFrom = [&](int64_t from, int64_t to)
    { return to <= size && std::all_of(data + from, data + to, [](uint8_t byte) { return byte == 0; }); };

    int64_t position = kHeaderSize;
    while (position < size)
    {
        // The search for the name's terminator never runs past the data's end or past
        // kMaxNameLength bytes.
        const int64_t span = std::min(size - position, kMaxNameLength);
        const auto* nameStart = reinterpret_cast<const char*>(data + position);
        const int64_t nameLength = int64_t(::strnlen(nameStart, static_cast<size_t>(span)));
        const std::string text(nameStart, static_cast<size_t>(nameLength));
        // The byte after the text is stepped over as its terminator; with
        // the padding after it, it must be zero.
        const int64_t nameEnd = position + nameLength;
        // Example: at position 4, "l_gain" has length 6. Its terminator is at 10, and its value
        // starts at roundUpTo4(11) = 12.
        position = roundUpTo4(nameEnd + 1);
        wellFormed = wellFormed && zerosFrom(nameEnd, position);

        DataValue entry;
        int64_t valueLength = 0;
        int64_t step = 0;
        // An empty name, where a zero byte stands at an entry's start, takes the default branch
        // and is kept as an entry with no type.
        switch (text.empty() ? '\0' : text[0])
        {
        case 'd':
            entry.mDataType = eDataType_Double;
            valueLength = step = 8;
            break;
        case 'f':
            entry.mDataType = eDataType_Float;
            valueLength = step = 4;
            break;
        case 'l':
            entry.mDataType = eDataType_Int32;
            valueLength = step = 4;
            break;
        case 's':
            entry.mDataType = eDataType_Int16;
            // A 16-bit value is read from two bytes but occupies four; the two bytes after it must
            // be zero.
            valueLength = 2;
            step = 4;
            break;
        case 'r':
            entry.mDataType = eDataType_String;
            break;
        default:
            break;
        }
        // The type is read from the first letter alone; a whole prefix is
        // that letter and an underscore.
        wellFormed = wellFormed && entry.mDataType != eDataType_Unknown && text.size() >= 2 && text[1] == '_';

        // An entry of unknown type reads no value, and the scan goes on at the four-byte boundary
        // after its name.
        if (entry.mDataType == eDataType_String)
        {
            // The text up to its zero byte, which must lie within the data.
            const int64_t available = size - position;
            // No bytes are left for the text, so the scan ends. The entries read so far stay, and
            // the chunk remains not well formed from Clear.
            if (available <= 0)
                return;
            const auto* textStart = reinterpret_cast<const char*>(data + position);
            const int64_t textLength = int64_t(::strnlen(textStart, static_cast<size_t>(available)));
            // No terminator appears before the data ends, so this text is dropped and the scan
            // ends as damaged.
            if (textLength == available)
                return;
            entry.mStringValue = AAX_CString(std::string(textStart, static_cast<size_t>(textLength)).c_str());
            const int64_t textEnd = position + textLength;
            position = roundUpTo4(textEnd + 1);
            wellFormed = wellFormed && zerosFrom(textEnd, position);
        }
        else if (entry.mDataType != eDataType_Unknown)
        {
            if (position + valueLength > size)
                return;
            entry.mValue = readBigEndian(data + position, static_cast<int>(valueLength));
            wellFormed = wellFormed && zerosFrom(position + valueLength, position + step);
            position += step;
        }
        // The prefix is cut off: "l_gain" is stored as "gain", and a bare "l_" as an empty name.
        entry.mDataName = AAX_CString(text.size() > 2 ? text.c_str() + 2 : "");
        mEntries.push_back(std::move(entry));
    }
    // Nothing is left over: the last entry ends where the data does.
    mWellFormed = wellFormed && position == size;
}

// Searches forward from the entry after the last hit, then wraps to the start. Lookups made in the
// order the entries were written therefore find each one at the next index. With duplicate names,
// repeated lookups cycle through them. A hit is remembered even when the caller then rejects its
// type.
int32_t AAX_CChunkDataParser::FindName(const AAX_CString& name)
{
    const int32_t count = NumberOfEntries();
    // After a hit on the last entry, or with an empty list, the search starts again from the first
    // entry.
    if (mLastFound >= count - 1)
        mLastFound = -1;
    if (mLastFound < -1)
        return -1;
    for (int32_t index = mLastFound + 1; index < count; ++index)
        if (mEntries[static_cast<size_t>(index)].mDataName == name)
            return mLastFound = index;
    // The search began at the first entry, so there is nothing before it to wrap to.
    if (mLastFound == -1)
        return -1;
    for (int32_t index = 0; index <= mLastFound; ++index)
        if (mEntries[static_cast<size_t>(index)].mDataName == name)
            return mLastFound = index;
    return -1;
}

bool AAX_CChunkDataParser::FindInt32(const char* name, int32_t* value)
{
    if (value == nullptr)
        return false;
    const int32_t index = FindName(AAX_CString(name));
    // A name that is present with another type is answered false, and *value is left unchanged.
    if (index < 0 || mEntries[static_cast<size_t>(index)].mDataType != eDataType_Int32)
        return false;
    *value = static_cast<int32_t>(static_cast<uint32_t>(mEntries[static_cast<size_t>(index)].mValue));
    return true;
}

bool AAX_CChunkDataParser::FindDouble(const char* name, double* value)
{
    if (value == nullptr)
        return false;
    const int32_t index = FindName(AAX_CString(name));
    if (index < 0 || mEntries[static_cast<size_t>(index)].mDataType != eDataType_Double)
        return false;
    std::memcpy(value, &mEntries[static_cast<size_t>(index)].mValue, sizeof *value);
    return true;
}

bool AAX_CChunkDataParser::FindString(const char* name, AAX_IString* value)
{
    if (value == nullptr)
        return false;
    const int32_t index = FindName(AAX_CString(name));
    if (index < 0 || mEntries[static_cast<size_t>(index)].mDataType != eDataType_String)
        return false;
    value->Set(mEntries[static_cast<size_t>(index)].mStringValue.Get());
    return true;
}
