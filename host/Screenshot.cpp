#include "Screenshot.h"

#include "HostString.h"
#include "InterruptCleanup.h"

#include "AAX_Errors.h"

#include <X11/Xlib.h>
#include <png.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <fcntl.h>
#include <spawn.h>
#include <stdexcept>
#include <string>
#include <unistd.h>
#include <utility>

extern char** environ;

namespace corvale::host
{

// --- ProcessDisplay ---

ProcessDisplay::ProcessDisplay()
{
    if (const char* current = std::getenv("DISPLAY"); current != nullptr && *current != '\0')
        return;

    // Xvfb picks a free display and writes its number to the pipe, whose
    // end it gets as descriptor 3: duplicated before the standard
    // descriptors are opened, as the pipe may have taken one of them, and
    // so without close-on-exec (posix_spawn clears it also when the end is
    // descriptor 3 already).
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0)
        throw std::runtime_error("cannot start Xvfb: " + std::string(std::strerror(errno)));
    constexpr int kDisplayFd = 3;
    const std::string displayFd = std::to_string(kDisplayFd);
    const char* const argv[] = {"Xvfb",      "-displayfd", displayFd.c_str(), "-screen", "0", "1280x1024x24",
                                "-nolisten", "tcp",        "-terminate",      nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], kDisplayFd);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    // The server gets no signal held and the interrupts at their default,
    // whatever the process has, so that SIGTERM ends it. It runs in a
    // process group of its own: what a terminal sends the command's group
    // (Ctrl-C, a hang-up) reaches the command alone, which ends the server
    // itself, or goes on with it when it ignores the signal (nohup).
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t none;
    sigemptyset(&none);
    const sigset_t interrupts = InterruptCleanup::interrupts();
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &interrupts);
    posix_spawnattr_setpgroup(&attributes, 0);
    posix_spawnattr_setflags(&attributes,
                             POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETPGROUP);
    pid_t pid = 0;
    int spawned = 0;
    {
        // No interrupt between starting the server and noting it.
        const InterruptCleanup::InterruptsDeferred deferred;
        spawned = posix_spawnp(&pid, "Xvfb", &actions, &attributes, const_cast<char* const*>(argv), environ);
        if (spawned == 0)
        {
            mServer = pid;
            mCleanupSlot = InterruptCleanup::addChild(pid);
        }
    }
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    if (spawned != 0)
    {
        close(fds[0]);
        throw std::runtime_error("cannot start Xvfb: " + std::string(std::strerror(spawned)));
    }

    // Nothing that can throw until the server is connected to, or ended.
    char name[16] = ":";
    size_t length = 1;
    while (length + 1 < sizeof name)
    {
        char c = 0;
        const ssize_t n = read(fds[0], &c, 1);
        if (n < 0 && errno == EINTR)
            continue;
        if (n != 1 || c == '\n')
            break;
        name[length++] = c;
    }
    close(fds[0]);
    if (length > 1)
        mConnection = XOpenDisplay(name);
    if (mConnection == nullptr)
    {
        endServer();
        throw std::runtime_error("Xvfb did not start");
    }
    setenv("DISPLAY", name, 1);
}

ProcessDisplay::~ProcessDisplay()
{
    if (mServer <= 0)
        return;
    // Closed while the server runs: Xlib ends the process when a connection
    // breaks.
    XCloseDisplay(mConnection);
    endServer();
    unsetenv("DISPLAY");
}

void ProcessDisplay::endServer() noexcept
{
    InterruptCleanup::endChild(std::exchange(mServer, 0), std::exchange(mCleanupSlot, -1));
}

// --- Screenshot ---

WindowPixels screenshotPlugin(const std::string& path, const ScreenshotOptions& options)
{
    const FaceControl* hovered = nullptr;
    if (!options.hover.empty() && (hovered = faceControl(options.hover)) == nullptr)
        throw std::runtime_error("no knob \"" + options.hover + "\"");

    Host host;
    HostSession session(host, path);
    if (session.startup() != 0 || session.registerPlugin() != 0)
        throw std::runtime_error("the plug-in did not register");
    WindowPixels pixels;
    {
        InstanceView view(host, session);
        if (options.setParameters)
            options.setParameters(view);
        if (view.open() != AAX_SUCCESS)
            throw std::runtime_error("the plug-in refused the window");
        if (!view.serviceUntilPainted())
            throw std::runtime_error("the plug-in's window did not paint");
        if (hovered != nullptr)
        {
            view.window()->movePointerTo(hovered->knobX, hovered->knobY);
            if (!view.serviceUntilRepainted())
                throw std::runtime_error("the knob's value label did not show");
        }
        pixels = view.window()->grab();
    }
    session.close();
    return pixels;
}

// --- PNG ---

namespace
{
struct File
{
    explicit File(const std::string& path, const char* mode) : f(std::fopen(path.c_str(), mode)) {}
    ~File()
    {
        if (f != nullptr)
            std::fclose(f);
    }
    FILE* f;
};

[[noreturn]] void pngError(png_structp png, png_const_charp message)
{
    *static_cast<std::string*>(png_get_error_ptr(png)) = message;
    png_longjmp(png, 1);
}
} // namespace

std::vector<uint8_t> encodePng(const WindowPixels& pixels)
{
    std::vector<png_byte> rgb(pixels.rgb.size() * 3);
    for (size_t i = 0; i < pixels.rgb.size(); ++i)
    {
        rgb[3 * i] = static_cast<png_byte>(pixels.rgb[i] >> 16);
        rgb[3 * i + 1] = static_cast<png_byte>(pixels.rgb[i] >> 8);
        rgb[3 * i + 2] = static_cast<png_byte>(pixels.rgb[i]);
    }
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(pixels.width);
    image.height = static_cast<png_uint_32>(pixels.height);
    image.format = PNG_FORMAT_RGB;
    png_alloc_size_t size = 0;
    std::vector<uint8_t> bytes;
    if (png_image_write_get_memory_size(image, size, 0, rgb.data(), 0, nullptr))
    {
        bytes.resize(size);
        if (png_image_write_to_memory(&image, bytes.data(), &size, 0, rgb.data(), 0, nullptr))
        {
            bytes.resize(size);
            return bytes;
        }
    }
    throw std::runtime_error(std::string("cannot encode the window as PNG: ") + image.message);
}

WindowPixels readPng(const std::string& path)
{
    File file(path, "rbe");
    if (file.f == nullptr)
        throw std::runtime_error("cannot read " + path + ": " + std::strerror(errno));
    std::string error;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &error, pngError, nullptr);
    png_infop info = png_create_info_struct(png);
    WindowPixels pixels;
    std::vector<png_byte> row;
    if (setjmp(png_jmpbuf(png)))
    {
        png_destroy_read_struct(&png, &info, nullptr);
        throw std::runtime_error("cannot read " + path + ": " + error);
    }
    png_init_io(png, file.f);
    png_read_info(png, info);
    png_set_expand(png);
    png_set_strip_16(png);
    png_set_gray_to_rgb(png);
    png_set_add_alpha(png, 0xff, PNG_FILLER_AFTER);
    png_read_update_info(png, info);
    pixels.width = static_cast<int32_t>(png_get_image_width(png, info));
    pixels.height = static_cast<int32_t>(png_get_image_height(png, info));
    pixels.rgb.resize(static_cast<size_t>(pixels.width) * pixels.height);
    row.resize(png_get_rowbytes(png, info));
    for (int32_t y = 0; y < pixels.height; ++y)
    {
        png_read_row(png, row.data(), nullptr);
        for (int32_t x = 0; x < pixels.width; ++x)
            pixels.rgb[static_cast<size_t>(y) * pixels.width + x] =
                uint32_t(row[4 * x]) << 16 | uint32_t(row[4 * x + 1]) << 8 | row[4 * x + 2];
    }
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    return pixels;
}

} // namespace corvale::host
