#pragma once
// The message box: a small modal dialog of our own with an icon, the text
// wrapped beside it and a row of buttons. Application::messageBox shows it.

#include "platform/ui/Form.h"

#include <string>
#include <vector>

namespace jk::ui {

class MessageBoxForm : public Form {
public:
    MessageBoxForm(Application& app, const std::string& text, const std::string& caption,
                   MessageIcon icon, MessageButtons buttons);

    /// The answer: set by a button, a key or the close box (Cancel or No, or OK when alone).
    MessageResult answer() const { return m_answer; }
    /// The answer of Enter and Space: the first button's.
    static MessageResult defaultAnswer(MessageButtons buttons);
    /// The answer of Escape and the close box.
    static MessageResult cancelAnswer(MessageButtons buttons);
    /// The box's measurements, worked out from its text before the window is made.
    struct Layout;

protected:
    void FormKeyDown(KeyCode key) override;
    void FormPaint(core::Bitmap& canvas) override;

private:
    MessageBoxForm(Application& app, const std::string& text, const std::string& caption,
                   MessageIcon icon, MessageButtons buttons, const Layout& layout);
    void answerWith(MessageResult result);

    MessageButtons m_buttons;
    MessageResult m_answer;
    std::vector<std::string> m_lines;
    int m_textLeft = 0;
    int m_textTop = 0;
    core::Bitmap m_icon;
    core::Bitmap m_iconMask;
};

} // namespace jk::ui
