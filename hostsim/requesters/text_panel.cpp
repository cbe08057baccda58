// The text entry's panel: one text field with a cursor, starting from the
// text the plug-in gave, typed through the desktop window's text input
// (UTF-8) with the editing keys, up to the length the call allows. The
// extended entry also shows the text in its font, as the title library
// draws it.
#include "host/op.h"
#include "hostsim/gui_input.h"
#include "hostsim/pictures.h"
#include "hostsim/requesters/requester_panel.h"
#include "hostsim/requesters/requester_windows.h"
#include "hostsim/text16.h"
#include "hostsim/title_styles.h"

bool askTextInWindow(const HsKeyQuestion& question, HsKeyAnswer* answer) {
    if (!windowSessionOn()) return false;
    const int row = panelRowHeight(), sampleHeight = 64;
    const bool sampled = question.extended && !question.font.empty();
    HostPanel panel = openHostPanel(520, sampled ? row + 8 + sampleHeight : row, "Text");
    uint32_t field = panelField(panel, 0, 0, 520, row, question.text, int(question.length), true);
    TitleStyle style = {};
    writeDefaultTitleStyle(&style);
    const std::u16string font = utf8ToUtf16(question.font);
    auto sample = [&] {
        if (!sampled) return;
        std::u16string text = utf8ToUtf16(elementText(field));
        OpImage* picture = text.empty() ? nullptr : titleSamplePicture(text.c_str(), font.c_str(), &style);
        showPanelOpImage(panel, 0, row + 8, 520, sampleHeight, picture);
        freePicture(picture);
    };
    sample();
    *answer = HsKeyAnswer();
    answer->accept = runHostPanel(panel, [&](const GuiMessage& m) {
        if (m.type == GUI_MSG_GADGET && uint32_t(m.gadget.element) == field) sample();
        return PanelStep::Continue;
    });
    answer->text = elementText(field);
    closeHostPanel(panel);
    return true;
}
