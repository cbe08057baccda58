/*
 * Checks one layer against the layer rules and turns the result into words or a decision.
 * brokenLayerRule finds the first broken rule without changing the layer; layerDamage and
 * layerRuleBreak both call it and differ only in which rules they let pass. The split between
 * refused and repairable layers rests on the order of the LayerRule values, so the enum and the
 * checks have to change together.
 */
#include "model/layer_rules.h"

#include "host/lst.h"

namespace {

const Keyframe* firstOf(const Layer* layer) { return static_cast<const Keyframe*>(lstGetFirst(&layer->keyframes)); }
const Keyframe* after(const Keyframe* k) { return static_cast<const Keyframe*>(lstGetNext(k)); }

bool timedOn(const Keyframe* k, int32_t frame) { return k->kind == KEYFRAME_TIMED && k->frame == frame; }

// The first rule among those about the timed frames that the layer breaks.
LayerRule brokenTimedFrameRule(const Layer* layer, uint32_t effectLength) {
    // previousFrame means nothing until a timed keyframe has been seen, hence the separate flag: a
    // first timed keyframe on frame 0 must not count as a repeat.
    bool anyTimed = false;
    int32_t previousFrame = 0;
    for (const Keyframe* k = firstOf(layer); k; k = after(k)) {
        // Path keyframes have no part in the frame order, so they neither fail these rules nor
        // reset the comparison.
        if (k->kind != KEYFRAME_TIMED) continue;
        if (k->frame < 0 || uint32_t(k->frame) >= effectLength) return RULE_TIMED_INSIDE_EFFECT;
        // Equal frames break the rule too: timed frames 10, 25, 25 fail at the third keyframe.
        if (anyTimed && k->frame <= previousFrame) return RULE_TIMED_RISING;
        anyTimed = true;
        previousFrame = k->frame;
    }
    return LAYER_RULES_KEPT;
}

bool straightRunsIntoPath(const Layer* layer) {
    for (const Keyframe* k = firstOf(layer); k; k = after(k)) {
        const Keyframe* next = after(k);
        // A straight timed keyframe at the end of the list has no stretch after it and passes.
        if (k->kind == KEYFRAME_TIMED && k->segmentShape == SEGMENT_STRAIGHT && next && next->kind != KEYFRAME_TIMED)
            return true;
    }
    return false;
}

}  // namespace

// The rules a start-up does not repair are checked before those it does. In another order, a layer
// breaking both sorts could report a repairable rule, and layerDamage would let it through.
LayerRule brokenLayerRule(const Layer* layer, uint32_t effectLength) {
    const Keyframe* first = firstOf(layer);
    if (!first) return RULE_HAS_KEYFRAME;
    if (layer->startFrame < 0) return RULE_START_NOT_NEGATIVE;
    if (layer->startFrame >= layer->endFrame) return RULE_RANGE_NOT_EMPTY;
    // The two checks above leave endFrame above zero, so the cast cannot wrap. In an effect of 100
    // frames the last legal end frame is 99.
    if (uint32_t(layer->endFrame) >= effectLength) return RULE_ENDS_INSIDE_EFFECT;
    const LayerRule timed = brokenTimedFrameRule(layer, effectLength);
    if (timed != LAYER_RULES_KEPT) return timed;
    if (!timedOn(first, layer->startFrame)) return RULE_FIRST_TIMED_ON_START;
    const Keyframe* last = static_cast<const Keyframe*>(lstGetLast(&layer->keyframes));
    // A single keyframe is both first and last and needs to lie only on the start frame.
    if (last != first && !timedOn(last, layer->endFrame)) return RULE_LAST_TIMED_ON_END;
    if (straightRunsIntoPath(layer)) return RULE_NO_STRAIGHT_INTO_PATH;
    return LAYER_RULES_KEPT;
}

const char* layerRuleText(LayerRule rule) {
    switch (rule) {
    case RULE_HAS_KEYFRAME: return "the layer has no keyframe";
    case RULE_START_NOT_NEGATIVE: return "the layer's start frame is negative";
    case RULE_RANGE_NOT_EMPTY: return "the layer's start frame is not before its end frame";
    case RULE_ENDS_INSIDE_EFFECT: return "the layer ends after the effect";
    case RULE_TIMED_INSIDE_EFFECT: return "a timed keyframe lies outside the effect";
    case RULE_TIMED_RISING: return "the timed keyframes are not in frame order";
    case RULE_FIRST_TIMED_ON_START: return "the first keyframe is not a timed keyframe on the layer's start frame";
    case RULE_LAST_TIMED_ON_END: return "the last keyframe is not a timed keyframe on the layer's end frame";
    case RULE_NO_STRAIGHT_INTO_PATH: return "a straight stretch runs into a path keyframe";
    case LAYER_RULES_KEPT: break;
    }
    // Reached for LAYER_RULES_KEPT and for a value outside the enum.
    return "the layer keeps every rule";
}

// Also true for LAYER_RULES_KEPT, the highest value; layerDamage relies on this to return null for
// a layer that breaks nothing.
bool startUpRepairs(LayerRule rule) { return rule >= RULE_FIRST_TIMED_ON_START; }

const char* layerDamage(const Layer* layer, uint32_t storedLength) {
    const LayerRule rule = brokenLayerRule(layer, storedLength);
    return startUpRepairs(rule) ? nullptr : layerRuleText(rule);
}

const char* layerRuleBreak(const Layer* layer, uint32_t effectLength) {
    const LayerRule rule = brokenLayerRule(layer, effectLength);
    return rule == LAYER_RULES_KEPT ? nullptr : layerRuleText(rule);
}
