#include "AAX_CHostServices.h"
#include "AAX_Enums.h"
#include "AAX_Errors.h"
#include "AAX_VHostServices.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <memory>

namespace
{
// The host services while the host has started the library; owned.
std::atomic<AAX_VHostServices*> gHostServices{nullptr};

// Longest trace text the host receives; longer texts are cut.
constexpr size_t kTraceBufferSize = 512;
} // namespace

void AAX_CHostServices::Set(IACFUnknown* hostUnknown)
{
    if (hostUnknown != nullptr)
    {
        if (gHostServices.load() != nullptr)
            return;
        // A throwing constructor frees the new object; the global stays null.
        auto services = std::make_unique<AAX_VHostServices>(hostUnknown);
        AAX_VHostServices* expected = nullptr;
        if (gHostServices.compare_exchange_strong(expected, services.get()))
            services.release();
    }
    else
    {
        delete gHostServices.exchange(nullptr);
    }
}

AAX_Result AAX_CHostServices::Trace(int32_t priority, const char* format, ...)
{
    AAX_VHostServices* const services = gHostServices.load();
    if (services == nullptr)
        return AAX_SUCCESS;

    char buffer[kTraceBufferSize];
    va_list args;
    va_start(args, format);
    const int written = std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    if (written < 0)
        return AAX_RESULT_TRACE_FORMAT_FAILED;
    return services->Trace(priority, buffer);
}

AAX_Result AAX_CHostServices::HandleAssertFailure(const char* file, int32_t line, const char* note)
{
    AAX_VHostServices* const services = gHostServices.load();
    if (services == nullptr)
        return AAX_SUCCESS;
    return services->HandleAssertFailure(file, line, note, AAX_eAssertFlags_Log);
}
