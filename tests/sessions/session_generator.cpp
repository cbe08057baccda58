#include "sessions/session_generator.h"

#include <random>
#include <string>

#include "model/project.h"

namespace {

using nlohmann::json;

struct Draw {
    std::mt19937 rng;
    int upTo(int n) { return int(rng() % uint32_t(n)); }  // 0 .. n-1
    int between(int low, int high) { return low + upTo(high - low + 1); }
    bool chance(int percent) { return upTo(100) < percent; }
    template <typename T>
    const T& oneOf(const std::vector<T>& items) {
        return items[size_t(upTo(int(items.size())))];
    }
};

json key(const std::string& name) { return {{"key", name}}; }
json slide(const std::string& shortcut, int to) { return {{"slide", "key:" + shortcut}, {"to", to}}; }

// A value for a frame slider: an extreme, another keyframe's frame, or any.
int frameTarget(Draw& d, const StartProject& start) {
    const int pick = d.upTo(4);
    if (pick == 0) return d.chance(50) ? -1000 : 100000;
    if (pick == 1 && !start.keyframeFrames.empty()) return d.oneOf(start.keyframeFrames);
    return d.between(0, start.effectFrames - 1);
}

// A value for any other slider: an extreme or between.
int sliderTarget(Draw& d) {
    const int pick = d.upTo(3);
    if (pick == 0) return -100000;
    if (pick == 1) return 100000;
    return d.between(0, 400);
}

// A drag on the canvas: started by `shortcut`, the virtual pointer moved,
// then confirmed (Escape would close the editor when no drag started).
json drag(Draw& d, const std::string& tab, const std::string& shortcut) {
    json steps = json::array({key(tab), key(shortcut)});
    steps.push_back({{"virtualMove", {d.between(-300, 300), d.between(-200, 200)}}, {"moves", d.between(1, 3)}});
    steps.push_back(key("confirm"));
    return steps;
}

// A choice window's option by its number key, then OK.
json choice(int option) { return json::array({key(std::to_string(option)), key("confirm")}); }

json appended(json steps, const json& more) {
    for (const json& step : more) steps.push_back(step);
    return steps;
}

json toolBarUnit(Draw& d) {
    static const std::vector<std::string> keys = {"1",          "2", "3",        "4",          "5",         "6",
                                                  "7",          "8", "alt+home", "shift+left", "alt+right", "shift+end",
                                                  "ctrl+alt+s", "x", "y",        "ctrl+v"};
    return json::array({key(d.oneOf(keys))});
}

json timeModeUnit(Draw& d, const StartProject& start) {
    json steps = json::array({key("9")});
    for (int i = d.between(1, 3); i > 0; --i) {
        switch (d.upTo(4)) {
        case 0: steps.push_back(key("3")); break;
        case 1: steps.push_back({{"key", "4"}, {"repeat", d.between(1, 5)}}); break;
        case 2: steps.push_back(key("2")); break;
        default: steps.push_back(slide("5", frameTarget(d, start))); break;
        }
    }
    if (d.chance(70)) steps.push_back(key("9"));
    return steps;
}

json undoRedoUnit(Draw& d) {
    json steps = json::array();
    for (int i = d.between(1, 4); i > 0; --i) steps.push_back(key(d.chance(60) ? "u" : "ctrl+shift+u"));
    return steps;
}

json backgroundUnit(Draw& d) {
    json steps = json::array({key("alt+1")});
    const int command = d.upTo(4);
    // The fit, the zoom and the placing act on a picture only.
    if (command > 0 && d.chance(60)) {
        steps.push_back({{"choose", "key:t"}, {"index", 1}});
        steps.push_back({{"picture", "/media/landscape.png"}});
    }
    switch (command) {
    case 0: {
        const int kind = d.upTo(4);
        steps.push_back({{"choose", "key:t"}, {"index", kind}});
        if (kind == 1) steps.push_back({{"picture", "/media/landscape.png"}});
        if (kind == 2) steps.push_back({{"picture", "/media/spin/spin0001.png"}});
        break;
    }
    case 1: steps.push_back({{"choose", "key:z"}, {"index", d.upTo(4)}}); break;
    case 2:
        // The zoom acts when the picture is zoomed to fit.
        if (d.chance(70)) steps.push_back({{"choose", "key:z"}, {"index", 2}});
        steps.push_back(slide("s", sliderTarget(d)));
        break;
    default: steps = appended(steps, drag(d, "alt+1", "p")); break;
    }
    return steps;
}

json newLayerSteps(Draw& d) {
    // The kinds: clip, still, animation, colour, text, filter.
    const int kind = d.between(1, 6);
    json steps = appended(json::array({key("alt+2"), key("insert")}), choice(kind));
    if (kind == 1) steps.push_back({{"clip", 20481}});
    if (kind == 2) steps.push_back({{"picture", "/media/flower.png"}});
    if (kind == 3) steps.push_back({{"picture", "/media/spin/spin0001.png"}});
    return steps;
}

json layerUnit(Draw& d) {
    switch (d.upTo(8)) {
    case 0:
    case 1: return newLayerSteps(d);
    case 2: return json::array({key("alt+2"), key("backspace")});
    case 3: return json::array({key("alt+2"), key("c")});
    case 4: {
        const int kind = d.upTo(6);
        json steps = json::array({key("alt+2"), {{"choose", "key:t"}, {"index", kind}}});
        if (kind == 1) steps.push_back({{"picture", "/media/star.png"}});
        if (kind == 2) steps.push_back({{"picture", "/media/spin/spin0001.png"}});
        return steps;
    }
    case 5: {
        // The text entry opens on a text layer only; elsewhere the answer is
        // dropped. Most times the layer becomes one first.
        json steps = json::array({key("alt+2")});
        if (d.chance(60)) steps.push_back({{"choose", "key:t"}, {"index", 4}});
        return appended(steps,
                        json::array({key("n"), {{"text", d.chance(20) ? "" : "text " + std::to_string(d.upTo(99))}}}));
    }
    case 6: return json::array({key("alt+2"), key(d.chance(50) ? "m" : "b")});
    default: {
        // The caption's size acts with the caption on (Shift+N's check box).
        json steps = json::array({key("alt+2")});
        if (d.chance(60)) steps.push_back({{"check", "key:0x1006E"}, {"value", 1}});
        steps.push_back(slide("g", sliderTarget(d)));
        return steps;
    }
    }
}

json borderUnit(Draw& d) {
    json steps = json::array({key("alt+3")});
    switch (d.upTo(4)) {
    case 0: steps.push_back({{"check", "key:b"}, {"value", d.upTo(2)}}); break;
    case 1: steps.push_back({{"check", "key:s"}, {"value", d.upTo(2)}}); break;
    case 2: {
        // The border's width acts with the border on, the shadow's with the shadow on.
        const std::string slider = d.oneOf(std::vector<std::string>{"m", "n", "o", "p"});
        if (slider != "p" && d.chance(70))
            steps.push_back({{"check", slider == "m" ? "key:b" : "key:s"}, {"value", 1}});
        steps.push_back(slide(slider, sliderTarget(d)));
        break;
    }
    default:
        steps =
            appended(steps, json::array({key("ctrl+shift+c"), key("alt+right"), key("ctrl+alt+v"), key("confirm")}));
    }
    return steps;
}

json motionUnit(Draw& d, const StartProject& start) {
    json steps = json::array({key("alt+4")});
    switch (d.upTo(11)) {
    case 0: steps.push_back(slide("i", frameTarget(d, start))); break;
    case 1: steps.push_back(slide("o", frameTarget(d, start))); break;
    case 2:
        // The first and last keyframes keep their frames: a middle one moves.
        steps.push_back(key("alt+right"));
        steps.push_back(slide("t", frameTarget(d, start)));
        break;
    case 3:
        if (d.chance(50)) steps.push_back(key("alt+right"));
        steps.push_back(key("insert"));
        break;
    case 4:
        steps.push_back(key(d.chance(50) ? "alt+right" : "shift+end"));
        steps.push_back(key("backspace"));
        break;
    case 5:
        steps.push_back(key("alt+right"));
        steps.push_back(key("d"));
        break;
    case 6: steps = appended(steps, appended(json::array({key("alt+m")}), choice(d.between(1, 5)))); break;
    case 7: steps = appended(steps, drag(d, "alt+4", d.chance(50) ? "p" : "ctrl+shift+p")); break;
    case 8: steps.push_back(key("ctrl+backspace")); break;
    case 9: {
        // An ease popup's entry: the first keyframe has no ease in and the
        // last no ease out, so the ease in is chosen on a later keyframe.
        const bool easeOut = d.chance(50);
        if (!easeOut || d.chance(30)) steps.push_back(key(easeOut || d.chance(50) ? "alt+right" : "shift+end"));
        // The popup offers every ease, in the order of EaseKind.
        steps.push_back({{"choose", easeOut ? "key:v" : "key:w"}, {"index", d.upTo(EASE_KIND_COUNT)}});
        break;
    }
    default:
        // Keyframes copied from another layer, picked on the canvas.
        steps.push_back(key("c"));
        steps.push_back({{"click", {d.between(400, 1500), d.between(150, 900)}}});
        break;
    }
    return steps;
}

json keyframeUnit(Draw& d) {
    json steps = json::array({key("alt+5")});
    switch (d.upTo(8)) {
    case 0: steps.push_back(slide("a", sliderTarget(d))); break;
    case 1: steps.push_back(slide(d.chance(50) ? "d" : "w", sliderTarget(d))); break;
    case 2: steps.push_back(key(d.oneOf(std::vector<std::string>{"o", "f", "k", "v"}))); break;
    case 3: steps = appended(steps, drag(d, "alt+5", d.oneOf(std::vector<std::string>{"p", "s", "r"}))); break;
    case 4:
        steps =
            appended(steps, json::array({key("ctrl+shift+c"), key("alt+right"), key("ctrl+alt+v"), key("confirm")}));
        break;
    case 5:
        // The crop acts on a picture: most times the layer becomes a still first.
        if (d.chance(60))
            steps = json::array(
                {key("alt+2"), {{"choose", "key:t"}, {"index", 1}}, {{"picture", "/media/star.png"}}, key("alt+5")});
        steps = appended(steps, json::array({key("c"), {{"crop", {10, 10, 200, 150}}}}));
        break;
    default: steps.push_back(key(d.chance(50) ? "alt+right" : "shift+left")); break;
    }
    return steps;
}

json trackingUnit(Draw& d, const StartProject& start) {
    // Tracking needs the clip behind the layer: the background becomes it.
    json steps = json::array(
        {key("alt+1"), {{"choose", "key:t"}, {"index", 0}}, {{"clip", 20481}}, key("alt+6"), key("insert")});
    const int from = d.between(0, start.effectFrames - 1);
    const int to = std::min(start.effectFrames - 1, from + d.between(1, 8));
    steps.push_back(slide("e", to));
    steps.push_back(slide("s", from));
    steps.push_back(key("a"));
    steps.push_back("waitTasks");
    if (d.chance(75)) {
        steps.push_back(key("p"));
        steps.push_back({{"answer", 1}});
    } else {
        steps.push_back(key("insert"));  // tracking mode left without a conversion
    }
    return steps;
}

json extrasUnit(Draw& d) {
    json steps = json::array({key("alt+7")});
    const std::string name = "/programs/vornimate4/archives/" + std::string(d.chance(50) ? "comp" : "move") + "/r" +
                             std::to_string(d.upTo(3));
    const int kind = name.find("/comp/") != std::string::npos ? 1 : 2;
    switch (d.upTo(5)) {
    case 0:  // save
        steps = appended(steps, json::array({{{"archivesAnswer", 5}}, key("a")}));
        steps = appended(steps, json::array({key(std::to_string(kind)), {{"fileAnswer", name}}, key("confirm")}));
        break;
    case 1:  // load, then how
        steps = appended(steps, json::array({{{"archivesAnswer", 4}}, key("a")}));
        steps = appended(steps, json::array({key(std::to_string(kind)), {{"fileAnswer", name}}, key("confirm")}));
        steps = appended(steps, choice(d.between(1, kind == 1 ? 3 : 2)));
        break;
    case 2:  // delete
        steps = appended(steps, json::array({{{"archivesAnswer", 6}}, key("a")}));
        steps = appended(steps, json::array({key(std::to_string(kind)), {{"fileAnswer", name}}, key("confirm")}));
        break;
    case 3: steps.push_back(key(d.oneOf(std::vector<std::string>{"r", "n", "c", "b"}))); break;
    default: steps.push_back(key(d.oneOf(std::vector<std::string>{"s", "e", "ctrl+e", "i"}))); break;
    }
    return steps;
}

// A slider held (pressed and moved, not let go), then another gadget or key
// while it is held: the hold must be finished first, on the layer and
// keyframe it was pressed for.
json heldSliderUnit(Draw& d, const StartProject& start) {
    struct Held {
        const char* tab;
        const char* shortcut;
        bool frames;  // a frame slider
    };
    static const std::vector<Held> sliders = {{"alt+4", "i", true},  {"alt+4", "o", true},  {"alt+4", "t", true},
                                              {"alt+5", "a", false}, {"alt+5", "d", false}, {"alt+5", "w", false},
                                              {"alt+3", "m", false}, {"alt+3", "p", false}, {"alt+2", "g", false},
                                              {"alt+1", "s", false}};
    const Held& held = d.oneOf(sliders);
    const std::string shortcut = held.shortcut;
    json steps = json::array({key(held.tab)});
    // Only a timed keyframe between the first and the last has a frame of
    // its own (the one before the last most often is); the border's width
    // acts with the border on, the caption's size with the caption on, the
    // background's zoom on a picture zoomed to fit.
    if (shortcut == "t") steps = appended(steps, json::array({key("shift+end"), key("shift+left")}));
    if (shortcut == "m") steps.push_back({{"check", "key:b"}, {"value", 1}});
    if (shortcut == "g") steps.push_back({{"check", "key:0x1006E"}, {"value", 1}});
    if (shortcut == "s")
        steps = appended(steps, json::array({{{"choose", "key:t"}, {"index", 1}},
                                             {{"picture", "/media/landscape.png"}},
                                             {{"choose", "key:z"}, {"index", 2}}}));
    steps.push_back({{"hold", "key:" + shortcut}, {"to", held.frames ? frameTarget(d, start) : sliderTarget(d)}});
    switch (d.upTo(9)) {
    case 0: steps.push_back(key("alt+" + std::to_string(d.between(1, 7)))); break;
    case 1: steps.push_back(key(d.oneOf(std::vector<std::string>{"1", "2", "3", "4"}))); break;
    case 2:
        steps.push_back(key(d.oneOf(std::vector<std::string>{"alt+home", "shift+left", "alt+right", "shift+end"})));
        break;
    case 3: steps.push_back(key("9")); break;
    case 4: steps.push_back(key(d.oneOf(std::vector<std::string>{"x", "y", "ctrl+v"}))); break;
    case 5: steps.push_back(key(d.chance(60) ? "u" : "ctrl+shift+u")); break;
    case 6: steps.push_back(key("ctrl+s")); break;
    case 7:
        // The held slider pressed again: the first gesture ends before the next.
        steps.push_back(slide(shortcut, held.frames ? frameTarget(d, start) : sliderTarget(d)));
        break;
    default:
        if (std::string(held.tab) != "alt+4") {
            steps.push_back(key("alt+4"));
        } else if (d.chance(50)) {
            steps.push_back(key("c"));
            steps.push_back({{"click", {d.between(400, 1500), d.between(150, 900)}}});
        } else {
            steps = appended(steps, appended(json::array({key("alt+m")}), choice(d.between(4, 5))));
        }
        break;
    }
    return steps;
}

json resetUnit(Draw& d) { return json::array({key("alt+" + std::to_string(d.between(1, 7))), key("ctrl+0")}); }

json randomUnit(Draw& d, const StartProject& start) {
    switch (d.upTo(15)) {
    case 0: return toolBarUnit(d);
    case 1: return timeModeUnit(d, start);
    case 2: return undoRedoUnit(d);
    case 3: return backgroundUnit(d);
    case 4:
    case 5: return layerUnit(d);
    case 6: return borderUnit(d);
    case 7:
    case 8:
    case 9: return motionUnit(d, start);
    case 10: return keyframeUnit(d);
    case 11: return d.chance(40) ? trackingUnit(d, start) : resetUnit(d);
    case 12: return extrasUnit(d);
    case 13: return d.chance(50) ? heldSliderUnit(d, start) : undoRedoUnit(d);
    default: return heldSliderUnit(d, start);
    }
}

}  // namespace

const StartProject& startOfSeed(uint32_t seed) { return startProjects()[seed % startProjects().size()]; }

SessionUnits generateSession(uint32_t seed, const StartProject& start) {
    Draw d{std::mt19937(seed)};
    const int wanted = d.between(5, 40);
    SessionUnits units;
    int steps = 0;
    while (steps < wanted) {
        json unit = randomUnit(d, start);
        if (steps >= 5 && steps + int(unit.size()) > 40) break;
        steps += int(unit.size());
        units.push_back(unit);
    }
    return units;
}

nlohmann::json scriptOf(const StartProject& start, const SessionUnits& units) {
    json script = start.firstSteps;
    for (const json& unit : units)
        for (const json& step : unit) script.push_back(step);
    return script;
}
