// The message box: our own modal form, answered by keys, buttons and the close
// box, and a loop that still serves signals while it is up.

#include "ScriptForm.h"
#include "platform/headless/HeadlessHost.h"
#include "platform/ui/Look.h"
#include "platform/ui/Signals.h"
#include "platform/ui/Timer.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace jk::ui::test {
namespace {

using ::testing::ElementsAre;

// The box is left open for the test: each time the loop would wait, the next step
// of the script runs against the box's window.
struct BoxScript {
    // Members are destroyed in reverse order, so the script and the host outlive the app, which is
    // built on the host and whose ScriptForms write to the script's log when they go.
    Script script;
    headless::HeadlessHost host;
    Application app{host};
    std::vector<std::function<void(WindowId box)>> steps;
    // Counts the steps begun, so a test can compare it with the number of steps and see that none
    // was left over.
    std::size_t next = 0;

    // With answerMessages off, the steps have to answer the box. The idle handler holds this
    // object's address, so a BoxScript must stay where it was built. The index moves on before the
    // step's body runs, so a step that throws is not run again.
    BoxScript() {
        host.answerMessages = false;
        host.onIdle = [this] {
            if (next < steps.size()) steps[next++](host.lastMessageWindow());
        };
    }
};

struct AnswerCase {
    const char* name;
    MessageButtons buttons;
    std::vector<std::pair<KeyCode, KeyModifiers>> keys;  // key 0: the close box
    MessageResult expected;
};

// Enter and Space press the focused button, which at first is OK or Yes. Escape and the close box
// give Cancel or No, or OK where that is the only button. With two buttons, Shift+Tab from Yes
// goes round to No.
const AnswerCase kAnswers[] = {
    {"OK: Enter", MessageButtons::Ok, {{key::kReturn, 0}}, MessageResult::Ok},
    {"OK: Escape", MessageButtons::Ok, {{key::kEscape, 0}}, MessageResult::Ok},
    {"OK: Space", MessageButtons::Ok, {{key::kSpace, 0}}, MessageResult::Ok},
    {"OK: the close box", MessageButtons::Ok, {{0, 0}}, MessageResult::Ok},
    {"OK and Cancel: Enter", MessageButtons::OkCancel, {{key::kReturn, 0}}, MessageResult::Ok},
    {"OK and Cancel: Space", MessageButtons::OkCancel, {{key::kSpace, 0}}, MessageResult::Ok},
    {"OK and Cancel: Escape", MessageButtons::OkCancel, {{key::kEscape, 0}}, MessageResult::Cancel},
    {"OK and Cancel: the close box", MessageButtons::OkCancel, {{0, 0}}, MessageResult::Cancel},
    {"OK and Cancel: Tab to Cancel, Enter", MessageButtons::OkCancel,
     {{key::kTab, 0}, {key::kReturn, 0}}, MessageResult::Cancel},
    {"Yes and No: Enter", MessageButtons::YesNo, {{key::kReturn, 0}}, MessageResult::Yes},
    {"Yes and No: Escape", MessageButtons::YesNo, {{key::kEscape, 0}}, MessageResult::No},
    {"Yes and No: the close box", MessageButtons::YesNo, {{0, 0}}, MessageResult::No},
    {"Yes and No: Shift+Tab to No, Space", MessageButtons::YesNo,
     {{key::kTab, modifier::kShift}, {key::kSpace, 0}}, MessageResult::No},
    {"Yes and No: letters do nothing", MessageButtons::YesNo, {{'Y', 0}, {'N', 0}, {key::kEscape, 0}},
     MessageResult::No},
};

TEST(MessageBox, KeysAndTheCloseBoxAnswerIt) {
    for (const AnswerCase& c : kAnswers) {
        SCOPED_TRACE(c.name);
        BoxScript b;
        // The init-captures give each step its own copy of the key and modifiers; C++17 does not
        // let a lambda capture a structured binding by its plain name.
        for (const auto& [k, m] : c.keys)
            b.steps.push_back([&b, k = k, m = m](WindowId box) {
                if (k == 0) b.host.closeRequest(box);
                else b.host.keyDown(box, k, m);
            });
        EXPECT_EQ(b.app.messageBox("Sure?", "Jangleshanks", MessageIcon::Stop, c.buttons), c.expected);
        // The result alone would miss an answer that came too early. In the last row, if 'N'
        // closed the box the result would still be No, but two steps would have run instead of
        // three.
        EXPECT_EQ(b.next, c.keys.size());
        // The host keeps its record of the window after the box has closed, so the destroyed flag
        // can still be read here.
        const auto* window = b.host.window(b.host.lastMessageWindow());
        ASSERT_NE(window, nullptr);
        EXPECT_TRUE(window->destroyed);
    }
}

TEST(MessageBox, ShowsTheStopSignAndTheTextInADialogWithTheProgramsIcon) {
    BoxScript b;
    // Stays null until the step has run. The picture is copied inside the step, while the box is
    // still up.
    const core::Bitmap* seen = nullptr;
    core::Bitmap copy;
    b.steps.push_back([&](WindowId box) {
        copy = b.host.window(box)->shown;
        seen = &copy;
        // The OK picture button lies centred in the bottom row: a click on it answers.
        const Size size = b.host.windowSize(box);
        b.host.mouseDown(box, MouseButton::Left, size.width / 2, size.height - 26);
        b.host.mouseUp(box, MouseButton::Left, size.width / 2, size.height - 26);
    });
    EXPECT_EQ(b.app.messageBox("'12abc' is not a valid integer value.", "Jangleshanks", MessageIcon::Stop,
                               MessageButtons::Ok),
              MessageResult::Ok);
    ASSERT_EQ(b.next, 1u);
    ASSERT_THAT(b.host.messages(), ::testing::SizeIs(1));
    const auto& m = b.host.messages()[0];
    EXPECT_EQ(m.text, "'12abc' is not a valid integer value.");
    EXPECT_EQ(m.caption, "Jangleshanks");
    EXPECT_EQ(m.icon, MessageIcon::Stop);
    EXPECT_EQ(m.buttons, MessageButtons::Ok);
    const auto* window = b.host.window(b.host.lastMessageWindow());
    EXPECT_EQ(window->spec.kind, WindowKind::Dialog);
    EXPECT_EQ(window->spec.caption, "Jangleshanks");
    EXPECT_EQ(window->icon, look::picture("MAINICON"));
    // The sign's disc is red near its top, its middle is the white cross.
    ASSERT_NE(seen, nullptr);
    // Pixels are 0xRRGGBB. The sign's corner is at (12, 12), so this is (28, 16), four pixels
    // below its top at half its width: green and blue must be 0 and red at least 128.
    EXPECT_EQ(seen->at(12 + 16, 12 + 4) & 0x00FFFFu, 0u);
    EXPECT_GE(seen->at(12 + 16, 12 + 4) >> 16, 128u);
    EXPECT_EQ(seen->at(12 + 16, 12 + 16), core::kWhite);
    // The text is white on the black ground beside it.
    int white = 0;
    // Rows 12 to 43 are those of the 32-pixel sign, and x starts 12 pixels to its right (12 + 32 +
    // 12 = 56), so the white cross is not counted. The limit of 100 asks for visible text without
    // fixing the shape of the letters.
    for (int y = 12; y < 44; ++y)
        for (int x = 56; x < seen->width(); ++x) white += seen->at(x, y) == core::kWhite;
    EXPECT_GT(white, 100);
}

TEST(MessageBox, IsModalForTheShownFormWhichTakesNoInputMeanwhileAndTimersWait) {
    BoxScript b;
    auto& form = b.app.createForm<ScriptForm>(b.script, FormStyle::dialog("Setup", 385, 315));
    auto& timer = form.add<Timer>("Timer1", 10);
    // The -1 means that the first step never ran; the last check of the test rules that out.
    int ticks = 0, ticksWhileShown = -1;
    timer.onTimer = [&](Timer&) { ++ticks; };
    std::vector<MessageResult> answers;
    // 'M' opens the box from inside the key handler, so the box's loop runs nested in app.run(),
    // and the answer is stored only once the box has closed.
    b.script.key = [&](KeyCode k) {
        if (k == 'M') answers.push_back(b.app.messageBox("Hi", "T", MessageIcon::None, MessageButtons::OkCancel));
        if (k == 'Q') b.app.terminate(1);
    };
    form.show();
    b.host.keyDown(form.window(), 'M');
    b.steps = {
        [&](WindowId box) {
            EXPECT_EQ(b.host.window(box)->modalFor, form.window());
            ticksWhileShown = ticks;
            b.host.keyDown(form.window(), 'Q');  // the form under the box does not see it
            b.host.closeRequest(form.window());
        },
        [&](WindowId) {}, [&](WindowId) {}, [&](WindowId) {},  // time passes
        [&](WindowId box) {
            // The count taken in the first step must not have moved over the idle steps in
            // between.
            EXPECT_EQ(ticks, ticksWhileShown);
            b.host.keyDown(box, key::kEscape);
            b.host.keyDown(form.window(), 'Q');  // queued after the answer: it reaches the form
        },
    };
    EXPECT_EQ(b.app.run(), 1);
    EXPECT_THAT(answers, ElementsAre(MessageResult::Cancel));
    // 'M' is 77 and 'Q' is 81. Q was sent twice but is logged once: the one sent under the box was
    // dropped, not kept until the box closed.
    EXPECT_THAT(b.script.log, ElementsAre("key 77", "key 81", "destroy"));
    EXPECT_GT(ticksWhileShown, -1);
}

TEST(MessageBox, ASignalWhileItIsShownEndsTheProgramWithOneAndRunsTheDestructionHandlers) {
    struct Case {
        const char* name;
        bool duringCreation;
    };
    for (const Case& c : {Case{"from a key handler in the loop", false}, Case{"from a creation error", true}}) {
        SCOPED_TRACE(c.name);
        // By default SIGTERM ends the process, so this object has to exist before a step raises
        // the signal.
        TerminationSignals signals;
        BoxScript b;
        int requests = 0;
        b.app.onTerminateRequest = [&] {
            ++requests;
            b.app.terminate(1);
        };
        bool returned = false;
        b.script.create = [&] {
            if (c.duringCreation) throw std::runtime_error("'x' is not a valid integer value");
        };
        b.script.key = [&](KeyCode) {
            b.app.messageBox("Hi", "T", MessageIcon::Stop, MessageButtons::Ok);
            // Reached only if messageBox comes back to its caller. The signal must leave the
            // handler without running this line.
            returned = true;
        };
        b.steps = {[&](WindowId) { std::raise(SIGTERM); }};
        const int code = b.app.execute([&] {
            auto& form = b.app.createForm<ScriptForm>(b.script, FormStyle::dialog("Setup", 385, 315));
            form.show();
            b.host.keyDown(form.window(), 'K');
        });
        EXPECT_EQ(code, 1);
        EXPECT_EQ(requests, 1);
        EXPECT_FALSE(returned);
        // An exception from the create handler leaves the start-up function before show() and the
        // key, so the box then reports the error and no "key 75" is logged.
        if (c.duringCreation) EXPECT_THAT(b.script.log, ElementsAre("destroy"));
        else EXPECT_THAT(b.script.log, ElementsAre("key 75", "destroy"));
        EXPECT_TRUE(b.host.window(b.host.lastMessageWindow())->destroyed);
        // The signal must have been used up, or it could end the next case's run too early.
        EXPECT_FALSE(TerminationSignals::take());
    }
}

TEST(MessageBox, ASignalWhileItIsShownOutsideTheLoopEndsTheNextRunAtOnce) {
    TerminationSignals signals;
    BoxScript b;
    auto& form = b.app.createForm<ScriptForm>(b.script);
    b.steps = {[&](WindowId) { std::raise(SIGTERM); }};
    // No step answers this box. The signal closes it with OK, and as no loop is running yet, the
    // end of the program is put off until run().
    EXPECT_EQ(b.app.messageBox("Hi", "T", MessageIcon::Stop, MessageButtons::Ok), MessageResult::Ok);
    EXPECT_EQ(b.app.run(), 1);
    EXPECT_FALSE(form.visible());
    EXPECT_THAT(b.script.log, ElementsAre("destroy"));
}

TEST(MessageBox, GoesToStderrOnlyWhenTheProgramMustOpenNoWindows) {
    headless::HeadlessHost host;
    Application app(host);
    app.setMessagesToStderr(true);
    ::testing::internal::CaptureStderr();
    // The caption is the box's; on stderr the line speaks as the program, on one line.
    const std::string caption = "SCRNSAVE:Jangleshanks - Shareware Version";
    EXPECT_EQ(app.messageBox("'1x' is not a valid integer value.", caption, MessageIcon::Stop,
                             MessageButtons::Ok),
              MessageResult::Ok);
    // The question is answered Yes without anyone being asked. Its newline is written as the four
    // characters \x0a, so one message stays on one line.
    EXPECT_EQ(app.messageBox("Again?\nSure?", caption, MessageIcon::None, MessageButtons::YesNo),
              MessageResult::Yes);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "jangleshanks: '1x' is not a valid integer value.\njangleshanks: Again?\\x0aSure?\n");
    EXPECT_TRUE(host.messages().empty());
    // Window 0 means none: no box was even created.
    EXPECT_EQ(host.lastMessageWindow(), 0u);
}

} // namespace
} // namespace jk::ui::test
