/*
 * Draws short texts into small bitmaps and judges them by where pixels differ from the backdrop,
 * without comparing glyph shapes. Most checks measure the box around that ink and hold it to loose
 * bounds, so small differences in rasterising do not matter. The text goes through FontLibrary
 * directly, or through a Painter that is given one. The face checks rely on the fonts installed on
 * the machine, while the last test hides all of them in a child process.
 */
#include "platform/core/Font.h"
#include "platform/core/Painter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace jk::core {
namespace {

// The box around every pixel that is not the backdrop colour.
struct Ink {
    // The box starts inside out so the first pixel found sets all four sides. The sides are
    // inclusive. With no ink they keep these extreme values, so check any() before doing
    // arithmetic on them.
    int left = INT_MAX, top = INT_MAX, right = INT_MIN, bottom = INT_MIN;
    int count = 0;
    bool any() const { return count > 0; }
};

// Looks at columns from fromX up to but not including toX, both cut to the bitmap, so a caller can
// measure one end of a text.
Ink inkIn(const Bitmap& b, Pixel backdrop, int fromX = 0, int toX = INT_MAX) {
    Ink ink;
    for (int y = 0; y < b.height(); ++y) {
        for (int x = std::max(fromX, 0); x < std::min(toX, b.width()); ++x) {
            if (b.at(x, y) == backdrop) continue;
            ink.left = std::min(ink.left, x);
            ink.right = std::max(ink.right, x);
            ink.top = std::min(ink.top, y);
            ink.bottom = std::max(ink.bottom, y);
            ++ink.count;
        }
    }
    return ink;
}

// Escapement counts tenths of a degree, so 120 tilts the baseline by 12 degrees. Tests that want
// level text set it to 0.
FontDescription inscriptionFont() {
    FontDescription f;
    f.face = "Arial";
    f.height = 12;
    f.weight = 400;
    f.escapement = 120;
    return f;
}

// Matches on part of the file name, so the folder does not matter, but Liberation Sans has to be
// installed for this to pass.
TEST(Fonts, ArialResolvesToAMetricCompatibleFace) {
    FontLibrary fonts;
    const std::string path = fonts.facePath(inscriptionFont());
    EXPECT_NE(path.find("LiberationSans-Regular"), std::string::npos) << path;
    FontDescription bold = inscriptionFont();
    bold.weight = 700;
    EXPECT_NE(fonts.facePath(bold).find("LiberationSans-Bold"), std::string::npos);
}

TEST(Fonts, UnknownFaceFallsBackToASansFaceThatDraws) {
    FontLibrary fonts;
    FontDescription made = inscriptionFont();
    made.face = "Quillborne Gothic Nonexistent";
    EXPECT_FALSE(fonts.facePath(made).empty());
    // A fresh bitmap is black, which is why kBlack serves as the backdrop without a fill.
    Bitmap b(120, 40);
    fonts.drawText(b, 5, 5, "Rest", made, kWhite, false, kBlack);
    EXPECT_TRUE(inkIn(b, kBlack).any());
}

TEST(Fonts, TextSitsInsideItsCellBelowTheReferencePoint) {
    // Height is the cell height: capitals and descenders together stay within 12 rows.
    FontLibrary fonts;
    FontDescription flat = inscriptionFont();
    flat.escapement = 0;
    Bitmap b(200, 60);
    // The cell takes rows 20 to 31. The letters are picked to reach both ends of it, H near the
    // top and g, j and y at the bottom.
    fonts.drawText(b, 30, 20, "Hgjy", flat, kWhite, false, kBlack);
    const Ink ink = inkIn(b, kBlack);
    ASSERT_TRUE(ink.any());
    EXPECT_GE(ink.left, 30);
    EXPECT_LE(ink.left, 32);
    EXPECT_GE(ink.top, 20);
    EXPECT_LE(ink.top, 23);  // the capital's top is near the top of the cell
    EXPECT_LE(ink.bottom, 31);
    EXPECT_GE(ink.bottom, 28);  // descenders reach the bottom of the cell
}

TEST(Fonts, TwelveDegreeEscapementClimbsAboveRightOfTheReferencePoint) {
    FontLibrary fonts;
    Bitmap b(300, 120);
    const int x = 40, y = 70;
    fonts.drawText(b, x, y, "Here lies Bob", inscriptionFont(), kWhite, false, kBlack);
    const Ink all = inkIn(b, kBlack);
    ASSERT_TRUE(all.any());
    EXPECT_GE(all.left, x);
    const int span = all.right - all.left;
    // Guarantees that each quarter measured below is at least 10 columns wide.
    ASSERT_GT(span, 40);
    // The two quarters lie about three quarters of the span apart, so the text should rise by 0.21
    // * 0.75, or 0.16 of the span, between them. The checks ask for an eighth, which leaves room
    // for letters of different height: at a span of 60 that is 7 rows out of about 9.5.
    const Ink start = inkIn(b, kBlack, all.left, all.left + span / 4);
    const Ink end = inkIn(b, kBlack, all.right - span / 4, all.right + 1);
    // The baseline climbs tan(12°) ≈ 0.21 pixels a column.
    EXPECT_LT(end.bottom, start.bottom - span / 8);
    EXPECT_LT(end.top, start.top - span / 8);
    // Towards the end the text lies wholly above the reference point's baseline.
    EXPECT_LT(end.bottom, y + 9);
    // The rotated cell's top-left is the reference point: nothing above its top edge
    // near the start.
    EXPECT_GE(start.top, y - (start.right - x) / 4 - 1);
}

TEST(Fonts, OpaqueFillsTheCellAndTransparentLeavesTheBackdrop) {
    FontLibrary fonts;
    FontDescription flat = inscriptionFont();
    flat.escapement = 0;
    const Pixel backdrop = rgb(10, 20, 30);
    const Pixel fill = rgb(200, 0, 0);

    Bitmap opaque(100, 40);
    opaque.fill(backdrop);
    fonts.drawText(opaque, 10, 5, "Ab", flat, kWhite, true, fill);
    // The probes sit on the cell's left column, at its first and last rows 5 and 16, and then one
    // pixel beyond it below, to the left and above.
    EXPECT_EQ(opaque.at(10, 5), fill);
    EXPECT_EQ(opaque.at(10, 16), fill);
    EXPECT_EQ(opaque.at(10, 17), backdrop);  // 12 rows of cell
    EXPECT_EQ(opaque.at(9, 5), backdrop);
    EXPECT_EQ(opaque.at(10, 4), backdrop);

    Bitmap clear(100, 40);
    clear.fill(backdrop);
    Painter p(clear, &fonts);
    p.setFont(flat);
    p.setTextColor(kWhite);
    // The fill colour is set on purpose although the mode is transparent. It has no green, while
    // any mix of the white text and the backdrop has at least 20, so finding it could only mean
    // the background was painted.
    p.setBackgroundColor(fill);
    p.setBackgroundMode(BackgroundMode::Transparent);
    p.textOut(10, 5, "Ab");
    const Ink ink = inkIn(clear, backdrop);
    ASSERT_TRUE(ink.any());
    for (int yy = 0; yy < clear.height(); ++yy)
        for (int xx = 0; xx < clear.width(); ++xx) ASSERT_NE(clear.at(xx, yy), fill);
}

// The byte 0xE9 alone is not valid UTF-8, so it must be read as Latin-1. The accent shows as ink
// above the plain e, with both letters ending on the same row.
TEST(Fonts, Latin1BytesDrawTheirOwnGlyphs) {
    FontLibrary fonts;
    FontDescription flat = inscriptionFont();
    flat.escapement = 0;
    Bitmap plain(40, 30), accented(40, 30);
    fonts.drawText(plain, 5, 5, "e", flat, kWhite, false, kBlack);
    fonts.drawText(accented, 5, 5, "\xE9", flat, kWhite, false, kBlack);  // e acute
    const Ink e = inkIn(plain, kBlack), eAcute = inkIn(accented, kBlack);
    ASSERT_TRUE(eAcute.any());
    EXPECT_LT(eAcute.top, e.top);
    EXPECT_EQ(eAcute.bottom, e.bottom);
}

// Nothing is compared; the test passes if each call returns. INT_MIN matters because it has no
// positive counterpart in an int, so simply negating a height would overflow.
TEST(Fonts, OddDescriptionsAndPlacesDrawWithoutFault) {
    FontLibrary fonts;
    Bitmap b(50, 50);
    for (const int height : {-20, 0, 1, 5000, INT_MIN, INT_MAX}) {
        FontDescription f = inscriptionFont();
        f.height = height;
        f.escapement = height;  // any angle, negative ones too
        f.weight = height;
        fonts.drawText(b, 10, 10, "Odd", f, kWhite, true, kBlack);
    }
    // At these corners, adding even a small text extent or offset can leave the range of int.
    fonts.drawText(b, INT_MIN, INT_MAX, "Far away", inscriptionFont(), kWhite, true, kBlack);
    fonts.drawText(b, INT_MAX, INT_MIN, "Far away", inscriptionFont(), kWhite, true, kBlack);
    fonts.drawText(b, -5, -5, std::string(300, 'W'), inscriptionFont(), kWhite, true, kBlack);
    Bitmap empty;
    fonts.drawText(empty, 0, 0, "Nothing", inscriptionFont(), kWhite, true, kBlack);
    // This Painter has no font library at all, and textOut must cope with that.
    Painter noFonts(b);
    noFonts.textOut(0, 0, "No library");
}

TEST(FontsDeathStyle, NoFontAtAllDrawsNothing) {
    // A child process with an empty font configuration: fontconfig finds no face.
    const auto config = std::filesystem::temp_directory_path() /
                        ("jk_no_fonts_" + std::to_string(::getpid()) + ".conf");
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // the child process reads it.
    std::ofstream(config) << "<?xml version=\"1.0\"?>\n<fontconfig></fontconfig>\n";
    // The variable is set in the child alone and before its FontLibrary exists, so the parent's
    // environment is unchanged. Text and cell are both white, so drawing either would show against
    // a fresh bitmap. The result travels back as the exit code, 0 when no path was found and no
    // pixel changed.
    EXPECT_EXIT(
        {
            ::setenv("FONTCONFIG_FILE", config.c_str(), 1);
            FontLibrary fonts;
            Bitmap b(60, 30);
            fonts.drawText(b, 5, 5, "Nobody", inscriptionFont(), kWhite, true, kWhite);
            const bool ok = fonts.facePath(inscriptionFont()).empty() && b == Bitmap(60, 30);
            std::_Exit(ok ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
    std::filesystem::remove(config);
}

} // namespace
} // namespace jk::core
