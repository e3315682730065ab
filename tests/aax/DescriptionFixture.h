#pragma once
// Tests of the plug-in's description: a host stand-in whose ledger must be
// clear at the end, host services started on it (so traces and assertion
// reports reach its log), and a replaceable GetEffectDescriptions that by
// default describes Corvale as the framework's adapter does.

#include "LibraryFixture.h"

#include "AAX_CHostServices.h"
#include "AAX.h"

#include <functional>

class AAX_ICollection;

namespace corvale::test
{

using EffectDescriptions = std::function<AAX_Result(AAX_ICollection*)>;

// Describes Corvale: one effect with its names, category and creation
// procedures, a mono and a stereo component with their context fields,
// properties and native process procedure.
AAX_Result DescribeCorvale(AAX_ICollection* collection);

// What GetEffectDescriptions runs; DescribeCorvale unless replaced.
void SetEffectDescriptions(EffectDescriptions descriptions);

// The procedures the test description hands to the host.
const void* GuiCreationProcedure();
const void* EffectCreationProcedure();
const void* ProcessProcedure();

// Native and AudioSuite plug-in ids of a component with the same main input
// and output stem format, as the framework computes them.
int32_t NativePlugInID(int32_t stemFormat);
int32_t AudioSuitePlugInID(int32_t stemFormat);

} // namespace corvale::test

class DescriptionFixture : public LibraryFixture
{
protected:
    void SetUp() override { AAX_CHostServices::Set(host.unknown()); }
    void TearDown() override
    {
        corvale::test::SetEffectDescriptions(corvale::test::DescribeCorvale);
        LibraryFixture::TearDown();
    }
};
