#include "tools/frame_writer.h"

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "hostsim/control.h"

namespace {

bool writeFrame(FrameWriter* writer, const OpImage* frame, long number) {
    cv::Mat bgr;
    if (!hsPictureToBgr(frame, &bgr)) return false;
    char name[64];
    std::snprintf(name, sizeof name, "/frame_%05ld.png", number);
    std::string path = writer->folder + name;
    std::vector<int> settings;
    if (writer->pngLevel >= 0) settings = {cv::IMWRITE_PNG_COMPRESSION, writer->pngLevel};
    if (!cv::imwrite(path, bgr, settings)) return false;
    writer->written.push_back(int(number));
    writer->paths.push_back(path);
    return true;
}

// Weaves two fields (the first one's rows first) into a frame and writes it.
bool writeWoven(FrameWriter* writer, const OpImage* first, const OpImage* second, long number) {
    OpImage* frame = opMakeFrame(first, second, 0, 0);
    if (!frame) return false;
    bool ok = writeFrame(writer, frame, number);
    opFreeImage(frame);
    return ok;
}

}  // namespace

bool takeRenderedPicture(FrameWriter* writer, OpImage* picture, long fieldNumber) {
    bool ok = true;
    if (writer->folder.empty()) {
        opFreeImage(picture);
        return true;
    }
    if (writer->preview) {
        ok = writeFrame(writer, picture, fieldNumber);
        opFreeImage(picture);
        return ok;
    }
    if (writer->pendingField && writer->pendingNumber / 2 == fieldNumber / 2 && writer->pendingNumber % 2 == 0) {
        ok = writeWoven(writer, writer->pendingField, picture, fieldNumber / 2);
        opFreeImage(writer->pendingField);
        opFreeImage(picture);
        writer->pendingField = nullptr;
        return ok;
    }
    ok = finishFrames(writer);
    writer->pendingField = picture;
    writer->pendingNumber = fieldNumber;
    return ok;
}

bool finishFrames(FrameWriter* writer) {
    if (!writer->pendingField) return true;
    // A field without its partner is shown line-doubled.
    bool ok = writeWoven(writer, writer->pendingField, writer->pendingField, writer->pendingNumber / 2);
    opFreeImage(writer->pendingField);
    writer->pendingField = nullptr;
    return ok;
}

bool writeContactSheet(const FrameWriter& writer, const std::string& path) {
    if (writer.paths.empty()) return false;
    const size_t wanted = std::min<size_t>(16, writer.paths.size());
    const int columns = 4;
    std::vector<cv::Mat> thumbs;
    std::vector<int> numbers;
    for (size_t i = 0; i < wanted; ++i) {
        size_t index = wanted == 1 ? 0 : i * (writer.paths.size() - 1) / (wanted - 1);
        cv::Mat frame = cv::imread(writer.paths[index], cv::IMREAD_COLOR);
        if (frame.empty()) return false;
        double scale = 240.0 / frame.cols;
        cv::Mat thumb;
        cv::resize(frame, thumb, cv::Size(), scale, scale, cv::INTER_AREA);
        thumbs.push_back(thumb);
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
        cv::putText(sheet, writer.preview ? "field " + std::to_string(numbers[i]) : "frame " + std::to_string(numbers[i]),
                    cv::Point(x, y + label - 5), cv::FONT_HERSHEY_SIMPLEX, 0.45, cv::Scalar(230, 230, 230), 1,
                    cv::LINE_AA);
    }
    return cv::imwrite(path, sheet);
}
