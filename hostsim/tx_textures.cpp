// The host's texture library: animations are image sequences or video files
// below the home directory.
#include <sys/stat.h>

#include "host/tx.h"
#include "hostsim/home_files.h"
#include "hostsim/host_state.h"
#include "hostsim/image_files.h"

extern "C" OpImage* txGetOpImage(const TexturePrefs* prefs, int kind, int) {
    if (hostCallFails("txGetOpImage")) return nullptr;
    std::string path;
    if (!texturePrefsPath(prefs, &path)) return nullptr;
    return readImageFile(path, kind);
}
