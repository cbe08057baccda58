// The editor loop's drag: which drag is active, what it saved at its start
// and what it accumulates, and the slider flag. One instance, no lock; reset
// by assigning a fresh record (dragState = DragState{}).
#pragma once

#include <cstdint>

#include "host/op.h"
#define VOR_HEADER_LEVEL VOR_LEVEL_EDITOR
#include "level_guard.h"

enum class DragKind {
    None,
    BackgroundPan,
    KeyframeMove,
    RegionMove,
    PathMove,
    Resize,
    RegionResize,
    Rotation,
};

struct DragState {
    DragKind dragKind = DragKind::None;
    // The dragged layer's source picture, kept for the length of a drag.
    OpImage* dragSourcePicture = nullptr;
    uint32_t dragStartedByButton = 0;  // a tool button, not a canvas handle, began the drag
    uint32_t dragAutoZoomed = 0;       // the drag itself switched the zoom-out view on
    uint32_t dragZoomAtStart = 0;      // zoomOutView when the drag began
    int16_t accumulator[2] = {0, 0};   // a position or a size
    int16_t xmin = 0, xmax = 0, ymin = 0, ymax = 0;
    int16_t pointer[2] = {0, 0};       // read after re-centring: the reference of every move
    int16_t savedPointer[2] = {0, 0};  // at the drag's start
    int16_t savedX = 0, savedY = 0, savedWidth = 0, savedHeight = 0;
    double savedRotation = 0.0;
    // The keyframe coordinates saved at the start of a path move, or none.
    int16_t* savedPathX = nullptr;
    int16_t* savedPathY = nullptr;
    uint32_t dragKeepAspect = 0;
    double dragAspect = 1.0;  // kept from one drag to the next
    // 1 between a slider's press and its release or cancel, for all sliders.
    uint32_t sliderHeld = 0;
};

extern DragState dragState;
