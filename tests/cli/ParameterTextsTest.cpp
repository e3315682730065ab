// --set texts, in-process: values read by the loaded plug-in's parameters,
// and names found by id or name.

#include "LoadedPlugin.h"
#include "ParameterTexts.h"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace corvale::host;

namespace
{
// The plug-in library both tests load into this process.
const std::string kPlugin = CORVALE_PLUGIN_AAXDLL;
} // namespace

TEST(ParameterTexts, ValuesAreTakenAsTyped)
{
    LoadedPlugin plugin(kPlugin);
    const auto instance = plugin.makeInstance(2, 48000.0);
    // Names match whatever their case, spaces or underscores, and ids match too; the expected
    // values are the typed number divided by 100, so "+12.5" gives 0.125, ".5 " gives 0.005 and
    // "1e1" (10) gives 0.10, with blanks and a percent sign allowed.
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
        const std::string what = std::string(c.name) + "=" + c.text;
        // parameterValueFromText looks the name up among the parameters of this instance's effect.
        const ParameterValue value = parameterValueFromText(instance->effect(), c.name, c.text);
        EXPECT_EQ(value.id, c.id) << what;
        // The tolerance absorbs rounding in the division, as in 12.5 / 100.
        EXPECT_NEAR(value.normalized, c.normalized, 1e-6) << what;
    }
}

TEST(ParameterTexts, NamesAreFoundExactlyFirstThenLooselyWhenThatIsUnambiguous)
{
    // Each entry is an id and a name; entry 3's name "gain" is also entry 0's id, so exact and
    // loose matches can disagree.
    const std::vector<std::pair<std::string, std::string>> entries = {
        {"gain", "Output"}, {"gain_db", "Gain dB"}, {"gainDB", "Gain Trim"}, {"trim", "gain"}};
    const struct
    {
        const char* typed;
        size_t index;
    } found[] = {{"gain", 0}, {"Output", 0}, {"Gain Trim", 2}, {"gaintrim", 2}, {"TRIM", 3}};
    // An exact id or name wins first, so "gain" is entry 0 even though entry 3 is named "gain";
    // loose matching ignores case and spaces, so "gaintrim" finds "Gain Trim" and "TRIM" finds the
    // id "trim".
    for (const auto& f : found)
        EXPECT_EQ(findByIdOrName(entries, f.typed, "parameter"), f.index) << f.typed;

    // "GAIN" matches nothing exactly, but loosely it matches both id "gain" and entry 3's name, so
    // it is refused as ambiguous.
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
            ADD_FAILURE() << r.typed << " was found";
        }
        catch (const std::runtime_error& error)
        {
            // rfind at position 0 checks only that the message begins with the expected text, so
            // whatever follows it (as for " _ ") is not checked.
            EXPECT_EQ(std::string(error.what()).rfind(r.message, 0), 0u) << error.what();
        }
    }
}
