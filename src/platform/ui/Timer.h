#pragma once
// A timer component. The message loop polls every enabled timer against the
// host clock, so a tick is never queued: however long a tick takes, at most one
// more follows as soon as it is due. A timer does not fire while its own tick runs.

#include "platform/ui/Component.h"

#include <cstdint>
#include <functional>

namespace jk::ui {

class Timer : public Component {
public:
    Timer(Form& owner, std::string name, std::uint32_t intervalMs = 1000, bool enabled = true);
    ~Timer() override;

    std::uint32_t interval() const { return m_interval; }
    /// A new interval starts at once when the timer runs.
    void setInterval(std::uint32_t ms);
    bool enabled() const { return m_enabled; }
    /// Disabling stops the timer; enabling starts the interval anew.
    void setEnabled(bool enabled);

    std::function<void(Timer& sender)> onTimer;

    /// When it is next due on the host clock (meaningful while enabled).
    std::uint64_t dueMs() const { return m_due; }
    /// Called by the loop: runs the tick when due and not already running; true if it ran.
    bool fireIfDue(std::uint64_t nowMs);

private:
    void restart();

    std::uint32_t m_interval;
    bool m_enabled = false;
    bool m_running = false;
    std::uint64_t m_due = 0;
};

} // namespace jk::ui
