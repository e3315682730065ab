/*
 * Wraps the host's services component for tracing, stack traces and assertion handling. All three
 * interface versions are requested in a single creation call against the host. Each method checks
 * only the version it needs, so a host offering fewer versions still serves the calls it supports.
 */
#include "AAX_VHostServices.h"
#include "AAX_Errors.h"
#include "AAX_UIDs.h"

AAX_VHostServices::AAX_VHostServices(IACFUnknown* hostUnknown)
{
    ACFCreateHostComponents(hostUnknown, AAXCompID_HostServices,
                            ACFRequest(IID_IAAXHostServicesV1, mIACFHostServices),
                            ACFRequest(IID_IAAXHostServicesV2, mIACFHostServicesV2),
                            ACFRequest(IID_IAAXHostServicesV3, mIACFHostServicesV3));
}

AAX_VHostServices::~AAX_VHostServices()
{
    mIACFHostServicesV3.Release();
    mIACFHostServicesV2.Release();
    mIACFHostServices.Release();
}

AAX_Result AAX_VHostServices::HandleAssertFailure(const char* file, int32_t line, const char* note,
                                                  int32_t flags)
{
    // Assertion handling needs version 3 but reports a null object when it is missing, whereas
    // StackTrace reports unimplemented.
    if (!mIACFHostServicesV3)
        return AAX_ERROR_NULL_OBJECT;
    return mIACFHostServicesV3->HandleAssertFailure(file, line, note, flags);
}

AAX_Result AAX_VHostServices::Trace(int32_t priority, const char* message)
{
    if (!mIACFHostServices)
        return AAX_ERROR_NULL_OBJECT;
    return mIACFHostServices->Trace(priority, message);
}

AAX_Result AAX_VHostServices::StackTrace(int32_t tracePriority, int32_t stackTracePriority,
                                         const char* message)
{
    if (!mIACFHostServicesV2)
        return AAX_ERROR_UNIMPLEMENTED;
    return mIACFHostServicesV2->StackTrace(tracePriority, stackTracePriority, message);
}
