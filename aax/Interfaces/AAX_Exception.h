#pragma once
// The library's exceptions and the names of result codes.

#include "AAX.h"

#include <string>

namespace AAX
{

// The name of a result code: its identifier for a named code, "plug-in
// defined error" for -21000 to -20600, "<unknown error code>" otherwise.
std::string AsStringResult(AAX_Result result);

namespace Exception
{

// Base of the library's exceptions; deliberately not derived from
// std::exception, so a handler for that does not catch it.
class Any
{
public:
    explicit Any(std::string description, std::string function = std::string(),
                 std::string line = std::string());
    virtual ~Any();
    Any(const Any&) = default;
    Any& operator=(const Any&) = default;

    // The description, then " func:" and the function and " line:" and the
    // line, each only when not empty.
    const std::string& What() const noexcept { return mWhat; }
    const std::string& Description() const noexcept { return mDescription; }
    const std::string& Function() const noexcept { return mFunction; }
    const std::string& Line() const noexcept { return mLine; }

    static std::string CreateWhatString(const std::string& description, const std::string& function,
                                        const std::string& line);

private:
    std::string mDescription;
    std::string mFunction;
    std::string mLine;
    std::string mWhat;
};

// An exception that carries a refused result code.
class ResultError : public Any
{
public:
    explicit ResultError(AAX_Result result);
    // The copy takes the source's what-string as its description.
    ResultError(const ResultError& other);
    ResultError& operator=(const ResultError&) = default;
    ~ResultError() override;

    AAX_Result Result() const noexcept { return mResult; }

    // The code's name, " (", the code in decimal, ")".
    static std::string FormatResult(AAX_Result result);

private:
    AAX_Result mResult;
};

} // namespace Exception
} // namespace AAX
