/*
 * Tracks a result code and throws a ResultError as soon as it holds one outside the accepted set.
 * Both the constructor and assignment check, so either can throw.
 */
#include "AAX_CheckedResult.h"
#include "AAX_CHostServices.h"
#include "AAX_Enums.h"
#include "AAX_Errors.h"
#include "AAX_Exception.h"

AAX_CheckedResult::AAX_CheckedResult(AAX_Result result)
    : mCurResult(result), mLastError(AAX_SUCCESS), mAcceptedResults{AAX_SUCCESS}
{
    Check();
}

AAX_CheckedResult& AAX_CheckedResult::operator=(AAX_Result result)
{
    mCurResult = result;
    Check();
    return *this;
}

void AAX_CheckedResult::Check()
{
    if (mAcceptedResults.count(mCurResult) != 0)
        return;
    const AAX::Exception::ResultError error(mCurResult);
    // The failing code is kept in mLastError, and the current result is reset to AAX_SUCCESS
    // before the throw.
    mLastError = mCurResult;
    mCurResult = AAX_SUCCESS;
    AAX_CHostServices::Trace(AAX_eTracePriorityHost_Normal, "AAX_CheckedResult - throwing %s",
                             error.What().c_str());
    throw error;
}
