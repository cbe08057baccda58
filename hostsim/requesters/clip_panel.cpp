// The clip requester's panel: the host project's clips by name, the one
// asked for preselected. Up and Down (or a click) pick one; a second click
// on it or Return chooses it.
#include "hostsim/gui_input.h"
#include "hostsim/host_state.h"
#include "hostsim/requesters/requester_panel.h"
#include "hostsim/requesters/requester_windows.h"

bool askClipInWindow(const HsClipQuestion& question, HsClipAnswer* answer) {
    if (!windowSessionOn()) return false;
    std::vector<uint32_t> ids;
    PanelList list;
    std::vector<std::pair<std::string, std::string>> rows;
    {
        std::lock_guard<std::mutex> lock(hostMutex());
        for (const HostClip& clip : hostProject().clips) {
            if (clip.id == question.preselected) list.selected = int(ids.size());
            ids.push_back(clip.id);
            rows.emplace_back(std::to_string(clip.id),
                              clip.name + "  (" + std::to_string(clip.trimmedLength) + " frames)");
        }
    }
    const int row = panelRowHeight();
    // Mode 1 offers the clips of the host project, the only mode the host has.
    HostPanel panel = openHostPanel(480, 10 * row,
                                    question.mode == 1 ? "Choose a clip of the project"
                                                       : "Choose a clip (mode " + std::to_string(question.mode) + ")");
    int selected = list.selected;
    list = panelList(panel, 0, 0, 480, 10 * row);
    list.rows = rows;
    list.selected = selected;
    showList(list);
    bool accepted = runHostPanel(panel, [&](const GuiMessage& m) {
        return listMessage(list, m) == 2 ? PanelStep::Accept : PanelStep::Continue;
    });
    closeHostPanel(panel);
    *answer = HsClipAnswer();
    if (accepted && !ids.empty()) answer->clipId = ids[size_t(list.selected)];
    return true;
}
