// The archives requester's panel: what can be done with the archives
// (load, save, delete), beside the archives kept now, each with its kind
// (the folder it is kept in) and its user-visible name. Up and Down (or a
// click) pick an action, Return or a second click takes it; l, s and d
// take one at once.
#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>

#include "host/kdtl.h"
#include "host/vreq.h"
#include "hostsim/gui_input.h"
#include "hostsim/host_state.h"
#include "hostsim/requesters/requester_panel.h"
#include "hostsim/requesters/requester_windows.h"
#include "hostsim/text16.h"

namespace {

// The application's archive folders below the home directory: one per kind.
const char* const ARCHIVES_FOLDER = "/programs/vornimate4/archives/";

std::vector<std::string> entriesOf(const std::string& folder) {
    std::vector<std::string> out;
    if (DIR* dir = opendir(folder.c_str())) {
        while (dirent* d = readdir(dir))
            if (d->d_name[0] != '.') out.push_back(d->d_name);
        closedir(dir);
    }
    std::sort(out.begin(), out.end());
    return out;
}

// Kind and name of every archive kept (name files give the names).
std::vector<std::pair<std::string, std::string>> keptArchives(const std::string& home) {
    std::vector<std::pair<std::string, std::string>> out;
    const std::string root = home + ARCHIVES_FOLDER;
    for (const std::string& kind : entriesOf(root)) {
        const std::string folder = root + kind + "/";
        for (const std::string& file : entriesOf(folder)) {
            size_t dot = file.find('.');
            if (dot == std::string::npos || file.substr(dot) == ".ucn") continue;
            char16_t name[KDTL_UCN_NAME_SIZE] = {};
            std::string base = file.substr(0, dot);
            bool named = kdtlUcFnReadUcn(folder.c_str(), base.c_str(), name) == 0 && name[0];
            out.emplace_back(kind, named ? utf16ToUtf8(name) : base);
        }
    }
    return out;
}

}  // namespace

bool askArchivesInWindow(const HsArchivesQuestion&, HsArchivesAnswer* answer) {
    if (!windowSessionOn()) return false;
    std::string home;
    {
        std::lock_guard<std::mutex> lock(hostMutex());
        home = hostProject().home;
    }
    const uint32_t choices[3] = {ARCHIVES_LOAD, ARCHIVES_SAVE, ARCHIVES_DELETE};
    const uint16_t keys[3] = {'l', 's', 'd'};
    const int row = panelRowHeight();
    HostPanel panel = openHostPanel(600, 10 * row, "Archives");
    PanelList actions = panelList(panel, 0, 0, 200, 4 * row);
    actions.rows = {{"", "Load an archive"}, {"", "Save an archive"}, {"", "Delete an archive"}};
    showList(actions);
    panelLabel(panel, 216, 0, 384, row, "Kept now:");
    PanelList kept = panelList(panel, 216, row, 384, 9 * row);
    kept.rows = keptArchives(home);
    if (kept.rows.empty()) kept.rows.emplace_back("", "(none)");
    kept.selected = -1;
    showList(kept);
    bool accepted = runHostPanel(panel, [&](const GuiMessage& m) {
        for (int i = 0; i < 3; ++i)
            if (pressedKey(m) == keys[i]) {
                actions.selected = i;
                return PanelStep::Accept;
            }
        if (m.type == GUI_MSG_GADGET && uint32_t(m.gadget.element) == kept.id) {
            showList(kept);  // the kept archives are only shown, never picked
            return PanelStep::Continue;
        }
        return listMessage(actions, m) == 2 ? PanelStep::Accept : PanelStep::Continue;
    });
    closeHostPanel(panel);
    *answer = HsArchivesAnswer();
    if (accepted) answer->choice = choices[actions.selected];
    return true;
}
