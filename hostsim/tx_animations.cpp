// The texture library's animations. The path of an animation's TexturePrefs
// names, below the home directory, either
//   - an image file (png, jpg, jpeg, bmp, tif, tiff, webp) whose name ends in
//     a number ("walk0001.png"): the animation is that file and the files
//     numbered after it, with the same count of digits, up to the first one
//     missing; a name without a number is an animation of one picture; or
//   - a video file, read with FFmpeg's libraries.
// After the last picture the animation starts again with the first.
#include <unistd.h>

#include <mutex>

#include "host/tx.h"
#include "hostsim/home_files.h"
#include "hostsim/host_state.h"
#include "hostsim/image_files.h"
#include "hostsim/media_files.h"

struct TxAnim {
    std::mutex lock;  // a handle may be read from the tracking task's thread too
    bool isVideo = false;
    NumberedName name;
    long firstNumber = 0;
    VideoReader video;
    int next = 0;  // index of the picture after the last one taken
};

namespace {

bool isReadableFile(const std::string& path) { return isRegularFile(path) && access(path.c_str(), R_OK) == 0; }

// Picture `index` of the animation, or null past its end or on a read error.
OpImage* readPicture(TxAnim* anim, int index, int kind) {
    if (anim->isVideo) {
        cv::Mat frame;
        if (!anim->video.readFrame(index, &frame)) return nullptr;
        return pictureFromImage(frame, kind);
    }
    if (index > 0 && !anim->name.hasNumber) return nullptr;
    return readImageFile(anim->name.withNumber(anim->firstNumber + index), kind);
}

}  // namespace

extern "C" {

TxAnim* txOpenAnim(const TexturePrefs* prefs, int) {
    if (hostCallFails("txOpenAnim")) return nullptr;
    std::string path;
    if (!texturePrefsPath(prefs, &path) || !isReadableFile(path)) return nullptr;
    TxAnim* anim = new TxAnim;
    if (isImageFileName(path)) {
        splitNumberedFile(path, &anim->name, &anim->firstNumber);
    } else {
        anim->isVideo = true;
        if (!anim->video.open(path)) {
            delete anim;
            return nullptr;
        }
    }
    return anim;
}

OpImage* txGetAnimImage(TxAnim* anim, int kind, int first, int) {
    if (hostCallFails("txGetAnimImage") || !anim) return nullptr;
    std::lock_guard<std::mutex> guard(anim->lock);
    int index = first == 1 ? 0 : anim->next;
    OpImage* picture = readPicture(anim, index, kind);
    if (!picture && index > 0) {
        index = 0;
        picture = readPicture(anim, index, kind);
    }
    if (picture) anim->next = index + 1;
    return picture;
}

void txCloseAnim(TxAnim* anim, int) { delete anim; }

}  // extern "C"
