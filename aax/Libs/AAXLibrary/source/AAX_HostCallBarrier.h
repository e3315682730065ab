#pragma once
// The barrier between the host and the plug-in's own code. No exception may
// travel back into the host: a host call into the library that runs code of
// a derived class or of the plug-in's parameter objects, or that allocates,
// does that work through GuardHostCall, which traces the exception and
// answers it as a result code (never as success).
//
// What passes through it, as the host reaches the library's entry points:
// - AAX_CEffectParameters: Initialize (EffectInit; a throwing set-up is
//   taken back), NotificationReceived, every parameter call by identifier
//   or index (names, value texts, values, defaults, type, orientation,
//   steps, touch and release, GetParameter, GetMasterBypassParameter, the
//   two relative changes and UpdateParameterNormalizedValue),
//   GenerateCoefficients (the packet handlers), UpdatePageTable (the
//   page-table hook) and GetChunkSize, GetChunk, SetChunk and
//   CompareActiveChunk (the parameter count and the parameters' values).
// - AAX_CEffectGUI: Initialize (CreateViewContents), SetViewContainer
//   (the view hooks; a throwing attach leaves nothing attached) and the
//   detach in Uninitialize.
// - AAX_CEffectDirectData's Initialize and TimerWakeup,
//   AAX_CHostProcessor::InitOutputBounds, the class factory's
//   CreateInstance (the plug-in's creation procedures) and the
//   registration (the plug-in's descriptions).
// The library's other entry points answer constants, counts or a copy of
// what they hold (GetNumberOfParameters, GetNumberOfChanges, the chunk
// count and identifiers, ResetFieldData, the operations left to derived
// classes) and run nothing of the plug-in.
//
// What it cannot cover:
// - An entry point that a derived class overrides: the host calls the
//   override, which replaces the library's operation and never passes
//   through here. The framework's adapter overrides, among others, the
//   value, name and text calls, SetParameterNormalizedRelative,
//   UpdateParameterNormalizedValue, NotificationReceived, Uninitialize,
//   GetNumberOfChanges, ResetFieldData, TimerWakeup, the chunk calls for its
//   own chunk and, in its GUI, GetViewSize, ParameterUpdated,
//   SetControlHighlightInfo and TimerWakeup: a throw out of those reaches
//   the host. Only what such an override hands on to the library's
//   operation is guarded, inside it.
// - Destructors (the last Release, the parameters and wrappers deleted by
//   Uninitialize): a throw out of a destructor ends the process first.
// - The algorithm's process procedures, which the host calls directly.

#include "AAX.h"
#include "AAX_Errors.h"

namespace AAX
{

// The answer for the exception being handled: a result error's carried
// code, AAX_ERROR_UNKNOWN_EXCEPTION (-20042) for one that carries success
// and for any other exception. Traces "<caller> exception caught: <what>"
// through the host services ("unknown" for an exception that has no text).
// Call it only inside a catch handler.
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
