#include "shell/Startup.h"

#include "engine/TfrmSharewareSaver.h"
#include "platform/kernel/CommandLine.h"
#include "platform/kernel/SingleInstance.h"
#include "platform/ui/Application.h"
#include "platform/ui/Signals.h"

#include <cstdio>
#include <string>

namespace jk::shell {

Mode modeOf(std::string_view commandLine) {
    const std::string argument = kernel::firstArgument(commandLine);
    return kernel::isConfigureSwitch(kernel::commandSwitch(argument)) ? Mode::Setup : Mode::Saver;
}

int runProgram(std::string_view commandLine, const HostOpener& openHost) {
    kernel::SingleInstanceLock lock;
    switch (lock.acquire()) {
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
    const Mode mode = modeOf(commandLine);
    return app.execute([&app, mode] {
        if (mode == Mode::Setup) {
            // The setup dialog and its About box are created here once they exist;
            // until then a configure run ends as the dialog's close would.
            app.terminate(kExitAtOnce);
            return;
        }
        app.createForm<engine::TfrmSharewareSaver>();
    });
}

} // namespace jk::shell
