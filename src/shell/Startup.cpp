#include "shell/Startup.h"

#include "engine/TfrmSharewareSaver.h"
#include "shell/TfrmAbout.h"
#include "shell/TfrmSetup.h"
#include "platform/kernel/CommandLine.h"
#include "platform/kernel/SingleInstance.h"
#include "platform/ui/Application.h"
#include "platform/ui/Signals.h"

#include <csignal>
#include <cstdio>
#include <string>

namespace jk::shell {

TfrmSetup& openSetup(ui::Application& app) {
    TfrmSetup& setup = app.createForm<TfrmSetup>();
    TfrmAbout& about = app.createForm<TfrmAbout>();
    setup.setAboutBox(&about);
    // Where the display keeps the pointer to itself, the dialog simply shows without it.
    if (app.host().abilities().movePointer) app.movePointer(app.screenWidth() / 2, app.screenHeight() / 2);
    setup.show();
    return setup;
}

namespace {

// The signal that ended a hack-mode run, raised again once everything is shut down.
int g_endingSignal = SIGTERM;

std::string hexWindow(std::uint64_t id) {
    char text[32];
    std::snprintf(text, sizeof text, "0x%llx", static_cast<unsigned long long>(id));
    return text;
}

// --- Saver mode -------------------------------------------------------------------

void runSaver(ui::Application& app, const SaverOptions& options) {
    engine::SaverPlacement placement;
    placement.foreignWindow = options.windowId.value_or(0);
    placement.scale = options.scale;
    if (placement.foreignWindow && !app.host().abilities().adoptForeignWindow) {
        std::fprintf(stderr, "jangleshanks: window %s cannot be drawn into: someone else's window "
                             "needs an X server, and none answers\n",
                     hexWindow(placement.foreignWindow).c_str());
        app.terminate(kExitNoDisplay);
    }
    // The daemon's window is not ours to cover with a message box: messages go to stderr.
    if (placement.foreignWindow) app.setMessagesToStderr(true);
    auto& saver = app.createForm<engine::TfrmSharewareSaver>(placement);
    if (saver.window() == 0 && saver.hackMode()) {
        std::fprintf(stderr, "jangleshanks: there is no window %s to draw into\n",
                     hexWindow(placement.foreignWindow).c_str());
        app.terminate(kExitNoDisplay);
    }
}

/// A daemon stops a hack with SIGTERM and looks for a death by that signal; standalone,
/// a signal ends the saver as a key does (exit code 1).
int hackModeEnding(Mode mode, const SaverOptions& options, const ui::Application& app, int code) {
    if (mode != Mode::Saver || !options.windowId || app.terminationSignal() == 0) return code;
    g_endingSignal = app.terminationSignal();
    return kEndBySignal;
}

} // namespace

Mode modeOf(std::string_view commandLine) {
    const std::string argument = kernel::firstArgument(commandLine);
    return kernel::isConfigureSwitch(kernel::commandSwitch(argument)) ? Mode::Setup : Mode::Saver;
}

std::string lockKey(Mode mode, const SaverOptions& saverOptions) {
    if (mode != Mode::Saver || !saverOptions.windowId) return {};
    return "window-" + hexWindow(*saverOptions.windowId);
}

void dieBySignal() {
    std::signal(g_endingSignal, SIG_DFL);
    std::raise(g_endingSignal);
    std::_Exit(128 + g_endingSignal);  // only if the signal was blocked
}

int runProgram(std::string_view commandLine, const HostOpener& openHost,
               const SaverOptions& saverOptions) {
    const Mode mode = modeOf(commandLine);
    kernel::SingleInstanceLock lock;
    switch (lock.acquire(lockKey(mode, saverOptions))) {
    case kernel::LockResult::Held: break;
    case kernel::LockResult::OtherCopy: return kExitAtOnce;
    case kernel::LockResult::Unavailable:
        // Better two copies than none: the saver still runs, and says why once.
        std::fprintf(stderr, "jangleshanks: no single-copy lock (%s); running anyway\n",
                     lock.reason().c_str());
        break;
    }

    ui::Host* host = openHost();
    if (!host) return kExitNoDisplay;

    // A screen-saver daemon stops a saver with a signal: the loop turns it into the
    // same end as a key, so the shutdown shows the pointer and keeps the bricks.
    ui::TerminationSignals signals;
    ui::Application app(*host);
    app.setTitle(std::string(kApplicationTitle));
    bool blind = false;
    app.watchFirstShowing(kBlindLimitMs, [&app, &blind] {
        std::fprintf(stderr, "jangleshanks: no window has shown %llu s after the start; giving up\n",
                     static_cast<unsigned long long>(kBlindLimitMs / 1000));
        blind = true;
        app.terminate(kExitNoDisplay);
    });
    const int code = app.execute([&app, mode, &saverOptions] {
        if (mode == Mode::Setup) {
            openSetup(app);
            return;
        }
        runSaver(app, saverOptions);
    });
    // The setup dialog's shutdown ends with its own code; a blind run says it was blind.
    if (blind) return kExitNoDisplay;
    return hackModeEnding(mode, saverOptions, app, code);
}

} // namespace jk::shell
