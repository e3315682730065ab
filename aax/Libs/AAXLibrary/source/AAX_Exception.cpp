/*
 * Defines the exception types. Any stores a description, function and line, and builds its what
 * text once at construction. ResultError describes a result code by name and number.
 */
#include "AAX_Exception.h"

#include <utility>

namespace AAX
{
namespace Exception
{

Any::Any(std::string description, std::string function, std::string line)
    : mDescription(std::move(description)), mFunction(std::move(function)), mLine(std::move(line)),
      mWhat(CreateWhatString(mDescription, mFunction, mLine))
{
}

Any::~Any() = default;

std::string Any::CreateWhatString(const std::string& description, const std::string& function,
                                  const std::string& line)
{
    // Empty parts are left out: description "bad" with function "Foo" and no line gives "bad
    // func:Foo".
    std::string what = description;
    if (!function.empty())
        what.append(" func:").append(function);
    if (!line.empty())
        what.append(" line:").append(line);
    return what;
}

ResultError::ResultError(AAX_Result result) : Any(FormatResult(result)), mResult(result) {}

// The copy takes the full what text as its description with empty function and line, so its What
// stays the same.
ResultError::ResultError(const ResultError& other) : Any(other.What()), mResult(other.mResult) {}

ResultError::~ResultError() = default;

std::string ResultError::FormatResult(AAX_Result result)
{
    // A code with no name outside the plug-in range, n, gives "<unknown error code> (n)".
    return AsStringResult(result) + " (" + std::to_string(result) + ")";
}

} // namespace Exception
} // namespace AAX
