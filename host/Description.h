#pragma once
// The description of a plug-in as the host stand-in receives it during
// registration, as plain data: what tests compare against and what the
// command-line tool prints.

#include "AAX.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace corvale::host
{

struct PropertyMapRecord
{
    std::map<int32_t, int32_t> values;       // 32-bit properties by id
    std::map<int32_t, const void*> pointers; // pointer properties by id
};

// One field of the algorithm context, or another component call that takes a
// field index: kind is the operation without "Add" ("AudioIn", "DataInPort",
// "PrivateData", ...); values are its further numeric arguments in order,
// text its name argument where it has one.
struct FieldRecord
{
    std::string kind;
    int32_t index = 0;
    std::vector<int64_t> values;
    std::string text;
};

struct ProcessProcRecord
{
    std::string kind; // "Native", "TI" or "PropertyMap"
    AAX_CSelector id = 0;
    const void* procedure = nullptr;
    const void* instanceInit = nullptr;
    const void* background = nullptr;
    std::string dllFileName, procedureSymbol, instanceInitSymbol, backgroundSymbol;
    std::optional<PropertyMapRecord> properties; // as they were when registered
};

struct ComponentRecord
{
    std::vector<FieldRecord> fields;
    std::vector<ProcessProcRecord> processProcs;
};

struct ProcPtrRecord
{
    const void* procedure = nullptr;
    int32_t selector = 0;
};

struct MeterRecord
{
    AAX_CTypeID id = 0;
    std::string name;
    std::optional<PropertyMapRecord> properties;
};

struct EffectRecord
{
    std::string id;
    std::vector<std::string> names;
    std::vector<uint32_t> categories;
    std::vector<ProcPtrRecord> procPtrs;
    std::vector<std::pair<int32_t, std::string>> resources;
    std::vector<MeterRecord> meters;
    std::vector<ComponentRecord> components; // as they were when added
    std::optional<PropertyMapRecord> properties;
};

struct DescriptionRecord
{
    std::vector<EffectRecord> effects; // as they were when added
    std::string manufacturerName;
    std::vector<std::string> packageNames;
    std::optional<uint32_t> packageVersion;
    std::optional<PropertyMapRecord> properties;
};

} // namespace corvale::host
