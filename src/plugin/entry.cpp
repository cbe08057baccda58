/*
 * Answers the host's two calls, one for the tag list and one for every action. The flag editorOpen
 * decides how an action is served: while the editor loop runs, init, render and exit go to the
 * background animation and the preview composer; otherwise they go through render start-up,
 * full-frame composition and render clean-up. The edit action sets that flag only after editor
 * start-up has succeeded and clears it before clean-up.
 */
#include "plugin/entry.h"

#include <cstdio>
#include <cstdlib>

#include "host/main.h"
#include "host/parser.h"
#include "model/catalog_numbers.h"
#include "model/editor_callbacks.h"
#include "model/editor_state.h"
#include "model/home_path.h"
#include "model/log.h"
#include "model/project_file.h"
#include "model/state.h"
#include "model/version.h"
#include "plugin/editor_startup.h"
#include "plugin/render_startup.h"
#include "render/compositor.h"

namespace {

// Stringizes in two steps: VERSION_TEXT passes its arguments on, so they are expanded to their
// values first. With # applied directly, the text would hold the macro names.
#define VERSION_NUMBER_TEXT(n) #n
#define VERSION_TEXT(major, minor) \
    "vornimate4 operator, version " VERSION_NUMBER_TEXT(major) "." VERSION_NUMBER_TEXT(minor) " (linux)"
const char versionText[] = VERSION_TEXT(VORNIMATE4_VERSION_MAJOR, VORNIMATE4_VERSION_MINOR);
const uint16_t operatorRecord[4] = {4, 11, 3, 0};
constexpr uint32_t EFFECT_SCREEN = 0x3780001;

// GetOperatorInfo fills entries 2, 3 and 6 by index, so a tag inserted before them shifts those
// indexes.
OperatorTag operatorTags[] = {
    {0x4F504500, 0x00401028},
    {0x4F504501, 1},
    {0x4F504510, 0},  // version text, filled in below
    {0x4F504503, 0},  // OperatorAction
    {0x4F50450D, 2},
    {0x4F50450E, 2},
    {0x4F504504, 0},  // the record 4, 11, 3, 0
    {0, 0},
};

int initWithEditorOpen() {
    if (takeRenderSize() != 0) return -1;
    return openBackgroundAnimation();
}

int renderField(OperatorCall* call) {
    // Without a completed render start-up there is nothing to compose with.
    if (!editorOpen && (!renderTables.layerAnimationHandles || !renderTables.brushMask)) {
        LOG_ERROR();
        return -1;
    }
    if (editorOpen || (call->flags & OP_CALL_PREVIEW)) {
        Picture picture = composePreviewField(call);
        if (!picture) return -1;
        opPutField(picture.release());
        return 0;
    }
    Picture frame = composeOutputFrame(call);
    if (!frame) return -1;
    Picture field(opMakeField(frame.get(), 0, (call->flags & OP_CALL_SECOND_FIELD) ? 1 : 0));
    // Dropped before the check, so the full frame is freed whether or not the field could be made.
    frame.reset();
    if (!field) {
        LOG_ERROR();
        return -1;
    }
    opPutField(field.release());
    return 0;
}

// The host's current screen is put back whether the session succeeds or fails; an early return in
// between would leave EFFECT_SCREEN current.
int editProject(OperatorCall* call) {
    uint32_t first = 0, second = 0;
    parserGetCurrentScreen(&first, &second);
    parserSetCurrentScreen(EFFECT_SCREEN, 0);
    int result = runEditorSession(call);
    parserSetCurrentScreen(first, second);
    return result;
}

// -1 when the host-kept name would lead out of the project folder.
int deleteHostKeptProjectFile(const OperatorCall* call) {
    const char* name = opGetCustomPrefsName(call->operatorId, PREFS_FOLDER, PROJECT_FILE_EXTENSION, 0);
    if (!name) return 0;
    if (!isPlainNameInFolder(name, PREFS_FOLDER)) return -1;
    char path[MODULE_PATH_SIZE];
    if (!makeHomePath(path, sizeof path, name)) return 0;
    // The result is ignored: a file that is already gone still gives 0.
    std::remove(path);
    return 0;
}

}  // namespace

const OperatorTag* GetOperatorInfo(void) {
    operatorTags[2].value = reinterpret_cast<uintptr_t>(versionText);
    operatorTags[3].value = reinterpret_cast<uintptr_t>(&OperatorAction);
    operatorTags[6].value = reinterpret_cast<uintptr_t>(operatorRecord);
    return operatorTags;
}

int32_t OperatorAction(OperatorCall* call) {
    if (!call) return -1;
    switch (call->action) {
    case OP_ACTION_INIT: return editorOpen ? initWithEditorOpen() : startRender(call);
    case OP_ACTION_EXIT:
        // Must mirror the choice made at init, so that what was opened is what gets closed.
        if (editorOpen) {
            closeBackgroundAnimation();
            return 0;
        }
        return endRender();
    case OP_ACTION_RENDER: return renderField(call);
    case OP_ACTION_EDIT: return editProject(call);
    case OP_ACTION_DELETE_PROJECT: return deleteHostKeptProjectFile(call);
    case OP_ACTION_EDITOR_CLOSED: editorOpen = 0; return 0;
    default: return 0;
    }
}

int runEditorSession(const OperatorCall* call) {
    if (startEditorSession(call) != 0) {
        LOG_ERROR();
        endEditorSession();
        return -1;
    }
    editorOpen = 1;
    // Cleared for each session, so an earlier close cannot suppress this one's save.
    editorState.closingSaveSettled = 0;
    if (callRunEditorLoop() != 0) {
        LOG_ERROR();
        editorOpen = 0;
        endEditorSession();
        return -1;
    }
    editorOpen = 0;
    if (editorState.projectModified == 0) mainDontInvalidateOperatorAfterOpactionGadgetupWithButton();
    // A project that could not be saved is the user's lost work: say so.
    // The editor's own close saves first and asks when that fails.
    if (!editorState.closingSaveSettled) saveProjectFileOrSaySo(STRING_SAVE_FAILED);
    // Comes after the save, which needs the project layers and, for its failure message, the
    // string catalog; both are freed here.
    endEditorSession();
    return 0;
}
