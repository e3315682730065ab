// What the commands share, in-process: --set texts read by the loaded
// plug-in's parameters, names found by id or name, and every kind of failure
// turned into one line and an exit status.

#include "CommandOptions.h"
#include "ErrorReports.h"
#include "LoadedPlugin.h"
#include "ParameterTexts.h"

#include "AAX_Errors.h"
#include "AAX_Exception.h"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace corvale::host;

namespace
{
// The plug-in loaded by the parameter test, named by a preprocessor macro so the path comes from
// the build.
const std::string kPlugin = CORVALE_PLUGIN_AAXDLL;
} // namespace

TEST(CommandSupport, ValuesAreTakenAsTyped)
{
    LoadedPlugin plugin(kPlugin);
    // One instance serves all the cases below, since each only reads a text against the instance's
    // effect and sets nothing.
    const auto instance = plugin.makeInstance(2, 48000.0);
    // The expected values show how a text is read: a number with or without "%", spaces or
    // exponent is a percentage, so "70" gives 0.70, "1e1" gives 10 and so 0.10, and ".5 " gives
    // 0.005; names match whatever their case, spaces or underscores, and "On"/"off" give 1 and 0.
    const struct
    {
        const char* name;
        const char* text;
        const char* id;
        double normalized;
    } cases[] = {
        {"Low Clean", "70", "lowClean", 0.70},
        {"low clean", "70 %", "lowClean", 0.70},
        {"LOW CLEAN", "70%", "lowClean", 0.70},
        {"lowclean", " 70", "lowClean", 0.70},
        {"low_clean", "1e1", "lowClean", 0.10},
        {"Mid Clean", "+12.5", "midClean", 0.125},
        {"mix", "100", "mix", 1.0},
        {"Mix", "0", "mix", 0.0},
        {"Mix", ".5 ", "mix", 0.005},
        {"Master Bypass", "On", "MasterBypassID", 1.0},
        {"master bypass", "off", "MasterBypassID", 0.0},
        {"MasterBypassID", "1", "MasterBypassID", 1.0},
        {"masterbypassid", "0", "MasterBypassID", 0.0},
    };
    for (const auto& c : cases)
    {
        // Labels each failing expectation with the exact text that produced it.
        const std::string what = std::string(c.name) + "=" + c.text;
        const ParameterValue value = parameterValueFromText(instance->effect(), c.name, c.text);
        EXPECT_EQ(value.id, c.id) << what;
        EXPECT_NEAR(value.normalized, c.normalized, 1e-6) << what;
    }
}

TEST(CommandSupport, NamesAreFoundExactlyFirstThenLooselyWhenThatIsUnambiguous)
{
    // Entries are (id, name) pairs chosen so that "gain" is both entry 0's id and entry 3's name,
    // and loose forms of "gain_db" and "gainDB" collide.
    const std::vector<std::pair<std::string, std::string>> entries = {
        {"gain", "Output"}, {"gain_db", "Gain dB"}, {"gainDB", "Gain Trim"}, {"trim", "gain"}};
    const struct
    {
        const char* typed;
        size_t index;
    } found[] = {{"gain", 0}, {"Output", 0}, {"Gain Trim", 2}, {"gaintrim", 2}, {"TRIM", 3}};
    for (const auto& f : found)
        EXPECT_EQ(findByIdOrName(entries, f.typed, "parameter"), f.index) << f.typed;

    // "GAIN" matches nothing exactly and loosely fits entries 0 and 3, so it is refused and both
    // are listed. " _ " is refused with no list of valid names after it.
    const struct
    {
        const char* typed;
        const char* message;
    } refused[] = {
        {"GAIN", "parameter \"GAIN\" is ambiguous: it may be gain (\"Output\"), trim (\"gain\")"},
        {"GAIN DB",
         "parameter \"GAIN DB\" is ambiguous: it may be gain_db (\"Gain dB\"), gainDB (\"Gain Trim\")"},
        {"volume",
         "unknown parameter \"volume\"; valid: gain (\"Output\"), gain_db (\"Gain dB\"), gainDB (\"Gain "
         "Trim\"), trim (\"gain\")"},
        {" _ ", "unknown parameter \" _ \""},
    };
    for (const auto& r : refused)
    {
        try
        {
            findByIdOrName(entries, r.typed, "parameter");
            // Non-fatal, so the remaining typed names are still tried.
            ADD_FAILURE() << r.typed << " was found";
        }
        catch (const std::runtime_error& error)
        {
            // rfind at position 0 only tests that the message begins with the expected text, so
            // anything appended after it is allowed.
            EXPECT_EQ(std::string(error.what()).rfind(r.message, 0), 0u) << error.what();
        }
    }
}

// An option is given when it stands as an option under its own name, cut
// short or not; another option, a value or a word after "--" is not it.
TEST(CommandSupport, AnOptionIsGivenByItsName)
{
    // "--jobs" takes a value, so "--json" right after it, or "json" after "=", is that value and
    // not the option.
    const std::vector<CommandOption> options = {
        {"json", nullptr, ""}, {"jobs", "N", ""}, {"quiet", nullptr, ""}};
    const struct
    {
        std::vector<std::string> args;
        bool json;
    } cases[] = {
        {{"plugin", "--json"}, true},       {{"--jso", "plugin", "--json"}, true},
        {{"--quiet", "plugin"}, false},     {{"--jobs", "--json", "plugin"}, false},
        {{"--jobs=json", "plugin"}, false}, {{"--", "--json"}, false},
    };
    // The literal 1 and "test" are passed as they stand in the test above.
    for (const auto& c : cases)
        EXPECT_EQ(parseCommandLine(options, c.args, 1, "test").given("json"), c.json)
            << testing::PrintToString(c.args);
}

// A UsageError ends with status 2 and every other thrown thing with 1, including a double that has
// no known type, always as one stderr line after a fixed prefix.
TEST(CommandSupport, EveryFailureIsOneLineWhateverIsThrown)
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
        // Capturing must start before the run and be read right after it, so each case sees only
        // its own output.
        testing::internal::CaptureStderr();
        // The command is run with no arguments, as each lambda throws before it reads any.
        const int status = runReportingErrors("test", c.run, {});
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(status, c.status) << c.line;
        // The whole stderr output is compared, so a second line or a missing newline fails the
        // case.
        EXPECT_EQ(err, std::string("corvale-host test: ") + c.line + "\n");
    }
}
