/*
 * Checks reading and writing PNG pictures through loadPng and savePng. For loading, a PngSpec
 * describes a picture, encode turns it into file bytes in memory with libpng, and the decoded
 * result is compared with a bitmap built by fromRows; damaged, cut short and oversized input must
 * give no picture or at least a consistent one. Saving is tested in a temporary folder that exists
 * for the length of one test, by loading the written file again and by looking at what failed
 * calls leave behind.
 */
#include "platform/core/Png.h"

#include <gtest/gtest.h>
#include <png.h>

#include <csetjmp>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>
#include <vector>

namespace jk::core {
namespace {

// Encodes raw rows with libpng into memory, so that each colour type and depth
// can be fed to the loader without sample files.
struct PngSpec {
    int width = 0;
    int height = 0;
    int bitDepth = 8;
    int colourType = PNG_COLOR_TYPE_RGB;
    // Bytes as PNG packs them, not one entry per pixel: a byte holds two pixels at 4 bits, and an
    // RGB pixel takes six bytes at 16 bits. Each row must be as long as width, depth and colour
    // type require, because libpng reads that many bytes from it.
    std::vector<std::vector<png_byte>> rows;
    std::vector<png_color> palette;
    // Alpha values for the palette entries from index 0 on; there may be fewer than there are
    // colours.
    std::vector<png_byte> transparency;
    bool interlaced = false;
};

// libpng calls this for each piece of output; the io pointer is the vector that encodeInto passed
// to png_set_write_fn.
void appendBytes(png_structp png, png_bytep data, png_size_t n) {
    auto* out = static_cast<std::vector<std::uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + n);
}

// libpng reports an error by jumping back to the setjmp here. The vectors and the png structures
// belong to the caller, so the jump skips no destructor in this function and encode can still free
// everything.
bool encodeInto(PngSpec& spec, std::vector<std::uint8_t>& out, png_structp png, png_infop info,
                std::vector<png_bytep>& rowPointers) {
    // Must come before the other libpng calls, as an error in any of them jumps here and returns
    // false.
    if (setjmp(png_jmpbuf(png))) return false;
    png_set_write_fn(png, &out, appendBytes, nullptr);
    png_set_IHDR(png, info, static_cast<png_uint_32>(spec.width),
                 static_cast<png_uint_32>(spec.height), spec.bitDepth, spec.colourType,
                 spec.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (!spec.palette.empty())
        png_set_PLTE(png, info, spec.palette.data(), static_cast<int>(spec.palette.size()));
    if (!spec.transparency.empty())
        png_set_tRNS(png, info, spec.transparency.data(),
                     static_cast<int>(spec.transparency.size()), nullptr);
    png_write_info(png, info);
    // Writes all passes of an interlaced picture by itself, so the rows are given just once in
    // either mode.
    png_write_image(png, rowPointers.data());
    png_write_end(png, nullptr);
    return true;
}

// Takes its own copy because libpng wants pointers to writable rows; they point into that copy,
// which lives until the function returns. If encoding fails, the test is marked as failed and the
// bytes written so far are returned.
std::vector<std::uint8_t> encode(PngSpec spec) {
    std::vector<std::uint8_t> out;
    std::vector<png_bytep> rowPointers;
    for (auto& r : spec.rows) rowPointers.push_back(r.data());
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    const bool ok = encodeInto(spec, out, png, info, rowPointers);
    png_destroy_write_struct(&png, &info);
    EXPECT_TRUE(ok);
    return out;
}

// The pixels run row by row from the top, and there must be at least w * h of them.
Bitmap fromRows(int w, int h, const std::vector<Pixel>& pixels) {
    Bitmap b(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) b.at(x, y) = pixels[static_cast<std::size_t>(y * w + x)];
    return b;
}

// A 3 × 2 palette picture as the saver's art uses: black surround, a few colours.
PngSpec palettePicture() {
    PngSpec s;
    s.width = 3;
    s.height = 2;
    s.colourType = PNG_COLOR_TYPE_PALETTE;
    s.palette = {{0, 0, 0}, {255, 255, 255}, {255, 0, 0}, {12, 34, 56}};
    // Palette indices, so the second row reads 0x0C2238, red, black.
    s.rows = {{0, 1, 2}, {3, 2, 0}};
    return s;
}
TEST(PngLoad, PalettePictureBecomesDisplayPixels) {
    const auto bitmap = loadPng(encode(palettePicture()));
    ASSERT_TRUE(bitmap.has_value());
    EXPECT_EQ(*bitmap, fromRows(3, 2, {kBlack, kWhite, 0xFF0000, 0x0C2238, 0xFF0000, kBlack}));
}

TEST(PngLoad, OtherColourTypesAndDepths) {
    struct Case {
        const char* name;
        PngSpec spec;
        std::vector<Pixel> expected;
    };
    PngSpec transparentPalette = palettePicture();
    // Entry 0 becomes fully transparent and entry 1 half so. The expected colours stay the same,
    // as the loader is to ignore alpha.
    transparentPalette.transparency = {0, 128};
    PngSpec palette4 = palettePicture();
    palette4.bitDepth = 4;
    // Two indices per byte, the left pixel in the high half: 0x01, 0x20 holds 0, 1, 2 and an
    // unused half.
    palette4.rows = {{0x01, 0x20}, {0x32, 0x00}};
    // Grey of low depth is stretched to the full range, so a 1 bit becomes white. Of 16 bits the
    // high byte is kept without rounding: 0x12FF gives 0x12. Alpha is dropped, and the pixel with
    // alpha 0 keeps its colour 0x010203.
    Case cases[] = {
        {"palette with transparency entries",
         transparentPalette,
         {kBlack, kWhite, 0xFF0000, 0x0C2238, 0xFF0000, kBlack}},
        {"4-bit palette", palette4, {kBlack, kWhite, 0xFF0000, 0x0C2238, 0xFF0000, kBlack}},
        {"grey 8-bit", {2, 1, 8, PNG_COLOR_TYPE_GRAY, {{0x00, 0x80}}, {}, {}, false},
         {kBlack, 0x808080}},
        {"grey 1-bit", {3, 1, 1, PNG_COLOR_TYPE_GRAY, {{0b10100000}}, {}, {}, false},
         {kWhite, kBlack, kWhite}},
        {"grey with alpha", {1, 1, 8, PNG_COLOR_TYPE_GRAY_ALPHA, {{0x40, 0x00}}, {}, {}, false},
         {0x404040}},
        {"RGB 16-bit", {1, 1, 16, PNG_COLOR_TYPE_RGB, {{0x12, 0xFF, 0x34, 0x00, 0x56, 0x80}}, {}, {},
                        false},
         {0x123456}},
        {"RGBA", {2, 1, 8, PNG_COLOR_TYPE_RGBA, {{1, 2, 3, 0, 4, 5, 6, 255}}, {}, {}, false},
         {0x010203, 0x040506}},
        {"interlaced", {3, 3, 8, PNG_COLOR_TYPE_GRAY, {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}}, {}, {}, true},
         {0x010101, 0x020202, 0x030303, 0x040404, 0x050505, 0x060606, 0x070707, 0x080808,
          0x090909}},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        const int w = c.spec.width, h = c.spec.height;
        const auto bitmap = loadPng(encode(c.spec));
        ASSERT_TRUE(bitmap.has_value());
        EXPECT_EQ(*bitmap, fromRows(w, h, c.expected));
    }
}

TEST(PngLoad, TruncatedAtAnyByteGivesNothing) {
    const auto bytes = encode(palettePicture());
    // Goes from no bytes up to all but the last one. The pixels are complete well before that, so
    // the loader has to read through the closing chunk before it accepts the picture.
    for (std::size_t n = 0; n < bytes.size(); ++n) {
        SCOPED_TRACE(n);
        EXPECT_FALSE(loadPng(std::span(bytes.data(), n)).has_value());
    }
}

TEST(PngLoad, CorruptBytesNeverCrash) {
    const auto good = encode(palettePicture());
    // Any single flipped byte after the signature breaks a checksum or a structure; the
    // loader may still decode a picture only if what it read stays consistent.
    for (std::size_t i = 8; i < good.size(); ++i) {
        // A fresh copy each time, so exactly one byte is damaged; XOR with a value other than zero
        // is sure to change it.
        auto bad = good;
        bad[i] ^= 0x5A;
        const auto bitmap = loadPng(bad);
        if (bitmap) {
            EXPECT_GT(bitmap->width(), 0);
        }
    }
    // A valid signature followed by nonsense gets past the first check and has to fail at the
    // chunk header, whose length is out of range. The empty input and the text below already fail
    // for want of a signature.
    std::vector<std::uint8_t> garbage(good.begin(), good.begin() + 8);
    garbage.resize(500, 0xA5);
    EXPECT_FALSE(loadPng(garbage).has_value());
    EXPECT_FALSE(loadPng({}).has_value());
    const std::string text = "not a picture at all";
    EXPECT_FALSE(loadPng(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()))
                     .has_value());
}

// The file is valid and holds only 20000 pixels, fewer than many ordinary pictures, so the limit
// has to look at the length of a side and not just at the total.
TEST(PngLoad, RefusesAPictureTooLargeToBeArt) {
    PngSpec wide;
    wide.width = 20000;
    wide.height = 1;
    wide.colourType = PNG_COLOR_TYPE_GRAY;
    wide.rows = {std::vector<png_byte>(20000, 0)};
    EXPECT_FALSE(loadPng(encode(wide)).has_value());
}

// The process id in the folder's name keeps test programs running at the same time apart; within
// one process the tests run in turn, each with a new folder.
class PngSave : public ::testing::Test {
protected:
    void SetUp() override {
        m_dir = std::filesystem::temp_directory_path() /
                ("jk_png_test_" + std::to_string(::getpid()));
        std::filesystem::create_directories(m_dir);
    }
    void TearDown() override { std::filesystem::remove_all(m_dir); }
    std::filesystem::path m_dir;
};

// A file that cannot be opened gives an empty vector, which loadPng then refuses.
std::vector<std::uint8_t> readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST_F(PngSave, RoundTripsEveryColour) {
    Bitmap b(5, 3);
    // The factors keep both channels within a byte: at most 4 * 60 = 240 for red and 2 * 100 = 200
    // for blue.
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x) b.at(x, y) = rgb(static_cast<std::uint8_t>(x * 60), 255, static_cast<std::uint8_t>(y * 100));
    b.at(0, 0) = kWhite;
    const auto path = m_dir / "shot.png";
    ASSERT_TRUE(savePng(b, path));
    const auto loaded = loadPng(readFile(path));
    ASSERT_TRUE(loaded.has_value());
    EXPECT_EQ(*loaded, b);
    // No partial file may remain beside the finished picture.
    EXPECT_FALSE(std::filesystem::exists(m_dir / "shot.png.part"));
}

TEST_F(PngSave, FailsCleanlyWhereItCannotWrite) {
    // A missing parent folder is an error; savePng is not expected to create it.
    EXPECT_FALSE(savePng(Bitmap(2, 2), m_dir / "no such folder" / "shot.png"));
    // A bitmap without pixels cannot be a PNG, and the refusal must not leave an empty file
    // behind.
    EXPECT_FALSE(savePng(Bitmap(), m_dir / "empty.png"));
    EXPECT_FALSE(std::filesystem::exists(m_dir / "empty.png"));
    // A folder in the way of the file: the old entry stays, nothing half-written is left.
    std::filesystem::create_directory(m_dir / "taken.png");
    EXPECT_FALSE(savePng(Bitmap(2, 2), m_dir / "taken.png"));
    EXPECT_TRUE(std::filesystem::is_directory(m_dir / "taken.png"));
    EXPECT_FALSE(std::filesystem::exists(m_dir / "taken.png.part"));
}

} // namespace
} // namespace jk::core
