// The page table: each operation reaches the host's page table in the
// version that declares it.

#include "LibraryFixture.h"

#include "AAX_CString.h"
#include "AAX_Errors.h"
#include "AAX_VPageTable.h"
#include "InstanceObjects.h"

#include <utility>

namespace
{
// Every operation once, in slot order, with the version that declares it.
std::vector<std::pair<std::string, AAX_Result>> callEach(AAX_IPageTable& table)
{
    // The outputs are only written to; the checks look at each operation's result.
    AAX_CBoolean empty;
    int32_t count;
    AAX_CString text;
    const AAX_CString variation("Gn");
    // The list follows the table's slot order. The first nine entries are the version-one
    // operations and the rest belong to version two.
    return {
        {"Clear", table.Clear()},
        {"Empty", table.Empty(&empty)},
        {"GetNumPages", table.GetNumPages(&count)},
        {"InsertPage", table.InsertPage(1)},
        {"RemovePage", table.RemovePage(1)},
        {"GetNumMappedParameterIDs", table.GetNumMappedParameterIDs(1, &count)},
        {"ClearMappedParameter", table.ClearMappedParameter(1, 2)},
        {"GetMappedParameterID", table.GetMappedParameterID(1, 2, &text)},
        {"MapParameterID", table.MapParameterID("Gain", 1, 2)},
        {"GetNumParametersWithNameVariations", table.GetNumParametersWithNameVariations(&count)},
        {"GetNameVariationParameterIDAtIndex", table.GetNameVariationParameterIDAtIndex(0, &text)},
        {"GetNumNameVariationsForParameter", table.GetNumNameVariationsForParameter("Gain", &count)},
        {"GetParameterNameVariationAtIndex",
         table.GetParameterNameVariationAtIndex("Gain", 0, &text, &count)},
        {"GetParameterNameVariationOfLength", table.GetParameterNameVariationOfLength("Gain", 2, &text)},
        {"ClearParameterNameVariations", table.ClearParameterNameVariations()},
        {"ClearNameVariationsForParameter", table.ClearNameVariationsForParameter("Gain")},
        {"SetParameterNameVariation", table.SetParameterNameVariation("Gain", variation, 2)},
    };
}
// Index in callEach below which operations belong to version one.
constexpr size_t kVersionOneOperations = 9;
} // namespace

using PageTable = LibraryFixture;

TEST_F(PageTable, OperationsReachTheVersionThatDeclaresThem)
{
    struct Case
    {
        bool hostObject, v1, v2;
    };
    // Host object with each mix of the two versions, and no host object with both versions
    // offered, which must act as if neither were present.
    const Case cases[] = {
        {true, true, true},   {true, true, false}, {true, false, true},
        {true, false, false}, {false, true, true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "host object " << c.hostObject << ", versions " << c.v1 << c.v2);
        host.setInterfaceEnabled(IID_IAAXPageTableV1, c.v1);
        host.setInterfaceEnabled(IID_IAAXPageTableV2, c.v2);
        auto* const hostTable = new corvale::host::PageTable(host);
        // The test holds one reference, so any count above 1 belongs to the wrapper.
        hostTable->AddRef();
        host.log().clear();
        {
            AAX_VPageTable table(c.hostObject ? hostTable->asUnknown() : nullptr);
            const bool has1 = c.hostObject && c.v1, has2 = c.hostObject && c.v2;
            // IsSupported follows version one only. With version two alone it answers false,
            // though the version-two operations still reach the host.
            EXPECT_EQ(table.IsSupported(), has1);
            // The wrapper holds one reference per version the host offers, so both versions give a
            // count of 3.
            EXPECT_EQ(hostTable->referenceCount(), 1 + (has1 ? 1 : 0) + (has2 ? 1 : 0));
            const auto results = callEach(table);
            for (size_t slot = 0; slot < results.size(); ++slot)
            {
                const auto& [operation, result] = results[slot];
                // Slots 0 to 8 need version one and the rest version two. An absent version
                // answers unimplemented, and the host logs no call.
                const bool present = slot < kVersionOneOperations ? has1 : has2;
                EXPECT_EQ(result, present ? AAX_SUCCESS : AAX_ERROR_UNIMPLEMENTED) << operation;
                EXPECT_EQ(host.log().count("PageTable." + operation), present ? 1u : 0u) << operation;
            }
        }
        EXPECT_EQ(hostTable->referenceCount(), 1) << "one release per version held";
        hostTable->Release();
    }
}

TEST_F(PageTable, PassesArgumentsAndTheHostsAnswersOn)
{
    auto* const hostTable = new corvale::host::PageTable(host);
    hostTable->AddRef();
    {
        AAX_VPageTable table(hostTable->asUnknown());
        // The host's scripted -3 must come back unchanged. The arguments arrive as passed, with
        // the AAX_CString arriving as its text "F2".
        host.scriptResult("PageTable.MapParameterID", -3);
        EXPECT_EQ(table.MapParameterID("Freq2", 4, 7), -3);
        EXPECT_EQ(table.SetParameterNameVariation("Freq2", AAX_CString("F2"), 2), AAX_SUCCESS);
    }
    // The log is read after the wrapper is destroyed; its records outlive the wrapper.
    EXPECT_EQ(host.log().named("PageTable.MapParameterID").at(0).args,
              (std::vector<std::string>{"Freq2", "4", "7"}));
    EXPECT_EQ(host.log().named("PageTable.SetParameterNameVariation").at(0).args,
              (std::vector<std::string>{"Freq2", "F2", "2"}));
    hostTable->Release();
}
