#include "platform/ui/Timer.h"

#include "platform/ui/Application.h"
#include "platform/ui/Form.h"

namespace jk::ui {

Timer::Timer(Form& owner, std::string name, std::uint32_t intervalMs, bool enabled)
    : Component(owner, std::move(name)), m_interval(intervalMs) {
    owner.application().addTimer(this);
    setEnabled(enabled);
}

Timer::~Timer() { owner().application().removeTimer(this); }

void Timer::setInterval(std::uint32_t ms) {
    m_interval = ms;
    if (m_enabled) restart();
}

void Timer::setEnabled(bool enabled) {
    m_enabled = enabled;
    if (enabled) restart();
}

void Timer::restart() { m_due = owner().application().host().nowMs() + m_interval; }

bool Timer::fireIfDue(std::uint64_t nowMs) {
    // An interval of 0 never fires, as with the old timers.
    if (!m_enabled || m_running || m_interval == 0 || nowMs < m_due) return false;
    // The next tick counts from now, not from when this one was due: a late or
    // slow tick is followed by one tick, never by a burst of overdue ones.
    m_due = nowMs + m_interval;
    struct Running {
        bool& flag;
        explicit Running(bool& f) : flag(f) { flag = true; }
        ~Running() { flag = false; }
    } running(m_running);
    if (onTimer) onTimer(*this);
    return true;
}

} // namespace jk::ui
