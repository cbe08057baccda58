// The editor's panels and the element ids of their gadgets: the main panel
// with its tool bar, right-hand column and tabs, and the gadgets of the
// active tab. One instance; every id stays valid until the next build of
// the panel or tab that holds it. Reset by assigning a fresh record.
#pragma once

#define VOR_HEADER_LAYER 3
#include "layer_guard.h"

#include <cstdint>

#include "host/vg.h"

// Which form of the main panel was built last.
enum PanelForm : uint32_t { FORM_NONE = 0, FORM_COMPACT = 1, FORM_FULL = 2 };

// The gadgets of the tab panel's user panel. They are forgotten (set to 0)
// whenever the user panel is built anew, so that a handler never takes the
// id of a gadget that no longer exists for one of its own.
struct TabGadgets {
    // Background tab.
    uint32_t backgroundKindPopup = 0, backgroundSourceButton = 0, backgroundFitPopup = 0,
             backgroundZoomSlider = 0, backgroundPositionButton = 0;
    // Layer tab.
    uint32_t newLayerButton = 0, deleteLayerButton = 0, duplicateLayerButton = 0, layerKindPopup = 0,
             sourceButton = 0, screenBlendCheckBox = 0, outlineCheckBox = 0, textField = 0,
             captionCheckBox = 0, relativeTextSizeCheckBox = 0, captionPositionPopup = 0, fontButton = 0,
             textStyleButton = 0, textSizeSlider = 0;
    // Border tab.
    uint32_t borderCheckBox = 0, borderFillPopup = 0, borderColourButton = 0, borderWidthSlider = 0,
             shadowCheckBox = 0, shadowColourButton = 0, shadowOpacityCheckBox = 0, shadowDirectionPopup = 0,
             shadowDistanceSlider = 0, shadowSoftnessSlider = 0, shapeMaskCheckBox = 0, maskTextureButton = 0,
             copyBorderButton = 0, pasteBorderButton = 0, softEdgeSlider = 0;
    // Motion tab.
    uint32_t layerStartSlider = 0, layerEndSlider = 0, layerDurationText = 0, movePathButton = 0,
             transformPathButton = 0, copyKeyframesButton = 0, resetPathButton = 0, addKeyframeButton = 0,
             deleteKeyframeButton = 0, moveKeyframeButton = 0, straightSegmentCheckBox = 0,
             keyframeFrameSlider = 0, segmentDurationText = 0, easeOutPopup = 0, easeInPopup = 0;
    // Keyframe tab.
    uint32_t positionButton = 0, cropButton = 0, sourceSizeButton = 0, resizeButton = 0,
             keepAspectCheckBox = 0, rotateButton = 0, fullFrameButton = 0, opacitySlider = 0,
             copyKeyframeButton = 0, pasteKeyframeButton = 0, rotationSlider = 0,
             rotationDirectionPopup = 0, turnsSlider = 0;
    // Tracking tab.
    uint32_t trackingModeButton = 0, trackButton = 0, convertTrackingButton = 0, trackerPopup = 0,
             trackingStartSlider = 0, trackingEndSlider = 0, smoothingPopup = 0, intervalSlider = 0,
             trackingAnchorButton = 0;
    // Extras tab.
    uint32_t snapSettingsButton = 0, layerNumbersButton = 0, allPicturesButton = 0, allOutlinesButton = 0,
             archivesButton = 0, importArchivesButton = 0, setMarkAButton = 0, goToMarkAButton = 0,
             setMarkBButton = 0, goToMarkBButton = 0, betweenMarksButton = 0;
};

struct EditorPanels : TabGadgets {
    GuiPanel* mainPanel = nullptr;
    GuiPanel* tabPanel = nullptr;
    GuiPanel* tabUserPanel = nullptr;
    // What exists now: the form of the last build (none when it failed) and
    // the tab whose gadgets the user panel holds (0 none).
    uint32_t form = FORM_NONE;
    uint32_t builtTab = 0;

    // Tabs and the tab panel's extension.
    uint32_t backgroundTab = 0, layerTab = 0, borderTab = 0, motionTab = 0, keyframeTab = 0,
             trackingTab = 0, extrasTab = 0;
    uint32_t tabResetButton = 0;

    // Tool bars.
    uint32_t layerListButton = 0, firstLayerButton = 0, previousLayerButton = 0, nextLayerButton = 0,
             lastLayerButton = 0, layerToFrontButton = 0, layerUpButton = 0, layerDownButton = 0,
             layerToBackButton = 0;
    uint32_t firstKeyframeButton = 0, previousKeyframeButton = 0, nextKeyframeButton = 0,
             lastKeyframeButton = 0;
    uint32_t backgroundAtKeyframeCheckBox = 0;
    uint32_t framePositionButton = 0, outlineWhileScrubbingCheckBox = 0, previousFrameButton = 0,
             nextFrameButton = 0, frameSlider = 0;
    uint32_t previewButton = 0, outlinePreviewButton = 0, undoButton = 0, redoButton = 0;
    uint32_t timeModeButton = 0;
    // Right-hand column.
    uint32_t compactButton = 0, placementButton = 0, zoomOutButton = 0, saveButton = 0,
             cancelDragButton = 0;
    // The place of the tracking tab's picture box (x -1: none placed); its
    // size is the editor session's `tabPictureSize`, set when the editor opens.
    int16_t tabPicturePosition[2] = {-1, 0};
};

extern EditorPanels editorPanels;
