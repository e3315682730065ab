#pragma once
// A top-level X11 window of the host's own, on its own display connection,
// into which a plug-in puts its view. X errors on the process's connections
// are counted instead of ending the process (a bare X server without a
// window manager answers some of the framework's requests with errors).

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct _XDisplay;

namespace corvale::host
{

// Pixels of a window, row by row from the top, each 0x00RRGGBB.
struct WindowPixels
{
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint32_t> rgb;

    uint32_t at(int32_t x, int32_t y) const { return rgb[static_cast<size_t>(y) * width + x]; }
    bool operator==(const WindowPixels& other) const
    {
        return width == other.width && height == other.height && rgb == other.rgb;
    }
    bool operator!=(const WindowPixels& other) const { return !(*this == other); }
};

class HostWindow
{
public:
    // Opens the display named (null: $DISPLAY) and maps a window of that
    // size; throws std::runtime_error when there is no display.
    HostWindow(int32_t width, int32_t height, const char* displayName = nullptr);
    ~HostWindow();
    HostWindow(const HostWindow&) = delete;
    HostWindow& operator=(const HostWindow&) = delete;

    // The X window id, and the same as the native pointer a view container hands out.
    unsigned long id() const noexcept { return mWindow; }
    void* nativePointer() const noexcept { return reinterpret_cast<void*>(static_cast<uintptr_t>(mWindow)); }

    int32_t width() const noexcept { return mWidth; }
    int32_t height() const noexcept { return mHeight; }
    void resize(int32_t width, int32_t height);

    // Handles what the server sent the host's connection, without waiting.
    void processEvents();
    // Where the window's top-left corner is on the screen.
    void screenOrigin(int32_t& x, int32_t& y) const;
    // The two moves of the pointer below return once the server has made
    // them. When the window goes, a pointer that either moved is put back
    // where it was before, unless something else (its user) has moved it
    // since.
    //
    // Moves the pointer to a point of the window.
    void movePointerTo(int32_t x, int32_t y);
    // Moves the pointer, when it rests on the window's area, to the nearest
    // point of the screen beside the window; it stays on the window when
    // the window covers the screen.
    void movePointerOff();
    // The window's pixels as shown, its children's included.
    WindowPixels grab() const;

    _XDisplay* display() const noexcept { return mDisplay; }

    // X errors seen on any connection of the process since it started.
    static uint64_t errorCount() noexcept;

private:
    // Where the pointer is: the root window of its screen and a point of it.
    struct PointerPlace
    {
        unsigned long root = 0;
        int32_t x = 0;
        int32_t y = 0;

        bool operator==(const PointerPlace& other) const
        {
            return root == other.root && x == other.x && y == other.y;
        }
    };
    PointerPlace pointerPlace() const;
    // Moves the pointer to a point of the window `to` (the root window: of
    // the screen); notes where it was before the first move, and where it
    // is after each.
    void warpPointer(unsigned long to, int32_t x, int32_t y);

    _XDisplay* mDisplay = nullptr;
    unsigned long mWindow = 0;
    int32_t mWidth;
    int32_t mHeight;
    std::optional<PointerPlace> mPointerBefore; // before the window first moved the pointer
    PointerPlace mPointerLeft;                  // where the window last left it
};

} // namespace corvale::host
