// Writing rendered pictures as PNG frames and a contact sheet.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <opencv2/core.hpp>

#include "host/op.h"

struct PngEncoders;

struct FrameWriter {
    std::string folder;
    bool preview = false;  // pictures are whole preview pictures, not fields
    // The PNG compression level, 0 (stored) to 9 (smallest); -1 the image
    // library's fast default (level 1, run-length matches).
    int pngLevel = -1;
    // Threads that convert and encode frames side by side (each its own
    // frame); 1 writes every frame on the calling thread.
    int encoders = 1;
    std::vector<int> written;  // numbers of the frames written
    std::vector<std::string> paths;
    int aspect = 0;  // pixel aspect x 1000 of the first picture written
    OpImage* pendingField = nullptr;
    long pendingNumber = -1;
    std::shared_ptr<PngEncoders> encoding;  // made with the first frame
    // The number of pictures the render is to write, when known (-1 not):
    // the contact sheet's thumbnails are then made from the pictures as they
    // are encoded, instead of reading the frames back from their files.
    long expectedPictures = -1;
    // The sheet's thumbnails by place on the sheet, made as their frames are
    // written (each by the thread that encodes it); empty where none was made.
    std::vector<cv::Mat> thumbnails;
};

// Takes over a picture the plug-in put for `fieldNumber`: output fields are
// woven in pairs into frames, preview pictures are written as they come.
// False when a file cannot be written.
bool takeRenderedPicture(FrameWriter* writer, OpImage* picture, long fieldNumber);
// Writes a field left without its partner and waits until every frame is
// written. False when any frame could not be written.
bool finishFrames(FrameWriter* writer);
// Writes contact.png: evenly spaced written frames on one sheet.
bool writeContactSheet(const FrameWriter& writer, const std::string& path);
