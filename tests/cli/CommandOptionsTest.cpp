// The commands' options as parsed in-process.

#include "CommandOptions.h"

#include <gtest/gtest.h>

using namespace corvale::host;

// An option is given when it stands as an option under its own name, cut
// short or not; another option, a value or a word after "--" is not it.
TEST(CommandOptions, AnOptionIsGivenByItsName)
{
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
    for (const auto& c : cases)
        EXPECT_EQ(parseCommandLine(options, c.args, 1, "test").given("json"), c.json)
            << testing::PrintToString(c.args);
}
