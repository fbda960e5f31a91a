/*
 * Builds the box once, in the constructor, and afterwards only changes what is already there: the
 * cursor, the visibility of the contact panel and the colours of its two lines. Each control's
 * handler is a lambda that forwards to a method of the form; the picture and the credits line
 * share the same move, down and up handlers, while the OK button takes only the move. Those
 * methods reach the controls through member pointers that the constructor fills, so none of them
 * may run before it is done.
 */
#include "shell/TfrmAbout.h"

#include "platform/ui/Application.h"
#include "platform/ui/Component.h"
#include "platform/ui/Label.h"
#include "platform/ui/Panel.h"
#include "platform/ui/PictureButton.h"
#include "shell/EmbeddedArt.h"
#include "shell/TfrmSetup.h"

#include <string>

namespace jk::shell {

namespace {

constexpr core::Pixel kHighlighted = core::rgb(255, 0, 0);

// Texts in Latin-1: \xA9 is the copyright sign.
constexpr std::string_view kProductName = "Jangleshanks Skeleton Screen Saver";
// A hex escape swallows every hex digit that follows it, so the space after \xA9 is needed: with
// the year directly behind it, the digits would become part of the escape.
constexpr std::string_view kCopyright = "Copyright \xA9 2026 The Rattlebone Crew";
constexpr std::string_view kInformation =
    "Version 1.00 - no skeletons were harmed in the making of this saver.";
constexpr std::string_view kComments = "Dug up and rattled into life by:";
constexpr std::string_view kCredits = "Tibia Knapp & Ulna Marrowby";
constexpr std::string_view kContact1 = "tibia@rattlebone.invalid";
constexpr std::string_view kContact2 = "ulna@rattlebone.invalid";

// Returns the label so that the caller can go on setting alignment or wrapping in the same
// statement.
ui::Label& addLabel(ui::Form& form, std::string name, ui::Control* parent, int left, int top,
                    int width, int height, std::string_view caption) {
    auto& label = form.add<ui::Label>(std::move(name), parent);
    label.setBounds(left, top, width, height);
    label.setCaption(std::string(caption));
    return label;
}

} // namespace

TfrmAbout::TfrmAbout(ui::Application& app) : ui::Form(app, ui::FormStyle::dialog("About", 272, 245)) {
    auto& ok = add<ui::PictureButton>("btnOK");
    // If the picture is not found the button simply gets no glyph here; its place and its handlers
    // are set all the same.
    if (auto glyph = embeddedPicture("button.ok")) ok.setGlyph(std::move(*glyph));
    ok.setBounds(103, 209, 80, 32);
    ok.onClick = [this](ui::Control&) { OKButtonClick(); };
    ok.onMouseMove = [this](ui::Control&, int x, int) { Label1MouseMove(x); };

    auto& panel1 = add<ui::Panel>("Panel1");
    panel1.setBounds(8, 8, 257, 193);
    panel1.setBevelOuter(ui::BevelStyle::Lowered);
    panel1.setBevelInner(ui::BevelStyle::Raised);
    panel1.setBevelWidth(1);
    panel1.setColor(core::kBlack);
    panel1.onMouseMove = [this](ui::Control&, int, int) { Panel1MouseMove(); };

    const auto move = [this](ui::Control&, int x, int) { Label1MouseMove(x); };
    const auto down = [this](ui::Control&, ui::MouseButton, int, int) { Label1MouseDown(); };
    const auto up = [this](ui::Control&, ui::MouseButton, int, int) { Label1MouseUp(); };

    auto& icon = add<ui::Picture>("ProgramIcon", &panel1);
    icon.setBitmap(tilePicture("imgBounce"));
    icon.setBounds(24, 16, 48, 48);
    icon.onMouseMove = move;
    icon.onMouseDown = down;
    icon.onMouseUp = up;

    addLabel(*this, "ProductName", &panel1, 88, 16, 124, 30, kProductName).setWordWrap(true);
    // The legal notice sits in the band that the contact panel covers.
    addLabel(*this, "Copyright", &panel1, 16, 84, 217, 15, kCopyright)
        .setAlignment(ui::Alignment::Center);
    auto& label2 = addLabel(*this, "Label2", &panel1, 16, 101, 217, 36, kInformation);
    label2.setAlignment(ui::Alignment::Center);
    label2.setWordWrap(true);
    auto& comments = addLabel(*this, "Comments", &panel1, 16, 136, 209, 33, kComments);
    comments.setWordWrap(true);
    // This label ends where the credits line begins (136 + 33 = 169 against a top of 168), so it
    // takes the hand away again when the pointer moves up from the credits.
    comments.onMouseMove = [this](ui::Control&, int, int) { Panel1MouseMove(); };

    m_label1 = &addLabel(*this, "Label1", &panel1, 40, 168, 193, 15, kCredits);
    m_label1->setBold(true);
    m_label1->onMouseMove = move;
    m_label1->onMouseDown = down;
    m_label1->onMouseUp = up;

    // Last, so that when shown it lies over the notice and the information text.
    m_pnlEmail = &add<ui::Panel>("pnlEmail", &panel1);
    // Covers rows 80 to 128 of Panel1: the notice (84 to 98) and most of the information text (101
    // to 136). The picture above and the credits line below, which open it, stay uncovered.
    m_pnlEmail->setBounds(0, 80, 257, 49);
    m_pnlEmail->setBevelOuter(ui::BevelStyle::Lowered);
    m_pnlEmail->setBevelInner(ui::BevelStyle::Raised);
    m_pnlEmail->setColor(core::kBlack);
    m_pnlEmail->setVisible(false);
    m_lblEmail1 = &addLabel(*this, "lblEmail1", m_pnlEmail, 32, 8, 175, 15, kContact1);
    m_lblEmail2 = &addLabel(*this, "lblEmail2", m_pnlEmail, 72, 24, 153, 15, kContact2);
}

TfrmAbout::~TfrmAbout() = default;

// The box is hidden and not destroyed, so the same object can be shown again.
void TfrmAbout::OKButtonClick() {
    hide();
    setModalResult(ui::kModalOk);
}

void TfrmAbout::Label1MouseMove(int x) {
    application().setCursor(kCursorPoint);
    // Half of the credits line's width for every caller, so over the picture and the
    // OK button (both narrower than that half) the first line is always the red one.
    const bool firstHalf = x < m_label1->width() / 2;
    // With a width of 193 the half is 96 by integer division: x from 0 to 95 turns the first line
    // red, 96 and more the second. The colours are set even while the panel is hidden, so the
    // right line is already red when a press shows it.
    m_lblEmail1->setFontColor(firstHalf ? kHighlighted : core::kWhite);
    m_lblEmail2->setFontColor(firstHalf ? core::kWhite : kHighlighted);
}

void TfrmAbout::Panel1MouseMove() { application().setCursor(0); }

// The handlers drop the button's identity, so a press of any button shows the panel.
void TfrmAbout::Label1MouseDown() { m_pnlEmail->setVisible(true); }

void TfrmAbout::Label1MouseUp() { m_pnlEmail->setVisible(false); }

void TfrmAbout::FormMouseMove(int, int) { Panel1MouseMove(); }

} // namespace jk::shell
