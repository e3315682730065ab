/*
 * Supplies the window fixture's helpers: before each test it opens the X display and a host
 * session, then drives the pointer, button and keyboard through XTest fake events and services an
 * editor view until a condition holds or a timeout passes. Gestures are rebuilt from the host's
 * log of automation requests, with nested touches counted per parameter. Reference faces come from
 * running the editor-reference program into a temporary PNG. differingShare then measures how many
 * pixels two such images disagree on.
 */
#include "WindowSupport.h"

#include "DisplayRequirement.h"

#include "AAX_Errors.h"

#include <X11/Xlib.h>
#include <X11/keysym.h>
#include <X11/extensions/XTest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <unistd.h>

using namespace corvale::host;

void PluginWindowFixture::SetUp()
{
    display = XOpenDisplay(nullptr);
    if (display == nullptr)
        CORVALE_END_WITHOUT_DISPLAY("no X display");
    int eventBase = 0, errorBase = 0, major = 0, minor = 0;
    // Without the XTest extension none of the fake motion, button or key events below can be sent,
    // so the test stops here.
    ASSERT_TRUE(XTestQueryExtension(display, &eventBase, &errorBase, &major, &minor));
    // The pointer starts away from where the windows open.
    moveOnScreen(1200, 1000);
    session = std::make_unique<HostSession>(host, CORVALE_PLUGIN_AAXDLL);
    ASSERT_EQ(session->startup(), 0);
    ASSERT_EQ(session->registerPlugin(), 0);
}

void PluginWindowFixture::TearDown()
{
    if (display != nullptr)
    {
        // Releases button 1 in case a test ended with it held, so no press outlives the test.
        XTestFakeButtonEvent(display, 1, False, CurrentTime);
        XFlush(display);
    }
    // Views are cleared first, then instances, so that the session's close below is expected to
    // find nothing still alive.
    views.clear();
    instances.clear();
    if (session)
    {
        EXPECT_EQ(session->close(), 0) << "objects still alive";
    }
    session.reset();
    if (display != nullptr)
        XCloseDisplay(display);
    HostFixture::TearDown();
}

InstanceView& PluginWindowFixture::newView(EffectInstance* borrowed)
{
    // A borrowed instance is shown in a view that does not create its own; without one, the view
    // gets its instance through the session.
    views.push_back(borrowed != nullptr ? std::make_unique<InstanceView>(host, *session, *borrowed)
                                        : std::make_unique<InstanceView>(host, *session));
    return *views.back();
}

InstanceView* PluginWindowFixture::openPainted(EffectInstance* borrowed)
{
    auto& view = newView(borrowed);
    // Null when the view fails to open or is never painted; the view still stays in views until
    // TearDown.
    return view.open() == AAX_SUCCESS && view.serviceUntilPainted() ? &view : nullptr;
}

InstanceView* PluginWindowFixture::openWithLabelShown(int32_t x, int32_t y, EffectInstance* borrowed)
{
    auto* const view = openPainted(borrowed);
    if (view == nullptr)
        return nullptr;
    // The point is relative to the window. After the repaint the log is cleared, so a test sees
    // only the calls its own actions cause.
    moveTo(*view, x, y);
    if (!view->serviceUntilRepainted())
        return nullptr;
    host.log().clear();
    return view;
}

PluginInstance& PluginWindowFixture::newInstance()
{
    instances.push_back(std::make_unique<PluginInstance>(*session, 2, 48000.0f));
    EXPECT_EQ(instances.back()->initialize(), AAX_SUCCESS);
    return *instances.back();
}

void PluginWindowFixture::moveTo(InstanceView& view, int32_t x, int32_t y)
{
    int32_t originX = 0, originY = 0;
    view.window()->screenOrigin(originX, originY);
    // The window's screen origin is added, e.g. origin (10, 20) and point (5, 5) give the screen
    // point (15, 25); -1 means the current screen.
    XTestFakeMotionEvent(display, -1, originX + x, originY + y, CurrentTime);
    XFlush(display);
}

void PluginWindowFixture::moveOnScreen(int32_t x, int32_t y)
{
    XTestFakeMotionEvent(display, -1, x, y, CurrentTime);
    // XSync, unlike XFlush, waits until the server has handled the motion, so a pointer query or a
    // window opened right after sees the new place.
    XSync(display, False);
}

std::pair<int32_t, int32_t> PluginWindowFixture::pointerOnScreen() const
{
    Window root = 0, child = 0;
    int x = 0, y = 0, windowX = 0, windowY = 0;
    unsigned buttons = 0;
    XQueryPointer(display, DefaultRootWindow(display), &root, &child, &x, &y, &windowX, &windowY, &buttons);
    return {x, y};
}

void PluginWindowFixture::button(bool down)
{
    XTestFakeButtonEvent(display, 1, down ? True : False, CurrentTime);
    XFlush(display);
}

void PluginWindowFixture::type(const std::string& text)
{
    const auto key = [&](KeySym symbol)
    {
        const auto code = XKeysymToKeycode(display, symbol);
        XTestFakeKeyEvent(display, code, True, CurrentTime);
        XTestFakeKeyEvent(display, code, False, CurrentTime);
    };
    for (const char c : text)
        key(c == ' ' ? XK_space : XStringToKeysym(std::string(1, c).c_str()));
    key(XK_Return);
    XFlush(display);
}

bool PluginWindowFixture::serviceUntil(InstanceView& view, const std::function<bool()>& condition,
                                       int32_t timeoutMilliseconds)
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMilliseconds);
    // The condition is checked before any servicing, so one already true returns at once;
    // otherwise the view is serviced in 5 ms slices until the deadline passes.
    while (!condition())
    {
        if (std::chrono::steady_clock::now() > until)
            return false;
        view.serviceFor(5);
    }
    return true;
}

bool PluginWindowFixture::gestureEnded(const std::string& id) const
{
    const auto seen = gestures();
    return std::find(seen.begin(), seen.end(), "end " + id) != seen.end();
}

int PluginWindowFixture::childWindows(InstanceView& view) const
{
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    // A failed query answers -1; the list of children is only freed, since just the count is
    // returned.
    if (XQueryTree(display, view.window()->id(), &root, &parent, &children, &count) == 0)
        return -1;
    if (children != nullptr)
        XFree(children);
    return static_cast<int>(count);
}

std::vector<std::string> PluginWindowFixture::gestures() const
{
    // Touches nest (the adapter's gesture holds the parameter's own touch
    // around each value); the host counts them per parameter.
    std::map<std::string, int> touches;
    std::vector<std::string> seen;
    for (const auto& entry : host.log().all())
    {
        // Only a parameter's first open touch yields "begin", e.g. touch, touch, release, release
        // gives one begin and one end.
        if (entry.name == "AutomationDelegate.PostTouchRequest" && touches[entry.args.at(0)]++ == 0)
            seen.push_back("begin " + entry.args.at(0));
        else if (entry.name == "AutomationDelegate.PostSetValueRequest")
            seen.push_back("value " + entry.args.at(0) + " " + entry.args.at(1));
        else if (entry.name == "AutomationDelegate.PostReleaseRequest")
        {
            // A release that drives the count below zero is reported rather than ignored.
            const int left = --touches[entry.args.at(0)];
            if (left == 0)
                seen.push_back("end " + entry.args.at(0));
            else if (left < 0)
                seen.push_back("release without touch " + entry.args.at(0));
        }
    }
    // Parameters still touched when the log ends are listed after every other line.
    for (const auto& [id, count] : touches)
        if (count > 0)
            seen.push_back("still touched " + id);
    return seen;
}

WindowPixels PluginWindowFixture::reference(const std::vector<std::string>& values, int hoveredKnob) const
{
    const auto file =
        std::filesystem::temp_directory_path() / ("corvale-reference-" + std::to_string(getpid()) + ".png");
    std::string command = std::string(CORVALE_EDITOR_REFERENCE) + " " + file.string();
    for (const auto& value : values)
        command += " " + value;
    // A negative hoveredKnob passes no --hover, so no knob is hovered.
    if (hoveredKnob >= 0)
        command += " --hover " + std::to_string(hoveredKnob);
    // The program's status is expected to be 0; the PNG is read and the temporary file removed
    // either way.
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    WindowPixels pixels = readPng(file.string());
    std::filesystem::remove(file);
    return pixels;
}

double differingShare(const WindowPixels& a, const WindowPixels& b, int tolerance)
{
    // Images of different sizes, or an empty first image, count as wholly different.
    if (a.width != b.width || a.height != b.height || a.rgb.empty())
        return 1.0;
    size_t differing = 0;
    // A pixel counts once if any of its three 8-bit channels differs by more than tolerance; e.g.
    // 56 differing pixels of 700 by 400 give 0.0002.
    for (size_t i = 0; i < a.rgb.size(); ++i)
        for (int shift : {0, 8, 16})
            if (std::abs(int((a.rgb[i] >> shift) & 0xff) - int((b.rgb[i] >> shift) & 0xff)) > tolerance)
            {
                ++differing;
                break;
            }
    return double(differing) / double(a.rgb.size());
}
