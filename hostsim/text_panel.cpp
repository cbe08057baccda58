// The text entry's panel: one text field with a cursor, starting from the
// text the plug-in gave, typed through the desktop window's text input
// (UTF-8) with the editing keys, up to the length the call allows.
#include "hostsim/gui_input.h"
#include "hostsim/requester_panel.h"
#include "hostsim/requester_windows.h"

bool askTextInWindow(const HsKeyQuestion& question, HsKeyAnswer* answer) {
    if (!windowSessionOn()) return false;
    const int row = panelRowHeight();
    HostPanel panel = openHostPanel(520, row, "Text");
    uint32_t field = panelField(panel, 0, 0, 520, row, question.text, int(question.length), true);
    *answer = HsKeyAnswer();
    answer->accept = runHostPanel(panel, [](const GuiMessage&) { return PanelStep::Continue; });
    answer->text = elementText(field);
    closeHostPanel(panel);
    return true;
}
