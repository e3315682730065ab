// Opening the real plug-in's window in the host (attach until the window
// first shows the complete face) and closing it (detach, container and window
// gone), time per call. Runs under the current X display, or a virtual one
// started for the run.

#include "ProcessDisplay.h"
#include "Screenshot.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <stdexcept>

using namespace corvale::host;

namespace
{
// One registered instance for the whole run, and the face it shows.
struct WindowRig
{
    WindowRig() : session(host, CORVALE_PLUGIN_AAXDLL)
    {
        if (session.startup() != 0 || session.registerPlugin() != 0)
            throw std::runtime_error("the plug-in did not register");
        view = std::make_unique<InstanceView>(host, session);
        view->open();
        if (!view->serviceUntilPainted())
            throw std::runtime_error("the window did not paint");
        face = view->window()->grab();
        view->close();
    }
    ~WindowRig()
    {
        view.reset();
        session.close();
    }

    // Attaches and services until the window shows the whole face.
    bool openUntilPainted()
    {
        view->open();
        for (int i = 0; i < 10000; ++i)
        {
            view->service();
            if (view->window()->grab() == face)
                return true;
        }
        return false;
    }

    ProcessDisplay display;
    Host host;
    HostSession session;
    std::unique_ptr<InstanceView> view;
    WindowPixels face;
};

WindowRig& rig()
{
    static WindowRig theRig;
    return theRig;
}

void BM_WindowOpenUntilPainted(benchmark::State& state)
{
    auto& r = rig();
    for (auto _ : state)
    {
        if (!r.openUntilPainted())
            state.SkipWithError("the window did not paint");
        state.PauseTiming();
        r.view->close();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_WindowOpenUntilPainted)->Unit(benchmark::kMillisecond);

void BM_WindowClose(benchmark::State& state)
{
    auto& r = rig();
    for (auto _ : state)
    {
        state.PauseTiming();
        if (!r.openUntilPainted())
            state.SkipWithError("the window did not paint");
        state.ResumeTiming();
        r.view->close();
    }
}
BENCHMARK(BM_WindowClose)->Unit(benchmark::kMillisecond);

// One grab of the window's pixels, which bounds how finely the first
// complete paint is seen.
void BM_WindowGrab(benchmark::State& state)
{
    auto& r = rig();
    r.openUntilPainted();
    for (auto _ : state)
        benchmark::DoNotOptimize(r.view->window()->grab());
    r.view->close();
}
BENCHMARK(BM_WindowGrab)->Unit(benchmark::kMillisecond);
} // namespace
