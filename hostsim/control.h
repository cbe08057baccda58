// The control interface of the stand-in host: what tests and the host
// program use to set the host up, make host calls fail and look at what the
// plug-in did. The plug-in never includes this.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "host/op.h"

struct HsLogRecord {
    int level;
    int line;
    std::string file;
    uint32_t module;
    std::string text;
};

// The effect instance the host project describes.
struct HsEffect {
    uint32_t operatorId = 1;
    uint32_t fields = 50;
    bool longEffect = false;
    uint32_t flags = 0;
};

// Forgets the host project and every recorded call, failure plan, log record
// and captured field (freeing them). Live pictures are not touched.
void hsReset();

// Loads a host project from a JSON file or text. Relative paths in it are
// taken from `baseDir` (the file's folder). Sets ZOHOME to the project's home
// directory. False with a message in `error` when the project is unusable.
bool hsLoadHostProjectFile(const std::string& path, std::string* error);
bool hsLoadHostProjectText(const std::string& json, const std::string& baseDir, std::string* error);

// The effect described by the host project, and a call record for it.
HsEffect hsEffect();
OperatorCall hsMakeCall(uint16_t action, uint32_t fieldNumber = 0);

// Makes the nth call (1 = the next) of host function `name` fail, counted
// from now. Several plans may stand for one function.
void hsFailCall(const std::string& name, int nth);
// How often host function `name` was called since the last reset.
int hsCallCount(const std::string& name);

// Log records since the last reset (or the last hsClearLog).
std::vector<HsLogRecord> hsLogRecords();
int hsLogCount(int level);
void hsClearLog();

// Pictures allocated through the host and not yet freed.
int hsLivePictures();

// Pads every row of every picture the stand-in allocates with pixels of its
// own (in every library) by `bytes` past its last pixel, so that code which
// must step from row to row by the row step is tested; 0, the default, gives
// dense rows (row step = width x pixel size). A multiple of 4 from 0 to 1024,
// else false and nothing changes. A row is padded less where its row step
// would pass 32767 bytes; headers without pixels (flags 8) keep dense rows,
// as their pixels are the caller's. Kept through hsReset.
bool hsSetRowPadding(int bytes);
int hsRowPadding();

// New pictures are not cleared. In the test build (sanitizers on) every byte
// of a new picture's pixel memory, padding included, starts as
// hsNewPictureByte(), so that code reading pixels it never wrote fails its
// tests; otherwise the memory is left as the allocator gives it.
bool hsFillsNewPictures();
uint8_t hsNewPictureByte();

// Takes over the pictures the plug-in handed over with opPutField, oldest
// first. The caller frees them with opFreeImage.
std::vector<OpImage*> hsTakePutFields();

// The current screen of the host's command parser.
void hsCurrentScreen(uint32_t* first, uint32_t* second);
// Every screen selected with parserSetCurrentScreen since the last reset.
std::vector<std::pair<uint32_t, uint32_t>> hsScreenHistory();

// The read mode of the video store's last field read since the last reset,
// -1 when none.
int hsLastVideoReadMode();

// Answers of the host's abort check from now on.
void hsSetAbort(bool abort);

// The crop requester (vreqImageRequest). Each request takes the oldest
// queued answer; without one the user closes it (not accepted, result 0).
struct HsCropAnswer {
    int result = 0;         // nonzero: the requester fails with this result
    bool accepted = true;
    int x = 0, y = 0, width = 0, height = 0;
};
// What a crop request was asked: the record's values on entry and the size
// of its picture (-1, -1 without one).
struct HsCropQuestion {
    uint16_t setting1[2] = {0, 0};
    uint16_t setting2[2] = {0, 0};
    int x = 0, y = 0, width = 0, height = 0;
    int pictureWidth = -1, pictureHeight = -1;
    int pictureAspect = 0, displayAspect = 0;
};
void hsQueueCropAnswer(const HsCropAnswer& answer);
std::vector<HsCropQuestion> hsCropQuestions();

// A kind-1 picture as an 8-bit BGR(A) image (colour words converted to RGB
// with the host's conversion), or a kind-3 picture as grey; empty for other
// kinds. For writing pictures out and for checking them in tests.
namespace cv { class Mat; }
bool hsPictureToBgra(const OpImage* picture, cv::Mat* out);
// Writes a picture as a PNG file (RGB with alpha for colour pictures).
bool hsWritePicturePng(const OpImage* picture, const std::string& path);

// What the title library was asked for since the last reset, oldest first.
struct HsTitleRequest {
    std::string text;  // UTF-8
    std::string font;  // UTF-8
    uint32_t percent;
};
std::vector<HsTitleRequest> hsTitleRequests();
// From now on the title library draws no letters: every non-empty text
// renders as an opaque box of the style's face colour, widthAt100 x
// heightAt100 pixels scaled by the percent. 0, 0 renders real text again
// (also after a reset).
void hsSetTitleBoxSize(int widthAt100, int heightAt100);
// Title style buffers handed out by vtAllocSaveStyle and not given back.
int hsLiveTitleStyles();

// True while the host shows its busy pointer.
bool hsBusyPointerShown();

// The screen memory and its refreshes. Each vgRefresh call, oldest first,
// with whether refresh was held off (vgDisableRefresh) when it came.
struct HsRefresh {
    int monitor;
    int x0, y0, x1, y1;  // both corners included
    bool whileDisabled;
};
std::vector<HsRefresh> hsRefreshes();
// How many vgDisableRefresh calls are not yet matched by vgEnableRefresh.
int hsRefreshDisableDepth();
// The screen pixel (ARGB) at (x, y), 0 outside the screen.
uint32_t hsScreenPixel(int x, int y);
// Sets every screen pixel (ARGB).
void hsFillScreen(uint32_t argb);
// Saves what the screen shows as a PNG file.
bool hsSaveScreenshot(const std::string& path);
// The drawing colour last set with vgSetColorRGB.
uint32_t hsGuiDrawingColour();
