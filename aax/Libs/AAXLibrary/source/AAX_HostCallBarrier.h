#pragma once
// The barrier between the host and the plug-in's own code. A host call into
// the library that runs code of a derived class (the framework's adapter or
// any other plug-in: EffectInit, the view hooks, packet handlers, creation
// procedures, ...) runs it through GuardHostCall, so that an exception never
// reaches the host: it is traced and answered as a result code.

#include "AAX.h"
#include "AAX_Errors.h"

namespace AAX
{

// The answer for the exception being handled: a result error's carried code,
// AAX_ERROR_UNKNOWN_EXCEPTION (-20042) for any other exception. Traces
// "<caller> exception caught: <what>" through the host services ("unknown"
// for an exception that has no text). Call it only inside a catch handler.
AAX_Result AnswerCaughtException(const char* caller) noexcept;

// Answers what work answers, or the answer for an exception it throws.
template <class Work>
AAX_Result GuardHostCall(const char* caller, Work&& work) noexcept
{
    try
    {
        return work();
    }
    catch (...)
    {
        return AnswerCaughtException(caller);
    }
}

// As above; when work throws, undo takes back what work had made before the
// error is answered. An exception out of undo is traced and dropped.
template <class Work, class Undo>
AAX_Result GuardHostCall(const char* caller, Work&& work, Undo&& undo) noexcept
{
    try
    {
        return work();
    }
    catch (...)
    {
        const AAX_Result answer = AnswerCaughtException(caller);
        GuardHostCall(caller,
                      [&undo]
                      {
                          undo();
                          return AAX_Result{AAX_SUCCESS};
                      });
        return answer;
    }
}

} // namespace AAX
