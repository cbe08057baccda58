// The host's clip requester, answered by the control interface or a script.
#include "host/main.h"
#include "hostsim/host_state.h"
#include "hostsim/requesters/requester_answers.h"
#include "hostsim/requesters/requester_windows.h"

namespace {
// Turns a request for a clip into a clip id, with 0 for none. An answer held here comes first, and
// the desktop panel is asked only when there is none. An answer can carry an id or a name; a name
// is looked up in the host project.
RequesterAnswers<HsClipAnswer, HsClipQuestion> clipAnswers(HsRequesterAnswer::Clip, &HsRequesterAnswer::clip,
                                                           "clip requester");
}  // namespace

void resetClipRequester() { clipAnswers.reset(); }
void hsQueueClipAnswer(const HsClipAnswer& answer) { clipAnswers.queue(answer); }
std::vector<HsClipQuestion> hsClipQuestions() { return clipAnswers.questions(); }

extern "C" uint32_t mainSelectSceneRequesterExt(uint32_t preselectedId, int32_t mode) {
    if (hostCallFails("mainSelectSceneRequesterExt")) return 0;
    HsClipQuestion question;
    question.preselected = preselectedId;
    question.mode = mode;
    HsClipAnswer answer;
    if (!clipAnswers.ask(question, &answer) && !askClipInWindow(question, &answer))
        return 0;  // nobody chooses: cancelled
    // Without a name the id goes back as given, with no lookup.
    if (answer.name.empty()) return answer.clipId;
    uint32_t found = 0;
    {
        std::lock_guard<std::mutex> lock(hostMutex());
        // The loop goes on after a match, so of clips sharing the name the last one wins.
        for (const HostClip& clip : hostProject().clips)
            if (clip.name == answer.name) found = clip.id;
    }
    if (found == 0) noteScriptError("the clip requester has no clip named \"" + answer.name + "\"");
    return found;
}
