/*
 * Creates video, image and JSON inputs for tests and reads pixels of pictures. Colours go in as
 * OpenCV scalars in B, G, R order; colourWordOf turns one into the word pixelAt can be compared
 * with, and nearColour allows for small differences between the two.
 */
#include "common/test_media.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/videoio.hpp>

#include "host/vg.h"
#include "model/project.h"

bool writeSolidVideo(const std::string& path, const std::vector<cv::Scalar>& colours, int width, int height) {
    cv::VideoWriter writer(path, cv::VideoWriter::fourcc('M', 'J', 'P', 'G'), 25, cv::Size(width, height));
    if (!writer.isOpened()) return false;
    for (const cv::Scalar& colour : colours) writer.write(cv::Mat(height, width, CV_8UC3, colour));
    writer.release();
    return true;
}

void writePngSequence(const std::string& prefix, int digits, int first, const std::vector<cv::Scalar>& colours,
                      int width, int height, const cv::Scalar* oddRows) {
    for (size_t i = 0; i < colours.size(); ++i) {
        cv::Mat frame(height, width, CV_8UC3, colours[i]);
        // Rows count from 0, so this paints rows 1, 3, 5 and so on. row() is a view into the
        // frame, so setTo changes the frame itself.
        if (oddRows)
            for (int y = 1; y < height; y += 2) frame.row(y).setTo(*oddRows);
        char number[32];
        // The * takes the width from `digits`: with digits 4, first 7 and i 2 the number is 0009.
        std::snprintf(number, sizeof number, "%0*d", digits, first + int(i));
        cv::imwrite(prefix + number + ".png", frame);
    }
}

nlohmann::json clipEntry(uint32_t id, int trimmedLength, int videoFrameOffset, int referenceFrame,
                         const nlohmann::json& media, const std::string& name) {
    nlohmann::json clip = {{"id", id},
                           {"name", name},
                           {"trimmedLength", trimmedLength},
                           {"videoFrameOffset", videoFrameOffset},
                           {"referenceFrame", referenceFrame}};
    // With null media the key is left out altogether, not stored as a JSON null.
    if (!media.is_null()) clip["media"] = media;
    return clip;
}

TexturePrefs prefsNaming(const std::string& path) {
    TexturePrefs prefs;
    initTexturePrefs(&prefs);
    // The whole path area is cleared first, and the copy below stops one byte short of its end, so
    // even a path that is too long is cut and stays zero-terminated.
    std::memset(prefs.bytes + TEXTURE_PREFS_PATH, 0, TEXTURE_PREFS_SIZE - TEXTURE_PREFS_PATH);
    std::memcpy(prefs.bytes + TEXTURE_PREFS_PATH, path.data(),
                std::min(path.size(), size_t(TEXTURE_PREFS_SIZE - TEXTURE_PREFS_PATH - 1)));
    return prefs;
}

// Packs red into the top byte and 0xFF into the lowest: the scalar (0, 0, 255) gives 0xFF0000FF
// before the conversion.
uint32_t colourWordOf(const cv::Scalar& bgr) {
    uint32_t r = uint32_t(bgr[2]), g = uint32_t(bgr[1]), b = uint32_t(bgr[0]);
    return vgRGB2YUV(r << 24 | g << 16 | b << 8 | 0xFF);
}

uint32_t pixelAt(const OpImage* picture, int x, int y) {
    // rowStep counts bytes, so the row is found on a byte pointer and only then read as 32-bit
    // words.
    const uint8_t* row = static_cast<const uint8_t*>(picture->data) + size_t(y) * size_t(picture->rowStep);
    return reinterpret_cast<const uint32_t*>(row)[x];
}

// Each byte is compared by itself, so no carry from one channel reaches the next: with tolerance
// 2, 0x10 against 0x12 passes and 0x10 against 0x13 does not.
bool nearColour(uint32_t a, uint32_t b, int tolerance) {
    for (int shift = 0; shift < 32; shift += 8) {
        int difference = int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF);
        if (difference > tolerance || difference < -tolerance) return false;
    }
    return true;
}
