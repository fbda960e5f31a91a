/*
 * Connects a test to a form through a Script that both share. The form's event overrides append a
 * line to the script's log and then call the matching handler if the test has set one, so a test
 * steers the form and afterwards compares the log. Creation and showing call their handlers
 * without logging.
 */
#pragma once
// A form whose handlers are set by the test and whose events are logged as
// short strings ("down L 3,4", "wheel 1 3,4", "click"), for the window-layer tests.

#include "platform/ui/Application.h"
#include "platform/ui/Form.h"

#include <functional>
#include <string>
#include <vector>

namespace jk::ui::test {

inline std::string buttonName(MouseButton b) {
    switch (b) {
    case MouseButton::Left: return "L";
    case MouseButton::Right: return "R";
    case MouseButton::Middle: return "M";
    case MouseButton::Wheel: return "W";
    case MouseButton::X1: return "X1";
    case MouseButton::X2: return "X2";
    }
    // Reached only by a value outside the enumerators above. Without a default label, compilers
    // can warn when a new button is not handled.
    return "?";
}

// The form holds this by reference, so it must outlive the form; an empty handler is skipped.
struct Script {
    std::vector<std::string> log;
    std::function<void()> create, destroy, show;
    std::function<void(KeyCode)> key;
    std::function<void()> click;
    std::function<void(MouseButton, int, int)> down, up;
};

class ScriptForm : public Form {
public:
    ScriptForm(Application& app, Script& script, FormStyle style = FormStyle::fullScreen())
        : Form(app, std::move(style)), m_s(script) {}

protected:
    void FormCreate() override {
        if (m_s.create) m_s.create();
    }
    void FormDestroy() override {
        m_s.log.push_back("destroy");
        if (m_s.destroy) m_s.destroy();
    }
    void FormShow() override {
        if (m_s.show) m_s.show();
    }
    void FormKeyDown(KeyCode k) override {
        // Logged before the handler runs, so the entry stands even if the handler throws, and
        // comes before the events of a loop nested in it.
        m_s.log.push_back("key " + std::to_string(k));
        if (m_s.key) m_s.key(k);
    }
    void FormClick() override {
        m_s.log.push_back("click");
        if (m_s.click) m_s.click();
    }
    void FormMouseWheel(int notches, int x, int y) override {
        m_s.log.push_back("wheel " + std::to_string(notches) + " " + pos(x, y));
    }
    void FormMouseDown(MouseButton b, int x, int y) override {
        m_s.log.push_back("down " + buttonName(b) + " " + pos(x, y));
        if (m_s.down) m_s.down(b, x, y);
    }
    void FormMouseMove(int x, int y) override { m_s.log.push_back("move " + pos(x, y)); }
    void FormMouseUp(MouseButton b, int x, int y) override {
        m_s.log.push_back("up " + buttonName(b) + " " + pos(x, y));
        if (m_s.up) m_s.up(b, x, y);
    }
    void FormResize(int w, int h) override { m_s.log.push_back("resize " + pos(w, h)); }

private:
    static std::string pos(int x, int y) { return std::to_string(x) + "," + std::to_string(y); }
    Script& m_s;
};

} // namespace jk::ui::test
