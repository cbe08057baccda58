// The names of the host calls the stand-in counts, so that a failure plan
// or a count asked for a name no call has (a misspelt one) is refused at
// once instead of leaving a test that checks nothing. Every name given to
// hostCallFails or countHostCall belongs in its list here (a test holds the
// lists to the sources), grouped by the file that counts it.
#include <iterator>
#include <set>

#include "hostsim/host_state.h"

namespace {

// The calls hostCallFails counts: a failure plan can make them fail.
const char* const failingCallNames[] = {
    // clip_list.cpp
    "mainGetAVRecordFromId",
    "nslAVRecordGetReferenceFrame",
    "nslGetVideoFrameOffset",
    // fx_compose.cpp
    "fxComposeSP",
    "fxScaleSP",
    // gui_buffers.cpp
    "vgBoxTextBuffer",
    "vgRectFillBuffer",
    // gui_input.cpp
    "vgMsgQReceive",
    // gui_model.cpp
    "vgActivateElement",
    "vgAddBar",
    "vgAddCheckBox",
    "vgAddImageButton",
    "vgAddListview",
    "vgAddPopup",
    "vgAddSlider",
    "vgAddStringGadget",
    "vgAddTextButton",
    "vgAddTextGadget",
    "vgAddTextTab",
    "vgAddVirtualSlider",
    "vgAllocGadExt",
    "vgAllocImage",
    "vgChangeElement",
    "vgCreatePanel",
    "vgDisableElement",
    "vgEnableElement",
    "vgFillBackground",
    "vgGetElementInfo",
    "vgInactivateElement",
    "vgRemovePanel",
    "vgWriteImage",
    // gui_requests.cpp
    "vreqCreateRequest",
    "vreqOpenMeter",
    "vreqTextRequest",
    "vreqUpdateMeter",
    // gx_fill.cpp
    "gxSetImage",
    // msg_queue.cpp
    "msgQCreate",
    "msgQInfoGet",
    // name_files.cpp
    "kdtlUcFnMakeUcn",
    "kdtlUcFnReadUcn",
    "kdtlUcFnWriteUcn",
    // op_pictures.cpp
    "opAllocImage",
    "opCloneImage",
    "opConvertImage",
    "opDeInterlace",
    "opGetCustomPrefsName",
    "opMakeField",
    "opMakeFrame",
    "opScaleImage",
    // op_preview.cpp
    "opPreview",
    // res_catalog.cpp
    "resGetImage",
    "resLoadImages",
    "resLoadStrings",
    "vgGetScaledResImage2",
    // scene_list.cpp
    "nslSBAllocScene",
    "nslSBGetFinalFrame",
    "nslSBGetFirstScene",
    "nslSBGetNextScene",
    // support_dirs.cpp
    "opendir",
    // tasks.cpp
    "taskSpawn",
    // tx_animations.cpp
    "txGetAnimImage",
    "txOpenAnim",
    // tx_textures.cpp
    "txGetOpImage",
    // vg_screen_memory.cpp
    "vgDisableRefresh",
    "vgEnableRefresh",
    "vgGetVGAScreenAddress",
    "vgRefresh",
    // video_store.cpp
    "vmGetField",
    "vmOpen",
    // vt_title.cpp
    "vtAllocSaveStyle",
    "vtTextImageStyle",
    // requesters/archives_requester.cpp
    "vreqArchivesRequest",
    // requesters/clip_requester.cpp
    "mainSelectSceneRequesterExt",
    // requesters/colour_requester.cpp
    "vreqPaletteRequest",
    // requesters/crop_requester.cpp
    "vreqImageRequest",
    // requesters/file_requester.cpp
    "vreqFileRequest",
    // requesters/font_requester.cpp
    "vreqFontRequestExt",
    // requesters/picture_requester.cpp
    "txAddOptions",
    "txAllocRequest",
    "txGetImageName",
    "txGetPrefs",
    "txGetStatus",
    "txRequest",
    "txSetAppProdNum",
    "txSetPrefs",
    "txSetTypes",
    // requesters/style_requester.cpp
    "vtStyleRequest",
    // requesters/text_requester.cpp
    "kdsSymFind",
    "vreqKeyRequest",
    "vreqKeyRequestExt",
};

// The calls countHostCall counts: they cannot fail.
const char* const countedCallNames[] = {
    // gui_metrics.cpp
    "vgTextLength",
    "vgVirtualPointerOff",
    "vgVirtualPointerOn",
    // gui_requests.cpp
    "vreqCloseMeter",
    "vreqDeleteRequest",
    // msg_queue.cpp
    "msgQDelete",
    // op_pictures.cpp
    "opChkAbort",
    "opFreeImage",
    // res_catalog.cpp
    "resFreeImages",
    "resFreeStrings",
    // scene_list.cpp
    "mainDontInvalidateOperatorAfterOpactionGadgetupWithButton",
    // vg_screen.cpp
    "vgBusyPointer",
    "vgStandardPointer",
};

const std::set<std::string>& failingCalls() {
    static const std::set<std::string> names(std::begin(failingCallNames), std::end(failingCallNames));
    return names;
}

const std::set<std::string>& countedCalls() {
    static const std::set<std::string> names(std::begin(countedCallNames), std::end(countedCallNames));
    return names;
}

}  // namespace

bool isFailingHostCallName(const std::string& name) { return failingCalls().count(name) > 0; }

bool isHostCallName(const std::string& name) { return isFailingHostCallName(name) || countedCalls().count(name) > 0; }

std::vector<std::string> hsFailingHostCallNames() { return {failingCalls().begin(), failingCalls().end()}; }

std::vector<std::string> hsHostCallNames() {
    std::vector<std::string> names = hsFailingHostCallNames();
    names.insert(names.end(), countedCalls().begin(), countedCalls().end());
    return names;
}
