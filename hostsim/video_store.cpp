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
//       a video file read with FFmpeg's libraries; frame k is the file's frame k.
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
//
// A fast host reads ahead: when a frame of a video or sequence clip is read,
// the next few frames of the clip are decoded (and converted at the size just
// asked for) on the store's own background threads, and a later read of such
// a frame takes it from there, waiting for it if its decode is under way.
// A frame read ahead is used only while its file is unchanged; a frame whose
// file changed or vanished, or whose decode failed, is read again on the
// caller's thread as if there were no read-ahead, so it fails as it would.
#include <sys/stat.h>

#include <condition_variable>
#include <cstring>
#include <deque>
#include <memory>
#include <opencv2/imgproc.hpp>
#include <system_error>
#include <thread>

#include "host/logger.h"
#include "host/vm.h"
#include "hostsim/host_rows.h"
#include "hostsim/host_state.h"
#include "hostsim/image_codec.h"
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
// lock guards the caches, so the store can be read from the tracking task's
// thread too; a reader holds it while it waits for a frame read ahead.
std::mutex& storeMutex() {
    static std::mutex mutex;
    return mutex;
}
// The open video, read by the callers and the read-ahead threads in turn
// (one reader, so that frames read in order are decoded in order).
std::mutex videoMutex;
VideoReader openVideo;
std::string refusedVideo;  // the last video refused, logged once
std::string cachedKey;
cv::Mat cachedFrame;
std::string wordsKey;  // the frame's key and the size of `cachedWords`
cv::Mat cachedWords;   // CV_8UC4 rows of colour words
int lastReadMode = -1;

constexpr uint32_t PATTERN_Y[2] = {0x40, 0xC0};

struct FieldSource {
    std::string clip;  // the clip's name
    nlohmann::json media;
    int frame = 0;   // frame of the clip's media
    int frames = 0;  // the clip's trimmed length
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
            source->clip = clip.name;
            source->media = clip.media.is_object() ? clip.media : nlohmann::json{{"kind", "pattern"}};
            source->frame = int(position - clip.videoFrameOffset);
            source->frames = int(clip.trimmedLength);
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

// Which media frame a read needs: a sequence's file, or a frame of a video.
struct MediaFrame {
    std::string clip;  // the clip's name, for what is logged
    bool video = false;
    std::string path;  // the frame's file, or the video
    int index = 0;     // the video's frame
    std::string key;   // names the decoded frame in the caches
};

bool describeFrame(const nlohmann::json& media, int frame, MediaFrame* out) {
    const std::string kind = media.value("kind", "");
    if (kind == "video") {
        out->video = true;
        out->path = media.value("path", "");
        out->index = frame;
        out->key = "video:" + out->path + "#" + std::to_string(frame);
        return true;
    }
    if (kind == "sequence") {
        NumberedName name;
        if (!parseNumberPattern(media.value("pattern", ""), &name)) return false;
        out->video = false;
        out->path = name.withNumber(long(media.value("first", 0)) + frame);
        out->key = "file:" + out->path;
        return true;
    }
    return false;
}

// What identifies a file's contents well enough to tell that a frame read
// from it earlier is still what it holds.
struct FileStamp {
    bool exists = false;
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    int64_t modified = 0;  // nanoseconds
    bool operator==(const FileStamp& o) const {
        return exists == o.exists && device == o.device && inode == o.inode && size == o.size && modified == o.modified;
    }
    bool operator!=(const FileStamp& o) const { return !(*this == o); }
};

FileStamp stampOf(const std::string& path) {
    FileStamp stamp;
    struct stat info;
    if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return stamp;
    stamp.exists = true;
    stamp.device = info.st_dev;
    stamp.inode = info.st_ino;
    stamp.size = info.st_size;
    stamp.modified = int64_t(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
    return stamp;
}

// Makes the clip's video the open one (videoMutex held). A video refused
// for what it is (a playlist, a list of files) is logged once, naming the
// clip, as each of its fields fails.
bool openClipVideo(const MediaFrame& what) {
    if (openVideo.path() == what.path) return true;
    std::string refusal;
    if (openVideo.open(what.path, &refusal)) return true;
    if (!refusal.empty() && refusedVideo != what.path) {
        refusedVideo = what.path;
        const std::string text = "the clip \"" + what.clip + "\": its video " + what.path + " " + refusal;
        loggerMessage(LOG_LEVEL_ERROR, __LINE__, "hostsim/video_store.cpp", 0, text.c_str());
    }
    return false;
}

// The BGR frame of a video or sequence clip, decoded on the calling thread.
bool decodeFrame(const MediaFrame& what, cv::Mat* frame) {
    if (what.video) {
        std::lock_guard<std::mutex> lock(videoMutex);
        if (!openClipVideo(what)) return false;
        return openVideo.readFrame(what.index, frame);
    }
    if (!isRegularFile(what.path)) return false;
    *frame = readImage(what.path, ImageRead::COLOUR);
    return !frame->empty();
}

// The decoded frame at `size`: area when shrinking, bilinear otherwise. The
// scaled frame goes into the thread's own buffer, which stays from frame to
// frame: memory written before costs no page faults.
cv::Mat scaledFrame(const cv::Mat& decoded, cv::Size size) {
    if (decoded.size() == size) return decoded;
    thread_local cv::Mat frame;
    bool shrinking = decoded.cols > size.width && decoded.rows > size.height;
    cv::resize(decoded, frame, size, 0, 0, shrinking ? cv::INTER_AREA : cv::INTER_LINEAR);
    return frame;
}

// `frame` scaled to `size` and converted to colour words. On the caller's
// thread the rows are converted on the host's threads; a read-ahead thread
// converts them itself, as those are the caller's.
void convertFrame(const cv::Mat& decoded, cv::Size size, cv::Mat* words, bool onPool) {
    const cv::Mat frame = scaledFrame(decoded, size);
    words->create(size, CV_8UC4);
    if (!onPool) {
        for (int y = 0; y < size.height; ++y)
            writeColourRow(frame.ptr<uint8_t>(y), 3, frame.cols, words->ptr<uint32_t>(y));
        return;
    }
    forEachHostRowBand(size.height, size_t(size.width) * 4, [&](int first, int end) {
        for (int y = first; y < end; ++y) writeColourRow(frame.ptr<uint8_t>(y), 3, frame.cols, words->ptr<uint32_t>(y));
    });
}

// ---- Read-ahead -------------------------------------------------------------

// How many frames past the one read are decoded ahead, and on how many
// threads: enough to keep a reader going frame after frame, few enough that
// the frames held stay a few (at 1920 x 1080 about 15 MB a frame).
constexpr size_t READ_AHEAD_FRAMES = 4;
constexpr size_t MOST_FRAMES_AHEAD = 2 * READ_AHEAD_FRAMES;  // of all clips
// A run limited to one thread reads nothing ahead.
int readAheadThreads() {
    if (runLimitedToOneThread()) return 0;
    const unsigned cores = std::thread::hardware_concurrency();
    return cores <= 2 ? 1 : cores <= 4 ? 2 : 3;
}

enum class AheadState { queued, decoding, ready, failed };

struct AheadFrame {
    std::string clip;  // the clip's media, as text
    MediaFrame what;
    cv::Size wordsSize;  // the size the words are made at
    AheadState state = AheadState::queued;
    cv::Mat frame, words;
    FileStamp stamp;  // of the file the frame was decoded from
};

// The frames read ahead, in the order they were asked for (the next frame
// first); a decoding frame dropped from the window is finished and let go by
// its thread.
struct ReadAhead {
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<std::thread> threads;
    std::deque<std::shared_ptr<AheadFrame>> window;
    bool stopping = false;
    bool held = false;       // no decode starts (tests)
    bool videoBusy = false;  // the video reader is decoding a frame ahead
    int decoding = 0;
    HsVideoStoreCounts counts;
    // Word buffers of frames let go, for the next frames' words: memory
    // written before costs nothing to write again, fresh memory costs the
    // system a page fault a page (about as much as the conversion itself).
    std::vector<cv::Mat> spareWords;

    ~ReadAhead() { stop(); }

    // Ends every thread and drops every frame. No reader is waiting: the
    // callers hold the store lock.
    void stop() {
        {
            std::lock_guard<std::mutex> lock(mutex);
            stopping = true;
        }
        changed.notify_all();
        for (std::thread& t : threads) t.join();
        threads.clear();
        std::lock_guard<std::mutex> lock(mutex);
        window.clear();
        spareWords.clear();
        stopping = false;
        held = false;
        videoBusy = false;
        decoding = 0;
    }

    // The next frame a thread may start: the first one queued, a video frame
    // only while no other is being decoded (frames of a video come in order
    // from its one reader).
    std::shared_ptr<AheadFrame> nextJob() const {
        if (held) return nullptr;
        for (const auto& f : window)
            if (f->state == AheadState::queued && !(f->what.video && videoBusy)) return f;
        return nullptr;
    }

    void work() {
        std::unique_lock<std::mutex> lock(mutex);
        for (;;) {
            changed.wait(lock, [&] { return stopping || nextJob(); });
            if (stopping) return;
            std::shared_ptr<AheadFrame> job = nextJob();
            job->state = AheadState::decoding;
            if (job->what.video) videoBusy = true;
            ++decoding;
            lock.unlock();
            const bool ok = decodeAhead(job.get());
            lock.lock();
            if (job->what.video) videoBusy = false;
            --decoding;
            job->state = ok ? AheadState::ready : AheadState::failed;
            if (ok) ++counts.framesDecodedAhead;
            changed.notify_all();
        }
    }

    // Keeps the buffer of words no one else holds for a later frame.
    void giveBack(cv::Mat* words) {
        if (!words->empty() && words->u && words->u->refcount == 1) {
            std::lock_guard<std::mutex> lock(mutex);
            if (spareWords.size() < READ_AHEAD_FRAMES) spareWords.push_back(*words);
        }
        words->release();
    }

    cv::Mat spareBuffer() {
        std::lock_guard<std::mutex> lock(mutex);
        if (spareWords.empty()) return cv::Mat();
        cv::Mat words = spareWords.back();
        spareWords.pop_back();
        return words;
    }

    bool decodeAhead(AheadFrame* job) {
        if (job->what.video) {
            std::lock_guard<std::mutex> lock(videoMutex);
            if (!openClipVideo(job->what)) return false;
            job->stamp = stampOf(job->what.path);
            if (!openVideo.readFrame(job->what.index, &job->frame)) return false;
        } else {
            job->stamp = stampOf(job->what.path);
            if (!job->stamp.exists) return false;
            job->frame = readImage(job->what.path, ImageRead::COLOUR);
            // A file rewritten while it was read may have given a mix.
            if (job->frame.empty() || stampOf(job->what.path) != job->stamp) return false;
        }
        if (job->wordsSize.width > 0) {
            job->words = spareBuffer();
            convertFrame(job->frame, job->wordsSize, &job->words, false);
        }
        return true;
    }

    // Takes the frame `what` if it is read ahead, waiting for its decode if
    // that is under way. False when it is not there, its decode failed or
    // its file changed since: the caller reads it itself.
    bool take(const MediaFrame& what, cv::Mat* frame, cv::Mat* words, cv::Size* wordsSize) {
        std::shared_ptr<AheadFrame> found;
        {
            std::unique_lock<std::mutex> lock(mutex);
            auto at = window.begin();
            while (at != window.end() && (*at)->what.key != what.key) ++at;
            if (at == window.end()) return false;
            found = *at;
            if (found->state == AheadState::queued) {
                // Not started: quicker read here than waiting behind the others.
                window.erase(at);
                return false;
            }
            changed.wait(lock, [&] { return found->state != AheadState::decoding; });
            at = window.begin();
            while (at != window.end() && *at != found) ++at;
            if (at != window.end()) window.erase(at);
            if (found->state == AheadState::failed) return false;
        }
        if (stampOf(what.path) != found->stamp) return false;
        *frame = found->frame;
        *words = found->words;
        *wordsSize = found->wordsSize;
        std::lock_guard<std::mutex> lock(mutex);
        ++counts.framesTakenAhead;
        return true;
    }

    // The frames after `source`'s become the clip's part of the window, words
    // made at `size`: those already there stay, the clip's others are
    // dropped. Frames of other clips stay too (a background and a layer may
    // show two clips), the oldest dropped first past the bound.
    void readAfter(const FieldSource& source, cv::Size size) {
        const std::string clip = source.media.dump();
        std::vector<MediaFrame> wanted;
        for (size_t i = 1; i <= READ_AHEAD_FRAMES; ++i) {
            const int frame = source.frame + int(i);
            MediaFrame what;
            if (frame >= source.frames || !describeFrame(source.media, frame, &what)) break;
            what.clip = source.clip;
            wanted.push_back(what);
        }
        std::lock_guard<std::mutex> lock(mutex);
        std::deque<std::shared_ptr<AheadFrame>> next;
        for (const auto& f : window)
            if (f->clip != clip) next.push_back(f);
        while (next.size() + wanted.size() > MOST_FRAMES_AHEAD) next.pop_front();
        for (const MediaFrame& what : wanted) {
            std::shared_ptr<AheadFrame> kept;
            for (const auto& f : window)
                if (f->what.key == what.key) kept = f;
            if (!kept) {
                kept = std::make_shared<AheadFrame>();
                kept->clip = clip;
                kept->what = what;
                kept->wordsSize = size;
            }
            next.push_back(kept);
        }
        window.swap(next);
        if (threads.empty() && !window.empty()) {
            // Without threads nothing is read ahead: the frames stay queued
            // and each read decodes its own.
            const int count = readAheadThreads();
            if (count == 0) window.clear();
            if (count > 0) noteHostThreadsStarting();
            try {
                for (int i = 0; i < count; ++i) threads.emplace_back([this] { work(); });
            } catch (const std::system_error&) {
                if (threads.empty()) window.clear();
            }
        }
        changed.notify_all();
    }
};

ReadAhead readAhead;

bool readFileField(const FieldSource& source, OpImage* field) {
    MediaFrame what;
    if (!describeFrame(source.media, source.frame, &what)) return false;
    what.clip = source.clip;
    cv::Size size(field->width, 2 * field->height);
    const std::string key = what.key + "@" + std::to_string(size.width) + "x" + std::to_string(size.height);
    if (what.key != cachedKey) {
        cv::Mat frame, words;
        cv::Size wordsSize;
        if (readAhead.take(what, &frame, &words, &wordsSize)) {
            if (wordsSize != size) words.release();
        } else {
            if (!decodeFrame(what, &frame)) return false;
            std::lock_guard<std::mutex> lock(readAhead.mutex);
            ++readAhead.counts.framesDecodedHere;
        }
        cachedKey = what.key;
        cachedFrame = frame;
        wordsKey.clear();
        if (!words.empty()) {
            readAhead.giveBack(&cachedWords);
            cachedWords = words;
            wordsKey = key;
        }
        readAhead.readAfter(source, size);
    }
    if (key != wordsKey || cachedWords.empty()) {
        wordsKey.clear();
        convertFrame(cachedFrame, size, &cachedWords, true);
        wordsKey = key;
    }
    const size_t rowBytes = size_t(field->width) * 4;
    forEachHostRowBand(field->height, rowBytes, [&](int first, int end) {
        for (int y = first; y < end; ++y)
            std::memcpy(static_cast<uint8_t*>(field->data) + size_t(y) * size_t(field->rowStep),
                        cachedWords.ptr<uint8_t>(2 * y + source.parity), rowBytes);
    });
    return true;
}

// Drops the caches and the frames read ahead (the store lock is held).
void dropFrames() {
    readAhead.stop();
    std::lock_guard<std::mutex> lock(videoMutex);
    openVideo.close();
    refusedVideo.clear();
    cachedKey.clear();
    cachedFrame.release();
    wordsKey.clear();
    cachedWords.release();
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
    dropFrames();
    lastReadMode = -1;
    std::lock_guard<std::mutex> counting(readAhead.mutex);
    readAhead.counts = HsVideoStoreCounts();
}

void hsDropVideoStoreFrames() {
    std::lock_guard<std::mutex> lock(storeMutex());
    dropFrames();
}

HsVideoStoreCounts hsVideoStoreCounts() {
    std::lock_guard<std::mutex> lock(readAhead.mutex);
    HsVideoStoreCounts counts = readAhead.counts;
    counts.framesHeldAhead = int(readAhead.window.size());
    return counts;
}

void hsHoldVideoReadAhead(bool hold) {
    {
        std::lock_guard<std::mutex> lock(readAhead.mutex);
        readAhead.held = hold;
    }
    readAhead.changed.notify_all();
}

int liveReadAheadThreads() {
    // The thread list changes under the store lock (reads and drops).
    std::lock_guard<std::mutex> lock(storeMutex());
    return int(readAhead.threads.size());
}

void hsWaitForVideoReadAhead() {
    std::unique_lock<std::mutex> lock(readAhead.mutex);
    readAhead.changed.wait(lock, [] { return readAhead.decoding == 0 && !readAhead.nextJob(); });
}
