#pragma once
// A result holder that turns a refused code into AAX::Exception::ResultError.

#include "AAX.h"

#include <set>

class AAX_CheckedResult
{
public:
    // Checks the code at once.
    AAX_CheckedResult(AAX_Result result = 0);
    // Checks the code at once.
    AAX_CheckedResult& operator=(AAX_Result result);

    // A code outside the accepted set is traced and thrown as a result
    // error; the holder then reads as success and remembers the code as its
    // last error.
    void Check();

    AAX_Result Result() const noexcept { return mCurResult; }
    AAX_Result LastError() const noexcept { return mLastError; }

private:
    AAX_Result mCurResult;
    AAX_Result mLastError;
    std::set<AAX_Result> mAcceptedResults;
};
