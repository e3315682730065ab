// Traces and assertion reports through the host's services, and the result
// holder that traces and throws refused codes.

#include "LibraryFixture.h"

#include "AAX_Assert.h"
#include "AAX_CheckedResult.h"
#include "AAX_Errors.h"
#include "AAX_Exception.h"
#include "AAX_UIDs.h"
#include "AAX_VHostServices.h"

#include <cwchar>

using HostServices = LibraryFixture;

TEST_F(HostServices, WrapperAnswersByTheVersionsTheHostOffers)
{
    // One row per mix of offered versions; each call's expected result depends only on its own
    // version. Row two, with only V1 on, still traces but can neither stack-trace nor report an
    // assertion.
    struct Case
    {
        bool v1, v2, v3;
        // Expected results of Trace, StackTrace and HandleAssertFailure. A missing V2 shows as
        // AAX_ERROR_UNIMPLEMENTED, while a missing V1 or V3 shows as AAX_ERROR_NULL_OBJECT.
        AAX_Result trace, stackTrace, assertion;
    };
    // clang-format off
    const Case cases[] = {
        {true,  true,  true,  0,                     0,                       0},
        {true,  false, false, 0,                     AAX_ERROR_UNIMPLEMENTED, AAX_ERROR_NULL_OBJECT},
        {false, true,  true,  AAX_ERROR_NULL_OBJECT, 0,                       0},
        {true,  true,  false, 0,                     0,                       AAX_ERROR_NULL_OBJECT},
        {false, false, false, AAX_ERROR_NULL_OBJECT, AAX_ERROR_UNIMPLEMENTED, AAX_ERROR_NULL_OBJECT},
    };
    // clang-format on
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "versions " << c.v1 << c.v2 << c.v3);
        // Clearing the log for each row makes the call counts below cover this row alone.
        host.log().clear();
        host.setInterfaceEnabled(IID_IAAXHostServicesV1, c.v1);
        host.setInterfaceEnabled(IID_IAAXHostServicesV2, c.v2);
        host.setInterfaceEnabled(IID_IAAXHostServicesV3, c.v3);
        {
            AAX_VHostServices services(host.unknown());
            // The wrapper asks for all three versions even when some are switched off, so the
            // count is 3 in every row.
            EXPECT_EQ(host.log().count("HostUnknown.CreateComponent"), 3u) << "one creation per version";
            EXPECT_EQ(services.Trace(5, "t"), c.trace);
            EXPECT_EQ(services.StackTrace(5, 6, "s"), c.stackTrace);
            EXPECT_EQ(services.HandleAssertFailure("f", 1, "n", 1), c.assertion);
        }
        // The inner block has already destroyed the wrapper, so its releases are done before the
        // ledger check. A call reaches the host only when its version is on, hence 1 or 0.
        EXPECT_EQ(host.log().count("HostServices.Trace"), c.v1 ? 1u : 0u);
        EXPECT_EQ(host.log().count("HostServices.StackTrace"), c.v2 ? 1u : 0u);
        EXPECT_EQ(host.log().count("HostServices.HandleAssertFailure"), c.v3 ? 1u : 0u);
        // Zero also in rows where versions were refused, so a refused creation leaves no reference
        // behind.
        EXPECT_EQ(host.ledger().outstandingReferences(), 0);
    }
}

TEST_F(HostServices, WrapperPassesTheHostsAnswersOn)
{
    // Negative scripted answers must come back unchanged, not mapped to a library error.
    host.scriptResult("HostServices.Trace", -7);
    host.scriptResult("HostServices.HandleAssertFailure", -8);
    AAX_VHostServices services(host.unknown());
    EXPECT_EQ(services.Trace(1, "x"), -7);
    EXPECT_EQ(services.HandleAssertFailure("f", 2, "n", 1), -8);
}

TEST_F(HostServices, WrapperOnAHostWithoutFactory)
{
    // Without the factory the wrapper is still built, and its calls answer AAX_ERROR_NULL_OBJECT.
    host.setInterfaceEnabled(IID_IACFComponentFactory, false);
    AAX_VHostServices services(host.unknown());
    EXPECT_EQ(services.Trace(1, "x"), AAX_ERROR_NULL_OBJECT);

    host.setInterfaceEnabled(IID_IACFComponentFactory, true);
    // The query now succeeds but hands back no pointer; the constructor then throws the bare
    // ACFRESULT ACF_E_POINTER, caught by value below.
    host.scriptQuery(IID_IACFComponentFactory, {ACF_OK, false});
    try
    {
        AAX_VHostServices broken(host.unknown());
        FAIL() << "a null factory throws";
    }
    catch (ACFRESULT code)
    {
        EXPECT_EQ(code, ACF_E_POINTER);
    }
}

TEST_F(HostServices, TracesAndAssertionsAreDroppedWithoutServices)
{
    // Before any Set, the static Trace and HandleAssertFailure answer 0 and send nothing.
    EXPECT_EQ(AAX_CHostServices::Trace(1, "before %d", 1), 0);
    EXPECT_EQ(AAX_CHostServices::HandleAssertFailure("f", 1, "n"), 0);
    AAX_CHostServices::Set(host.unknown());
    // Set(nullptr) shuts the services down again, so the later trace is dropped as well and the
    // host logs no call.
    AAX_CHostServices::Set(nullptr);
    EXPECT_EQ(AAX_CHostServices::Trace(1, "after %d", 2), 0);
    EXPECT_EQ(host.log().count("HostServices.Trace"), 0u);
    EXPECT_EQ(host.log().count("HostServices.HandleAssertFailure"), 0u);
}

TEST_F(HostServices, TraceFormatsAndCutsAfter511Characters)
{
    AAX_CHostServices::Set(host.unknown());
    // The priority reaches the host as decimal text: 0x08000000 is 134217728.
    EXPECT_EQ(AAX_CHostServices::Trace(0x08000000, "value %d of %s", 3, "four"), 0);
    const std::string long600(600, 'a');
    // A 600-character message reaches the host cut to its first 511 characters, as the check on
    // calls[1] shows.
    EXPECT_EQ(AAX_CHostServices::Trace(0x08000000, "%s", long600.c_str()), 0);

    const auto calls = host.log().named("HostServices.Trace");
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].args, (std::vector<std::string>{"134217728", "value 3 of four"}));
    EXPECT_EQ(calls[1].args[1], std::string(511, 'a'));
}

TEST_F(HostServices, TraceThatCannotBeFormattedSendsNothing)
{
    AAX_CHostServices::Set(host.unknown());
    // A lone high surrogate cannot be converted by %ls, so formatting fails; Trace returns -20051
    // and calls no host service.
    const wchar_t unpaired[] = {static_cast<wchar_t>(0xD800), 0};
    EXPECT_EQ(AAX_CHostServices::Trace(1, "%ls", unpaired), -20051);
    EXPECT_EQ(host.log().count("HostServices.Trace"), 0u);
}

TEST_F(HostServices, FirstHostKeepsTheServicesUntilShutDown)
{
    corvale::host::Host second;
    // The second Set is ignored while the first host holds the services: the trace goes to the
    // first host, and the second is never asked to create a component.
    AAX_CHostServices::Set(host.unknown());
    AAX_CHostServices::Set(second.unknown());
    AAX_CHostServices::Trace(1, "one");
    EXPECT_EQ(traces(), std::vector<std::string>{"one"});
    EXPECT_EQ(second.log().count("HostUnknown.CreateComponent"), 0u);

    // Only after Set(nullptr) has released every version of the first host can another host take
    // over.
    AAX_CHostServices::Set(nullptr);
    EXPECT_EQ(host.ledger().outstandingReferences(), 0) << "shutting down releases every version";
    AAX_CHostServices::Set(second.unknown());
    AAX_CHostServices::Trace(1, "two");
    EXPECT_EQ(second.log().count("HostServices.Trace"), 1u);
    AAX_CHostServices::Set(nullptr);
    expectLedgerClear(second);
}

TEST_F(HostServices, AssertionReportsFileLineAndConditionText)
{
    AAX_CHostServices::Set(host.unknown());
    // Local names make the condition text passed on by the macro match the expected string. 40 <
    // 32 is false and reports; 0 < 40 is true and does not.
    const int len = 40;
    const int eParameterDefaultMaxIdentifierSize = 32;
    AAX_ASSERT_AT("AAX_CParameter", 204, len < eParameterDefaultMaxIdentifierSize);
    AAX_ASSERT_AT("AAX_CParameter", 847, 0 < len);

    const auto reports = host.log().named("HostServices.HandleAssertFailure");
    ASSERT_EQ(reports.size(), 1u) << "a true condition reports nothing";
    EXPECT_EQ(reports[0].args, (std::vector<std::string>{"AAX_CParameter", "204",
                                                         "len < eParameterDefaultMaxIdentifierSize", "1"}));
}

TEST_F(HostServices, CheckedResultTracesAndThrowsRefusedCodes)
{
    AAX_CHostServices::Set(host.unknown());
    EXPECT_NO_THROW(AAX_CheckedResult{AAX_SUCCESS});

    AAX_CheckedResult result;
    try
    {
        // Assigning a refused code throws ResultError, whose What() gives the code's name and
        // number.
        result = AAX_ERROR_NULL_OBJECT;
        FAIL() << "a refused code throws";
    }
    catch (const AAX::Exception::ResultError& error)
    {
        EXPECT_EQ(error.Result(), AAX_ERROR_NULL_OBJECT);
        EXPECT_EQ(error.What(), "AAX_ERROR_NULL_OBJECT (-20004)");
    }
    // After the throw, Result() reads AAX_SUCCESS while LastError() keeps the refused code, so
    // assigning AAX_SUCCESS afterwards throws nothing.
    EXPECT_EQ(result.Result(), AAX_SUCCESS) << "after a throw the holder reads as success";
    EXPECT_EQ(result.LastError(), AAX_ERROR_NULL_OBJECT);
    EXPECT_NO_THROW(result = AAX_SUCCESS);

    // Exactly one trace so far: constructing and assigning AAX_SUCCESS send none, and the refused
    // assignment sends its message at priority 67108864.
    const auto calls = host.log().named("HostServices.Trace");
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].args, (std::vector<std::string>{
                                 "67108864", "AAX_CheckedResult - throwing AAX_ERROR_NULL_OBJECT (-20004)"}));

    EXPECT_THROW(AAX_CheckedResult{-20009}, AAX::Exception::ResultError) << "construction checks too";
}

TEST_F(HostServices, CheckedResultThrowsAlsoWithoutServices)
{
    // The holder throws even when no services are set, so the throw does not depend on tracing.
    EXPECT_THROW(AAX_CheckedResult{-1}, AAX::Exception::ResultError);
}
