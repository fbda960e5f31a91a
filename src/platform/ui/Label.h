#pragma once
// A label: one or more lines of text in the control's font and colour, aligned
// left, right or centred, optionally wrapped at word boundaries to its width. It
// fills its rectangle with its ground colour first unless it is transparent, so a
// label standing on a bevel's edge hides the line behind its text.

#include "platform/ui/Component.h"

#include <string>

namespace jk::ui {

enum class Alignment { Left, Right, Center };

class Label : public Control {
public:
    Label(Form& owner, std::string name, Control* parent = nullptr);

    /// The text, in Latin-1.
    const std::string& caption() const { return m_caption; }
    void setCaption(std::string caption);
    Alignment alignment() const { return m_alignment; }
    void setAlignment(Alignment alignment);
    bool wordWrap() const { return m_wordWrap; }
    void setWordWrap(bool wrap);

    bool bold() const;
    void setBold(bool bold);
    bool italic() const;
    void setItalic(bool italic);
    bool underline() const { return m_underline; }
    void setUnderline(bool underline);

    /// The ground colour (the dialog's black unless set).
    core::Pixel color() const { return m_color; }
    void setColor(core::Pixel color);
    bool transparent() const { return m_transparent; }
    void setTransparent(bool transparent);

    void paint(core::Bitmap& canvas, int x, int y) const override;

private:
    std::string m_caption;
    Alignment m_alignment = Alignment::Left;
    bool m_wordWrap = false;
    bool m_underline = false;
    bool m_transparent = false;
    core::Pixel m_color = core::kBlack;
};

} // namespace jk::ui
