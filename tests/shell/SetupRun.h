#pragma once
// A setup run over the headless host, driven by a script: each step runs when the
// loop has handled everything before it and would wait, and queues the next input
// or checks what the forms show. The settings file lives in a private folder.

#include "kernel/TempFolder.h"
#include "platform/headless/HeadlessHost.h"
#include "platform/kernel/ProfileFile.h"
#include "platform/ui/Application.h"
#include "platform/ui/Component.h"
#include "settings/SettingsStore.h"
#include "shell/Startup.h"
#include "shell/TfrmAbout.h"
#include "shell/TfrmSetup.h"
#include "support/SettingsSection.h"

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace jk::shell::test {

using Step = std::function<void()>;
using Written = std::map<std::string, std::string>;

/// What OK writes on a first start: the dialog's defaults.
inline Written firstStartWrites() {
    return {{"Change", "1"},       {"MaxFlapper", "12"},  {"Backgrounds", "0"},
            {"SaveBricks", "1"},   {"Bounce", "AB"},      {"Bricks", "0"},
            {"DeathNotice", "0"},  {"DeathNotice1", " "}, {"DeathNotice2", " "},
            {"DeathNotice3", " "}, {"DeathNotice4", " "}};
}

class SetupRun : public ::testing::Test {
public:
    static constexpr ui::WindowId kDialogWindow = 1;  // created first

    /// A screen of those monitors (one of 1024 × 768 unless given); the pointer starts in
    /// the middle of their bounds.
    explicit SetupRun(const std::vector<core::Rect>& monitors = {{0, 0, 1024, 768}}) : host(monitors) {
        app.setTitle(std::string(kApplicationTitle));
    }

    void writeSettings(const std::vector<std::string>& lines) {
        std::string text = "[ScreenSaver.Jangleshanks]\n";
        for (const std::string& line : lines) text += line + "\n";
        jk::testing::writeBytes(settingsFile(), text);
    }
    std::filesystem::path settingsFile() const { return folder.userFolder() / "Control.ini"; }
    std::string settingsText() const {
        const auto file = kernel::resolveProfilePath(settings::writerSettingsPath());
        return std::filesystem::exists(file) ? jk::testing::readBytes(file) : std::string();
    }
    /// The eleven keys' values exactly as the file holds them; an absent key is left out.
    Written written() const {
        return jk::test::sectionLines(settingsText(), settings::kSettingsSection);
    }

    /// Runs the setup run to its end with the script; returns the exit code. A script
    /// that runs out before the run ends fails the test and closes the dialog.
    int run(std::vector<Step> steps) {
        std::deque<Step> queue(steps.begin(), steps.end());
        host.onIdle = [this, queue]() mutable {
            if (queue.empty()) {
                if (!ranOut) ADD_FAILURE() << "the script ran out before the run ended";
                ranOut = true;
                host.closeRequest(about->window());
                host.closeRequest(kDialogWindow);
                return;
            }
            Step step = std::move(queue.front());
            queue.pop_front();
            step();
        };
        return app.execute([this] {
            setup = &openSetup(app);
            about = setup->aboutBox();
        });
    }

    /// One row of a table test: an action and the reading expected after it.
    struct Probe {
        const char* name;
        Step act;
        int expected;
    };
    /// Runs before, then each probe's action followed by a reading, then after, and
    /// checks every reading against its row.
    void runProbes(std::vector<Step> before, const std::vector<Probe>& probes,
                   const std::function<int()>& read, const std::vector<Step>& after) {
        std::vector<int> seen;
        for (const Probe& p : probes) {
            before.push_back(p.act);
            before.push_back([&seen, &read] { seen.push_back(read()); });
        }
        before.insert(before.end(), after.begin(), after.end());
        run(before);
        ASSERT_EQ(seen.size(), probes.size());
        for (std::size_t i = 0; i < probes.size(); ++i)
            EXPECT_EQ(seen[i], probes[i].expected) << probes[i].name;
    }

    ui::Control& control(ui::Form& form, const std::string& name) const {
        auto* c = form.findComponent(name) ? form.findComponent(name)->as<ui::Control>() : nullptr;
        if (!c) throw std::runtime_error("no control " + name);
        return *c;
    }
    ui::Control& dialogControl(const std::string& name) const { return control(*setup, name); }
    ui::Control& aboutControl(const std::string& name) const { return control(*about, name); }

    // Input at a point of a control, in its window's coordinates: the layout's, times the
    // form's pixel size (dx, dy from its top-left; -1 means its centre).
    struct Where {
        ui::WindowId window;
        int x, y;
    };
    Where at(ui::Form& form, const std::string& name, int dx = -1, int dy = -1) const {
        const ui::Control& c = control(form, name);
        const int s = form.pixelScale();
        return {form.window(), (c.formLeft() + (dx < 0 ? c.width() / 2 : dx)) * s,
                (c.formTop() + (dy < 0 ? c.height() / 2 : dy)) * s};
    }
    void press(Where w, ui::MouseButton b = ui::MouseButton::Left) {
        host.mouseMove(w.window, w.x, w.y);
        host.mouseDown(w.window, b, w.x, w.y);
    }
    void release(Where w, ui::MouseButton b = ui::MouseButton::Left) {
        host.mouseMove(w.window, w.x, w.y);
        host.mouseUp(w.window, b, w.x, w.y);
    }
    void click(Where w, ui::MouseButton b = ui::MouseButton::Left) {
        press(w, b);
        host.mouseUp(w.window, b, w.x, w.y);
    }
    void move(Where w) { host.mouseMove(w.window, w.x, w.y); }
    void wheel(Where w, int notches) {
        host.mouseMove(w.window, w.x, w.y);
        host.wheel(w.window, w.x, w.y, notches);
    }
    Where dialog(const std::string& name, int dx = -1, int dy = -1) const {
        return at(*setup, name, dx, dy);
    }
    Where box(const std::string& name, int dx = -1, int dy = -1) const {
        return at(*about, name, dx, dy);
    }
    void typeText(const std::string& utf8) { host.textInput(kDialogWindow, utf8); }
    ui::WindowId aboutWindow() const { return about->window(); }

    jk::testing::TempFolder folder;  // first: the settings live in it
    headless::HeadlessHost host;
    ui::Application app{host};
    TfrmSetup* setup = nullptr;
    TfrmAbout* about = nullptr;
    bool ranOut = false;
};

} // namespace jk::shell::test
