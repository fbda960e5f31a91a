/*
 * Measures a message box from its text, then builds the form to that size, places its buttons and
 * paints the icon and lines. layoutOf runs first, because Form needs the width and height before
 * the box has members of its own; the private constructor then copies the lines and text position
 * out of the layout for FormPaint. Clicks and keys end in answerWith, which stores the answer and
 * finishes the modal run. Layout, captions and key answers all rest on the order of the list from
 * answersOf.
 */
#include "platform/ui/MessageBox.h"

#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/Look.h"
#include "platform/ui/PictureButton.h"

#include <algorithm>

namespace jk::ui {
namespace {

constexpr int kMargin = 12;
constexpr int kIconSize = 32;
constexpr int kTextWidth = 320;  // wider texts wrap
constexpr int kButtonWidth = 75, kButtonHeight = 23, kButtonGap = 8;
constexpr int kPictureWidth = 80, kPictureHeight = 32;

struct Answer {
    const char* caption;
    MessageResult result;
};

// The order counts: the first entry is the answer of Enter and Space, the last that of Escape. A
// lone OK is both, so the list must never be empty.
std::vector<Answer> answersOf(MessageButtons buttons) {
    switch (buttons) {
    case MessageButtons::OkCancel: return {{"OK", MessageResult::Ok}, {"Cancel", MessageResult::Cancel}};
    case MessageButtons::YesNo: return {{"Yes", MessageResult::Yes}, {"No", MessageResult::No}};
    case MessageButtons::Ok: break;
    }
    return {{"OK", MessageResult::Ok}};
}

} // namespace

// Everything the box's size depends on, worked out before its window is made.
struct MessageBoxForm::Layout {
    std::vector<std::string> lines;
    int textLeft = 0, textTop = 0, width = 0, height = 0;
    int buttonsTop = 0, buttonWidth = 0, buttonHeight = 0;
    bool icon = false, picture = false;
};

namespace {

using Layout = MessageBoxForm::Layout;

// For a stop sign, two lines of 13 pixels and OK alone: the text is 26 high, starts at 12 + 32 +
// 12 = 56 across and 12 + (32 - 26) / 2 = 15 down. The body is 32 high, the button stands at 12 +
// 32 + 12 = 56 and the box is 56 + 32 + 12 - 2 = 98 high.
Layout layoutOf(Application& app, const std::string& text, MessageIcon icon, MessageButtons buttons) {
    Layout l;
    core::FontLibrary& fonts = app.fonts();
    const core::FontDescription font = dialogFont();
    // Only the stop sign has a picture; the other kinds leave no room for one.
    l.icon = icon == MessageIcon::Stop;
    l.lines = look::wrap(fonts, text, font, kTextWidth);
    int textWidth = 0;
    // The widest line is measured again because a single long word may exceed kTextWidth; the box
    // then grows with it.
    for (const std::string& line : l.lines) textWidth = std::max(textWidth, look::textWidth(fonts, line, font));
    const int lineHeight = look::lineHeight(fonts, font);
    const int textHeight = static_cast<int>(l.lines.size()) * lineHeight;
    l.textLeft = l.icon ? kMargin + kIconSize + kMargin : kMargin;
    // A short text stands level with the middle of the icon.
    l.textTop = l.icon && textHeight < kIconSize ? kMargin + (kIconSize - textHeight) / 2 : kMargin;
    const int bodyHeight = std::max(l.icon ? kIconSize : 0, l.textTop - kMargin + textHeight);
    l.picture = buttons == MessageButtons::Ok;
    l.buttonWidth = l.picture ? kPictureWidth : kButtonWidth;
    l.buttonHeight = l.picture ? kPictureHeight : kButtonHeight;
    const int count = static_cast<int>(answersOf(buttons).size());
    const int rowWidth = count * l.buttonWidth + (count - 1) * kButtonGap;
    // Two caption buttons need 2 * 75 + 8 + 24 = 182 pixels, so the floor of 180 only matters for
    // OK alone.
    l.width = std::max({l.textLeft + textWidth + kMargin, rowWidth + 2 * kMargin, 180});
    l.buttonsTop = kMargin + bodyHeight + kMargin;
    l.height = l.buttonsTop + l.buttonHeight + kMargin - 2;
    return l;
}

FormStyle styleOf(const std::string& caption, const Layout& l, const std::string& text, MessageIcon icon,
                  MessageButtons buttons) {
    FormStyle style = FormStyle::dialog(caption, l.width, l.height);
    style.message = MessageSpec{text, icon, buttons};
    return style;
}

} // namespace

MessageResult MessageBoxForm::defaultAnswer(MessageButtons buttons) { return answersOf(buttons).front().result; }

MessageResult MessageBoxForm::cancelAnswer(MessageButtons buttons) { return answersOf(buttons).back().result; }

// Works the layout out once and passes it on; the temporary lives until the other constructor has
// finished with it.
MessageBoxForm::MessageBoxForm(Application& app, const std::string& text, const std::string& caption,
                               MessageIcon icon, MessageButtons buttons)
    : MessageBoxForm(app, text, caption, icon, buttons, layoutOf(app, text, icon, buttons)) {}

// The answer starts as the cancel answer, so a box that closes without answerWith still reports
// Cancel, No or the lone OK.
MessageBoxForm::MessageBoxForm(Application& app, const std::string& text, const std::string& caption,
                               MessageIcon icon, MessageButtons buttons, const Layout& l)
    : Form(app, styleOf(caption, l, text, icon, buttons)), m_buttons(buttons),
      m_answer(cancelAnswer(buttons)), m_lines(l.lines), m_textLeft(l.textLeft), m_textTop(l.textTop) {
    if (l.icon) {
        m_icon = look::picture("STOPICON");
        m_iconMask = look::picture("STOPICON.mask");
    }
    const std::vector<Answer> answers = answersOf(buttons);
    const int count = static_cast<int>(answers.size());
    const int rowWidth = count * l.buttonWidth + (count - 1) * kButtonGap;
    // Centres the row: in a box 182 wide, two buttons stand at 12 and 12 + 75 + 8 = 95.
    int left = (l.width - rowWidth) / 2;
    for (const Answer& a : answers) {
        Control* control = nullptr;
        core::Bitmap glyph = l.picture ? look::picture("button.ok") : core::Bitmap();
        // Without the picture a caption button takes its place, still in the picture's size since
        // the layout is already fixed.
        if (!glyph.empty()) {
            auto& b = add<PictureButton>(std::string("btn") + a.caption);
            b.setGlyph(std::move(glyph));
            control = &b;
        } else {
            auto& b = add<Button>(std::string("btn") + a.caption);
            b.setCaption(a.caption);
            control = &b;
        }
        control->setBounds(left, l.buttonsTop, l.buttonWidth, l.buttonHeight);
        // Copied for the handler, which outlives the local list of answers.
        const MessageResult result = a.result;
        control->onClick = [this, result](Control&) { answerWith(result); };
        left += l.buttonWidth + kButtonGap;
    }
}

// The modal result is kModalOk even for Cancel and No, so a caller must read answer() to tell them
// apart.
void MessageBoxForm::answerWith(MessageResult result) {
    m_answer = result;
    setModalResult(kModalOk);
}

void MessageBoxForm::FormKeyDown(KeyCode key) {
    if (key == key::kEscape) answerWith(cancelAnswer(m_buttons));
    else if (key == key::kReturn || key == key::kSpace) {
        // Enter presses the button with the focus, as Space does; without one, the first.
        if (Control* focused = focusedControl()) focused->click();
        else answerWith(defaultAnswer(m_buttons));
    }
}

void MessageBoxForm::FormPaint(core::Bitmap& canvas) {
    // The mask is read at the icon's coordinates, so both must be the same size, else no icon is
    // drawn. The loop limits keep the margin's offset inside the canvas.
    if (!m_icon.empty() && m_iconMask.width() == m_icon.width() && m_iconMask.height() == m_icon.height()) {
        // Through the mask, as sprites are drawn: AND the mask, then OR the picture.
        for (int y = 0; y < std::min(m_icon.height(), canvas.height() - kMargin); ++y)
            for (int x = 0; x < std::min(m_icon.width(), canvas.width() - kMargin); ++x) {
                core::Pixel& p = canvas.at(kMargin + x, kMargin + y);
                p = (p & m_iconMask.at(x, y)) | m_icon.at(x, y);
            }
    }
    core::FontLibrary& fonts = application().fonts();
    // Must be the font layoutOf measured with, or the lines would no longer fit the box.
    const core::FontDescription font = dialogFont();
    const int lineHeight = look::lineHeight(fonts, font);
    const look::TextStyle style{font, kDialogTextColor, false};
    const look::Rect clip{0, 0, canvas.width(), canvas.height()};
    int top = m_textTop;
    for (const std::string& line : m_lines) {
        look::drawText(canvas, fonts, m_textLeft, top, line, style, clip);
        top += lineHeight;
    }
}

} // namespace jk::ui
