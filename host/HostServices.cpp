/*
 * Each host-services call is recorded through the inherited call under its method name, with its
 * arguments as text, and answers the result the host has scripted for it, or 0.
 */
#include "HostServices.h"

namespace corvale::host
{

namespace
{
// Keeps a null pointer distinct in the log: null gives the text (null), anything else its own
// characters.
std::string textOf(const char* text)
{
    return text != nullptr ? text : "(null)";
}
} // namespace

AAX_Result HostServices::UnusedSlot3()
{
    return call("UnusedSlot3", {}, 0);
}

AAX_Result HostServices::Trace(int32_t priority, const char* message)
{
    return call("Trace", {std::to_string(priority), textOf(message)}, 0);
}

AAX_Result HostServices::StackTrace(int32_t tracePriority, int32_t stackTracePriority, const char* message)
{
    return call("StackTrace",
                {std::to_string(tracePriority), std::to_string(stackTracePriority), textOf(message)}, 0);
}

AAX_Result HostServices::HandleAssertFailure(const char* file, int32_t line, const char* note, int32_t flags)
{
    return call("HandleAssertFailure",
                {textOf(file), std::to_string(line), textOf(note), std::to_string(flags)}, 0);
}

} // namespace corvale::host
