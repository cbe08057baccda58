// The host's texture library: animations are image sequences or video files
// below the home directory.
#include <sys/stat.h>

#include "host/tx.h"
#include "hostsim/home_files.h"
#include "hostsim/host_state.h"
#include "hostsim/image_files.h"

struct TxAnim {
    std::string path;
};

extern "C" {

TxAnim* txOpenAnim(const TexturePrefs* prefs, int) {
    if (hostCallFails("txOpenAnim")) return nullptr;
    std::string path;
    if (!texturePrefsPath(prefs, &path)) return nullptr;
    struct stat info;
    if (stat(path.c_str(), &info) != 0) return nullptr;
    return new TxAnim{path};
}

void txCloseAnim(TxAnim* anim, int) { delete anim; }

}  // extern "C"

extern "C" OpImage* txGetOpImage(const TexturePrefs* prefs, int kind, int) {
    if (hostCallFails("txGetOpImage")) return nullptr;
    std::string path;
    if (!texturePrefsPath(prefs, &path)) return nullptr;
    return readImageFile(path, kind);
}
