/*
 * Takes a plug-in's screenshot and turns pixels to and from PNG. screenshotPlugin builds a host
 * and session, registers the plug-in, opens an InstanceView whose window it services until painted
 * (and repainted after a hover), grabs the pixels and closes the session. encodePng unpacks each
 * 0x00RRGGBB word into three bytes for libpng's simplified writer. readPng uses libpng's row
 * reader, whose errors jump back through pngError, and turns every supported format into 8-bit
 * RGBA rows before packing them into words.
 */
#include "Screenshot.h"

#include "HostString.h"
#include "ShownPath.h"

#include "AAX_Errors.h"

#include <png.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

namespace corvale::host
{

// --- Screenshot ---

WindowPixels screenshotPlugin(const std::string& path, const ScreenshotOptions& options)
{
    const FaceControl* hovered = nullptr;
    // The hovered id is checked before any host is built, so an unknown knob fails without loading
    // the library.
    if (!options.hover.empty() && (hovered = faceControl(options.hover)) == nullptr)
        throw std::runtime_error("no knob \"" + options.hover + "\"");

    Host host;
    HostSession session(host, path);
    // registerPlugin runs only once startup has answered 0.
    if (session.startup() != 0 || session.registerPlugin() != 0)
        throw std::runtime_error("the plug-in did not register");
    WindowPixels pixels;
    {
        // The view lives in this scope alone: its window is grabbed while it exists, and it is
        // gone before session.close runs.
        InstanceView view(host, session);
        if (options.setParameters)
            options.setParameters(view);
        // The face must not depend on where the pointer rested: on the
        // window as it opens, it would hover a knob or a label's place
        // without moving, which shows a label unasked and makes --hover's
        // move no move at all. Off the window before the view is in it, the
        // pointer reaches the hovered knob from outside; the window puts it
        // back when it goes.
        if (view.open(nullptr, [](HostWindow& window) { window.movePointerOff(); }) != AAX_SUCCESS)
            throw std::runtime_error("the plug-in refused the window");
        if (!view.serviceUntilPainted())
            throw std::runtime_error("the plug-in's window did not paint");
        if (hovered != nullptr)
        {
            // The knob's place comes from faceControl's entry for the id.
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

// Stores libpng's message in the string given as its error pointer (readPng's `error`), then jumps
// back to readPng's setjmp; it must not return.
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
        // Red is bits 16 to 23: 0x00FF8000 gives the bytes FF, 80, 00.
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
    // First asks libpng for the encoded size, then writes into a buffer of that size and shrinks
    // it to what was written; a row stride of 0 lets libpng derive it from the width. On failure
    // image.message holds libpng's reason.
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
    // The "e" flag opens the file close-on-exec (a glibc extension); File closes it on every path
    // out.
    File file(path, "rbe");
    if (file.f == nullptr)
        throw std::runtime_error("cannot read " + shownPath(path) + ": " + std::strerror(errno));
    std::string error;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &error, pngError, nullptr);
    png_infop info = png_create_info_struct(png);
    WindowPixels pixels;
    std::vector<png_byte> row;
    // Every libpng error from here on lands in this branch, which frees libpng's structures before
    // throwing with the stored message.
    if (setjmp(png_jmpbuf(png)))
    {
        png_destroy_read_struct(&png, &info, nullptr);
        throw std::runtime_error("cannot read " + shownPath(path) + ": " + error);
    }
    png_init_io(png, file.f);
    png_read_info(png, info);
    // These transformations make each row 4 bytes a pixel: palette and low-depth gray expanded,
    // 16-bit samples cut to 8, gray copied to RGB and an opaque alpha added where none exists.
    png_set_expand(png);
    png_set_strip_16(png);
    png_set_gray_to_rgb(png);
    png_set_add_alpha(png, 0xff, PNG_FILLER_AFTER);
    // Updating the info makes png_get_rowbytes report the transformed row size.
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
    // Reads the chunks after the image; an error there also jumps to the setjmp branch.
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    return pixels;
}

} // namespace corvale::host
