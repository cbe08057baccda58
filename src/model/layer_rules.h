// The rules every layer of a project keeps, stated once for every road into
// a project: the project file's reader and the save's read-back, the
// start-ups' repair, length adaptation, both archive loaders and
// vorproject. Everything after a load (paths, interpolation, the editor's
// commands) relies on them.
#pragma once

#define VOR_HEADER_LEVEL VOR_LEVEL_MODEL
#include "level_guard.h"

#include <cstdint>

#include "model/project.h"

// The rules, in the order they are checked. The reader refuses a layer that
// breaks one of the first six (the file is set aside as damaged): nothing
// tells what such a layer was meant to be. A layer that breaks only the
// later ones is read, and the start-ups repair it (normaliseKeyframes).
enum LayerRule : int {
    RULE_HAS_KEYFRAME,           // at least one keyframe
    RULE_START_NOT_NEGATIVE,     // 0 <= startFrame
    RULE_RANGE_NOT_EMPTY,        // startFrame < endFrame
    RULE_ENDS_INSIDE_EFFECT,     // endFrame < the effect's length
    RULE_TIMED_INSIDE_EFFECT,    // every timed frame inside the effect
    RULE_TIMED_RISING,           // timed frames strictly rising
    RULE_FIRST_TIMED_ON_START,   // the first keyframe timed, on startFrame
    RULE_LAST_TIMED_ON_END,      // with two or more, the last timed, on endFrame
    RULE_NO_STRAIGHT_INTO_PATH,  // a straight stretch ends on a timed keyframe
    LAYER_RULES_KEPT,            // no rule broken
};

// The first rule the layer breaks in an effect of `effectLength` frames, or
// LAYER_RULES_KEPT. With the first and last keyframes timed on the range's
// ends and timed frames rising, every timed frame lies inside the range.
LayerRule brokenLayerRule(const Layer* layer, uint32_t effectLength);
// The rule in words, for logs and the tools' messages.
const char* layerRuleText(LayerRule rule);
// Whether a start-up repairs a layer whose first broken rule is `rule`.
bool startUpRepairs(LayerRule rule);

// The reader's check: why the layer cannot be read, or null when it keeps
// every rule or breaks only those a start-up repairs.
const char* layerDamage(const Layer* layer, uint32_t storedLength);
// Why a layer breaks any rule (what no save writes), or null.
const char* layerRuleBreak(const Layer* layer, uint32_t effectLength);
