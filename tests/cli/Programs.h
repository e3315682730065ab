#pragma once
// Programs a command runs in place of the system's: $PATH for a command with
// a folder of them first. (The test's folder of them, CommandLine::programs()
// and writeProgram(), is here too.)

#include <string>

// $PATH as Inherited's environment gives it ("PATH=..."): ours with `folder`
// first, so that the programs a command runs are looked for there first.
std::string pathWithFirst(const std::string& folder);
