// Reading video files with FFmpeg's libraries: the frames OpenCV's
// VideoCapture gives with its FFmpeg backend, byte for byte, without loading
// OpenCV's video input (which brings GStreamer and the image codecs' tree
// with it, and slows every start of the host).
#include <algorithm>
#include <climits>
#include <cmath>
#include <mutex>
#include <opencv2/core.hpp>

#include "hostsim/media_files.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/avstring.h>
#include <libavutil/display.h>
#include <libswscale/swscale.h>
}

struct VideoDecoder {
    AVFormatContext* format = nullptr;
    AVCodecContext* codec = nullptr;
    AVPacket* packet = nullptr;
    AVFrame* decoded = nullptr;
    SwsContext* converter = nullptr;
    int stream = -1;
    bool endSent = false;  // the decoder was told the file ended
    double framesPerSecond = 0;
    int rotation = 0;  // the stream's display rotation, in degrees from 0 to 359
    bool firstNumberKnown = false;
    int64_t firstNumber = 0;       // the time-stamp number of the file's first frame
    AVFrame* converted = nullptr;  // the last frame in BGR

    ~VideoDecoder() {
        sws_freeContext(converter);
        av_frame_free(&converted);
        av_frame_free(&decoded);
        av_packet_free(&packet);
        avcodec_free_context(&codec);
        avformat_close_input(&format);
    }
};

namespace {

// Damaged packets are skipped, as OpenCV does, but not without end.
constexpr int MOST_SKIPPED_PACKETS = 4096;

double rateOf(AVRational r) { return r.den ? double(r.num) / r.den : 0.0; }

// The next frame in the decoder's output order into d.decoded; false at the
// end of the file or on an error.
bool decodeNext(VideoDecoder& d) {
    int skipped = 0;
    for (;;) {
        const int received = avcodec_receive_frame(d.codec, d.decoded);
        if (received == 0) return true;
        if (received != AVERROR(EAGAIN) || d.endSent) return false;
        if (av_read_frame(d.format, d.packet) < 0) {
            avcodec_send_packet(d.codec, nullptr);  // let it give the frames it holds back
            d.endSent = true;
            continue;
        }
        if (d.packet->stream_index == d.stream && avcodec_send_packet(d.codec, d.packet) < 0 &&
            ++skipped > MOST_SKIPPED_PACKETS) {
            av_packet_unref(d.packet);
            return false;
        }
        av_packet_unref(d.packet);
    }
}

// The frame number the decoded frame's time stamp gives, counted from the
// stream's start; INT64_MIN when the frame has no time stamp.
int64_t stampNumber(const VideoDecoder& d) {
    const int64_t stamp = d.decoded->best_effort_timestamp;
    if (stamp == AV_NOPTS_VALUE) return INT64_MIN;
    const AVStream* s = d.format->streams[d.stream];
    const int64_t start = s->start_time == AV_NOPTS_VALUE ? 0 : s->start_time;
    return int64_t(d.framesPerSecond * double(stamp - start) * rateOf(s->time_base) + 0.5);
}

// Positions the decoder so that the next frame decoded is frame `index`.
// Seeks to a key frame some frames before it, further back when the frames
// found there are already past it, and counts from the start of the file
// when time stamps cannot say where a frame is.
bool seekTo(VideoDecoder& d, int index) {
    const AVStream* s = d.format->streams[d.stream];
    const int64_t start = s->start_time == AV_NOPTS_VALUE ? 0 : s->start_time;
    const double timeBase = rateOf(s->time_base);
    int lead = 16;
    for (;;) {
        const int from = std::max(index - lead, 0);
        const int64_t stamp = from == 0 || d.framesPerSecond <= 0 || timeBase <= 0
                                  ? start
                                  : start + int64_t(double(from) / d.framesPerSecond / timeBase + 0.5);
        if (av_seek_frame(d.format, d.stream, stamp, AVSEEK_FLAG_BACKWARD) < 0) return false;
        avcodec_flush_buffers(d.codec);
        d.endSent = false;
        if (from == 0 && index == 0) return true;
        // Decode up to the frame before `index`.
        bool counting = from == 0;  // from the start: frames are counted, not stamped
        int64_t number = -1;
        for (;;) {
            if (!decodeNext(d)) return false;
            if (counting) {
                ++number;
            } else {
                const int64_t stamped = stampNumber(d);
                if (stamped == INT64_MIN) {
                    counting = true;
                    lead = INT_MAX;
                    break;
                }
                number = stamped - d.firstNumber;
                if (number > index - 1) break;  // past it: seek further back
            }
            if (number == index - 1) return true;
        }
        if (from == 0) return false;
        lead = lead < INT_MAX / 2 ? lead * 2 : INT_MAX;
    }
}

// The decoded frame as OpenCV gives it: converted to BGR (at its own size,
// so swscale's direct conversion, which takes each pixel's own chroma
// sample), then turned upright.
bool convertDecoded(VideoDecoder& d, cv::Mat* frame) {
    const AVCodecParameters* parameters = d.format->streams[d.stream]->codecpar;
    const int width = parameters->width, height = parameters->height;
    if (width <= 0 || height <= 0 || d.decoded->width < width || d.decoded->height < height) return false;
    d.converter = sws_getCachedContext(d.converter, width, height, AVPixelFormat(d.decoded->format), width, height,
                                       AV_PIX_FMT_BGR24, SWS_BICUBIC, nullptr, nullptr, nullptr);
    if (!d.converter) return false;
    // FFmpeg's own frame buffer, with the padding its converters may write
    // past the last row.
    if (!d.converted || d.converted->width != width || d.converted->height != height) {
        av_frame_free(&d.converted);
        if (!(d.converted = av_frame_alloc())) return false;
        d.converted->format = AV_PIX_FMT_BGR24;
        d.converted->width = width;
        d.converted->height = height;
        if (av_frame_get_buffer(d.converted, 32) < 0) {
            av_frame_free(&d.converted);
            return false;
        }
    }
    if (sws_scale(d.converter, d.decoded->data, d.decoded->linesize, 0, height, d.converted->data,
                  d.converted->linesize) <= 0)
        return false;
    // A picture of its own, never written into one the caller still shares.
    const cv::Mat shown(height, width, CV_8UC3, d.converted->data[0], size_t(d.converted->linesize[0]));
    cv::Mat upright;
    switch (d.rotation) {
    case 90: cv::rotate(shown, upright, cv::ROTATE_90_CLOCKWISE); break;
    case 180: cv::rotate(shown, upright, cv::ROTATE_180); break;
    case 270: cv::rotate(shown, upright, cv::ROTATE_90_COUNTERCLOCKWISE); break;
    default: shown.copyTo(upright);
    }
    *frame = upright;
    return true;
}

// Demuxers that open more than the file they are given: playlists and
// manifests (hls, dash, imf), lists of files (concat), a subtitle index
// with its companion file (vobsub), session descriptions and streams that
// reach the network (sdp, rtp, rtsp, sap), and scripts (avisynth,
// vapoursynth). A clip's video is one file and is read by itself.
const char* const FOLLOWING_FORMATS[] = {"hls", "dash", "imf", "concat",   "vobsub",     "sdp",
                                         "rtp", "rtsp", "sap", "avisynth", "vapoursynth"};

// True when one of a demuxer's names ("mov,mp4,...") is one of those.
bool followsFurtherFiles(const char* names) {
    for (const char* name : FOLLOWING_FORMATS)
        if (av_match_name(name, names)) return true;
    return false;
}

// Every other demuxer FFmpeg has, as its format_whitelist: the file is
// probed as before, and one taken for a following format is refused before
// that demuxer reads anything.
const std::string& singleFileFormats() {
    static const std::string names = [] {
        std::string list;
        void* at = nullptr;
        while (const AVInputFormat* format = av_demuxer_iterate(&at))
            if (!followsFurtherFiles(format->name)) list += (list.empty() ? "" : ",") + std::string(format->name);
        return list;
    }();
    return names;
}

// The name of the following format FFmpeg takes the file for, or empty
// when it takes it for another (only to say why the file was refused).
std::string followingFormatOf(const std::string& url) {
    AVIOContext* io = nullptr;
    AVDictionary* options = nullptr;
    av_dict_set(&options, "protocol_whitelist", "file", 0);
    const int opened = avio_open2(&io, url.c_str(), AVIO_FLAG_READ, nullptr, &options);
    av_dict_free(&options);
    if (opened < 0) return "";
    const AVInputFormat* format = nullptr;
    std::string name;
    if (av_probe_input_buffer2(io, &format, url.c_str(), nullptr, 0, 0) >= 0 && format &&
        followsFurtherFiles(format->name))
        name = format->name;
    avio_closep(&io);
    return name;
}

}  // namespace

VideoReader::VideoReader() = default;
VideoReader::~VideoReader() = default;

bool VideoReader::open(const std::string& path, std::string* refusal) {
    close();
    if (refusal) refusal->clear();
    // A name holding '%' would be read as a numbered sequence: refuse it.
    if (path.empty() || path.find('%') != std::string::npos) return false;
    // FFmpeg's messages go to standard error; the reader's callers say
    // what failed (as OpenCV keeps them quiet too).
    static std::once_flag quiet;
    std::call_once(quiet, [] { av_log_set_level(AV_LOG_QUIET); });
    auto d = std::make_unique<VideoDecoder>();
    // The name is a file's, whatever it holds: no protocol prefix ("http:",
    // "pipe:") is taken from it, and no file read names another protocol.
    AVDictionary* options = nullptr;
    av_dict_set(&options, "protocol_whitelist", "file", 0);
    av_dict_set(&options, "format_whitelist", singleFileFormats().c_str(), 0);
    const std::string url = "file:" + path;
    const int opened = avformat_open_input(&d->format, url.c_str(), nullptr, &options);
    av_dict_free(&options);
    if (opened < 0) {
        const std::string format = refusal ? followingFormatOf(url) : "";
        if (!format.empty())
            *refusal =
                "is read by FFmpeg as " + format + ", which opens further files; only a single video file is read";
        return false;
    }
    if (avformat_find_stream_info(d->format, nullptr) < 0) return false;
    for (unsigned i = 0; i < d->format->nb_streams && d->stream < 0; ++i)
        if (d->format->streams[i]->codecpar->codec_type == AVMEDIA_TYPE_VIDEO) d->stream = int(i);
    if (d->stream < 0) return false;
    AVStream* s = d->format->streams[d->stream];
    const AVCodec* decoderCodec = avcodec_find_decoder(s->codecpar->codec_id);
    if (!decoderCodec || !(d->codec = avcodec_alloc_context3(decoderCodec))) return false;
    if (avcodec_parameters_to_context(d->codec, s->codecpar) < 0) return false;
    // As many threads as FFmpeg finds worthwhile, or none of its own in a
    // run limited to one thread (its threads, refilled after every seek,
    // made such a run slower).
    d->codec->thread_count = runLimitedToOneThread() ? 1 : 0;
    if (avcodec_open2(d->codec, decoderCodec, nullptr) < 0) return false;
    if (!(d->packet = av_packet_alloc()) || !(d->decoded = av_frame_alloc())) return false;
    d->framesPerSecond = rateOf(s->avg_frame_rate);
    if (d->framesPerSecond <= 0) d->framesPerSecond = rateOf(s->r_frame_rate);
    if (const uint8_t* matrix = av_stream_get_side_data(s, AV_PKT_DATA_DISPLAYMATRIX, nullptr)) {
        const double turned = av_display_rotation_get(reinterpret_cast<const int32_t*>(matrix));
        if (std::isfinite(turned)) {
            int degrees = int(std::lround(turned));
            if (degrees < 0) degrees += 360;
            d->rotation = degrees;
        }
    }
    decoder = std::move(d);
    openPath = path;
    nextIndex = 0;
    return true;
}

void VideoReader::close() {
    decoder.reset();
    openPath.clear();
    nextIndex = 0;
}

bool VideoReader::readFrame(int index, cv::Mat* frame) {
    if (!decoder || index < 0) return false;
    VideoDecoder& d = *decoder;
    if (!d.firstNumberKnown && index != 0) {
        // Frame numbers after a seek are counted from the first frame's
        // time stamp: read it first.
        cv::Mat first;
        if (!readFrame(0, &first)) return false;
    }
    if (index != nextIndex && !seekTo(d, index)) {
        nextIndex = -1;  // position unknown: the next read seeks
        return false;
    }
    if (!decodeNext(d) || !convertDecoded(d, frame)) {
        nextIndex = -1;
        return false;
    }
    if (!d.firstNumberKnown && index == 0) {
        const int64_t stamped = stampNumber(d);
        d.firstNumber = stamped == INT64_MIN ? 0 : stamped;
        d.firstNumberKnown = true;
    }
    nextIndex = index + 1;
    return true;
}
