// The program's entry point: the only place that knows which host shows it.
#include "platform/kernel/CommandLine.h"
#include "platform/sdl/SdlHost.h"
#include "shell/Startup.h"

#include <cstdio>
#include <memory>

int main(int argc, char** argv) {
    std::unique_ptr<jk::sdl::SdlHost> host;
    const auto openHost = [&host]() -> jk::ui::Host* {
        try {
            host = std::make_unique<jk::sdl::SdlHost>();
        } catch (const jk::sdl::NoDisplay& error) {
            std::fprintf(stderr, "jangleshanks: %s\n", error.what());
            return nullptr;
        }
        return host.get();
    };
    return jk::shell::runProgram(jk::kernel::rebuildCommandLine(argc, argv), openHost);
}
