#pragma once
// The dialogs' look, shared by the controls: the colours of the 3-D bevels, the
// bevels themselves, the dotted focus mark and text in a control's font.

#include "platform/core/Bitmap.h"
#include "platform/core/Font.h"

#include <string>
#include <string_view>
#include <vector>

namespace jk::ui {

class Control;

namespace look {

inline constexpr core::Pixel kHighlight = core::kWhite;                 ///< lit bevel edges
inline constexpr core::Pixel kShadow = core::rgb(128, 128, 128);        ///< shaded bevel edges
inline constexpr core::Pixel kFace = core::rgb(192, 192, 192);          ///< buttons, arrows, thumbs
inline constexpr core::Pixel kDarkShadow = core::kBlack;                ///< the second shade of a 3-D border
inline constexpr core::Pixel kHintColor = core::rgb(255, 255, 225);     ///< the hint box's ground

struct Rect {
    int left = 0, top = 0, width = 0, height = 0;
    int right() const { return left + width; }
    int bottom() const { return top + height; }
    bool contains(int x, int y) const { return x >= left && y >= top && x < right() && y < bottom(); }
};

/// Fills a rectangle, clipped to the canvas.
void fill(core::Bitmap& canvas, Rect r, core::Pixel color);
/// A frame width pixels thick: topLeft on the top and left edges, bottomRight on the others.
void frame(core::Bitmap& canvas, Rect r, core::Pixel topLeft, core::Pixel bottomRight, int width = 1);
/// A dotted rectangle, every other pixel in color, as the focus mark.
void focusMark(core::Bitmap& canvas, Rect r, core::Pixel color);
/// A raised grey face with a black outer shade: buttons, arrows and thumbs.
void raisedFace(core::Bitmap& canvas, Rect r);
/// A sunken 3-D border two pixels wide around r's inside: text boxes and check boxes.
void sunkenBorder(core::Bitmap& canvas, Rect r);

/// Text style beyond the font: underline.
struct TextStyle {
    core::FontDescription font;
    core::Pixel color = core::kWhite;
    bool underline = false;
};

/// The height of a line of text in a font.
int lineHeight(core::FontLibrary& fonts, const core::FontDescription& font);
/// The width in pixels of Latin-1 text in a font.
int textWidth(core::FontLibrary& fonts, std::string_view text, const core::FontDescription& font);
/// One line of text with its top-left at (x, y), clipped to clip.
void drawText(core::Bitmap& canvas, core::FontLibrary& fonts, int x, int y, std::string_view text,
              const TextStyle& style, Rect clip);
/// Breaks text into lines no wider than width at spaces (a word wider than the
/// width stands alone on its line) and at line breaks.
std::vector<std::string> wrap(core::FontLibrary& fonts, std::string_view text,
                              const core::FontDescription& font, int width);

/// The font library of the control's application.
core::FontLibrary& fontsOf(const Control& control);
/// One of the program's embedded pictures by name; empty when there is none.
core::Bitmap picture(std::string_view name);

} // namespace look
} // namespace jk::ui
