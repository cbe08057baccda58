#include "tools/frame_writer.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <system_error>
#include <thread>

#include <opencv2/imgproc.hpp>

#include "hostsim/control.h"
#include "hostsim/image_codec.h"

// The frames being converted and encoded: a bounded queue of woven frames
// that the encoder threads take in turn. The file names and frame numbers
// are noted in the order the frames came, whichever thread encodes them.
struct PngEncoders {
    struct Job {
        OpImage* frame;
        std::string path;
        cv::Mat* thumbnail;  // made when not null
    };
    std::mutex lock;
    std::condition_variable changed;
    std::deque<Job> queue;
    std::vector<std::thread> threads;
    bool closed = false;
    bool failed = false;

    // Lets the threads write what is queued, then ends them.
    void finish() {
        {
            std::lock_guard<std::mutex> hold(lock);
            closed = true;
            changed.notify_all();
        }
        for (std::thread& t : threads)
            if (t.joinable()) t.join();
    }
    ~PngEncoders() { finish(); }
};

namespace {

constexpr size_t SHEET_PICTURES = 16;
constexpr int SHEET_COLUMNS = 4;
constexpr double THUMBNAIL_WIDTH = 240.0;

// How many of `written` pictures the sheet shows, and which one shows at
// place i (evenly spaced, the first and the last among them).
size_t sheetPlaces(size_t written) { return std::min(SHEET_PICTURES, written); }
size_t pictureAtPlace(size_t place, size_t places, size_t written) {
    return places == 1 ? 0 : place * (written - 1) / (places - 1);
}

// A frame's thumbnail on the sheet, from the frame's BGR bytes (what reading
// its file back gives).
cv::Mat thumbnailOf(const cv::Mat& frame) {
    const double scale = THUMBNAIL_WIDTH / frame.cols;
    cv::Mat thumb;
    cv::resize(frame, thumb, cv::Size(), scale, scale, cv::INTER_AREA);
    return thumb;
}

// Writes the frame's file; its thumbnail too when `thumbnail` is not null
// and the file was written. Encoders running side by side convert their
// frames on their own threads, leaving the host's threads to the render.
bool encodeFrame(const OpImage* frame, const std::string& path, int pngLevel, cv::Mat* thumbnail, bool sideBySide) {
    cv::Mat bgr;
    if (!hsPictureToBgr(frame, &bgr, !sideBySide)) return false;
    if (!writeImage(path, bgr, pngLevel)) return false;
    if (thumbnail) *thumbnail = thumbnailOf(bgr);
    return true;
}

// The slot for the thumbnail of the picture written at `index` when the
// sheet shows it; null otherwise, or when the number written is not known.
cv::Mat* thumbnailSlot(FrameWriter* writer, size_t index) {
    if (writer->expectedPictures <= 0) return nullptr;
    const size_t written = size_t(writer->expectedPictures);
    const size_t places = sheetPlaces(written);
    if (writer->thumbnails.size() != places) writer->thumbnails.assign(places, cv::Mat());
    for (size_t place = 0; place < places; ++place)
        if (pictureAtPlace(place, places, written) == index) return &writer->thumbnails[place];
    return nullptr;
}

void runEncoder(PngEncoders* e, int pngLevel) {
    std::unique_lock<std::mutex> hold(e->lock);
    for (;;) {
        e->changed.wait(hold, [e] { return e->closed || !e->queue.empty(); });
        if (e->queue.empty()) return;
        PngEncoders::Job job = e->queue.front();
        e->queue.pop_front();
        e->changed.notify_all();
        hold.unlock();
        const bool ok = encodeFrame(job.frame, job.path, pngLevel, job.thumbnail, true);
        opFreeImage(job.frame);
        hold.lock();
        if (!ok) e->failed = true;
    }
}

// Takes over the frame: written now with one encoder, else queued for the
// encoder threads (waiting while the queue is full).
bool writeFrame(FrameWriter* writer, OpImage* frame, long number) {
    char name[64];
    std::snprintf(name, sizeof name, "/frame_%05ld.png", number);
    const std::string path = writer->folder + name;
    if (writer->written.empty()) writer->aspect = frame->aspect;
    cv::Mat* thumbnail = thumbnailSlot(writer, writer->paths.size());
    writer->written.push_back(int(number));
    writer->paths.push_back(path);
    if (writer->encoders <= 1) {
        const bool ok = encodeFrame(frame, path, writer->pngLevel, thumbnail, false);
        opFreeImage(frame);
        return ok;
    }
    if (!writer->encoding) {
        auto e = std::make_shared<PngEncoders>();
        try {
            for (int i = 0; i < writer->encoders; ++i) e->threads.emplace_back(runEncoder, e.get(), writer->pngLevel);
        } catch (const std::system_error&) {
            // Fewer threads than asked for; none at all: written here.
        }
        if (e->threads.empty()) {
            const bool ok = encodeFrame(frame, path, writer->pngLevel, thumbnail, false);
            opFreeImage(frame);
            return ok;
        }
        writer->encoding = e;
    }
    PngEncoders& e = *writer->encoding;
    std::unique_lock<std::mutex> hold(e.lock);
    e.changed.wait(hold, [&] { return e.queue.size() < 2 * e.threads.size(); });
    e.queue.push_back({frame, path, thumbnail});
    e.changed.notify_all();
    return !e.failed;
}

// Weaves two fields (the first one's rows first) into a frame and writes it.
bool writeWoven(FrameWriter* writer, const OpImage* first, const OpImage* second, long number) {
    OpImage* frame = opMakeFrame(first, second, 0, 0);
    if (!frame) return false;
    return writeFrame(writer, frame, number);
}

// Writes the field left without its partner, line-doubled.
bool writePendingField(FrameWriter* writer) {
    if (!writer->pendingField) return true;
    bool ok = writeWoven(writer, writer->pendingField, writer->pendingField, writer->pendingNumber / 2);
    opFreeImage(writer->pendingField);
    writer->pendingField = nullptr;
    return ok;
}

}  // namespace

bool takeRenderedPicture(FrameWriter* writer, OpImage* picture, long fieldNumber) {
    bool ok = true;
    if (writer->folder.empty()) {
        opFreeImage(picture);
        return true;
    }
    if (writer->preview) return writeFrame(writer, picture, fieldNumber);
    if (writer->pendingField && writer->pendingNumber / 2 == fieldNumber / 2 && writer->pendingNumber % 2 == 0) {
        ok = writeWoven(writer, writer->pendingField, picture, fieldNumber / 2);
        opFreeImage(writer->pendingField);
        opFreeImage(picture);
        writer->pendingField = nullptr;
        return ok;
    }
    ok = writePendingField(writer);
    writer->pendingField = picture;
    writer->pendingNumber = fieldNumber;
    return ok;
}

bool finishFrames(FrameWriter* writer) {
    bool ok = writePendingField(writer);
    if (writer->encoding) {
        PngEncoders& e = *writer->encoding;
        e.finish();
        if (e.failed) ok = false;
        writer->encoding.reset();
    }
    return ok;
}

bool writeContactSheet(const FrameWriter& writer, const std::string& path) {
    if (writer.paths.empty()) return false;
    const size_t wanted = sheetPlaces(writer.paths.size());
    const int columns = SHEET_COLUMNS;
    // The thumbnails made while encoding serve when they are the ones this
    // sheet shows: as many pictures written as expected, every one made.
    bool made = writer.expectedPictures == long(writer.paths.size()) && writer.thumbnails.size() == wanted;
    for (const cv::Mat& thumb : writer.thumbnails) made = made && !thumb.empty();
    std::vector<cv::Mat> thumbs;
    std::vector<int> numbers;
    for (size_t i = 0; i < wanted; ++i) {
        size_t index = pictureAtPlace(i, wanted, writer.paths.size());
        if (made) {
            thumbs.push_back(writer.thumbnails[i]);
        } else {
            cv::Mat frame = readImage(writer.paths[index], ImageRead::COLOUR);
            if (frame.empty()) return false;
            thumbs.push_back(thumbnailOf(frame));
        }
        numbers.push_back(writer.written[index]);
    }
    const int tw = thumbs[0].cols, th = thumbs[0].rows, gap = 6, label = 18;
    int rows = int((thumbs.size() + columns - 1) / columns);
    int cols = std::min<int>(columns, int(thumbs.size()));
    cv::Mat sheet(rows * (th + label + gap) + gap, cols * (tw + gap) + gap, CV_8UC3, cv::Scalar(40, 40, 40));
    for (size_t i = 0; i < thumbs.size(); ++i) {
        int x = gap + int(i % columns) * (tw + gap);
        int y = gap + int(i / columns) * (th + label + gap);
        thumbs[i].copyTo(sheet(cv::Rect(x, y + label, tw, std::min(th, thumbs[i].rows))));
        cv::putText(
            sheet, writer.preview ? "field " + std::to_string(numbers[i]) : "frame " + std::to_string(numbers[i]),
            cv::Point(x, y + label - 5), cv::FONT_HERSHEY_SIMPLEX, 0.45, cv::Scalar(230, 230, 230), 1, cv::LINE_AA);
    }
    return writeImage(path, sheet);
}
