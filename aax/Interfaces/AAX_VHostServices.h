#pragma once
// Wrapper around the host's host-services object in its three versions.

#include "ACFPtr.h"
#include "AAX_IACFHostServices.h"
#include "AAX_IHostServices.h"

class AAX_VHostServices : public AAX_IHostServices
{
public:
    // Creates the host's host-services object in versions 1, 2 and 3. Throws
    // ACF_E_POINTER when the host answers the factory query with a null factory.
    explicit AAX_VHostServices(IACFUnknown* hostUnknown);
    // Releases version 3, then 2, then 1.
    ~AAX_VHostServices() override;
    AAX_VHostServices(const AAX_VHostServices&) = delete;
    AAX_VHostServices& operator=(const AAX_VHostServices&) = delete;

    AAX_Result HandleAssertFailure(const char* file, int32_t line, const char* note, int32_t flags) override;
    AAX_Result Trace(int32_t priority, const char* message) override;
    AAX_Result StackTrace(int32_t tracePriority, int32_t stackTracePriority, const char* message) override;

private:
    ACFPtr<AAX_IACFHostServices> mIACFHostServices;
    ACFPtr<AAX_IACFHostServices_V2> mIACFHostServicesV2;
    ACFPtr<AAX_IACFHostServices_V3> mIACFHostServicesV3;
};
