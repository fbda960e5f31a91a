#pragma once
// A button drawn from a glyph of three images side by side: normal, disabled and
// pressed. It has no caption and never takes the focus, so no key presses it; it
// looks pressed while the left button is held over it, and the release over it
// is its click.

#include "platform/ui/PressControl.h"

namespace jk::ui {

class PictureButton : public PressControl {
public:
    PictureButton(Form& owner, std::string name, Control* parent = nullptr);

    /// The glyph: three images of a third of its width each (240 × 32 for an 80 × 32 button).
    const core::Bitmap& glyph() const { return m_glyph; }
    void setGlyph(core::Bitmap glyph);

    void paint(core::Bitmap& canvas, int x, int y) const override;

private:
    core::Bitmap m_glyph;
};

} // namespace jk::ui
