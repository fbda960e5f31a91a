#pragma once
// The one file a run still writes at its end (the brick layout), kept ready for an
// end that its own loop cannot reach in time: when a library call waits on a display
// that is dead or stopped, the process is ended from outside that call, and this
// write is all it does before it exits.

#include <functional>

namespace jk::kernel {

/// The write the run's end would do now, as a call that does it; it replaces the one
/// held before. Called from the run's own thread.
void holdFinalWrite(std::function<void()> write);
/// Nothing is left for an outside end to write.
void dropFinalWrite();
/// The run's own end writes the file itself (write), never at the same time as an
/// outside end, and leaves nothing held for one.
void writeFinally(const std::function<void()>& write);
/// The outside end: runs the held write once, if any. Waits a short while for a write
/// of the run's own that is under way, and writes nothing if it does not finish.
void runHeldWrite();

} // namespace jk::kernel
