#pragma once
// The drawing state over one bitmap: pen, current position, font, text colour
// and background mode, with the old platform's line and text rules.

#include "platform/core/Bitmap.h"
#include "platform/core/Font.h"
#include "platform/core/Rect.h"

#include <span>
#include <string_view>

namespace jk::core {

enum class BackgroundMode { Transparent, Opaque };

class Painter {
public:
    /// Draws into target; text needs a font library, lines do not.
    explicit Painter(Bitmap& target, FontLibrary* fonts = nullptr);

    /// The pen: colour and width in pixels (copy mode only).
    void setPen(Pixel color, int width);
    void moveTo(int x, int y);
    /// Draws from the current position to (x, y), end point not painted; moves there.
    void lineTo(int x, int y);
    /// Lines through the points in turn, as moveTo then lineTo for each following point.
    void polyline(std::span<const Point> points);
    /// Fills the rectangle [left, right) × [top, bottom) with one colour, clipped.
    void fillRect(int left, int top, int right, int bottom, Pixel color);

    void setFont(const FontDescription& font);
    void setTextColor(Pixel color);
    void setBackgroundColor(Pixel color);
    void setBackgroundMode(BackgroundMode mode);
    /// Writes Latin-1 text with the reference point, the top-left of the (rotated) text, at (x, y).
    void textOut(int x, int y, std::string_view text);

private:
    Bitmap& m_target;
    FontLibrary* m_fonts;
    Pixel m_penColor = kBlack;
    int m_penWidth = 1;
    Point m_position;
    FontDescription m_font;
    Pixel m_textColor = kBlack;
    Pixel m_backgroundColor = kWhite;
    BackgroundMode m_backgroundMode = BackgroundMode::Opaque;
};

} // namespace jk::core
