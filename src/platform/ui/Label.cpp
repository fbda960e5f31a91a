/*
 * Holds a label's settings and lays its text out afresh on each paint, so no line breaks or
 * positions are kept between paints. The caption, alignment, wrap, underline and ground setters
 * store a value and ask for a repaint, while weight and slant live in the control's font and go
 * through setFont. Painting leaves line breaking, measuring and glyph drawing to the look
 * functions.
 */
#include "platform/ui/Label.h"

#include "platform/ui/Look.h"

namespace jk::ui {

Label::Label(Form& owner, std::string name, Control* parent) : Control(owner, std::move(name), parent) {}

void Label::setCaption(std::string caption) {
    m_caption = std::move(caption);
    invalidate();
}

void Label::setAlignment(Alignment alignment) {
    m_alignment = alignment;
    invalidate();
}

void Label::setWordWrap(bool wrap) {
    m_wordWrap = wrap;
    invalidate();
}

// Weights of 700 and up read as bold, but setBold writes only 700 or 400, so setBold(true) on a
// 900 font lowers it to 700.
bool Label::bold() const { return font().weight >= 700; }

void Label::setBold(bool bold) {
    core::FontDescription f = font();
    f.weight = bold ? 700 : 400;
    setFont(f);
}

bool Label::italic() const { return font().italic; }

void Label::setItalic(bool italic) {
    core::FontDescription f = font();
    f.italic = italic;
    setFont(f);
}

void Label::setUnderline(bool underline) {
    m_underline = underline;
    invalidate();
}

void Label::setColor(core::Pixel color) {
    m_color = color;
    invalidate();
}

void Label::setTransparent(bool transparent) {
    m_transparent = transparent;
    invalidate();
}

void Label::paint(core::Bitmap& canvas, int x, int y) const {
    if (!m_transparent) look::fill(canvas, {x, y, width(), height()}, m_color);
    core::FontLibrary& fonts = look::fontsOf(*this);
    const std::vector<std::string> lines =
        m_wordWrap ? look::wrap(fonts, m_caption, font(), width()) : std::vector<std::string>{m_caption};
    // A disabled label is greyed, as the old dialogs did.
    const look::TextStyle style{font(), enabled() ? fontColor() : look::kShadow, m_underline};
    const look::Rect clip{x, y, width(), height()};
    const int step = look::lineHeight(fonts, font());
    int top = y;
    for (const std::string& line : lines) {
        int left = x;
        if (m_alignment != Alignment::Left) {
            // Negative when the line is wider than the label: with width 100 and a 120-pixel line
            // room is -20, so centred text starts 10 pixels left of x and the clip cuts both ends.
            const int room = width() - look::textWidth(fonts, line, font());
            left += m_alignment == Alignment::Right ? room : room / 2;
        }
        look::drawText(canvas, fonts, left, top, line, style, clip);
        top += step;
    }
}

} // namespace jk::ui
