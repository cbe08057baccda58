// The small panels shown instead of the main panel: the manipulation
// information of a drag (position, size or rotation with two toggles), the
// frame position while scrubbing (time text and a virtual slider over the
// effect) and the tracking progress (a bar and a stop button).
#pragma once

#define VOR_HEADER_LEVEL VOR_LEVEL_PANELS
#include "level_guard.h"

#include <cstdint>

#include "host/vreq.h"
#include "model/project.h"

// The small panels' handles, null while closed, and their gadgets' ids,
// valid while the panel is open (0 otherwise). Reset by assigning a fresh
// record.
struct SmallPanels {
    GuiPanel* manipulationInfoPanel = nullptr;
    GuiPanel* framePositionPanel = nullptr;
    GuiPanel* trackingProgressPanel = nullptr;
    uint32_t positionPictureButton = 0, positionSnapButton = 0, positionText = 0;
    uint32_t sizePictureButton = 0, sizeSnapButton = 0, sizeText = 0;
    uint32_t rotationPictureButton = 0, rotationSnapButton = 0, rotationText = 0;
    uint32_t frameTimeText = 0, frameVirtualSlider = 0;
    uint32_t trackingProgressBar = 0, trackingStopButton = 0;
};
extern SmallPanels smallPanels;

// The fields under their own names (constants bound to the plain global).
inline constexpr GuiPanel*& manipulationInfoPanel = smallPanels.manipulationInfoPanel;
inline constexpr GuiPanel*& framePositionPanel = smallPanels.framePositionPanel;
inline constexpr GuiPanel*& trackingProgressPanel = smallPanels.trackingProgressPanel;
inline constexpr uint32_t& positionPictureButton = smallPanels.positionPictureButton;
inline constexpr uint32_t& positionSnapButton = smallPanels.positionSnapButton;
inline constexpr uint32_t& positionText = smallPanels.positionText;
inline constexpr uint32_t& sizePictureButton = smallPanels.sizePictureButton;
inline constexpr uint32_t& sizeSnapButton = smallPanels.sizeSnapButton;
inline constexpr uint32_t& sizeText = smallPanels.sizeText;
inline constexpr uint32_t& rotationPictureButton = smallPanels.rotationPictureButton;
inline constexpr uint32_t& rotationSnapButton = smallPanels.rotationSnapButton;
inline constexpr uint32_t& rotationText = smallPanels.rotationText;
inline constexpr uint32_t& frameTimeText = smallPanels.frameTimeText;
inline constexpr uint32_t& frameVirtualSlider = smallPanels.frameVirtualSlider;
inline constexpr uint32_t& trackingProgressBar = smallPanels.trackingProgressBar;
inline constexpr uint32_t& trackingStopButton = smallPanels.trackingStopButton;

enum ManipulationKind { MANIPULATE_POSITION = 1, MANIPULATE_SIZE = 2, MANIPULATE_ROTATION = 3 };

// Opens the manipulation panel of `kind` (1 position, 2 size, anything else
// rotation) at the bottom (placement 1) or top (0) of the visible area: 0,
// or -1 (logged) when the panel cannot be made.
int openManipulationInfoPanel(RequestRecord* window, uint32_t placement, int kind, const Layer* layer,
                              const Keyframe* keyframe);
// Writes the keyframe's value of `kind` into the open manipulation panel.
void updateManipulationInfo(const Keyframe* keyframe, int kind);
int openFramePositionPanel(RequestRecord* window, uint32_t placement);
int openTrackingProgressPanel(RequestRecord* window);
// Removes every open small panel and clears the handles and gadget ids.
void closeSmallPanels();
// Forgets the handles without removing (the window took the panels away).
void forgetSmallPanels();

// The manipulation text of `kind` for the keyframe, at most 31 characters.
void formatManipulationText(const Keyframe* keyframe, int kind, char16_t* text);
// The rotation as "12.50°": the whole degrees truncated toward zero, two
// digits of hundredths, the minus sign kept between -1 and 0.
void formatRotationText(double degrees, char16_t* text);
