#include "platform/core/Font.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <cmath>
#include <map>
#include <numbers>
#include <tuple>
#include <utility>

namespace jk::core {

namespace {

// Cells taller than this are refused: no caller needs them and a hand-edited size
// must not make one call render for seconds.
constexpr int kMaxCellHeight = 1000;
constexpr int kDefaultCellHeight = 12;

struct LoadedFace {
    std::string path;
    FT_Face face = nullptr;
};

// The design-unit ascent and descent that make up the character cell: the old
// platform's cell is the face's Windows ascent plus descent, where the face has them.
std::pair<double, double> cellMetrics(FT_Face face) {
    const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
    if (os2 != nullptr && os2->usWinAscent + os2->usWinDescent > 0)
        return {os2->usWinAscent, os2->usWinDescent};
    const double ascent = face->ascender;
    const double descent = -static_cast<double>(face->descender);
    if (ascent + descent > 0) return {ascent, descent};
    return {face->units_per_EM * 0.8, face->units_per_EM * 0.2};
}

// Sizes the face for a description. A positive height is the cell height (ascent
// plus descent), a negative one the em height, and 0 the default size, as on the old
// platform. Gives the cell height and the ascent in pixels; false when FreeType refuses.
bool setCellSize(FT_Face face, const FontDescription& font, int& cell, double& ascent) {
    const auto [designAscent, designDescent] = cellMetrics(face);
    double em = 0;
    if (font.height < 0) {
        em = std::min(-static_cast<double>(font.height), double{kMaxCellHeight});
        cell = static_cast<int>(std::lround(em * (designAscent + designDescent) / face->units_per_EM));
    } else {
        cell = font.height == 0 ? kDefaultCellHeight : std::min(font.height, kMaxCellHeight);
        em = cell * face->units_per_EM / (designAscent + designDescent);
    }
    ascent = std::round(cell * designAscent / (designAscent + designDescent));
    return FT_Set_Char_Size(face, 0, static_cast<FT_F26Dot6>(std::lround(em * 64)), 72, 72) == 0;
}

// The sum of the unrotated advances of Latin-1 text in a sized face: the width of the
// text cell.
double advanceWidth(FT_Face face, std::string_view text) {
    FT_Set_Transform(face, nullptr, nullptr);
    double width = 0;
    for (const char ch : text) {
        const FT_UInt index = FT_Get_Char_Index(face, static_cast<unsigned char>(ch));
        if (FT_Load_Glyph(face, index, FT_LOAD_DEFAULT | FT_LOAD_TARGET_MONO) == 0)
            width += face->glyph->advance.x / 64.0;
    }
    return width;
}

} // namespace

struct FontLibrary::Impl {
    FT_Library freetype = nullptr;
    FcConfig* config = nullptr;
    std::map<std::tuple<std::string, int, bool>, LoadedFace> faces;

    Impl() {
        if (FT_Init_FreeType(&freetype) != 0) freetype = nullptr;
        config = FcInitLoadConfigAndFonts();
    }
    ~Impl() {
        for (auto& [key, loaded] : faces)
            if (loaded.face != nullptr) FT_Done_Face(loaded.face);
        if (freetype != nullptr) FT_Done_FreeType(freetype);
        if (config != nullptr) FcConfigDestroy(config);
    }

    // Asks fontconfig for the face, best match first: its aliases turn "Arial" into a
    // metric-compatible face, and unknown names fall through to the default sans face.
    // The first candidate FreeType can open as an outline font wins.
    LoadedFace open(const std::string& family, int weight, bool italic) {
        LoadedFace result;
        if (freetype == nullptr || config == nullptr) return result;
        FcPattern* pattern = FcPatternCreate();
        if (pattern == nullptr) return result;
        FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
        FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>("sans-serif"));
        FcPatternAddInteger(pattern, FC_WEIGHT, FcWeightFromOpenType(std::clamp(weight, 1, 1000)));
        FcPatternAddInteger(pattern, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
        FcConfigSubstitute(config, pattern, FcMatchPattern);
        FcDefaultSubstitute(pattern);
        FcResult status = FcResultNoMatch;
        FcFontSet* candidates = FcFontSort(config, pattern, FcFalse, nullptr, &status);
        FcPatternDestroy(pattern);
        if (candidates == nullptr) return result;
        for (int i = 0; i < candidates->nfont && result.face == nullptr; ++i) {
            FcChar8* file = nullptr;
            int index = 0;
            if (FcPatternGetString(candidates->fonts[i], FC_FILE, 0, &file) != FcResultMatch) continue;
            FcPatternGetInteger(candidates->fonts[i], FC_INDEX, 0, &index);
            FT_Face face = nullptr;
            if (FT_New_Face(freetype, reinterpret_cast<const char*>(file), index, &face) != 0) continue;
            if (!FT_IS_SCALABLE(face) || FT_Select_Charmap(face, FT_ENCODING_UNICODE) != 0) {
                FT_Done_Face(face);
                continue;
            }
            result.path = reinterpret_cast<const char*>(file);
            result.face = face;
        }
        FcFontSetDestroy(candidates);
        return result;
    }

    const LoadedFace& find(const FontDescription& font) {
        const auto key = std::make_tuple(font.face, font.weight, font.italic);
        auto it = faces.find(key);
        if (it == faces.end()) it = faces.emplace(key, open(font.face, font.weight, font.italic)).first;
        return it->second;
    }
};

FontLibrary::FontLibrary() : m_impl(std::make_unique<Impl>()) {}
FontLibrary::~FontLibrary() = default;

std::string FontLibrary::facePath(const FontDescription& font) { return m_impl->find(font).path; }

FontMetrics FontLibrary::metrics(const FontDescription& font) {
    FT_Face face = m_impl->find(font).face;
    int cell = 0;
    double ascent = 0;
    if (face == nullptr || face->units_per_EM == 0 || !setCellSize(face, font, cell, ascent)) return {};
    return {cell, static_cast<int>(ascent)};
}

int FontLibrary::textWidth(std::string_view text, const FontDescription& font) {
    FT_Face face = m_impl->find(font).face;
    int cell = 0;
    double ascent = 0;
    if (text.empty() || face == nullptr || face->units_per_EM == 0 ||
        !setCellSize(face, font, cell, ascent))
        return 0;
    return static_cast<int>(std::lround(advanceWidth(face, text)));
}

void FontLibrary::drawText(Bitmap& target, int x, int y, std::string_view text,
                           const FontDescription& font, Pixel color, bool opaque,
                           Pixel background) {
    if (text.empty()) return;
    FT_Face face = m_impl->find(font).face;
    if (face == nullptr || face->units_per_EM == 0 || target.empty()) return;

    int cell = 0;
    double ascent = 0;
    if (!setCellSize(face, font, cell, ascent)) return;

    // The baseline climbs counter-clockwise by the escapement. On the screen, with y
    // downward, a step u along the baseline and v down the cell lands at
    // (u·cos + v·sin, −u·sin + v·cos).
    const double angle = (font.escapement % 3600) * std::numbers::pi / 1800.0;
    const double c = std::cos(angle);
    const double s = std::sin(angle);
    FT_Matrix matrix;
    matrix.xx = static_cast<FT_Fixed>(std::lround(c * 65536));
    matrix.xy = static_cast<FT_Fixed>(std::lround(-s * 65536));
    matrix.yx = static_cast<FT_Fixed>(std::lround(s * 65536));
    matrix.yy = static_cast<FT_Fixed>(std::lround(c * 65536));

    // The cell's width is the sum of the unrotated advances, needed only for an opaque
    // background; the glyph pass below then measures along the rotated baseline.
    if (opaque) {
        const double width = advanceWidth(face, text);
        // Fill the pixels whose centres fall inside the rotated cell.
        const double cornersX[] = {0, width * c, width * c + cell * s, cell * s};
        const double cornersY[] = {0, -width * s, -width * s + cell * c, cell * c};
        const auto [minX, maxX] = std::minmax_element(cornersX, cornersX + 4);
        const auto [minY, maxY] = std::minmax_element(cornersY, cornersY + 4);
        const int left = static_cast<int>(std::clamp(std::floor(x + *minX), 0.0, double(target.width())));
        const int right = static_cast<int>(std::clamp(std::ceil(x + *maxX) + 1, 0.0, double(target.width())));
        const int top = static_cast<int>(std::clamp(std::floor(y + *minY), 0.0, double(target.height())));
        const int bottom = static_cast<int>(std::clamp(std::ceil(y + *maxY) + 1, 0.0, double(target.height())));
        for (int py = top; py < bottom; ++py) {
            for (int px = left; px < right; ++px) {
                const double ox = px + 0.5 - x, oy = py + 0.5 - y;
                const double u = ox * c - oy * s;
                const double v = ox * s + oy * c;
                if (u >= 0 && u < width && v >= 0 && v < cell) target.at(px, py) = background;
            }
        }
    }

    // The pen starts on the baseline, one ascent down the rotated cell from the reference point.
    double penX = x + ascent * s;
    double penY = y + ascent * c;
    for (const char ch : text) {
        const double ix = std::floor(penX), iy = std::floor(penY);
        FT_Vector delta;
        delta.x = static_cast<FT_Pos>(std::lround((penX - ix) * 64));
        delta.y = static_cast<FT_Pos>(std::lround(-(penY - iy) * 64));
        FT_Set_Transform(face, &matrix, &delta);
        const FT_UInt index = FT_Get_Char_Index(face, static_cast<unsigned char>(ch));
        if (FT_Load_Glyph(face, index, FT_LOAD_DEFAULT | FT_LOAD_TARGET_MONO) != 0) continue;
        FT_GlyphSlot glyph = face->glyph;
        if (FT_Render_Glyph(glyph, FT_RENDER_MODE_MONO) == 0 && glyph->bitmap.pitch > 0 &&
            glyph->bitmap.pixel_mode == FT_PIXEL_MODE_MONO) {
            const FT_Bitmap& bits = glyph->bitmap;
            const long originX = static_cast<long>(ix) + glyph->bitmap_left;
            const long originY = static_cast<long>(iy) - glyph->bitmap_top;
            for (unsigned row = 0; row < bits.rows; ++row) {
                const long py = originY + row;
                if (py < 0 || py >= target.height()) continue;
                const unsigned char* line = bits.buffer + static_cast<long>(row) * bits.pitch;
                for (unsigned col = 0; col < bits.width; ++col) {
                    const long px = originX + col;
                    if (px < 0 || px >= target.width()) continue;
                    if (line[col >> 3] & (0x80 >> (col & 7)))
                        target.at(static_cast<int>(px), static_cast<int>(py)) = color;
                }
            }
        }
        // The advance comes back rotated, in FreeType's upward y.
        penX += glyph->advance.x / 64.0;
        penY -= glyph->advance.y / 64.0;
    }
    FT_Set_Transform(face, nullptr, nullptr);
}

} // namespace jk::core
