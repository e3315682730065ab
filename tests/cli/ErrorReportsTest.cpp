// Every kind of failure a command throws, in-process, turned into one line
// on standard error and an exit status.

#include "ErrorReports.h"

#include "AAX_Errors.h"
#include "AAX_Exception.h"
#include "acfbasetypes.h"

#include <gtest/gtest.h>

#include <new>
#include <stdexcept>

using namespace corvale::host;

// Each case's command throws one kind of value, and runReportingErrors must return its status and
// print exactly "corvale-host test: " followed by one line of text. In these cases a usage error
// gives 2 and every other thrown kind gives 1, including a value that is neither an exception nor
// a result code.
TEST(ErrorReports, EveryFailureIsOneLineWhateverIsThrown)
{
    using Run = int (*)(const std::vector<std::string>&);
    const struct
    {
        Run run;
        int status;
        const char* line;
    } cases[] = {
        {[](const std::vector<std::string>&) -> int { throw UsageError("bad line"); }, 2, "bad line"},
        {[](const std::vector<std::string>&) -> int { throw std::runtime_error("bad file"); }, 1, "bad file"},
        {[](const std::vector<std::string>&) -> int { throw std::bad_alloc(); }, 1, "std::bad_alloc"},
        {[](const std::vector<std::string>&) -> int { throw AAX_Result{AAX_ERROR_MALFORMED_CHUNK}; }, 1,
         "failed with result code -20026 (AAX_ERROR_MALFORMED_CHUNK)"},
        {[](const std::vector<std::string>&) -> int { throw AAX_ERROR_MALFORMED_CHUNK; }, 1,
         "failed with result code -20026 (AAX_ERROR_MALFORMED_CHUNK)"},
        {[](const std::vector<std::string>&) -> int { throw ACF_E_POINTER; }, 1,
         "failed with result code -2147483643 (0x80000005)"},
        {[](const std::vector<std::string>&) -> int
         { throw AAX::Exception::ResultError(AAX_ERROR_MALFORMED_CHUNK); },
         1, "the plug-in failed: AAX_ERROR_MALFORMED_CHUNK (-20026)"},
        {[](const std::vector<std::string>&) -> int { throw 0.5; }, 1,
         "failed with an error of an unknown kind"},
    };
    for (const auto& c : cases)
    {
        // CaptureStderr must be paired with GetCapturedStderr in each pass, before the next case
        // starts capturing.
        testing::internal::CaptureStderr();
        const int status = runReportingErrors("test", c.run, {});
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(status, c.status) << c.line;
        EXPECT_EQ(err, std::string("corvale-host test: ") + c.line + "\n");
    }
}
