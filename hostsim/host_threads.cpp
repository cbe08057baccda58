// The stand-in's own threads end before the program does. The video store's
// read-ahead threads and the tasks call into OpenCV, its thread pool and the
// codecs, and at exit the statics of those libraries are torn down in an
// order that no library chooses: a thread still decoding then crashes, or
// waits for a pool that is gone. So every program stops them itself
// (hsStopHostThreads) before it returns, and as a net for one that does not,
// starting the first thread after a stop also registers an exit handler that
// stops them. The C library runs exit handlers in the reverse order of their
// registration, so the handler runs before the destructors of everything set
// up by then, OpenCV's pool included (set up first for that reason).
#include <cstdlib>
#include <opencv2/core.hpp>

#include "hostsim/control.h"
#include "hostsim/host_state.h"

namespace {

void stopAtExit() {
    if (hsLiveHostThreads() > 0) hsStopHostThreads();
}

}  // namespace

void noteHostThreadsStarting() {
    cv::getNumThreads();  // sets OpenCV's parallel back end up if it is not yet
    std::atexit(stopAtExit);
}

void hsStopHostThreads() {
    // Tasks first: a task reading clip frames starts the read-ahead again.
    hsWaitForTasks(-1);
    hsDropVideoStoreFrames();
}

int hsLiveHostThreads() { return liveTaskThreads() + liveReadAheadThreads(); }
