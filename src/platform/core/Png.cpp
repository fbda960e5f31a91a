#include "platform/core/Png.h"

#include <png.h>

#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <system_error>
#include <vector>

namespace jk::core {

namespace {

// Larger pictures are refused before any pixel memory is taken: no picture of the
// saver comes near, and a corrupt header must not ask for gigabytes.
constexpr png_uint_32 kMaxSide = 16384;

void ignoreWarning(png_structp, png_const_charp) {}
// A bad picture is an ordinary outcome: say nothing and jump back to the caller.
[[noreturn]] void quietError(png_structp png, png_const_charp) { png_longjmp(png, 1); }

// libpng reports errors by longjmp back into the function that called setjmp. That
// function (decode/encode below) therefore owns no object with a destructor and
// changes no local after setjmp: everything lives in these structs, in the caller's
// frame, which the jump never crosses.
struct Reader {
    std::span<const std::uint8_t> bytes;
    std::size_t offset = 0;
    png_structp png = nullptr;
    png_infop info = nullptr;
    png_uint_32 width = 0;
    png_uint_32 height = 0;
    std::vector<png_byte> pixels;   // RGB, 3 bytes a pixel
    std::vector<png_bytep> rows;
};

void readBytes(png_structp png, png_bytep out, png_size_t count) {
    auto* r = static_cast<Reader*>(png_get_io_ptr(png));
    if (count > r->bytes.size() - r->offset) png_error(png, "truncated");
    std::memcpy(out, r->bytes.data() + r->offset, count);
    r->offset += count;
}

bool decode(Reader& r) {
    if (setjmp(png_jmpbuf(r.png))) return false;
    png_set_read_fn(r.png, &r, readBytes);
    png_set_user_limits(r.png, kMaxSide, kMaxSide);
    png_read_info(r.png, r.info);

    const int colourType = png_get_color_type(r.png, r.info);
    if (colourType == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(r.png);
    if (colourType == PNG_COLOR_TYPE_GRAY || colourType == PNG_COLOR_TYPE_GRAY_ALPHA) {
        png_set_expand_gray_1_2_4_to_8(r.png);
        png_set_gray_to_rgb(r.png);
    }
    // Alpha, whether stored or made from transparency entries by the expansion, is dropped.
    png_set_strip_alpha(r.png);
    png_set_strip_16(r.png);
    png_set_interlace_handling(r.png);
    png_read_update_info(r.png, r.info);

    r.width = png_get_image_width(r.png, r.info);
    r.height = png_get_image_height(r.png, r.info);
    if (png_get_rowbytes(r.png, r.info) != static_cast<std::size_t>(r.width) * 3)
        png_error(r.png, "unexpected layout");
    r.pixels.resize(static_cast<std::size_t>(r.width) * r.height * 3);
    r.rows.resize(r.height);
    for (png_uint_32 y = 0; y < r.height; ++y)
        r.rows[y] = r.pixels.data() + static_cast<std::size_t>(y) * r.width * 3;
    png_read_image(r.png, r.rows.data());
    // Reading to the end catches a file cut short after its pixel data.
    png_read_end(r.png, nullptr);
    return true;
}

struct Writer {
    std::FILE* file = nullptr;
    png_structp png = nullptr;
    png_infop info = nullptr;
    int width = 0;
    int height = 0;
    std::vector<png_byte> pixels;
    std::vector<png_bytep> rows;
};

bool encode(Writer& w) {
    if (setjmp(png_jmpbuf(w.png))) return false;
    png_init_io(w.png, w.file);
    png_set_IHDR(w.png, w.info, static_cast<png_uint_32>(w.width),
                 static_cast<png_uint_32>(w.height), 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(w.png, w.info);
    png_write_image(w.png, w.rows.data());
    png_write_end(w.png, nullptr);
    return true;
}

} // namespace

std::optional<Bitmap> loadPng(std::span<const std::uint8_t> bytes) {
    if (bytes.size() < 8 || png_sig_cmp(bytes.data(), 0, 8) != 0) return std::nullopt;
    Reader r;
    r.bytes = bytes;
    r.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, quietError, ignoreWarning);
    if (r.png == nullptr) return std::nullopt;
    r.info = png_create_info_struct(r.png);
    bool ok = false;
    if (r.info != nullptr) {
        try {
            ok = decode(r);
        } catch (const std::bad_alloc&) {
            ok = false;
        }
    }
    png_destroy_read_struct(&r.png, r.info != nullptr ? &r.info : nullptr, nullptr);
    if (!ok || r.width == 0 || r.height == 0) return std::nullopt;

    Bitmap out(static_cast<int>(r.width), static_cast<int>(r.height));
    const png_byte* p = r.pixels.data();
    for (int y = 0; y < out.height(); ++y) {
        Pixel* row = out.row(y);
        for (int x = 0; x < out.width(); ++x, p += 3) row[x] = rgb(p[0], p[1], p[2]);
    }
    return out;
}

bool savePng(const Bitmap& bitmap, const std::filesystem::path& path) {
    if (bitmap.empty()) return false;
    Writer w;
    w.width = bitmap.width();
    w.height = bitmap.height();
    w.pixels.resize(static_cast<std::size_t>(w.width) * static_cast<std::size_t>(w.height) * 3);
    w.rows.resize(static_cast<std::size_t>(w.height));
    png_byte* p = w.pixels.data();
    for (int y = 0; y < w.height; ++y) {
        w.rows[static_cast<std::size_t>(y)] = p;
        const Pixel* row = bitmap.row(y);
        for (int x = 0; x < w.width; ++x) {
            *p++ = static_cast<png_byte>(row[x] >> 16);
            *p++ = static_cast<png_byte>(row[x] >> 8);
            *p++ = static_cast<png_byte>(row[x]);
        }
    }

    std::filesystem::path temporary = path;
    temporary += ".part";
    w.file = std::fopen(temporary.c_str(), "wb");
    if (w.file == nullptr) return false;
    w.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, quietError, ignoreWarning);
    w.info = w.png != nullptr ? png_create_info_struct(w.png) : nullptr;
    bool ok = w.info != nullptr && encode(w);
    if (w.png != nullptr) png_destroy_write_struct(&w.png, w.info != nullptr ? &w.info : nullptr);
    ok = std::fclose(w.file) == 0 && ok;

    std::error_code error;
    if (ok) std::filesystem::rename(temporary, path, error);
    if (!ok || error) {
        std::filesystem::remove(temporary, error);
        return false;
    }
    return true;
}

} // namespace jk::core
