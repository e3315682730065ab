/*
 * Opens its own X display connection, creates a plain window and waits until it is shown. A
 * process-wide handler counts X errors instead of letting Xlib end the process. Every pointer move
 * goes through warpPointer, which notes where the pointer started and where each move left it, so
 * the destructor can put it back. grab reads the window back as 0x00RRGGBB pixels, directly for
 * the usual 32-bit layout and through the masks otherwise.
 */
#include "HostWindow.h"

#include "ShownPath.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>

namespace corvale::host
{

namespace
{
std::atomic<uint64_t> xErrors{0};

int countError(Display*, XErrorEvent*)
{
    xErrors.fetch_add(1);
    // Xlib ignores the returned value; returning at all, instead of exiting, keeps the process
    // running.
    return 0;
}

// Xlib keeps one handler for the process; it is installed once, before the
// first window, and left in place for the plug-in's connections too.
void installErrorHandler()
{
    // A function-local static runs XSetErrorHandler only on the first call, so later windows do
    // not install it again.
    static const XErrorHandler previous = XSetErrorHandler(countError);
    (void)previous;
}

// Where a set bit of the mask begins, and how many bits it has.
void maskShape(unsigned long mask, int& shift, int& bits)
{
    shift = 0;
    bits = 0;
    if (mask == 0)
        return;
    // Example: a 16-bit visual's red mask 0xf800 gives shift 11 and bits 5.
    while ((mask & 1ul) == 0)
    {
        mask >>= 1;
        ++shift;
    }
    while ((mask & 1ul) != 0)
    {
        mask >>= 1;
        ++bits;
    }
}

uint32_t channel(unsigned long pixel, unsigned long mask)
{
    int shift = 0, bits = 0;
    maskShape(mask, shift, bits);
    if (bits == 0)
        return 0;
    const unsigned long value = (pixel & mask) >> shift;
    // Eight or more bits keep the top eight; fewer are scaled to 0 to 255, e.g. a 5-bit value of
    // 16 gives 16 * 255 / 31 = 131, and 31 gives 255.
    return static_cast<uint32_t>(bits >= 8 ? value >> (bits - 8) : value * 255 / ((1ul << bits) - 1));
}
} // namespace

uint64_t HostWindow::errorCount() noexcept
{
    return xErrors.load();
}

HostWindow::HostWindow(int32_t width, int32_t height, const char* displayName)
    : mWidth(width), mHeight(height)
{
    installErrorHandler();
    mDisplay = XOpenDisplay(displayName);
    if (mDisplay == nullptr)
    {
        // The name Xlib tried: the one given, else $DISPLAY, which may be
        // a socket's path.
        const std::string tried = XDisplayName(displayName);
        // An empty name means neither a name nor $DISPLAY was given.
        throw std::runtime_error(tried.empty() ? "cannot open an X display: DISPLAY is not set"
                                               : "cannot open the X display " + shownPath(tried));
    }
    const int screen = DefaultScreen(mDisplay);
    mWindow = XCreateSimpleWindow(mDisplay, RootWindow(mDisplay, screen), 0, 0, static_cast<unsigned>(width),
                                  static_cast<unsigned>(height), 0, BlackPixel(mDisplay, screen),
                                  BlackPixel(mDisplay, screen));
    XStoreName(mDisplay, mWindow, "Corvale");
    // StructureNotify is selected before mapping so that the MapNotify waited for below reaches
    // this connection.
    XSelectInput(mDisplay, mWindow, StructureNotifyMask);
    XMapWindow(mDisplay, mWindow);

    // Shown before the plug-in is given it.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    // Polls without blocking every millisecond for up to five seconds; if no MapNotify arrives,
    // construction still finishes.
    for (XEvent event; std::chrono::steady_clock::now() < until;)
    {
        if (XCheckTypedWindowEvent(mDisplay, mWindow, MapNotify, &event))
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

HostWindow::~HostWindow()
{
    XDestroyWindow(mDisplay, mWindow);
    // Done after the window is gone but before the display closes, since pointerPlace needs the
    // connection; the pointer goes back only if it still sits where this window last put it.
    if (mPointerBefore && pointerPlace() == mPointerLeft)
        XWarpPointer(mDisplay, None, mPointerBefore->root, 0, 0, 0, 0, mPointerBefore->x, mPointerBefore->y);
    XCloseDisplay(mDisplay);
}

void HostWindow::resize(int32_t width, int32_t height)
{
    mWidth = width;
    mHeight = height;
    XResizeWindow(mDisplay, mWindow, static_cast<unsigned>(width), static_cast<unsigned>(height));
    XFlush(mDisplay);
}

void HostWindow::processEvents()
{
    XEvent event;
    // Drains every queued event and discards it, never blocking on the server.
    while (XPending(mDisplay) > 0)
        XNextEvent(mDisplay, &event);
}

void HostWindow::screenOrigin(int32_t& x, int32_t& y) const
{
    Window child = 0;
    int rootX = 0, rootY = 0;
    XTranslateCoordinates(mDisplay, mWindow, DefaultRootWindow(mDisplay), 0, 0, &rootX, &rootY, &child);
    x = rootX;
    y = rootY;
}

void HostWindow::movePointerTo(int32_t x, int32_t y)
{
    warpPointer(mWindow, x, y);
}

void HostWindow::movePointerOff()
{
    const Window root = DefaultRootWindow(mDisplay);
    int32_t left = 0, top = 0;
    screenOrigin(left, top);
    const int32_t right = left + mWidth, bottom = top + mHeight;
    const auto onWindow = [&](const PointerPlace& place) {
        return place.root == root && place.x >= left && place.x < right && place.y >= top && place.y < bottom;
    };
    const PointerPlace at = pointerPlace();
    if (!onWindow(at))
        return;
    // Straight out across each edge, the nearest first.
    std::array<PointerPlace, 4> beside = {
        {{root, left - 1, at.y}, {root, right, at.y}, {root, at.x, top - 1}, {root, at.x, bottom}}};
    // Candidates lie one pixel outside each edge, ordered by Manhattan distance: with left 100,
    // right 300 and the pointer at x 110, the point at 99 is 11 away and the one at 300 is 190
    // away, so the left edge is tried first.
    const auto distance = [&at](const PointerPlace& place)
    { return std::abs(place.x - at.x) + std::abs(place.y - at.y); };
    std::sort(beside.begin(), beside.end(),
              [&](const PointerPlace& a, const PointerPlace& b) { return distance(a) < distance(b); });
    const Screen* const screen = DefaultScreenOfDisplay(mDisplay);
    for (const PointerPlace& place : beside)
    {
        // Points outside the screen are skipped.
        if (place.x < 0 || place.y < 0 || place.x >= WidthOfScreen(screen) ||
            place.y >= HeightOfScreen(screen))
            continue;
        // The server may keep the pointer off a point that no monitor shows.
        warpPointer(root, place.x, place.y);
        // mPointerLeft holds where the server really put the pointer; while that is still on the
        // window the next candidate is tried, and after all four it stays where the last move left
        // it.
        if (!onWindow(mPointerLeft))
            return;
    }
}

HostWindow::PointerPlace HostWindow::pointerPlace() const
{
    Window root = 0, child = 0;
    int rootX = 0, rootY = 0, x = 0, y = 0;
    unsigned buttons = 0;
    // rootX and rootY are measured from the root of the screen the pointer is on, which comes back
    // as root.
    XQueryPointer(mDisplay, DefaultRootWindow(mDisplay), &root, &child, &rootX, &rootY, &x, &y, &buttons);
    return {root, rootX, rootY};
}

void HostWindow::warpPointer(unsigned long to, int32_t x, int32_t y)
{
    // Only the first move records the starting place, so the destructor returns the pointer to
    // where it was before any move.
    if (!mPointerBefore)
        mPointerBefore = pointerPlace();
    XWarpPointer(mDisplay, None, to, 0, 0, 0, 0, x, y);
    // A round trip: the server has handled the move when it answers.
    mPointerLeft = pointerPlace();
}

WindowPixels HostWindow::grab() const
{
    WindowPixels pixels;
    // Makes the server handle every request sent so far before the image is read.
    XSync(mDisplay, False);
    const auto destroy = [](XImage* image) { XDestroyImage(image); };
    const std::unique_ptr<XImage, decltype(destroy)> image(
        XGetImage(mDisplay, mWindow, 0, 0, static_cast<unsigned>(mWidth), static_cast<unsigned>(mHeight),
                  AllPlanes, ZPixmap),
        destroy);
    if (!image)
        return pixels;
    pixels.width = mWidth;
    pixels.height = mHeight;
    pixels.rgb.resize(static_cast<size_t>(mWidth) * mHeight);
    // The usual 24-bit layout is read straight from the image's rows.
    if (image->bits_per_pixel == 32 && image->red_mask == 0xff0000 && image->green_mask == 0xff00 &&
        image->blue_mask == 0xff && image->byte_order == LSBFirst)
    {
        for (int32_t y = 0; y < mHeight; ++y)
        {
            // Rows are stepped by bytes_per_line, which may exceed the width times 4; each pixel's
            // bytes are blue, green, red, then an unused byte.
            const auto* row = reinterpret_cast<const unsigned char*>(image->data) +
                              static_cast<size_t>(y) * static_cast<size_t>(image->bytes_per_line);
            uint32_t* out = pixels.rgb.data() + static_cast<size_t>(y) * mWidth;
            for (int32_t x = 0; x < mWidth; ++x, row += 4)
                out[x] = uint32_t(row[2]) << 16 | uint32_t(row[1]) << 8 | row[0];
        }
        return pixels;
    }
    for (int32_t y = 0; y < mHeight; ++y)
        for (int32_t x = 0; x < mWidth; ++x)
        {
            // Any other layout reads each pixel through XGetPixel and scales each channel by its
            // mask.
            const unsigned long p = XGetPixel(image.get(), x, y);
            pixels.rgb[static_cast<size_t>(y) * mWidth + x] = channel(p, image->red_mask) << 16 |
                                                              channel(p, image->green_mask) << 8 |
                                                              channel(p, image->blue_mask);
        }
    return pixels;
}

} // namespace corvale::host
