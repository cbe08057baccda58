/*
 * Names each script step by its kind and tallies, per kind, the sessions that made it and those
 * that dropped all of it. stepKinds carries one tab string through the script, which stepKind
 * reads and may change, so steps must be passed in script order. StepDrops::add takes one session
 * at a time, and alwaysDropped reads the tallies.
 */
#include "sessions/step_drops.h"

namespace {

using nlohmann::json;

// The keys a step carries beside the one that names what it does.
bool isStepArgument(const std::string& key) {
    static const char* const arguments[] = {"to", "index", "value", "repeat", "moves", "release", "button", "path"};
    for (const char* argument : arguments)
        if (key == argument) return true;
    return false;
}

// The tab a key or press shows, or "" when it shows none.
std::string tabShown(const std::string& verb, const std::string& target) {
    static const char* const names[] = {"background", "layer", "border", "motion", "keyframe", "tracking", "extras"};
    for (int tab = 1; tab <= 7; ++tab) {
        const std::string digit = std::to_string(tab);
        // The digit 5 gives names[4], so both alt+5 and a press of key:0x100035 show the keyframe
        // tab.
        if ((verb == "key" && target == "alt+" + digit) || (verb == "press" && target == "key:0x10003" + digit))
            return names[tab - 1];
    }
    return "";
}

}  // namespace

std::string stepKind(const json& step, std::string* tab) {
    std::string verb, target;
    if (step.is_string()) {
        verb = step.get<std::string>();
        verb = verb.substr(0, verb.find(' '));  // "screenshot NAME"
    } else if (step.is_object()) {
        // A json object yields its keys sorted, however the script wrote them; the first that is
        // no argument names the step, so "moves" is skipped and "virtualMove" taken.
        for (auto it = step.begin(); it != step.end(); ++it) {
            if (isStepArgument(it.key())) continue;
            verb = it.key();
            if (it.value().is_string()) target = it.value().get<std::string>();
            break;
        }
    }
    static const char* const onGadgets[] = {"press", "check",      "choose",       "slide",
                                            "hold",  "sliderStep", "sliderCancel", "key"};
    bool onGadget = false;
    for (const char* name : onGadgets) onGadget = onGadget || verb == name;
    const std::string shown = tabShown(verb, target);
    // Set before the kind is put together, so a step that shows a tab is counted under the new
    // tab, not the one it leaves.
    if (!shown.empty()) *tab = shown;
    return (tab->empty() ? "" : *tab + ": ") + verb + (onGadget ? " " + target : "");
}

std::vector<std::string> stepKinds(const json& script) {
    std::vector<std::string> kinds;
    std::string tab;
    for (const json& step : script) kinds.push_back(stepKind(step, &tab));
    return kinds;
}

void StepDrops::add(const StepCounts& session) {
    for (const auto& [kind, count] : session) {
        if (count.made == 0) continue;
        Sessions& sessions = kinds_[kind];
        // Counts sessions, not steps: 3 made and 3 dropped adds one to both tallies, 2 made and 1
        // dropped only to made.
        ++sessions.made;
        if (count.dropped >= count.made) ++sessions.droppedWhole;
    }
}

std::vector<std::string> StepDrops::alwaysDropped(int sessionsToTell) const {
    std::vector<std::string> kinds;
    for (const auto& [kind, sessions] : kinds_)
        if (sessions.made >= sessionsToTell && sessions.droppedWhole == sessions.made)
            kinds.push_back(kind + " (in " + std::to_string(sessions.made) + " sessions)");
    return kinds;
}
