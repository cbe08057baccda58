// The host's picture library: allocation, copies, scaling, conversion,
// frames and fields, and the finished-field hand-over.
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <opencv2/imgproc.hpp>

#include "host/op.h"
#include "host/vg.h"
#include "hostsim/area_shrink.h"
#include "hostsim/host_rows.h"
#include "hostsim/host_state.h"
#include "hostsim/picture_memory.h"
#include "hostsim/pictures.h"

namespace {

// hostFlags bits
constexpr uint16_t OWNS_PIXELS = 1;

// Guarded by hostMutex(), in the order the pictures were put. Whoever takes pictures out of the
// list has to free them, as the preview does with freePicture.
std::vector<OpImage*> putFields;
bool abortRequested = false;
// Holds the text behind the pointer opGetCustomPrefsName returns, so that pointer is good only
// until the next call that finds a name.
std::string customNameBuffer;
// Atomic because paddedRowStep reads it without taking hostMutex().
std::atomic<int> rowPadding{0};

// The byte every new picture's pixel memory starts as in the test build, so
// that code reading a picture it never wrote shows up in the tests.
constexpr uint8_t NEW_PICTURE_BYTE = 0xCD;
#ifdef HOSTSIM_FILL_NEW_PICTURES
constexpr bool FILL_NEW_PICTURES = true;
#else
constexpr bool FILL_NEW_PICTURES = false;
#endif
constexpr int LARGEST_ROW_PADDING = 1024;

// The row step of a picture with pixel memory of ours: the dense row plus
// the padding asked for, less where the row step would not fit its 16 bits.
int paddedRowStep(int width, int pixelSize) {
    // The limit is rounded down to a multiple of 4. A colour row of 8190 pixels is 32760 bytes,
    // which leaves 7, so at most 4 bytes are added and the step is 32764.
    int dense = width * pixelSize;
    int padding = std::min(rowPadding.load(), (32767 - dense) & ~3);
    return dense + padding;
}

// Makes a header without pixels; the size must have passed validSize, as it is narrowed to 16 bits
// here. The zeroed memory leaves data null and OWNS_PIXELS clear, so freePicture will not touch
// pixels that somebody attaches later. Each header counted here is counted off again when it is
// freed.
OpImage* newHeader(int width, int height, int kind, int aspect) {
    OpImage* picture = static_cast<OpImage*>(std::calloc(1, sizeof(OpImage)));
    if (!picture) return nullptr;
    int pixelSize = pixelSizeOfKind(kind);
    picture->width = int16_t(width);
    picture->height = int16_t(height);
    picture->kind = uint32_t(kind);
    picture->pixelStep = int16_t(pixelSize);
    picture->rowStep = int16_t(pixelSize * width);
    picture->aspect = uint16_t(aspect > 0 ? aspect : 1000);
    notePictureAllocated();
    return picture;
}

// A row must fit the signed 16-bit row step: 8191 colour pixels (32764 bytes) pass, 8192 (32768
// bytes) do not. An unknown kind has pixel size 0 and is refused too.
bool validSize(int width, int height, int kind) {
    int pixelSize = pixelSizeOfKind(kind);
    return pixelSize > 0 && width > 0 && height > 0 && width * pixelSize <= 32767 && height <= 32767;
}

// Heights are left to the caller, since two fields of one frame may differ by a row. Row steps may
// differ as well, because copyRow uses each picture's own.
bool samePixelLayout(const OpImage* a, const OpImage* b) {
    return a->kind == b->kind && a->width == b->width && a->data && b->data;
}

// Copies the pixels only, not the padding. The length comes from the source, so the destination
// must have the same pixel size and be at least as wide; neither that nor the row numbers are
// checked here.
void copyRow(const OpImage* from, int fromRow, OpImage* to, int toRow) {
    std::memcpy(static_cast<uint8_t*>(to->data) + size_t(toRow) * size_t(to->rowStep),
                static_cast<const uint8_t*>(from->data) + size_t(fromRow) * size_t(from->rowStep),
                size_t(from->width) * size_t(from->pixelStep));
}

}  // namespace

// Bytes per pixel; 0 marks an unknown kind, which validSize relies on to refuse it.
int pixelSizeOfKind(int kind) {
    switch (kind) {
    case OP_KIND_COLOUR: return 4;
    case OP_KIND_MASK: return 1;
    case OP_KIND_WORD16: return 2;
    case OP_KIND_GUI: return 4;
    default: return 0;
    }
}

// Returns a picture that owns its pixels, or null for a bad size or when memory runs out. The
// header comes first with a dense row step, which is then replaced by the padded one before the
// block is measured.
OpImage* newPicture(int width, int height, int kind, int aspect) {
    if (!validSize(width, height, kind)) return nullptr;
    OpImage* picture = newHeader(width, height, kind, aspect);
    if (!picture) return nullptr;
    // New pixels are not cleared: every caller writes the pixels it reads.
    // The block's size is kept with the picture, so that it is handed back
    // as the size it was made for whatever the header says by then.
    picture->rowStep = int16_t(paddedRowStep(width, picture->pixelStep));
    const size_t bytes = size_t(picture->rowStep) * size_t(height);
    picture->data = takePixelMemory(bytes);
    // Step and height are both at most 32767, so the product stays below 2^30 and fits the 32-bit
    // field.
    picture->hostReserved0 = uint32_t(bytes);
    if (picture->data && FILL_NEW_PICTURES) std::memset(picture->data, NEW_PICTURE_BYTE, bytes);
    if (!picture->data) {
        std::free(picture);
        notePictureFreed();
        return nullptr;
    }
    // Set only once the block is really held, as this flag is what makes freePicture hand the
    // memory back.
    picture->hostFlags = OWNS_PIXELS;
    return picture;
}

// Wraps the picture's pixels without copying them: writing to the Mat writes to the picture, even
// through this const pointer, and the picture must outlive the Mat. The row step is passed on so
// that padding is skipped.
cv::Mat pictureMat(const OpImage* picture) {
    int type = picture->kind == OP_KIND_MASK ? CV_8UC1 : picture->kind == OP_KIND_WORD16 ? CV_16UC1 : CV_8UC4;
    return cv::Mat(picture->height, picture->width, type, picture->data, size_t(picture->rowStep));
}

// Pixels attached to a bare header stay with whoever attached them; only the header goes.
void freePicture(OpImage* picture) {
    if (!picture) return;
    if (picture->hostFlags & OWNS_PIXELS) givePixelMemory(picture->data, picture->hostReserved0);
    std::free(picture);
    notePictureFreed();
}

extern "C" {

void opFreeImage(OpImage* picture) {
    countHostCall("opFreeImage");
    freePicture(picture);
}

OpImage* opAllocImage(int width, int height, int kind, int flags) {
    if (hostCallFails("opAllocImage")) return nullptr;
    int aspect;
    {
        std::lock_guard<std::mutex> lock(hostMutex());
        const HostProject& host = hostProject();
        // The field flag is tested as a bit but the GUI header flag as a whole value, so a GUI
        // header never takes the field size or aspect, whatever bits its flag has.
        bool field = (flags & OP_ALLOC_FIELD) && flags != OP_ALLOC_GUI_HEADER;
        // GUI resource pixels are shown on the editor screen, so they carry
        // the screen's pixel aspect.
        aspect = flags == OP_ALLOC_GUI_HEADER ? host.screenAspect : field ? host.fieldAspect : host.frameAspect;
        // Only both sizes at -1 ask for the project's size; a single -1 goes on to validSize and
        // is refused.
        if (width == -1 && height == -1) {
            width = field ? host.fieldWidth : host.frameWidth;
            height = field ? host.fieldHeight : host.frameHeight;
        }
    }
    // Both header forms return with data null, and the caller supplies the pixels.
    if (flags == OP_ALLOC_HEADER || flags == OP_ALLOC_GUI_HEADER) {
        if (!validSize(width, height, kind)) return nullptr;
        if (flags == OP_ALLOC_GUI_HEADER && kind != OP_KIND_GUI) return nullptr;
        return newHeader(width, height, kind, aspect);
    }
    // GUI pictures exist only as headers here, never with pixel memory of the library's own.
    if (kind == OP_KIND_GUI) return nullptr;
    return newPicture(width, height, kind, aspect);
}

// Copies row by row, not as one block, because the copy's row step follows the padding set now,
// which may differ from the source's.
OpImage* opCloneImage(const OpImage* picture, int) {
    if (hostCallFails("opCloneImage") || !picture || !picture->data) return nullptr;
    OpImage* copy = newPicture(picture->width, picture->height, int(picture->kind), picture->aspect);
    if (!copy) return nullptr;
    forEachHostRowBand(picture->height, rowBytesOf(picture), [&](int first, int end) {
        for (int y = first; y < end; ++y) copyRow(picture, y, copy, y);
    });
    return copy;
}

// The destination's own size decides the scaling; its header, aspect included, is left as it is.
int opScaleImage(const OpImage* source, OpImage* destination, int) {
    if (hostCallFails("opScaleImage")) return -1;
    if (!source || !destination || !source->data || !destination->data) return -1;
    if (source->kind != destination->kind) return -1;
    if (source->kind != OP_KIND_COLOUR && source->kind != OP_KIND_MASK) return -1;
    if (source->width <= 0 || source->height <= 0 || destination->width <= 0 || destination->height <= 0) return -1;
    if (source->width == destination->width && source->height == destination->height) {
        // The same size: the rows copied as they are (what resizing gives).
        forEachHostRowBand(source->height, rowBytesOf(source), [&](int first, int end) {
            for (int y = first; y < end; ++y) copyRow(source, y, destination, y);
        });
        return 0;
    }
    cv::Mat from = pictureMat(source);
    cv::Mat to = pictureMat(destination);
    // Both sides must get smaller to count as shrinking: 720x576 to 360x288 averages areas, but
    // 720x576 to 360x576 goes through the linear filter.
    bool shrinking = destination->width < source->width && destination->height < source->height;
    if (shrinking && shrinkByArea(from, to)) return 0;
    // The Mat already has the wanted size and type, so resize writes straight into the
    // destination's pixels and does not allocate a new buffer.
    cv::resize(from, to, to.size(), 0, 0, shrinking ? cv::INTER_AREA : cv::INTER_LINEAR);
    return 0;
}

OpImage* opConvertImage(const OpImage* source, int kind, int) {
    if (hostCallFails("opConvertImage")) return nullptr;
    if (!source || !source->data || source->kind != OP_KIND_GUI || kind != OP_KIND_COLOUR) return nullptr;
    OpImage* out = newPicture(source->width, source->height, OP_KIND_COLOUR, source->aspect);
    if (!out) return nullptr;
    // GUI resource pixels are 0xAARRGGBB words.
    for (int y = 0; y < source->height; ++y) {
        const uint32_t* in = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(source->data) +
                                                               size_t(y) * size_t(source->rowStep));
        uint32_t* row =
            reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(out->data) + size_t(y) * size_t(out->rowStep));
        for (int x = 0; x < source->width; ++x) {
            uint32_t argb = in[x];
            // Moves alpha from the top byte to the lowest: 0x80FF0000, a half-transparent red,
            // becomes 0xFF000080.
            row[x] = vgRGB2YUV((argb << 8) | (argb >> 24));
        }
    }
    return out;
}

// Width and height are read and then overwritten with the fitted size; on unusable input both stay
// unchanged.
void opCalcDims(int16_t* width, int16_t* height, int sourceAspect, int maxWidth, int maxHeight, int destAspect, int) {
    if (!width || !height || *width <= 0 || *height <= 0 || maxWidth <= 0 || maxHeight <= 0) return;
    if (sourceAspect <= 0) sourceAspect = 1000;
    if (destAspect <= 0) destAspect = 1000;
    // The picture's width in destination pixels, then the largest scale that fits.
    double shownWidth = double(*width) * sourceAspect / destAspect;
    // A 720x576 picture of aspect 1067 for a 400x300 box of aspect 1000 is 768.24 wide as shown.
    // The scales are 0.5207 and 0.5208, the smaller wins, and the result is 400x300. The scale may
    // exceed 1, so small pictures are enlarged.
    double scale = std::min(maxWidth / shownWidth, double(maxHeight) / *height);
    int w = int(std::lround(shownWidth * scale));
    // A very flat picture can round to 0 here: 1000x1 in a 100x100 box gives 0.1. The clamp below
    // then makes it 1.
    int h = int(std::lround(*height * scale));
    *width = int16_t(std::clamp(w, 1, maxWidth));
    *height = int16_t(std::clamp(h, 1, maxHeight));
}

OpImage* opMakeFrame(const OpImage* firstField, const OpImage* secondField, int, int) {
    if (hostCallFails("opMakeFrame")) return nullptr;
    if (!firstField || !secondField || !samePixelLayout(firstField, secondField)) return nullptr;
    // The second field may be one row short, which is how a frame of odd height splits: 3 and 2
    // rows make 5.
    if (secondField->height != firstField->height && secondField->height != firstField->height - 1) return nullptr;
    OpImage* frame = newPicture(firstField->width, firstField->height + secondField->height, int(firstField->kind),
                                firstField->aspect);
    if (!frame) return nullptr;
    forEachHostRowBand(frame->height, rowBytesOf(frame), [&](int first, int end) {
        // Even rows come from the first field and odd ones from the second: frame row 5 is row 2
        // of the second field.
        for (int y = first; y < end; ++y) copyRow(y % 2 ? secondField : firstField, y / 2, frame, y);
    });
    return frame;
}

// Parity 0 takes the even rows, any other value the odd ones. The caller's frame is not changed,
// and the field returned is a new picture the caller frees.
OpImage* opMakeField(const OpImage* frame, int, int parity) {
    if (hostCallFails("opMakeField")) return nullptr;
    if (!frame || !frame->data || frame->height < 2) return nullptr;
    // Fields are made in the project's video format: a frame of another pixel
    // aspect (one shown with square pixels) is resampled to the project frame.
    OpImage* resampled = nullptr;
    int fieldAspect = frame->aspect;
    // Other kinds skip the resampling and keep their own aspect.
    if (frame->kind == OP_KIND_COLOUR || frame->kind == OP_KIND_MASK) {
        int width, height, aspect;
        {
            std::lock_guard<std::mutex> lock(hostMutex());
            width = hostProject().frameWidth;
            height = hostProject().frameHeight;
            aspect = hostProject().frameAspect;
        }
        if (frame->aspect != aspect) {
            fieldAspect = aspect;
            // A frame of the project's size already holds the resampled rows
            // (a resize to the same size gives the same bytes): only its aspect
            // changes.
            if (width != frame->width || height != frame->height) {
                resampled = newPicture(width, height, int(frame->kind), aspect);
                if (!resampled) return nullptr;
                cv::Mat to = pictureMat(resampled);
                bool shrinking = width < frame->width && height < frame->height;
                cv::resize(pictureMat(frame), to, to.size(), 0, 0, shrinking ? cv::INTER_AREA : cv::INTER_LINEAR);
                // From here on the rows are read from the resampled copy, which is freed once the
                // field is made.
                frame = resampled;
            }
        }
    }
    parity = parity ? 1 : 0;
    // For 5 rows, parity 0 gives 3 and parity 1 gives 2, the split opMakeFrame accepts.
    int rows = (frame->height + 1 - parity) / 2;
    OpImage* field = newPicture(frame->width, rows, int(frame->kind), fieldAspect);
    if (field)
        forEachHostRowBand(rows, rowBytesOf(field), [&](int first, int end) {
            for (int y = first; y < end; ++y) copyRow(frame, 2 * y + parity, field, y);
        });
    // Reached also when the field could not be allocated, so the copy is released either way.
    if (resampled) freePicture(resampled);
    return field;
}

int opDeInterlace(OpImage* frame, int, int) {
    if (hostCallFails("opDeInterlace")) return -1;
    if (!frame || !frame->data || frame->height < 2) return -1;
    // The second field's rows become the mean of the first field's rows
    // around them, byte by byte (each byte is a channel).
    uint8_t* base = static_cast<uint8_t*>(frame->data);
    size_t rowBytes = size_t(frame->width) * size_t(frame->pixelStep);
    // Only the odd rows are written and only the even ones read, so the
    // bands (pairs of rows) are independent.
    const int height = frame->height;
    const size_t step = size_t(frame->rowStep);
    // One unit of work is a pair of rows, hence twice the row bytes. With an odd height the last
    // even row belongs to no pair and is only read.
    forEachHostRowBand(height / 2, 2 * rowBytes, [&](int first, int end) {
        for (int pair = first; pair < end; ++pair) {
            const int y = 2 * pair + 1;
            uint8_t* row = base + size_t(y) * step;
            const uint8_t* above = row - step;
            // The last row of an even height has nothing below it, so the row above counts twice
            // and is copied exactly.
            const uint8_t* below = y + 1 < height ? row + step : above;
            // The sum is formed as an int, so it cannot wrap; halves round up, 10 and 13 giving
            // 12.
            for (size_t i = 0; i < rowBytes; ++i) row[i] = uint8_t((above[i] + below[i] + 1) / 2);
        }
    });
    return 0;
}

// Hands the picture over: it is queued, not copied, so the operator must not free it afterwards.
void opPutField(OpImage* picture) {
    if (!picture) return;
    std::lock_guard<std::mutex> lock(hostMutex());
    putFields.push_back(picture);
}

// Reading does not clear the request; it stays until hsSetAbort(false) or resetPictureLibrary.
int opChkAbort(void) {
    countHostCall("opChkAbort");
    std::lock_guard<std::mutex> lock(hostMutex());
    return abortRequested ? 1 : 0;
}

const char* opGetCustomPrefsName(uint32_t operatorId, const char* folder, const char* extension, int) {
    if (hostCallFails("opGetCustomPrefsName")) return nullptr;
    std::lock_guard<std::mutex> lock(hostMutex());
    const auto& names = hostProject().effectNames;
    auto it = names.find(operatorId);
    if (it == names.end()) return nullptr;
    // The parts are joined as they are, so the folder must bring its own separator and the
    // extension its dot.
    customNameBuffer = std::string(folder ? folder : "") + it->second + (extension ? extension : "");
    return customNameBuffer.c_str();
}

}  // extern "C"

std::vector<OpImage*> hsTakePutFields() {
    std::lock_guard<std::mutex> lock(hostMutex());
    std::vector<OpImage*> taken;
    // The swap empties the shared list in the same locked step, so no picture is taken twice.
    taken.swap(putFields);
    return taken;
}

size_t putFieldCount() {
    std::lock_guard<std::mutex> lock(hostMutex());
    return putFields.size();
}

// Takes only what was put since the list had `first` entries. With 2 waiting and 1 more put by a
// render, first = 2 yields just the third. The preview needs this because it runs inside an
// operator's call, and fields already waiting must stay.
std::vector<OpImage*> takePutFieldsFrom(size_t first) {
    std::lock_guard<std::mutex> lock(hostMutex());
    std::vector<OpImage*> taken;
    if (first >= putFields.size()) return taken;
    taken.assign(putFields.begin() + long(first), putFields.end());
    putFields.resize(first);
    return taken;
}

void hsSetAbort(bool abort) {
    std::lock_guard<std::mutex> lock(hostMutex());
    abortRequested = abort;
}

// Applies to pictures made afterwards; existing ones keep their step. Multiples of 4 keep rows of
// 4-byte pixels aligned for the code that reads them as 32-bit words. A refused value changes
// nothing.
bool hsSetRowPadding(int bytes) {
    if (bytes < 0 || bytes > LARGEST_ROW_PADDING || bytes % 4 != 0) return false;
    rowPadding = bytes;
    return true;
}

int hsRowPadding() { return rowPadding; }

bool hsFillsNewPictures() { return FILL_NEW_PICTURES; }

uint8_t hsNewPictureByte() { return NEW_PICTURE_BYTE; }

void resetPictureLibrary() {
    {
        std::lock_guard<std::mutex> lock(hostMutex());
        abortRequested = false;
    }
    // Called after the lock's block has ended, so hostMutex() is not held while the kept memory is
    // dropped.
    dropKeptPixelMemory();
}
