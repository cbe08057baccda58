// Small media for tests: video files, PNG sequences, clip entries of the host
// project, texture settings naming a file, and pixel access.
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <opencv2/core.hpp>
#include <string>
#include <vector>

#include "host/op.h"
#include "host/tx.h"

// Writes an MJPG .avi of solid BGR frames; false when it cannot be written.
bool writeSolidVideo(const std::string& path, const std::vector<cv::Scalar>& colours, int width, int height);
// Writes PNG files `prefix` + number (zero-padded to `digits`) + ".png" from
// `first` on, one solid BGR frame per colour; with `oddRows` the odd rows of
// every frame get that colour instead.
void writePngSequence(const std::string& prefix, int digits, int first, const std::vector<cv::Scalar>& colours,
                      int width, int height, const cv::Scalar* oddRows = nullptr);
// A clip entry of the host project.
nlohmann::json clipEntry(uint32_t id, int trimmedLength, int videoFrameOffset, int referenceFrame,
                         const nlohmann::json& media, const std::string& name = "clip");
// Texture settings naming a path below the home directory.
TexturePrefs prefsNaming(const std::string& path);
// The colour word of an 8-bit BGR colour as the host converts it.
uint32_t colourWordOf(const cv::Scalar& bgr);
// The colour word at (x, y) of a kind-1 picture.
uint32_t pixelAt(const OpImage* picture, int x, int y);
// True when every byte of two colour words differs by at most `tolerance`.
bool nearColour(uint32_t a, uint32_t b, int tolerance);
