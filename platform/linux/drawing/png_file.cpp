/*
 * Saves a surface as an 8-bit RGB PNG and loads any PNG into a 32-bit XRGB surface through
 * libpng's simplified interface. Writing unpacks every pixel through PixelXrgb into a packed RGB
 * buffer, writes it to a sibling file, and renames that over the target only once both the write
 * and the close succeeded. Every failure removes the partial file. Reading checks the header's
 * size against the limits before allocating pixel memory. Each failure returns false with a
 * message in `error`.
 */
#include "platform/linux/drawing/png_file.h"

#include <png.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

namespace standin {

namespace {

// libpng's simplified interface reports errors in the image record instead of jumping out
// of the caller, which keeps this file free of setjmp.

constexpr png_uint_32 MaxSide = 16384;
// This is tighter than MaxSide squared (16384 x 16384 is 256 Mi pixels): at this limit the RGB
// buffer is 192 MiB and the surface another 256 MiB.
constexpr std::uint64_t MaxPixels = std::uint64_t{64} * 1024 * 1024;

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

std::string SystemError(const std::string& what, const std::string& path) {
    return what + " " + path + ": " + std::strerror(errno);
}

}  // namespace

bool WritePng(const Surface& surface, const std::string& path, std::string& error) {
    if (surface.width <= 0 || surface.height <= 0 || !surface.HoldsPixels()) {
        error = "cannot write an empty picture to " + path;
        return false;
    }
    std::vector<png_byte> rgb;
    try {
        // The size is three bytes per pixel, taken in size_t so the product cannot overflow int;
        // 1920 x 1080 needs 6 220 800 bytes.
        rgb.resize(static_cast<std::size_t>(surface.width) * static_cast<std::size_t>(surface.height) * 3);
    } catch (const std::bad_alloc&) {
        error = "out of memory writing " + path;
        return false;
    }
    std::size_t at = 0;
    for (int y = 0; y < surface.height; ++y) {
        for (int x = 0; x < surface.width; ++x) {
            // PixelXrgb resolves either depth, so an 8-bit surface goes out through its palette.
            // The top byte is dropped: 0x00FF8040 gives FF 80 40.
            const std::uint32_t colour = surface.PixelXrgb(x, y);
            rgb[at++] = static_cast<png_byte>(colour >> 16);
            rgb[at++] = static_cast<png_byte>(colour >> 8);
            rgb[at++] = static_cast<png_byte>(colour);
        }
    }

    // Written beside its final name and renamed over it, so that a reader never sees half a file.
    const std::string temporary = path + ".partial";
    File file(std::fopen(temporary.c_str(), "wb"));
    if (!file) {
        error = SystemError("cannot create", temporary);
        return false;
    }
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(surface.width);
    image.height = static_cast<png_uint_32>(surface.height);
    image.format = PNG_FORMAT_RGB;
    image.flags = PNG_IMAGE_FLAG_FAST;  // screenshots are many and large: speed over size
    // A row stride of 0 lets libpng take packed rows of width x 3 bytes, matching the buffer
    // filled above.
    const bool written = png_image_write_to_stdio(&image, file.get(), 0, rgb.data(), 0, nullptr) != 0;
    const std::string message = image.message;
    png_image_free(&image);
    // release() hands the stream to fclose so the unique_ptr does not close it a second time.
    // fclose's result catches buffered data that failed to reach the file.
    const bool closed = std::fclose(file.release()) == 0;
    if (!written || !closed) {
        error = !written ? "cannot write " + path + ": " + message : SystemError("cannot write", temporary);
        ::unlink(temporary.c_str());
        return false;
    }
    if (std::rename(temporary.c_str(), path.c_str()) != 0) {
        error = SystemError("cannot rename into", path);
        ::unlink(temporary.c_str());
        return false;
    }
    return true;
}

bool ReadPng(const std::string& path, Surface& out, std::string& error) {
    File file(std::fopen(path.c_str(), "rb"));
    if (!file) {
        error = SystemError("cannot open", path);
        return false;
    }
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (png_image_begin_read_from_stdio(&image, file.get()) == 0) {
        error = "cannot read " + path + ": " + image.message;
        png_image_free(&image);
        return false;
    }
    // The product is taken in 64 bits, and a picture within both side limits may still be refused:
    // 10000 x 10000 is 100 M pixels.
    if (image.width == 0 || image.height == 0 || image.width > MaxSide || image.height > MaxSide ||
        std::uint64_t{image.width} * image.height > MaxPixels) {
        error = "cannot read " + path + ": picture of " + std::to_string(image.width) + " x " +
                std::to_string(image.height) + " pixels is too large";
        png_image_free(&image);
        return false;
    }
    // Whatever the stored format, libpng converts to 8-bit RGB; a background of black
    // replaces transparency.
    image.format = PNG_FORMAT_RGB;
    std::vector<png_byte> rgb;
    try {
        rgb.resize(PNG_IMAGE_SIZE(image));
    } catch (const std::bad_alloc&) {
        error = "out of memory reading " + path;
        png_image_free(&image);
        return false;
    }
    const png_color black{0, 0, 0};
    // The black background is what libpng composites transparent pixels onto when it drops the
    // alpha channel.
    if (png_image_finish_read(&image, &black, rgb.data(), 0, nullptr) == 0) {
        error = "cannot read " + path + ": " + image.message;
        png_image_free(&image);
        return false;
    }
    Surface result = Surface::MakeXrgb(static_cast<int>(image.width), static_cast<int>(image.height));
    for (std::size_t i = 0; i < result.xrgb.size(); ++i) {
        // rgb holds exactly 3 x width x height bytes (PNG_IMAGE_SIZE for RGB), so pixel i's bytes
        // sit at 3i, 3i+1 and 3i+2.
        result.xrgb[i] = (std::uint32_t{rgb[3 * i]} << 16) | (std::uint32_t{rgb[3 * i + 1]} << 8) | rgb[3 * i + 2];
    }
    // `out` is assigned only here, so every failure above leaves the caller's surface as it was.
    out = std::move(result);
    png_image_free(&image);
    return true;
}

}  // namespace standin
