#include "platform/kernel/FinalWrite.h"

#include <chrono>
#include <mutex>

namespace jk::kernel {
namespace {

struct Held {
    std::timed_mutex lock;
    std::function<void()> write;
};

// Never destroyed: an outside end may come while the process is already exiting.
Held& held() {
    static Held* const h = new Held;
    return *h;
}

} // namespace

void holdFinalWrite(std::function<void()> write) {
    Held& h = held();
    const std::lock_guard guard(h.lock);
    h.write = std::move(write);
}

void dropFinalWrite() { holdFinalWrite({}); }

void writeFinally(const std::function<void()>& write) {
    Held& h = held();
    const std::lock_guard guard(h.lock);
    h.write = {};
    write();
}

void runHeldWrite() {
    Held& h = held();
    // A write of the run's own is plain file work: one that takes longer than this is
    // stuck, and its replacement leaves the old file whole.
    std::unique_lock guard(h.lock, std::defer_lock);
    if (!guard.try_lock_for(std::chrono::milliseconds(250))) return;
    if (!h.write) return;
    const std::function<void()> write = std::move(h.write);
    h.write = {};
    write();
}

} // namespace jk::kernel
