// The GUI library's screen metrics, from the host project's "screen" values,
// its monitor, and the busy pointer.
#include "host/vg.h"
#include "hostsim/host_state.h"

namespace {
// Reports the screen's size, aspect and monitor straight from the host project at each call, and
// keeps the busy pointer as a flag under the host lock.
bool busyPointer = false;
}

extern "C" {

int16_t vgGetScreenWidth(void) {
    std::lock_guard<std::mutex> lock(hostMutex());
    return int16_t(hostProject().screenWidth);
}

int16_t vgGetScreenHeight(void) {
    std::lock_guard<std::mutex> lock(hostMutex());
    return int16_t(hostProject().screenHeight);
}

int vgGetDefaultMonitor(void) {
    std::lock_guard<std::mutex> lock(hostMutex());
    return hostProject().defaultMonitor;
}

// The argument is ignored: one aspect holds for whatever is asked.
int vgGetPixelAspect(int) {
    std::lock_guard<std::mutex> lock(hostMutex());
    return hostProject().screenAspect;
}

void vgBusyPointer(void) {
    countHostCall("vgBusyPointer");
    std::lock_guard<std::mutex> lock(hostMutex());
    busyPointer = true;
}

// The pointer is a flag, not a depth: one call here ends the busy state however many vgBusyPointer
// calls came before.
void vgStandardPointer(void) {
    countHostCall("vgStandardPointer");
    std::lock_guard<std::mutex> lock(hostMutex());
    busyPointer = false;
}

}  // extern "C"

bool hsBusyPointerShown() {
    std::lock_guard<std::mutex> lock(hostMutex());
    return busyPointer;
}

void resetScreen() {
    std::lock_guard<std::mutex> lock(hostMutex());
    busyPointer = false;
}
