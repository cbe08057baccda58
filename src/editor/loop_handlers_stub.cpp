// Least definitions of the drag and gadget handlers until their commands
// are built: a drag that is confirmed or cancelled simply ends and the main
// panel comes back; gadgets are nobody's.
#include "editor/loop_handlers.h"

#include "editor/screen.h"

namespace {

void endDrag(EditorLoop& loop) {
    dragState.dragKind = DragKind::None;
    pathHidden = 0;
    rebuildMainPanel(loop);
    redrawEditorScreen();
}

}  // namespace

void confirmDrag(EditorLoop& loop) { endDrag(loop); }
void cancelDrag(EditorLoop& loop) { endDrag(loop); }
void nudgeDrag(EditorLoop&, uint16_t) {}
void redrawDrag(EditorLoop&) {}
void moveDrag(EditorLoop&, int16_t, int16_t) {}
void clickCanvas(EditorLoop&, int16_t, int16_t) {}
void clickLayerPick(EditorLoop&, int16_t, int16_t) {}
void startDrag(EditorLoop&, DragKind, uint32_t) {}
void startLayerPick(EditorLoop&) {}

int handleToolBarGadget(EditorLoop&, const GuiMessage&) { return -1; }
int handleKeyframeGadget(EditorLoop&, const GuiMessage&) { return -1; }
int handleBorderTabGadget(EditorLoop&, const GuiMessage&) { return -1; }
int handleTrackingTabGadget(EditorLoop&, const GuiMessage&) { return -1; }
int handleExtrasTabGadget(uint32_t, int32_t) { return -1; }
int handleBackgroundTabGadget(uint32_t, int32_t, uint16_t, DragState&) { return -1; }
