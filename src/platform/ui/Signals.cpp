#include "platform/ui/Signals.h"

#include <atomic>
#include <csignal>

namespace jk::ui {
namespace {

volatile std::sig_atomic_t g_arrived = 0;
volatile std::sig_atomic_t g_last = 0;
std::atomic<unsigned> g_arrivals{0};
static_assert(std::atomic<unsigned>::is_always_lock_free);  // safe in a handler

extern "C" void onSignal(int signal) {
    g_arrived = signal;
    g_last = signal;
    g_arrivals.fetch_add(1);
}

constexpr int kSignals[] = {SIGTERM, SIGINT, SIGHUP};
struct sigaction g_previous[3];

} // namespace

TerminationSignals::TerminationSignals() {
    struct sigaction action{};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    for (int i = 0; i < 3; ++i) sigaction(kSignals[i], &action, &g_previous[i]);
}

TerminationSignals::~TerminationSignals() {
    for (int i = 0; i < 3; ++i) sigaction(kSignals[i], &g_previous[i], nullptr);
}

int TerminationSignals::take() {
    const int signal = g_arrived;
    if (signal != 0) g_arrived = 0;
    return signal;
}

unsigned TerminationSignals::arrivals() { return g_arrivals.load(); }

int TerminationSignals::lastArrived() { return g_last; }

} // namespace jk::ui
