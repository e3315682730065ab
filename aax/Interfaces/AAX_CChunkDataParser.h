#pragma once
// Builds the data of a controls chunk from named, typed values and reads a
// received chunk back into such values.
//
// The data: the header 01 01 01 01, then one entry after another, each
// starting at a multiple of 4 bytes: a two-character type prefix ("f_",
// "l_", "d_", "s_" or "r_"), the name and a zero byte, zeros up to the next
// multiple of 4, then the value, big-endian: 4 bytes for a float or a 32-bit
// integer, 8 for a double, 2 and two zero bytes for a 16-bit integer, or the
// text, a zero byte and zeros up to the next multiple of 4 for a string.
//
// A parser is used by one thread at a time: even a look-up changes its state.

#include "AAX.h"
#include "AAX_CString.h"
#include "AAX_SPlugInChunk.h"

#include <vector>

class AAX_CChunkDataParser
{
public:
    enum EDataType : int32_t
    {
        eDataType_Unknown = 0, // read with an unrecognised prefix; no value
        eDataType_Float = 1,
        eDataType_Int32 = 2,
        eDataType_Double = 3,
        eDataType_Int16 = 4,
        eDataType_String = 5
    };

    struct DataValue
    {
        int32_t mDataType = eDataType_Unknown;
        AAX_CString mDataName;    // without its type prefix
        uint64_t mValue = 0;      // the bits of a number
        AAX_CString mStringValue; // the text of a string
    };

    AAX_CChunkDataParser() = default;
    AAX_CChunkDataParser(const AAX_CChunkDataParser&) = delete;
    AAX_CChunkDataParser& operator=(const AAX_CChunkDataParser&) = delete;
    virtual ~AAX_CChunkDataParser() = default;

    // No entries, no version, no last hit, no well-formed chunk loaded.
    void Clear();
    // A null name is the empty name.
    void AddInt32(const char* name, int32_t value);
    void AddDouble(const char* name, double value);
    void AddString(const char* name, AAX_CString value);

    // The bytes GetChunkData would write now; -1 when they do not fit a
    // signed 32-bit count.
    int32_t GetChunkDataSize() const;
    // Writes the data and its size into the record, whose buffer holds at
    // least GetChunkDataSize() bytes. Answers AAX_RESULT_CHUNK_WRITE_FAILED
    // when the data cannot be written; fSize then stays as it was.
    AAX_Result GetChunkData(AAX_SPlugInChunk* chunk) const;
    // Replaces the entries with those read from the chunk, and takes its
    // version. Nothing beyond the chunk's fSize data bytes is read: an entry
    // whose value would reach past them ends the load without it.
    void LoadChunk(const AAX_SPlugInChunk* chunk);
    // Whether the last chunk loaded was well-formed: the header right, then
    // only complete entries with a whole prefix of a known type ("d_", "f_",
    // "l_", "s_" or "r_"), every terminator and padding byte zero, and the
    // last entry ending exactly at fSize. A header alone is well-formed.
    // Every chunk GetChunkData writes from entries of known types is (names
    // and texts without zero bytes, names of at most 253 characters), and a
    // well-formed chunk loaded is written back byte for byte. False after
    // Clear, and after loading a null chunk.
    bool LoadedChunkIsWellFormed() const { return mWellFormed; }

    // True, and the value, when the next entry of that name found has the
    // finder's type; the out value is untouched otherwise. A null out value
    // finds nothing.
    bool FindInt32(const char* name, int32_t* value);
    bool FindDouble(const char* name, double* value);
    bool FindString(const char* name, AAX_IString* value);
    // Searches every entry once, starting after the last hit and wrapping
    // around; -1 when none has the name.
    int32_t FindName(const AAX_CString& name);

    int32_t NumberOfEntries() const { return static_cast<int32_t>(mEntries.size()); }
    const DataValue& Entry(int32_t index) const { return mEntries.at(static_cast<size_t>(index)); }

    // The version of the last loaded chunk; -1 when none was loaded since
    // the last Clear.
    int32_t Version() const { return mVersion; }

private:
    int32_t mLastFound = -1;
    int32_t mVersion = -1;
    bool mWellFormed = false;
    std::vector<DataValue> mEntries;
};
