/*
 * Builds the $PATH entry that puts a test's program folder first, and makes that folder and the
 * scripts in it.
 */
#include "CommandLineFixture.h"

#include <cstdlib>

std::string pathWithFirst(const std::string& folder)
{
    // Without $PATH, a program is looked for where the C library looks.
    const char* ours = std::getenv("PATH");
    return "PATH=" + folder + ":" + (ours != nullptr ? ours : "/bin:/usr/bin");
}

std::string CommandLine::programs() const
{
    // Created on every call (an existing folder is no error), so callers need not create it first.
    const fs::path folder = dir / "bin";
    fs::create_directories(folder);
    return folder.string();
}

void CommandLine::writeProgram(const std::string& name, const std::string& script) const
{
    const fs::path program = fs::path(programs()) / name;
    writeText(program, script);
    // Mode 0700: only the owner may read, write or run it.
    fs::permissions(program, fs::perms::owner_all);
}
