#pragma once
// The host's host-services object in versions 1 to 3. Traces, stack traces
// and assertion reports are recorded in the host's call log as
// "HostServices.Trace" (priority, message), "HostServices.StackTrace"
// (priority, stack priority, message) and "HostServices.HandleAssertFailure"
// (file, line, note, flags).

#include "HostObject.h"

#include "AAX_IACFHostServices.h"
#include "AAX_UIDs.h"

namespace corvale::host
{

class HostServices
    : public HostObject<AAX_IACFHostServices_V3, Answers<AAX_IACFHostServices, IID_IAAXHostServicesV1>,
                        Answers<AAX_IACFHostServices_V2, IID_IAAXHostServicesV2>,
                        Answers<AAX_IACFHostServices_V3, IID_IAAXHostServicesV3>>
{
public:
    explicit HostServices(Host& host) : HostObject(host, "HostServices") {}

    AAX_Result UnusedSlot3() override;
    AAX_Result Trace(int32_t priority, const char* message) override;
    AAX_Result StackTrace(int32_t tracePriority, int32_t stackTracePriority, const char* message) override;
    AAX_Result HandleAssertFailure(const char* file, int32_t line, const char* note, int32_t flags) override;
};

} // namespace corvale::host
