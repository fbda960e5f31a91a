// Dialogs shown at a larger pixel size on the headless host: the window is s times the
// form and centred in the monitor chosen for dialogs, a click at s times a point reaches
// the control an unscaled click there reaches, a scaled frame is the unscaled frame
// enlarged pixel for pixel (hint, caret and focus mark included), and pointer shapes
// grow with the pixels. Then the wheel, which is no press in a form.

#include "ScriptForm.h"
#include "platform/core/PixelScale.h"
#include "platform/headless/HeadlessHost.h"
#include "platform/ui/Button.h"
#include "platform/ui/CheckBox.h"
#include "platform/ui/Edit.h"
#include "platform/ui/Label.h"
#include "platform/ui/ScrollBar.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace jk::ui::test {
namespace {

using L = MouseButton;

constexpr int kFormWidth = 200, kFormHeight = 120;

// A dialog of a few controls at pixel size s on a 4K test screen; each control's click
// is logged by name.
struct ScaledDialog {
    Script script;
    headless::HeadlessHost host{3840, 2160};
    Application app{host};
    ScriptForm* form = nullptr;
    Button* button = nullptr;
    CheckBox* box = nullptr;
    Edit* edit = nullptr;
    ScrollBar* bar = nullptr;
    Label* label = nullptr;
    std::vector<std::string> clicks;
    int labelPresses = 0;
    const int s;

    explicit ScaledDialog(int scale, core::Rect monitor = {0, 0, 3840, 2160}) : s(scale) {
        app.placeDialogs(monitor, scale);
        form = &app.createForm<ScriptForm>(script, FormStyle::dialog("Scaled", kFormWidth, kFormHeight));
        button = &form->add<Button>("btnA");
        button->setBounds(10, 10, 80, 24);
        button->setCaption("Press");
        button->setHint("A button");
        box = &form->add<CheckBox>("cbxB");
        box->setBounds(100, 10, 90, 17);
        box->setCaption("Tick");
        edit = &form->add<Edit>("edtC");
        edit->setBounds(10, 50, 110, 18);
        bar = &form->add<ScrollBar>("sbrD");
        bar->setBounds(10, 90, 121, 14);
        bar->setRange(1, 24);
        bar->setPosition(12);
        label = &form->add<Label>("lblE");
        label->setBounds(140, 50, 50, 15);
        label->setCaption("Credits");
        label->onMouseDown = [this](Control&, MouseButton, int, int) { ++labelPresses; };
        for (Control* c : std::initializer_list<Control*>{button, box, edit, bar, label})
            c->onClick = [this](Control& sender) { clicks.push_back(sender.name()); };
        form->show();
        pump();
    }
    WindowId window() const { return form->window(); }
    void pump() { app.processMessages(); }
    /// A click at a point of the window, in screen pixels.
    void click(int x, int y) {
        host.mouseMove(window(), x, y);
        host.mouseDown(window(), L::Left, x, y);
        host.mouseUp(window(), L::Left, x, y);
        pump();
    }
    const core::Bitmap& shown() const { return host.window(window())->shown; }
};

TEST(DialogScale, TheWindowIsScaleTimesTheFormAndCentredInTheChosenMonitor) {
    for (const int s : {1, 2, 3}) {
        SCOPED_TRACE(s);
        ScaledDialog d(s);
        const auto* w = d.host.window(d.window());
        EXPECT_EQ(w->size, (Size{kFormWidth * s, kFormHeight * s}));
        EXPECT_EQ(w->left, (3840 - kFormWidth * s) / 2);
        EXPECT_EQ(w->top, (2160 - kFormHeight * s) / 2);
        EXPECT_EQ(d.form->pixelScale(), s);
        EXPECT_EQ(d.form->clientWidth(), kFormWidth) << "the form works in its own pixels";
        EXPECT_EQ(d.form->clientHeight(), kFormHeight);
    }
    // The second of two monitors: the window lies in the middle of that one.
    Script other;  // outlives the application, whose end runs FormDestroy
    ScaledDialog d(2, {3840, 0, 1920, 1080});
    const auto* w = d.host.window(d.window());
    EXPECT_EQ(w->left, 3840 + (1920 - 400) / 2);
    EXPECT_EQ(w->top, (1080 - 240) / 2);
    // A full-screen form keeps the screen's own pixels whatever the dialogs' size.
    auto& full = d.app.createForm<ScriptForm>(other);
    EXPECT_EQ(full.pixelScale(), 1);
    EXPECT_EQ(full.clientWidth(), 3840);
}

TEST(DialogScale, AScaledClickReachesTheControlAnUnscaledClickThereReaches) {
    struct Case {
        const char* name;
        int x, y;  // in form pixels
    };
    const Case cases[] = {
        {"the button's middle", 50, 22},
        {"the button's first pixel", 10, 10},
        {"the button's last pixel", 89, 33},
        {"just right of the button", 90, 20},
        {"the check box", 110, 18},
        {"the text box", 60, 58},
        {"the scroll bar's right arrow", 125, 96},
        {"the label", 150, 55},
        {"the ground", 5, 110},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScaledDialog plain(1);
        plain.click(c.x, c.y);
        for (const int dx : {0, 1}) {
            // Both screen pixels of the enlarged form pixel count as that pixel.
            ScaledDialog scaled(2);
            scaled.click(2 * c.x + dx, 2 * c.y + dx);
            EXPECT_EQ(scaled.clicks, plain.clicks) << "offset " << dx;
            EXPECT_EQ(scaled.box->checked(), plain.box->checked());
            EXPECT_EQ(scaled.bar->position(), plain.bar->position());
            const auto focus = [](const ScaledDialog& d) {
                return d.form->focusedControl() ? d.form->focusedControl()->name() : std::string();
            };
            EXPECT_EQ(focus(scaled), focus(plain));
        }
    }
}

TEST(DialogScale, AScaledFrameIsTheUnscaledFrameEnlargedPixelForPixel) {
    // The same input on both: focus and a caret in the text box, a ticked box, and a hint
    // shown by the pointer resting on the button.
    const auto drive = [](ScaledDialog& d) {
        const int s = d.s;
        d.click(60 * s, 58 * s);
        d.host.textInput(d.window(), "Bones");
        d.click(110 * s, 18 * s);
        d.host.mouseMove(d.window(), 30 * s, 20 * s);
        d.pump();
        d.host.advance(Form::kHintDelayMs + 10);
        d.pump();
    };
    ScaledDialog plain(1);
    drive(plain);
    ASSERT_NE(plain.form->hintControl(), nullptr) << "the hint shows";
    for (const int s : {2, 3}) {
        SCOPED_TRACE(s);
        ScaledDialog scaled(s);
        drive(scaled);
        EXPECT_EQ(scaled.form->hintControl(), scaled.button);
        core::Bitmap expected(kFormWidth * s, kFormHeight * s);
        core::enlargeReference(expected.view(), plain.shown(), {0, 0, kFormWidth, kFormHeight}, s);
        const core::Bitmap& shown = scaled.shown();
        ASSERT_EQ(shown.width(), expected.width());
        int differing = 0;
        for (int y = 0; y < shown.height(); ++y)
            for (int x = 0; x < shown.width(); ++x) differing += shown.at(x, y) != expected.at(x, y);
        EXPECT_EQ(differing, 0);
    }
}

TEST(DialogScale, PointerShapesAreMadeScaleTimesTheirSize) {
    Cursor hand = Cursor::fromPictures(core::Bitmap(), core::Bitmap(), 7, 2);
    hand.setDot(31, 5, Cursor::Dot::White);
    hand.setDot(7, 2, Cursor::Dot::Inverted);
    const Cursor big = hand.scaled(3);
    EXPECT_EQ(big.size(), 96);
    EXPECT_EQ(big.dot(93, 15), Cursor::Dot::White);
    EXPECT_EQ(big.dot(95, 17), Cursor::Dot::White);
    EXPECT_EQ(big.dot(92, 15), Cursor::Dot::Transparent);
    EXPECT_EQ(big.dot(21, 6), Cursor::Dot::Inverted);
    EXPECT_EQ(big.hotX(), 7 * 3 + 1) << "the middle of the hot dot's square";
    EXPECT_EQ(big.hotY(), 2 * 3 + 1);
    EXPECT_EQ(hand.scaled(1), hand);

    headless::HeadlessHost host;
    Application app(host);
    app.setCursorScale(2);
    app.registerCursor(101, hand);
    app.setCursor(101);
    ASSERT_NE(host.pointerShape(), nullptr);
    EXPECT_EQ(*host.pointerShape(), hand.scaled(2));
}

TEST(DialogWheel, AWheelTurnIsNoPressForTheControlsButMovesTheScrollBar) {
    for (const int s : {1, 2}) {
        SCOPED_TRACE(s);
        ScaledDialog d(s);
        d.click(60 * s, 58 * s);  // the text box has the focus
        const auto wheel = [&](int x, int y, int notches) {
            d.host.wheel(d.window(), x * s, y * s, notches);
            d.pump();
        };
        for (const int notches : {1, -1}) {
            wheel(50, 22, notches);    // the button
            wheel(110, 18, notches);   // the check box
            wheel(150, 55, notches);   // the label with a press handler
            wheel(60, 58, notches);    // the text box
        }
        EXPECT_THAT(d.clicks, ::testing::ElementsAre("edtC")) << "only the first click";
        EXPECT_FALSE(d.box->checked());
        EXPECT_EQ(d.labelPresses, 0);
        EXPECT_EQ(d.form->focusedControl(), d.edit);
        wheel(70, 96, -1);
        EXPECT_EQ(d.bar->position(), 13);
        EXPECT_EQ(d.form->focusedControl(), d.edit) << "the wheel takes no focus";
        // Over the ground the form is told of the turn, and of no press.
        d.script.log.clear();
        wheel(5, 110, 2);
        EXPECT_THAT(d.script.log, ::testing::ElementsAre("wheel 2 5,110"));
    }
}

TEST(DialogWheel, AWheelTurnWhileTheLeftButtonIsHeldLeavesTheCaptureAlone) {
    ScaledDialog d(1);
    d.host.mouseMove(d.window(), 50, 22);
    d.host.mouseDown(d.window(), L::Left, 50, 22);
    d.host.wheel(d.window(), 50, 22, 1);
    d.pump();
    EXPECT_EQ(d.form->capturedControl(), d.button);
    d.host.mouseUp(d.window(), L::Left, 50, 22);
    d.pump();
    EXPECT_THAT(d.clicks, ::testing::ElementsAre("btnA"));
}

} // namespace
} // namespace jk::ui::test
