// SPDX-License-Identifier: MIT
#include "pngencoder.h"

#include <png.h>

#include <csetjmp>
#include <new>
#include <stdexcept>
#include <vector>

namespace {

// The resolution Qt gives an image made without an application object, 100 dots per
// inch, which the map images have always carried.
constexpr png_uint_32 DotsPerMeter = 3937;

// Encodes an image as a PNG in memory by driving libpng row by row. RgbPng creates libpng's
// structures and sizes the buffers of this struct before Encode starts, so Encode itself owns
// nothing that an error jump could skip. For each row the caller's function fills Pixels,
// ToRgbBytes splits them into Row, and libpng passes finished bytes to Append, which collects them
// in Bytes.
struct TPngOutput {
    std::string Bytes;
    bool OutOfMemory = false;
    std::vector<std::uint32_t> Pixels;
    std::vector<png_byte> Row;
};

void Append(png_structp png, png_bytep data, png_size_t length) {
    auto* output = static_cast<TPngOutput*>(png_get_io_ptr(png));
    try {
        output->Bytes.append(reinterpret_cast<const char*>(data), length);
    } catch (const std::bad_alloc&) {
        // An exception must not cross libpng's C frames, so the failure is only noted; encoding
        // goes on, and RgbPng rejects the result.
        output->OutOfMemory = true;
    }
}

// Memory needs no flushing, but with a null pointer libpng would use its own flush, which expects
// a FILE.
void Flush(png_structp) {}

void ToRgbBytes(const std::vector<std::uint32_t>& pixels, std::vector<png_byte>& row) {
    for (std::size_t x = 0; x < pixels.size(); ++x) {
        // The cast keeps the low eight bits: 0x123456 becomes 12, 34, 56, and anything above the
        // red byte is dropped.
        row[3 * x] = static_cast<png_byte>(pixels[x] >> 16);
        row[3 * x + 1] = static_cast<png_byte>(pixels[x] >> 8);
        row[3 * x + 2] = static_cast<png_byte>(pixels[x]);
    }
}

// libpng reports errors by longjmp: nothing in this frame has a destructor to skip, and
// the callbacks it calls let no exception through.
bool Encode(png_structp png, png_infop info, int width, int height, const TRowPixels& row,
            TPngOutput& output) {
    // Set before the calls below, because a libpng error in any of them returns here with a
    // nonzero value.
    if (setjmp(png_jmpbuf(png))) {
        return false;
    }
    png_set_write_fn(png, &output, Append, Flush);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                 PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_set_pHYs(png, info, DotsPerMeter, DotsPerMeter, PNG_RESOLUTION_METER);
    png_write_info(png, info);
    for (int y = 0; y < height; ++y) {
        row(y, output.Pixels.data());
        ToRgbBytes(output.Pixels, output.Row);
        png_write_row(png, output.Row.data());
    }
    png_write_end(png, info);
    return true;
}

}  // namespace

std::string RgbPng(int width, int height, const TRowPixels& row) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    TPngOutput output;
    output.Pixels.resize(static_cast<std::size_t>(width));
    output.Row.resize(3 * static_cast<std::size_t>(width));
    const bool encoded = info && Encode(png, info, width, height, row, output);
    // Released before the test, so the throw leaks neither structure; null handles are accepted.
    png_destroy_write_struct(&png, &info);
    if (!encoded || output.OutOfMemory) {
        throw std::runtime_error("cannot encode a PNG image");
    }
    return std::move(output.Bytes);
}
