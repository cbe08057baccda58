// The host's video store. Every clip of the host project occupies the
// video-store frame positions videoFrameOffset .. videoFrameOffset +
// trimmedLength - 1; position videoFrameOffset + k shows frame k of the
// clip's media, and is fields 2p and 2p + 1 (p the position). Field 2p holds
// the frame's even rows and 2p + 1 its odd rows, swapped when the host
// project's "firstFieldStatus" is nonzero. The finished storyboard shows its
// scenes' clips end to end, so its pictures are served from the same
// positions (nslSBGetFinalFrame answers the field 2p).
//
// A clip's "media" object in the host project:
//   {"kind": "video", "path": "clips/a.avi"}
//       a video file read with OpenCV's videoio; frame k is the file's frame k.
//   {"kind": "sequence", "pattern": "shots/f%04d.png", "first": 1}
//       numbered image files; frame k is the file numbered first + k (first
//       defaults to 0). The pattern holds exactly one %d, %i or %u, with an
//       optional 0 flag and width.
//   {"kind": "pattern", "width": 720, "height": 576}
//       a generated test picture (size defaults to the field asked for):
//       every colour word of field parity q (0 even rows, 1 odd rows) of frame
//       k is Y = 0x40 (q 0) or 0xC0 (q 1), Cb = k & 0xFF, Cr = (k >> 8) & 0xFF,
//       alpha 0xFF, except for the frame number k written in the middle of
//       the field in the other field's Y with Cb = Cr = 0x80.
// A clip without "media" shows the test pattern. Relative paths are taken from the host project's folder. A frame of
// another size than the field's frame is scaled to it.
#include <cstring>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "host/vm.h"
#include "hostsim/host_state.h"
#include "hostsim/image_files.h"
#include "hostsim/media_files.h"
#include "hostsim/pictures.h"

struct VmStore {
    int unused;
};

namespace {

VmStore theStore;

// The last decoded frame is kept at its own size as decoded (BGR), and the
// last frame served as colour words at the size asked for: the two fields of
// a frame are read one after the other, often more than once a field (the
// background and a layer showing the same clip), so the frame is scaled and
// converted once and each read copies its rows. The frame is scaled before
// it is converted, as it always was, so the words stay the same bytes. The
// lock guards the caches and the open video, so the store can be read from
// the tracking task's thread too.
std::mutex& storeMutex() {
    static std::mutex mutex;
    return mutex;
}
VideoReader openVideo;
std::string cachedKey;
cv::Mat cachedFrame;
std::string wordsKey;  // the frame's key and the size of `cachedWords`
cv::Mat cachedWords;   // CV_8UC4 rows of colour words
int lastReadMode = -1;

constexpr uint32_t PATTERN_Y[2] = {0x40, 0xC0};

struct FieldSource {
    nlohmann::json media;
    int frame = 0;   // frame of the clip's media
    int parity = 0;  // 0 even rows, 1 odd rows
};

// The clip at a video-store field; false when no clip holds it.
bool findFieldSource(int32_t fieldNumber, FieldSource* source) {
    std::lock_guard<std::mutex> lock(hostMutex());
    const HostProject& host = hostProject();
    int64_t position = fieldNumber / 2;
    for (const HostClip& clip : host.clips) {
        if (clip.trimmedLength <= 0) continue;
        if (position >= clip.videoFrameOffset && position < int64_t(clip.videoFrameOffset) + clip.trimmedLength) {
            // A clip without media shows the test pattern.
            source->media = clip.media.is_object() ? clip.media : nlohmann::json{{"kind", "pattern"}};
            source->frame = int(position - clip.videoFrameOffset);
            source->parity = (fieldNumber % 2) ^ (host.firstFieldStatus ? 1 : 0);
            return true;
        }
    }
    return false;
}

void drawPatternField(const FieldSource& source, OpImage* field) {
    int width = source.media.value("width", int(field->width));
    int height = source.media.value("height", 2 * int(field->height)) / 2;
    if (height < 1) height = 1;
    int k = source.frame;
    uint32_t chroma = uint32_t(k & 0xFF) << 16 | uint32_t((k >> 8) & 0xFF) << 8;
    uint32_t background = PATTERN_Y[source.parity] << 24 | chroma | 0xFF;
    uint32_t ink = PATTERN_Y[1 - source.parity] << 24 | 0x808000u | 0xFF;

    cv::Mat text(height, width, CV_8UC1, cv::Scalar(0));
    std::string label = std::to_string(k);
    int baseline = 0;
    cv::Size size = cv::getTextSize(label, cv::FONT_HERSHEY_SIMPLEX, 1.0, 2, &baseline);
    double scale = std::min(0.6 * width / size.width, 0.4 * height / size.height);
    if (scale > 0.05) {
        int thickness = std::max(1, int(scale * 2));
        size = cv::getTextSize(label, cv::FONT_HERSHEY_SIMPLEX, scale, thickness, &baseline);
        cv::putText(text, label, cv::Point((width - size.width) / 2, (height + size.height) / 2),
                    cv::FONT_HERSHEY_SIMPLEX, scale, cv::Scalar(255), thickness);
    }
    cv::Mat words(height, width, CV_8UC4);
    for (int y = 0; y < height; ++y) {
        const uint8_t* mark = text.ptr<uint8_t>(y);
        uint32_t* row = words.ptr<uint32_t>(y);
        for (int x = 0; x < width; ++x) row[x] = mark[x] > 127 ? ink : background;
    }
    cv::Mat out = pictureMat(field);
    if (words.size() == out.size()) words.copyTo(out);
    else cv::resize(words, out, out.size(), 0, 0, width > out.cols ? cv::INTER_AREA : cv::INTER_NEAREST);
}

// The BGR frame of a video or sequence clip (the store lock is held).
bool readMediaFrame(const FieldSource& source, cv::Mat* frame) {
    const std::string kind = source.media.value("kind", "");
    std::string key;
    if (kind == "video") {
        std::string path = source.media.value("path", "");
        key = "video:" + path + "#" + std::to_string(source.frame);
        if (key == cachedKey) return *frame = cachedFrame, true;
        if (openVideo.path() != path && !openVideo.open(path)) return false;
        if (!openVideo.readFrame(source.frame, frame)) return false;
    } else if (kind == "sequence") {
        NumberedName name;
        if (!parseNumberPattern(source.media.value("pattern", ""), &name)) return false;
        std::string path = name.withNumber(long(source.media.value("first", 0)) + source.frame);
        key = "file:" + path;
        if (key == cachedKey) return *frame = cachedFrame, true;
        if (!isRegularFile(path)) return false;
        *frame = cv::imread(path, cv::IMREAD_COLOR);
        if (frame->empty()) return false;
    } else {
        return false;
    }
    cachedKey = key;
    cachedFrame = *frame;
    return true;
}

// OpenCV's pool (TBB) hands work to its threads with synchronisation that
// ThreadSanitizer cannot see; in that build the hand-over and the wait are
// declared to it.
#if defined(__SANITIZE_THREAD__)
extern "C" void __tsan_acquire(void* address);
extern "C" void __tsan_release(void* address);
void handOver(void* token) { __tsan_release(token); }
void takeOver(void* token) { __tsan_acquire(token); }
#else
void handOver(void*) {}
void takeOver(void*) {}
#endif

// The rows of a frame converted to colour words, as OpenCV's loop body (its
// own class, so that a worker reads it only after the hand-over).
class RowConversion : public cv::ParallelLoopBody {
public:
    RowConversion(const cv::Mat& from, cv::Mat* to) : frame(from), words(to) {}
    void operator()(const cv::Range& rows) const override {
        takeOver(&started);
        for (int y = rows.start; y < rows.end; ++y)
            writeColourRow(frame.ptr<uint8_t>(y), 3, frame.cols, words->ptr<uint32_t>(y));
        handOver(&finished);
    }
    mutable int started = 0, finished = 0;  // addresses the hand-over is tied to

private:
    const cv::Mat& frame;
    cv::Mat* words;
};

// `frame` scaled to `size` and converted to colour words. The rows are
// converted on OpenCV's worker pool (the host's own threads; one thread when
// its thread count is 1).
void convertFrame(const cv::Mat& decoded, cv::Size size, cv::Mat* words) {
    cv::Mat frame = decoded;
    if (frame.size() != size) {
        bool shrinking = frame.cols > size.width && frame.rows > size.height;
        cv::resize(decoded, frame, size, 0, 0, shrinking ? cv::INTER_AREA : cv::INTER_LINEAR);
    }
    words->create(size, CV_8UC4);
    RowConversion conversion(frame, words);
    handOver(&conversion.started);
    cv::parallel_for_(cv::Range(0, size.height), conversion);
    takeOver(&conversion.finished);
}

bool readFileField(const FieldSource& source, OpImage* field) {
    cv::Mat frame;
    if (!readMediaFrame(source, &frame)) return false;
    cv::Size size(field->width, 2 * field->height);
    const std::string key = cachedKey + "@" + std::to_string(size.width) + "x" + std::to_string(size.height);
    if (key != wordsKey || cachedWords.empty()) {
        wordsKey.clear();
        convertFrame(frame, size, &cachedWords);
        wordsKey = key;
    }
    const size_t rowBytes = size_t(field->width) * 4;
    for (int y = 0; y < field->height; ++y)
        std::memcpy(static_cast<uint8_t*>(field->data) + size_t(y) * size_t(field->rowStep),
                    cachedWords.ptr<uint8_t>(2 * y + source.parity), rowBytes);
    return true;
}

}  // namespace

extern "C" {

VmStore* vmOpen(int, int) {
    if (hostCallFails("vmOpen")) return nullptr;
    return &theStore;
}

int vmGetField(VmStore* store, OpImage* field, int mode, int32_t fieldNumber) {
    if (hostCallFails("vmGetField")) return -1;
    {
        std::lock_guard<std::mutex> lock(storeMutex());
        lastReadMode = mode;
    }
    if (store != &theStore || !field || !field->data || field->kind != OP_KIND_COLOUR || field->width <= 0 ||
        field->height <= 0 || fieldNumber < 0 || (mode != 0 && mode != 2))
        return -1;
    FieldSource source;
    if (!findFieldSource(fieldNumber, &source)) return -1;
    if (source.media.value("kind", "") == "pattern") {
        drawPatternField(source, field);
        return 0;
    }
    std::lock_guard<std::mutex> lock(storeMutex());
    return readFileField(source, field) ? 0 : -1;
}

int vmGetFirstFieldStatus(void) {
    std::lock_guard<std::mutex> lock(hostMutex());
    return hostProject().firstFieldStatus ? 1 : 0;
}

}  // extern "C"

int hsLastVideoReadMode() {
    std::lock_guard<std::mutex> lock(storeMutex());
    return lastReadMode;
}

void resetVideoStore() {
    std::lock_guard<std::mutex> lock(storeMutex());
    openVideo.close();
    cachedKey.clear();
    cachedFrame.release();
    wordsKey.clear();
    cachedWords.release();
    lastReadMode = -1;
}
