// Draws a dialog with one of each control on the test host and writes it as a
// PNG, to look at: controls_preview <file.png> [scale] [box]; with "box" it draws
// a message box instead. Not a test; nothing checks it.

#include "platform/core/Png.h"
#include "platform/headless/HeadlessHost.h"
#include "platform/ui/Application.h"
#include "platform/ui/Bevel.h"
#include "platform/ui/Button.h"
#include "platform/ui/CheckBox.h"
#include "platform/ui/Edit.h"
#include "platform/ui/Form.h"
#include "platform/ui/Label.h"
#include "platform/ui/Look.h"
#include "platform/ui/Panel.h"
#include "platform/ui/PictureButton.h"
#include "platform/ui/RadioGroup.h"
#include "platform/ui/ScrollBar.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

using namespace jk;

namespace {

// The dialog is filled in its constructor, so it is complete before main shows it. No handlers are
// attached: the controls are there only to be drawn. The references returned by add are needed
// only while each control is set up.
class Preview : public ui::Form {
public:
    explicit Preview(ui::Application& app) : Form(app, ui::FormStyle::dialog("Controls", 385, 315)) {
        auto& tile = add<ui::Picture>("imgBounce");
        tile.setBitmap(ui::look::picture("tile.imgBounce"));
        tile.setBounds(16, 16, 48, 48);
        tile.setHint("Space Hoppers");
        auto& group = add<ui::RadioGroup>("rdbtnChange");
        group.setBounds(16, 153, 137, 104);
        group.setCaption("Boredom Threshold");
        group.setItems({"Highbrow", "Average", "Bored Already"});
        // The index counts from 0, so 1 picks "Average".
        group.setItemIndex(1);
        auto& bevel = add<ui::Bevel>("Bevel1");
        bevel.setBounds(160, 160, 209, 41);
        auto& label = add<ui::Label>("Label3");
        label.setBounds(208, 152, 116, 15);
        label.setCaption("Number of Skeletons");
        auto& few = add<ui::Label>("Label5");
        few.setBounds(181, 173, 23, 15);
        few.setCaption("Few");
        auto& bar = add<ui::ScrollBar>("sbrMaxMen");
        bar.setBounds(210, 174, 121, 14);
        // The range goes first because a position is limited to the range in force when it is set.
        bar.setRange(1, 24);
        bar.setPosition(12);
        auto& lots = add<ui::Label>("Label4");
        lots.setBounds(339, 173, 24, 15);
        lots.setCaption("Lots");
        auto& bevel2 = add<ui::Bevel>("Bevel2");
        bevel2.setBounds(160, 208, 209, 49);
        auto& box1 = add<ui::CheckBox>("cbxBackgrounds");
        box1.setBounds(188, 214, 97, 17);
        box1.setCaption("Backgrounds");
        box1.setChecked(true);
        auto& box2 = add<ui::CheckBox>("cbxSaveBricks");
        box2.setBounds(188, 238, 157, 17);
        box2.setCaption("Save Building Bricks");
        auto& ok = add<ui::PictureButton>("btnOK");
        ok.setBounds(289, 270, 80, 32);
        ok.setGlyph(ui::look::picture("button.ok"));
        auto& push = add<ui::Button>("btnPush");
        push.setBounds(156, 274, 75, 23);
        push.setCaption("Cancel");
        auto& panel = add<ui::Panel>("pnlDeathNotice");
        panel.setBounds(140, 16, 230, 120);
        panel.setBevelWidth(2);
        // Passing the panel as the parent makes the bounds relative to it: (20, 10) here is (160,
        // 26) on the dialog.
        auto& title = add<ui::Label>("Label1", &panel);
        title.setBounds(20, 10, 190, 15);
        title.setCaption("Personalised Death Notice");
        title.setBold(true);
        title.setItalic(true);
        title.setUnderline(true);
        auto& name = add<ui::Label>("Label6", &panel);
        name.setBounds(10, 40, 61, 15);
        name.setAlignment(ui::Alignment::Right);
        name.setCaption("First Name");
        auto& edit = add<ui::Edit>("edtName", &panel);
        edit.setBounds(82, 40, 110, 18);
        edit.setText("Rattles");
        auto& wrapped = add<ui::Label>("Label2", &panel);
        // The 30 pixels of height leave room for two lines of 15, the height the single-line
        // labels here are given.
        wrapped.setBounds(20, 70, 190, 30);
        wrapped.setAlignment(ui::Alignment::Center);
        wrapped.setWordWrap(true);
        wrapped.setCaption("Do you wanna play with your building blocks?");
        // Without this the form would choose the first focusable control in tab order when shown,
        // and the text box would be drawn without the focus.
        edit.setFocus();
    }
};

} // namespace

int main(int argc, char** argv) {
    // argc counts the program's own name, so one to three arguments are accepted.
    if (argc < 2 || argc > 4) {
        std::fprintf(stderr, "usage: controls_preview <file.png> [scale] [box]\n");
        return 2;
    }
    // atoi gives 0 for text that is no number, which the clamp raises to 1; "20" becomes 8. The
    // scale cannot be left out before the third argument: with "box" in second place the scale is
    // 1 and the ordinary dialog is drawn.
    const int scale = argc >= 3 ? std::clamp(std::atoi(argv[2]), 1, 8) : 1;
    headless::HeadlessHost host;
    ui::Application app(host);
    auto& form = app.createForm<Preview>();
    form.show();
    // Both branches below fill this with a picture of the window; the idle handler also uses it,
    // while still empty, as its sign that nothing has been caught yet.
    core::Bitmap shown;
    if (argc == 4) {
        // The box is caught on the screen when the loop first waits, then answered.
        host.answerMessages = false;
        // Must be installed before messageBox, which does not return until the box is answered.
        // Later waits find the picture filled and do nothing.
        host.onIdle = [&] {
            if (!shown.empty()) return;
            // The picture is taken before Return is sent, since the answer closes the box.
            shown = host.window(host.lastMessageWindow())->shown;
            host.keyDown(host.lastMessageWindow(), ui::key::kReturn);
        };
        // Only "yesno" gives Yes and No buttons; any other third argument, "box" included, gives a
        // single OK.
        app.messageBox("'12abc' is not a valid integer value.", "Jangleshanks", ui::MessageIcon::Stop,
                       std::string(argv[3]) == "yesno" ? ui::MessageButtons::YesNo : ui::MessageButtons::Ok);
    } else {
        // Rest the pointer on the tile long enough for its hint.
        host.mouseMove(form.window(), 30, 40);
        // The move has to be handled before the clock is advanced, because the hint's delay starts
        // from it. The second call then lets the form act on the elapsed delay and paint the hint.
        app.processMessages();
        host.advance(ui::Form::kHintDelayMs);
        app.processMessages();
        shown = host.window(form.window())->shown;
    }
    // Each pixel becomes a square of scale × scale, without smoothing, so single-pixel edges stay
    // sharp. At scale 3, pixel (7, 4) of the large picture reads (2, 1) of the small one.
    core::Bitmap big(shown.width() * scale, shown.height() * scale);
    for (int y = 0; y < big.height(); ++y)
        for (int x = 0; x < big.width(); ++x) big.at(x, y) = shown.at(x / scale, y / scale);
    if (!core::savePng(big, argv[1])) {
        std::fprintf(stderr, "cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
