// The GUI's monitor, as the host project describes it.
#include "host/vg.h"
#include "hostsim/host_state.h"

extern "C" {

int vgGetDefaultMonitor(void) {
    std::lock_guard<std::mutex> lock(hostMutex());
    return hostProject().defaultMonitor;
}

}  // extern "C"
