#pragma once
// The real plug-in's window in the host stand-in, driven with real X events:
// a registered session, instances with their views, and the pointer and
// keyboard moved through the XTest extension as a user's would be.

#include "HostFixture.h"

#include "HostSession.h"
#include "InstanceView.h"
#include "PluginInstance.h"
#include "Screenshot.h"

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

struct _XDisplay;

class PluginWindowFixture : public HostFixture
{
protected:
    void SetUp() override;
    void TearDown() override;

    // A view with objects of its own, or on an instance's borrowed effect.
    corvale::host::InstanceView& newView(corvale::host::EffectInstance* borrowed = nullptr);
    // A new view opened and painted, or null when it did not paint.
    corvale::host::InstanceView* openPainted(corvale::host::EffectInstance* borrowed = nullptr);
    // The same with the pointer moved to a point of the window and the value
    // label shown there; the call log is cleared then.
    corvale::host::InstanceView* openWithLabelShown(int32_t x, int32_t y,
                                                    corvale::host::EffectInstance* borrowed = nullptr);
    // A stereo 48 kHz instance that runs audio, initialised; it goes after
    // the views, which may borrow its effect.
    corvale::host::PluginInstance& newInstance();

    // Moves the pointer to a point of the view's window; presses or releases
    // the first button; types text followed by Return.
    void moveTo(corvale::host::InstanceView& view, int32_t x, int32_t y);
    void button(bool down);
    void type(const std::string& text);
    // Moves the pointer to a point of the screen, and returns once the
    // server has moved it; where the pointer is on the screen.
    void moveOnScreen(int32_t x, int32_t y);
    std::pair<int32_t, int32_t> pointerOnScreen() const;

    // Services the view until the condition holds; false when time runs out.
    static bool serviceUntil(corvale::host::InstanceView& view, const std::function<bool()>& condition,
                             int32_t timeoutMilliseconds = 5000);
    // Whether the host has seen a gesture on the parameter end.
    bool gestureEnded(const std::string& id) const;

    // Windows the plug-in has put into the view's host window.
    int childWindows(corvale::host::InstanceView& view) const;

    // What the host's automation delegate was told since the log was
    // cleared, as a host that counts touches sees it: "begin id" (first
    // touch), "value id v", "end id" (last release), and "still touched id"
    // or "release without touch id" when the touches do not balance.
    std::vector<std::string> gestures() const;

    // The editor rendered without a host with these plain values
    // ("lowClean=25") and hovered knob (-1 none).
    corvale::host::WindowPixels reference(const std::vector<std::string>& values, int hoveredKnob = -1) const;

    std::unique_ptr<corvale::host::HostSession> session;
    std::vector<std::unique_ptr<corvale::host::PluginInstance>> instances;
    std::vector<std::unique_ptr<corvale::host::InstanceView>> views;
    _XDisplay* display = nullptr;
};

// Pixels whose channels differ by more than the tolerance, out of all.
double differingShare(const corvale::host::WindowPixels& a, const corvale::host::WindowPixels& b,
                      int tolerance = 8);
