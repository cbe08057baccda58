// The font requester's panel: the font families fontconfig knows, the
// current one preselected, with a sample line in the family under the
// cursor (rendered by the title library).
#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <set>

#include "host/op.h"
#include "hostsim/gui_input.h"
#include "hostsim/pictures.h"
#include "hostsim/requesters/requester_panel.h"
#include "hostsim/requesters/requester_windows.h"
#include "hostsim/text16.h"
#include "hostsim/title_styles.h"

namespace {

// Lets the user choose a font in a modal panel when a window session is on. The family names
// fontconfig reports become a sorted list without duplicates, with the question's current font
// selected if it is among them. When the selection moves, a sample line is drawn in the new
// family. OK or a second click on a row accepts, and the answer takes the selected name.
std::vector<std::string> fontFamilies() {
    std::set<std::string> families;
    if (!FcInit()) return {};
    FcPattern* pattern = FcPatternCreate();
    FcObjectSet* objects = FcObjectSetBuild(FC_FAMILY, nullptr);
    if (FcFontSet* set = FcFontList(nullptr, pattern, objects)) {
        for (int i = 0; i < set->nfont; ++i) {
            FcChar8* family = nullptr;
            // Takes the first family name only. The string belongs to the pattern, so it is copied
            // before the font set is destroyed.
            if (FcPatternGetString(set->fonts[i], FC_FAMILY, 0, &family) == FcResultMatch && family)
                families.insert(reinterpret_cast<const char*>(family));
        }
        FcFontSetDestroy(set);
    }
    FcObjectSetDestroy(objects);
    FcPatternDestroy(pattern);
    return std::vector<std::string>(families.begin(), families.end());
}

}  // namespace

bool askFontInWindow(const HsFontQuestion& question, HsFontAnswer* answer) {
    if (!windowSessionOn()) return false;
    std::vector<std::string> families = fontFamilies();
    const int row = panelRowHeight();
    HostPanel panel = openHostPanel(560, 12 * row, "Choose a font");
    PanelList list = panelList(panel, 0, 0, 560, 9 * row);
    for (size_t i = 0; i < families.size(); ++i) {
        list.rows.emplace_back("", families[i]);
        if (families[i] == question.font) list.selected = int(i);
    }
    showList(list);
    TitleStyle style = {};
    writeDefaultTitleStyle(&style);
    int shown = -1;
    auto sample = [&] {
        // `shown` starts at -1, which is no row here, so the first call draws; messages that leave
        // the selection alone do not render again.
        if (families.empty() || shown == list.selected) return;
        shown = list.selected;
        std::u16string font = utf8ToUtf16(families[size_t(list.selected)]);
        OpImage* picture = titleSamplePicture(u"The quick brown fox 0123", font.c_str(), &style);
        showPanelOpImage(panel, 0, 9 * row + 8, 560, 3 * row - 8, picture);
        freePicture(picture);
    };
    sample();
    bool accepted = runHostPanel(panel, [&](const GuiMessage& m) {
        int moved = listMessage(list, m);
        sample();
        return moved == 2 ? PanelStep::Accept : PanelStep::Continue;
    });
    closeHostPanel(panel);
    *answer = HsFontAnswer();
    // OK on an empty list counts as a cancel, since there is no name to index.
    answer->accept = accepted && !families.empty();
    if (answer->accept) answer->font = families[size_t(list.selected)];
    // A cancel is an answer too; false is kept for having no window session.
    return true;
}
