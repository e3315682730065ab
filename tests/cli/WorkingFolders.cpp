/*
 * Changes the working directory while alive; the destructor restores it, ignoring errors.
 */
#include "WorkingFolders.h"

#include <system_error>

InFolder::InFolder(const fs::path& folder) : mPrevious(fs::current_path())
{
    fs::current_path(folder);
}

InFolder::~InFolder()
{
    std::error_code ignored;
    fs::current_path(mPrevious, ignored);
}
