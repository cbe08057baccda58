// The kinds of script steps and the tally of the ones dropped: a kind that
// every session making it dropped whole, in enough sessions, is named.
#include "sessions/step_drops.h"

#include <gtest/gtest.h>

namespace {

using nlohmann::json;

TEST(StepKinds, NameWhatAStepDoesToWhichGadgetOnTheTabShownLast) {
    const json script = json::parse(R"([
        {"key": "1"},
        {"press": "key:0x100034"},
        {"index": 2, "choose": "key:v"},
        {"to": 30, "hold": "key:i"},
        {"moves": 2, "virtualMove": [5, 5]},
        {"key": "alt+5"},
        {"slide": "key:a", "to": 50},
        {"answer": 1},
        "close",
        "screenshot shot1"
    ])");
    const std::vector<std::string> expected = {"key 1",
                                               "motion: press key:0x100034",
                                               "motion: choose key:v",
                                               "motion: hold key:i",
                                               "motion: virtualMove",
                                               "keyframe: key alt+5",
                                               "keyframe: slide key:a",
                                               "keyframe: answer",
                                               "keyframe: close",
                                               "keyframe: screenshot"};
    EXPECT_EQ(stepKinds(script), expected);
}

TEST(StepDropsOfSessions, NameAKindEverySessionDroppedWholeOnceEnoughSessionsMadeIt) {
    StepDrops drops;
    // "a": dropped whole in each of three sessions; "b": kept once of two in
    // one of them; "c": dropped whole, but made in two sessions only; "d":
    // dropped whole in three sessions, made in a fourth without a drop.
    drops.add({{"a", {1, 1}}, {"b", {2, 2}}, {"c", {1, 1}}, {"d", {1, 1}}});
    drops.add({{"a", {2, 2}}, {"b", {2, 1}}, {"c", {3, 3}}, {"d", {1, 1}}});
    drops.add({{"a", {1, 1}}, {"b", {1, 1}}, {"d", {2, 2}}, {"e", {0, 0}}});
    EXPECT_EQ(drops.alwaysDropped(), (std::vector<std::string>{"a (in 3 sessions)", "d (in 3 sessions)"}));
    drops.add({{"d", {1, 0}}});
    EXPECT_EQ(drops.alwaysDropped(), (std::vector<std::string>{"a (in 3 sessions)"}));
    // A run of random seeds tells only from more sessions.
    EXPECT_TRUE(drops.alwaysDropped(4).empty());
    drops.add({{"a", {1, 1}}});
    EXPECT_EQ(drops.alwaysDropped(4), (std::vector<std::string>{"a (in 4 sessions)"}));
}

}  // namespace
