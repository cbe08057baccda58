// A stand-in editor module for the tests of vorhost's window: action 4 opens
// the editor's kind of request window with one button, prints every message
// it receives on standard output, and ends on the first close.
#include <cstdio>

#include "host/msgq.h"
#include "host/op.h"
#include "host/vreq.h"

namespace {

int32_t action(OperatorCall* call) {
    if (!call || call->action != 4) return -1;
    MsgQ* queue = msgQCreate(100, 44, 0);
    RequestRecord window = {};
    window.width = uint16_t(vgGetScreenWidth());
    window.height = uint16_t(vgGetScreenHeight());
    window.flags = REQUEST_PLAIN;
    window.queue = queue;
    if (!queue || vreqCreateRequest(&window) != 0) return -1;
    GuiPanel* panel = vgCreatePanel(window.panel, 100, 100, 300, 60, 0x100, 0x800, 0);
    uint32_t button = vgAddTextButton(panel, 10, 10, 120, 30, u"Press me", 0, nullptr);
    for (;;) {
        GuiMessage m = {};
        if (vgMsgQReceive(&m, -1) != 44) continue;
        if (m.type == GUI_MSG_GADGET && uint32_t(m.gadget.element) == button) {
            std::printf("received the button\n");
            vgChangeElement(panel, button, GUI_ATTR_TEXT, uintptr_t(u"Pressed"), 1);
        } else if (m.type == GUI_MSG_BUTTON) {
            std::printf("received a click at %d, %d\n", m.button.x, m.button.y);
        } else if (m.type == GUI_MSG_CLOSE || m.type == GUI_MSG_CLOSE_OTHER) {
            std::printf("received a close\n");
            break;
        }
        std::fflush(stdout);
    }
    std::fflush(stdout);
    vreqDeleteRequest(&window);
    msgQDelete(queue);
    return 0;
}

const OperatorTag tags[] = {{0x4F504503, uintptr_t(&action)}, {0, 0}};

}  // namespace

extern "C" __attribute__((visibility("default"))) const OperatorTag* GetOperatorInfo() { return tags; }
