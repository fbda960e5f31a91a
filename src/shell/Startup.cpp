#include "shell/Startup.h"

#include "engine/TfrmSharewareSaver.h"
#include "shell/TfrmAbout.h"
#include "shell/TfrmSetup.h"
#include "platform/kernel/CommandLine.h"
#include "platform/kernel/SingleInstance.h"
#include "platform/ui/Application.h"
#include "platform/ui/Signals.h"

#include <string>

namespace jk::shell {

TfrmSetup& openSetup(ui::Application& app) {
    TfrmSetup& setup = app.createForm<TfrmSetup>();
    TfrmAbout& about = app.createForm<TfrmAbout>();
    setup.setAboutBox(&about);
    app.movePointer(app.screenWidth() / 2, app.screenHeight() / 2);
    setup.show();
    return setup;
}

Mode modeOf(std::string_view commandLine) {
    const std::string argument = kernel::firstArgument(commandLine);
    return kernel::isConfigureSwitch(kernel::commandSwitch(argument)) ? Mode::Setup : Mode::Saver;
}

int runProgram(std::string_view commandLine, const HostOpener& openHost) {
    kernel::SingleInstanceLock lock;
    if (!lock.acquire()) return kExitAtOnce;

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
            openSetup(app);
            return;
        }
        app.createForm<engine::TfrmSharewareSaver>();
    });
}

} // namespace jk::shell
