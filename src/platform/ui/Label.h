#pragma once
// A label: one or more lines of text in the control's font and colour, aligned
// left, right or centred, optionally wrapped at word boundaries to its width.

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

    void paint(core::Bitmap& canvas, int x, int y) const override;

private:
    std::string m_caption;
    Alignment m_alignment = Alignment::Left;
    bool m_wordWrap = false;
    bool m_underline = false;
};

} // namespace jk::ui
