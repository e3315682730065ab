/*
 * Turns the exception being handled into a result code and a trace. The exception is rethrown
 * inside a try and caught by type, and each handler hands the code and text to Caught.
 */
#include "AAX_HostCallBarrier.h"

#include "AAX_CHostServices.h"
#include "AAX_Enums.h"
#include "AAX_Errors.h"
#include "AAX_Exception.h"

#include <exception>

namespace
{

AAX_Result Caught(AAX_Result result, const char* caller, const char* what) noexcept
{
    // Tracing may throw itself; swallowing that keeps the noexcept promise, which would otherwise
    // end the process.
    try
    {
        AAX_CHostServices::Trace(AAX_eTracePriorityHost_High, "%s exception caught: %s", caller, what);
    }
    catch (...)
    {
        // The answer matters more than its trace.
    }
    return result;
}

} // namespace

AAX_Result AAX::AnswerCaughtException(const char* caller) noexcept
{
    try
    {
        // Rethrowing needs an active exception; outside a catch handler it calls std::terminate.
        throw;
    }
    catch (const AAX::Exception::ResultError& error)
    {
        // A call that threw did not succeed, whatever code it carries.
        const AAX_Result carried = error.Result();
        return Caught(carried != AAX_SUCCESS ? carried : AAX_ERROR_UNKNOWN_EXCEPTION, caller,
                      error.What().c_str());
    }
    catch (const AAX::Exception::Any& error)
    {
        return Caught(AAX_ERROR_UNKNOWN_EXCEPTION, caller, error.What().c_str());
    }
    catch (const std::exception& error)
    {
        return Caught(AAX_ERROR_UNKNOWN_EXCEPTION, caller, error.what());
    }
    catch (...)
    {
        return Caught(AAX_ERROR_UNKNOWN_EXCEPTION, caller, "unknown");
    }
}
