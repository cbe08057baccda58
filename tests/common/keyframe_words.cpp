/*
 * Turns a line of keyframe words into a JSON array in the same order. In "T5 P T40s T69" the third
 * word gives frame 40 with segmentShape 2, while P gets a kind and no frame.
 */
#include "common/keyframe_words.h"
#include <sstream>

nlohmann::json keyframesFromWords(const std::string& words, const std::function<std::pair<int, int>(int)>& place) {
    nlohmann::json keyframes = nlohmann::json::array();
    std::istringstream in(words);
    std::string word;
    while (in >> word) {
        // The array's size before the push is the index, so counting starts at 0.
        const auto [x, y] = place(int(keyframes.size()));
        nlohmann::json k = {{"x", x}, {"y", y}, {"width", 160}, {"height", 120}};
        if (word[0] == 'P') {
            k["kind"] = 2;
        } else {
            if (word.back() == 's') {
                k["segmentShape"] = 2;
                word.pop_back();
            }
            k["frame"] = std::stoi(word.substr(1));
        }
        keyframes.push_back(k);
    }
    return keyframes;
}
