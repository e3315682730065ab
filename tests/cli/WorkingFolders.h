#pragma once
// The working directory of the test process.

#include <filesystem>

namespace fs = std::filesystem;

// The working directory a folder while the object lives, and on every path
// out of it the one it was before.
class InFolder
{
public:
    explicit InFolder(const fs::path& folder);
    ~InFolder();
    InFolder(const InFolder&) = delete;
    InFolder& operator=(const InFolder&) = delete;

private:
    fs::path mPrevious;
};
