// The stand-in host's own state: the loaded host project, call counts and
// failure plans. Shared by every host library of the stand-in.
#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "hostsim/control.h"

struct HostClip {
    uint32_t id = 0;
    std::string name;
    int trimmedLength = 0;
    int videoFrameOffset = 0;
    int referenceFrame = 0;
    nlohmann::json media;  // how the clip's pictures are made (kind, path, size)
};

struct HostScene {
    uint32_t clipId = 0;
    bool hasLongEffect = false;
    uint32_t longEffectOperator = 0;
    uint32_t longEffectPosition = 0;
};

struct HostProject {
    std::string home;
    int frameWidth = 720;
    int frameHeight = 576;
    int frameAspect = 1067;
    int fieldWidth = 720;
    int fieldHeight = 288;
    int fieldAspect = 1067;
    int screenWidth = 1920;
    int screenHeight = 1080;
    int screenAspect = 1000;
    int defaultMonitor = 2;   // 1 RGB565 screen, 2 UYVY screen
    int vgaScreenFormat = 1;  // the desktop screen memory: nonzero 32-bit ARGB, 0 16-bit
    int timeCodeType = 0;     // 0 hours:minutes:seconds:frames, 1 minutes.seconds:frames
    uint32_t currentClip = 0;
    std::vector<HostClip> clips;
    std::vector<HostScene> storyboard;
    HsEffect effect;
    std::map<uint32_t, std::string> effectNames;  // host-kept project names by operator id
    int hardwareStatus = 0;
    int firstFieldStatus = 0;  // nonzero: the video store's second field of a pair holds the first rows
    nlohmann::json script;
};

// One lock for the stand-in's bookkeeping; host calls may come from the
// tracking task's thread too.
std::mutex& hostMutex();
HostProject& hostProject();

// Counts a call of host function `name`; true when a failure plan says this
// call fails. The name must be one of hostsim/host_call_names.cpp's.
bool hostCallFails(const char* name);
// Counts a call of a host function that cannot fail.
void countHostCall(const char* name);
// Whether a host call of this name is counted, and whether it can fail.
bool isHostCallName(const std::string& name);
bool isFailingHostCallName(const std::string& name);

// Bookkeeping of the picture allocator.
void notePictureAllocated();
void notePictureFreed();

// Resolves a path of the host project against its folder.
std::string resolveHostPath(const std::string& baseDir, const std::string& path);

// Called by hsReset for the libraries that keep state of their own.
void resetPictureLibrary();
void resetLogger();
void resetSceneList();
void resetCropRequester();
void resetFileRequests();
void resetArchivesRequests();
void resetVideoStore();
void resetTitleLibrary();
void resetImageFiles();
void resetScreen();
void resetListLibrary();
void resetScreenMemory();
void resetGuiBuffers();
void resetGui();
void resetMessageQueues();
void resetGuiInput();
// The ready-made requesters: clip, picture, colour, text entry, font, title style.
void resetClipRequester();
void resetPictureRequester();
void resetPaletteRequester();
void resetKeyRequester();
void resetFontRequester();
void resetStyleRequester();
void resetPreview();
void resetTasks();
// Waits until no spawned task runs any more and joins them; false when none
// was running.
bool waitForRunningTasks();

// The stand-in's own threads (hostsim/host_threads.cpp). A library about to
// start the first of its threads calls noteHostThreadsStarting first, so
// that they are ended at exit even when the program forgets to.
void noteHostThreadsStarting();
int liveTaskThreads();
int liveReadAheadThreads();
