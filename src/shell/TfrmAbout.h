#pragma once
// The About box: the program's name, version and credits on a bevelled panel.
// While a button is held on the program's picture or the credits line, a panel
// with two contact lines covers the middle; the half of the credits line under
// the pointer picks which line is red.

#include "platform/ui/Form.h"

namespace jk::ui {
class Label;
class Panel;
} // namespace jk::ui

namespace jk::shell {

class TfrmAbout final : public ui::Form {
public:
    /// The box's definition; the start-up creates it hidden and the setup dialog
    /// shows it modally, as often as asked, with nothing reset in between.
    explicit TfrmAbout(ui::Application& app);
    ~TfrmAbout() override;

    void OKButtonClick();
    /// The pointing hand, and the contact line for the half of the credits line at x.
    void Label1MouseMove(int x);
    void Panel1MouseMove();
    void Label1MouseDown();
    void Label1MouseUp();

protected:
    void FormMouseMove(int x, int y) override;

private:
    ui::Label* m_label1 = nullptr;
    ui::Panel* m_pnlEmail = nullptr;
    ui::Label* m_lblEmail1 = nullptr;
    ui::Label* m_lblEmail2 = nullptr;
};

} // namespace jk::shell
