// The media behind the host project's clips and the texture library's
// animations: video files read with FFmpeg's libraries and numbered image
// sequences.
#pragma once

#include <memory>
#include <nlohmann/json.hpp>
#include <opencv2/core.hpp>
#include <string>

// A file name with one number in it: prefix, the number written with at
// least `width` digits (padded with zeros or spaces), suffix. A name without
// a number (`hasNumber` false) names the same file for every number.
struct NumberedName {
    std::string prefix;
    std::string suffix;
    bool hasNumber = false;
    int width = 0;
    bool zeroPad = false;

    std::string withNumber(long number) const;
};

// Parses a printf-style pattern holding exactly one integer conversion
// (%d, %i or %u with an optional 0 flag and a width of at most two digits;
// %% is a percent sign). False for anything else.
bool parseNumberPattern(const std::string& pattern, NumberedName* out);
// Splits a file name whose stem ends in digits ("walk0007.png") into the
// numbered name and that number; a stem without digits gives a name without
// a number and 0.
void splitNumberedFile(const std::string& path, NumberedName* out, long* number);
// The file a clip's media (as readClipMedia checked it) reads first when
// that file is not there: the video, or a sequence's first picture; empty
// when it is there or the media need no file.
std::string missingMediaFile(const nlohmann::json& media);
// True in a run limited to one thread (VOR_THREADS=1, as `vorhost --threads
// 1` sets it): the video store reads nothing ahead and a video decodes on
// the reading thread alone.
bool runLimitedToOneThread();

// True for the file extensions read as still images (png, jpg, jpeg, bmp, tif, tiff, webp).
bool isImageFileName(const std::string& path);

struct VideoDecoder;

// Sequential reading of a video file, seeking only when asked for another
// frame than the next one (video_file.cpp). The frames are those OpenCV's
// VideoCapture gives with its FFmpeg backend.
class VideoReader {
public:
    VideoReader();
    ~VideoReader();
    VideoReader(const VideoReader&) = delete;
    VideoReader& operator=(const VideoReader&) = delete;
    // False when the file does not open as a video. A file FFmpeg would read
    // as a playlist or list of further files (hls, concat, ...) is refused
    // before any other file is opened; `refusal` then says so, otherwise it
    // is left empty.
    bool open(const std::string& path, std::string* refusal = nullptr);
    void close();
    bool isOpen() const { return decoder != nullptr; }
    const std::string& path() const { return openPath; }
    // Frame `index` (from 0) as 8-bit BGR; false past the end or on a read error.
    bool readFrame(int index, cv::Mat* frame);

private:
    std::unique_ptr<VideoDecoder> decoder;
    std::string openPath;
    int nextIndex = 0;
};

// Checks a clip's "media" object of the host project and resolves its paths
// against the project's folder (see video_store.cpp for the kinds).
bool readClipMedia(const nlohmann::json& media, const std::string& baseDir, nlohmann::json* out, std::string* error);
