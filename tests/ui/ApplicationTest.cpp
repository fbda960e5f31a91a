// The application's life cycle on the headless host: creating forms, the
// creation-error message box, the loop's end, ending at once, modal showing and
// termination signals.

#include "ScriptForm.h"
#include "platform/headless/HeadlessHost.h"
#include "platform/ui/Signals.h"
#include "platform/ui/Timer.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <csignal>
#include <stdexcept>

namespace jk::ui::test {
namespace {

using ::testing::ElementsAre;

// The exit code is replaced on the way out: key A asks for 1, then the second form's destroy
// handler asks for 7 during the teardown, so run() gives 7.
TEST(Application, EndingAtOnceAbandonsTheHandlerAndTheLoopAndDestroysEveryFormOnce) {
    headless::HeadlessHost host;
    Application app(host);
    Script main, second;
    bool restOfHandlerRan = false;
    main.key = [&](KeyCode) {
        app.terminate(1);
        // Stays unreached, because terminate() called from a handler inside the loop does not
        // return to it.
        restOfHandlerRan = true;
    };
    // Asking again while ending only replaces the code; the rest of this handler runs.
    second.destroy = [&] {
        app.terminate(7);
        second.log.push_back("after terminate");
    };
    // The scripts are declared after the application and so go out of scope before it. That works
    // because run() destroys the forms, which log into the scripts, before it returns.
    auto& first = app.createForm<ScriptForm>(main);
    app.createForm<ScriptForm>(second);
    // The id is taken while the form lives; after run() the window's record is looked up in the
    // host by this id.
    const WindowId firstWindow = first.window();
    host.keyDown(firstWindow, 'A');
    host.keyDown(firstWindow, 'B');  // never handled: the loop is abandoned

    EXPECT_EQ(app.run(), 7);
    EXPECT_FALSE(restOfHandlerRan);
    // 'A' is 65. A "key 66" here would mean that the loop went on to B after the end was asked
    // for.
    EXPECT_THAT(main.log, ElementsAre("key 65", "destroy"));
    EXPECT_THAT(second.log, ElementsAre("destroy", "after terminate"));
    EXPECT_TRUE(host.window(firstWindow)->destroyed);
    EXPECT_EQ(app.run(), 7);  // the run is over; nothing is destroyed twice
    EXPECT_THAT(main.log, ElementsAre("key 65", "destroy"));
}

TEST(Application, ClosingTheMainWindowEndsTheLoopWithZeroUnlessADestroyHandlerEndsAtOnce) {
    for (const bool destroyEnds : {false, true}) {
        SCOPED_TRACE(destroyEnds ? "destroy handler ends at once" : "plain close");
        headless::HeadlessHost host;
        Application app(host);
        Script main, other;
        // The close alone would give 0; this handler runs during the teardown that follows and
        // turns the result into 1.
        if (destroyEnds) main.destroy = [&] { app.terminate(1); };
        auto& mainForm = app.createForm<ScriptForm>(main);
        auto& otherForm = app.createForm<ScriptForm>(other, FormStyle::dialog("Other", 100, 80));
        otherForm.show();
        host.closeRequest(otherForm.window());  // another form closing does not end the loop
        // Queued between the two close requests, so its "key 75" in the log proves that the loop
        // outlived the other form's closing.
        host.keyDown(mainForm.window(), 'K');
        host.closeRequest(mainForm.window());

        EXPECT_EQ(app.run(), destroyEnds ? 1 : 0);
        EXPECT_THAT(main.log, ElementsAre("key 75", "destroy"));
        EXPECT_THAT(other.log, ElementsAre("destroy"));
    }
}

TEST(Application, AnErrorInTheCreationHandlerIsShownAndSkipsOnlyTheRestOfIt) {
    headless::HeadlessHost host;
    Application app(host);
    // At 67 characters this is longer than a caption may be: the box is expected to show the first
    // 63, ending in "tail o".
    const std::string title = "SCRNSAVE:Jangleshanks - Shareware Version, with a longer tail on it";
    app.setTitle(title);
    Script s;
    int stepsDone = 0;
    s.create = [&] {
        ++stepsDone;
        throw std::invalid_argument("'1x' is not a valid integer value");
        ++stepsDone;
    };
    auto& form = app.createForm<ScriptForm>(s);

    EXPECT_EQ(stepsDone, 1);
    ASSERT_EQ(host.messages().size(), 1u);
    const auto& box = host.messages()[0];
    // The box shows the exception's text with a full stop added.
    EXPECT_EQ(box.text, "'1x' is not a valid integer value.");
    EXPECT_EQ(box.caption, title.substr(0, 63));
    EXPECT_EQ(box.icon, MessageIcon::Stop);
    EXPECT_EQ(box.buttons, MessageButtons::Ok);
    // The form is still created, is the main window and takes input.
    EXPECT_EQ(app.mainForm(), &form);
    const WindowId window = form.window();
    // The key can be queued before its handler is set below, since input waits in the host until
    // run() handles it.
    host.keyDown(window, key::kEscape);
    s.key = [&](KeyCode) { app.terminate(1); };
    EXPECT_EQ(app.run(), 1);
    EXPECT_TRUE(host.window(window)->destroyed);
}

TEST(Application, EndingAtOnceDuringStartupStillDestroysTheFormsCreatedSoFar) {
    headless::HeadlessHost host;
    Application app(host);
    Script s;
    s.create = [&] { app.terminate(1); };
    bool afterCreate = false;
    // execute() runs the startup code and gives the exit code. Ending inside the create handler
    // leaves createForm and the rest of this lambda, yet the form is already known to the
    // application and gets its destroy call.
    const int code = app.execute([&] {
        app.createForm<ScriptForm>(s);
        afterCreate = true;
    });
    EXPECT_EQ(code, 1);
    EXPECT_FALSE(afterCreate);
    EXPECT_THAT(s.log, ElementsAre("destroy"));
}

// The saver's tick: disable, work, handle waiting messages, enable. Input handled
// inside the tick that ends at once abandons the rest of the tick.
TEST(Application, EndingAtOnceInsideProcessMessagesAbandonsTheTick) {
    headless::HeadlessHost host;
    Application app(host);
    Script s;
    s.key = [&](KeyCode) { app.terminate(1); };
    auto& form = app.createForm<ScriptForm>(s);
    auto& timer = form.add<Timer>("Timer1", 10);
    int ticks = 0, ticksFinished = 0;
    timer.onTimer = [&](Timer& t) {
        t.setEnabled(false);
        // Queued in the third tick, the key is handled by the processMessages() call below. Its
        // terminate(1) leaves through that call, so ticks reaches 3 while ticksFinished stays at
        // 2.
        if (++ticks == 3) host.keyDown(form.window(), 'Q');
        app.processMessages();
        ++ticksFinished;
        t.setEnabled(true);
    };
    EXPECT_EQ(app.run(), 1);
    EXPECT_EQ(ticks, 3);
    EXPECT_EQ(ticksFinished, 2);
    // The third tick switched the timer off and was left before it could switch it on again.
    EXPECT_FALSE(timer.enabled());
}

TEST(Application, AnErrorInAnInputHandlerIsShownAndTheLoopGoesOn) {
    headless::HeadlessHost host;
    Application app(host);
    app.setTitle("T");
    Script s;
    s.key = [&](KeyCode k) {
        if (k == 'E') throw std::runtime_error("broken");
        app.terminate(3);
    };
    auto& form = app.createForm<ScriptForm>(s);
    host.keyDown(form.window(), 'E');
    // Reached because the error from E ends that handler and not the loop; the code 3 can come
    // from this key alone.
    host.keyDown(form.window(), 'X');
    EXPECT_EQ(app.run(), 3);
    ASSERT_EQ(host.messages().size(), 1u);
    EXPECT_EQ(host.messages()[0].text, "broken.");
    EXPECT_EQ(host.messages()[0].caption, "T");
}

TEST(Application, AModalFormTakesAllInputUntilItEnds) {
    headless::HeadlessHost host;
    Application app(host);
    Script main, about;
    auto& mainForm = app.createForm<ScriptForm>(main, FormStyle::dialog("Setup", 385, 315));
    auto& aboutForm = app.createForm<ScriptForm>(about, FormStyle::dialog("About", 272, 245));
    std::vector<int> results;
    main.key = [&](KeyCode k) {
        // showModal() runs a loop of its own inside this handler, so the result is stored when the
        // about form ends, before the main form handles its next key.
        if (k == 'M') results.push_back(aboutForm.showModal());
        if (k == 'Q') app.terminate(1);
    };
    about.key = [&](KeyCode k) {
        if (k == key::kReturn) aboutForm.setModalResult(kModalOk);
    };
    // First showing: the main form's input is dropped, Return gives OK.
    // Second showing: the close box ends it with Cancel.
    int round = 0;
    // Each time the host runs out of input, the next step is fed in. Rounds 1 and 3 come from
    // inside showModal(), the others from the main loop, so the order of the cases must match the
    // nesting.
    host.onIdle = [&] {
        switch (round++) {
        case 0: host.keyDown(mainForm.window(), 'M'); break;
        case 1:
            host.keyDown(mainForm.window(), 'X');
            host.mouseDown(mainForm.window(), MouseButton::Left, 5, 5);
            host.keyDown(aboutForm.window(), key::kReturn);
            break;
        case 2: host.keyDown(mainForm.window(), 'M'); break;
        case 3: host.closeRequest(aboutForm.window()); break;
        default: host.keyDown(mainForm.window(), 'Q'); break;
        }
    };
    EXPECT_EQ(app.run(), 1);
    EXPECT_THAT(results, ElementsAre(kModalOk, kModalCancel));
    // The keys are M, M and Q. The X of round 1 would be "key 88", and it is missing because the
    // modal form was up.
    EXPECT_THAT(main.log, ElementsAre("key 77", "key 77", "key 81", "destroy"));
    // One "destroy" although the form was shown twice: ending a modal showing, even by the close
    // box, leaves the form usable for the next.
    EXPECT_THAT(about.log, ElementsAre("key 13", "destroy"));
}

TEST(Application, ATerminationSignalReachesTheProgramThroughTheLoop) {
    for (const bool wired : {true, false}) {
        SCOPED_TRACE(wired ? "program's handler" : "default");
        // Must exist before the signal is raised, as SIGTERM's default action would end the whole
        // test program.
        TerminationSignals signals;
        headless::HeadlessHost host;
        Application app(host);
        Script s;
        auto& form = app.createForm<ScriptForm>(s);
        int requests = 0;
        if (wired)
            app.onTerminateRequest = [&] {
                ++requests;
                // With a handler set, ending is the handler's own task; without one the loop ends
                // by itself, also with 1.
                app.terminate(1);
            };
        auto& timer = form.add<Timer>("Timer1", 10);
        timer.onTimer = [&](Timer&) { std::raise(SIGTERM); };
        EXPECT_EQ(app.run(), 1);
        EXPECT_EQ(requests, wired ? 1 : 0);
        EXPECT_THAT(s.log, ElementsAre("destroy"));
        // The loop has taken the signal, so none is left over for the next round.
        EXPECT_FALSE(TerminationSignals::take());
    }
}

TEST(Application, TheLoopKnowsWhichTerminationSignalEndedIt) {
    TerminationSignals signals;
    for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(signal);
        headless::HeadlessHost host;
        Application app(host);
        Script s;
        auto& form = app.createForm<ScriptForm>(s);
        // Checked in each round: a new application starts at 0, whatever signal ended the one
        // before.
        EXPECT_EQ(app.terminationSignal(), 0);
        auto& timer = form.add<Timer>("Timer1", 10);
        timer.onTimer = [&](Timer&) { std::raise(signal); };
        EXPECT_EQ(app.run(), 1);
        EXPECT_EQ(app.terminationSignal(), signal);
    }
}

TEST(Application, ALostDisplayEndsTheRunWithOneAndItsShutdown) {
    headless::HeadlessHost host;
    Application app(host);
    Script s;
    auto& form = app.createForm<ScriptForm>(s);
    // The display goes before the key is queued, so the log holds no "key 65", but the form still
    // gets its destroy call.
    host.loseDisplay();
    host.keyDown(form.window(), 'A');  // never handled: the run is over
    EXPECT_EQ(app.run(), 1);
    EXPECT_THAT(s.log, ElementsAre("destroy"));
}

TEST(Application, AResizedFormHearsOfItAndIsPaintedAgainAtItsNewSize) {
    Script s;  // outlives the form, whose destruction it logs
    headless::HeadlessHost host;
    Application app(host);
    // The host must know the foreign window before a form is created on its id.
    host.addForeignWindow(0x1a00007, {300, 170});
    auto& form = app.createForm<ScriptForm>(s, FormStyle::foreign(0x1a00007));
    ASSERT_NE(form.window(), 0u);
    form.show();
    app.processMessages();
    // Taken after the first painting has been handled, so that the resize can be held to exactly
    // one more.
    const int presents = host.window(form.window())->presents;
    host.resize(form.window(), 640, 400);
    app.processMessages();
    EXPECT_THAT(s.log, ElementsAre("resize 640,400"));
    EXPECT_EQ(form.clientWidth(), 640);
    EXPECT_EQ(host.window(form.window())->presents, presents + 1);
    EXPECT_EQ(host.window(form.window())->shown.width(), 640);
}

} // namespace
} // namespace jk::ui::test
