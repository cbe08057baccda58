// The host's file requester as a panel: the archives in the folder the
// plug-in names (below the home directory) by their user-visible names. To
// load or delete, one is picked; to save, one is picked to be replaced or a
// new name is typed, which gets a new archive name and its name file.
#include <dirent.h>

#include <algorithm>
#include <set>

#include "host/kdtl.h"
#include "host/vreq.h"
#include "hostsim/gui_input.h"
#include "hostsim/host_state.h"
#include "hostsim/requesters/requester_panel.h"
#include "hostsim/requesters/requester_windows.h"
#include "hostsim/text16.h"

namespace {

struct Archive {
    std::string base, name;
};

// The archives of a folder: every base name with a file other than its
// name file, with the name its name file gives (else the base name).
std::vector<Archive> archivesIn(const std::string& folder) {
    std::set<std::string> bases;
    if (DIR* dir = opendir(folder.c_str())) {
        while (dirent* d = readdir(dir)) {
            std::string file = d->d_name;
            size_t dot = file.find('.');
            if (dot == std::string::npos || dot == 0 || file.substr(dot) == ".ucn") continue;
            bases.insert(file.substr(0, dot));
        }
        closedir(dir);
    }
    std::vector<Archive> out;
    for (const std::string& base : bases) {
        char16_t name[KDTL_UCN_NAME_SIZE] = {};
        bool named = kdtlUcFnReadUcn(folder.c_str(), base.c_str(), name) == 0 && name[0];
        out.push_back({base, named ? utf16ToUtf8(name) : base});
    }
    return out;
}

}  // namespace

bool askFileInWindow(const HsFileQuestion& question, HsFileAnswer* answer) {
    if (!windowSessionOn()) return false;
    std::string home;
    {
        std::lock_guard<std::mutex> lock(hostMutex());
        home = hostProject().home;
    }
    *answer = HsFileAnswer();
    answer->cancel = true;
    if (question.folder.compare(0, home.size(), home) != 0) return true;  // not below the home directory
    const bool saving = question.mode == FILE_REQUEST_SAVE;
    std::vector<Archive> archives = archivesIn(question.folder);
    const int row = panelRowHeight();
    HostPanel panel = openHostPanel(480, 10 * row, question.title.empty() ? "Archives" : question.title);
    PanelList list = panelList(panel, 0, 0, 480, (saving ? 8 : 10) * row);
    for (const Archive& a : archives) list.rows.emplace_back("", a.name);
    showList(list);
    uint32_t field = 0;
    if (saving) {
        panelLabel(panel, 0, 9 * row, 60, row, "Name");
        field = panelField(panel, 64, 9 * row, 416, row, "",
                           int(std::min<uint32_t>(question.secondSize, KDTL_UCN_NAME_SIZE - 1)), true);
    }
    bool accepted = false;
    std::string chosen;
    for (;;) {
        bool ok = runHostPanel(panel, [&](const GuiMessage& m) {
            int moved = listMessage(list, m);
            if (moved && saving) setElementText(field, archives[size_t(list.selected)].name);
            return moved == 2 ? PanelStep::Accept : PanelStep::Continue;
        });
        if (!ok) break;
        if (!saving) {
            if (archives.empty()) continue;
            chosen = archives[size_t(list.selected)].base;
        } else {
            // A name of an archive there replaces it; another name is a new archive.
            std::string typed = elementText(field);
            if (typed.empty()) continue;
            for (const Archive& a : archives)
                if (a.name == typed) chosen = a.base;
            char base[KDTL_UCN_BASE_SIZE] = {};
            std::u16string name16 = utf8ToUtf16(typed);
            if (chosen.empty() && kdtlUcFnMakeUcn(question.folder.c_str(), name16.c_str(), base) == 0 &&
                kdtlUcFnWriteUcn(question.folder.c_str(), base, name16.c_str()) == 0)
                chosen = base;
            if (chosen.empty()) continue;
        }
        accepted = true;
        break;
    }
    closeHostPanel(panel);
    if (accepted) {
        answer->cancel = false;
        answer->name = question.folder.substr(home.size()) + chosen;
    }
    return true;
}
