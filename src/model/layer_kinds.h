// What the editor and the renderer need to know of each layer kind, one row
// per kind, so that the kinds' differences are read here rather than from
// comparisons spread over the panels and commands. A new kind adds its row.
#pragma once

#define VOR_HEADER_LEVEL VOR_LEVEL_MODEL
#include "level_guard.h"

#include <cstdint>

#include "model/catalog_numbers.h"
#include "model/project.h"

struct LayerKindFacts {
    LayerSourceKind kind;
    int32_t sourceHelp;     // help of the source button; 0 when the kind has no source to choose
    bool hasSourcePicture;  // a clip or picture to cut: crop and source size apply
    bool hasOwnAspect;      // keep-aspect applies; the others are made at the drawn size
    bool isFilter;          // changes the picture below: no opacity, no screen blend
};

constexpr LayerKindFacts LAYER_KIND_FACTS[LAYER_SOURCE_KIND_COUNT] = {
    {SOURCE_CLIP, HELP_LAYER_CLIP, true, true, false},
    {SOURCE_STILL, HELP_LAYER_STILL, true, true, false},
    {SOURCE_ANIMATION, HELP_LAYER_ANIMATION, true, true, false},
    {SOURCE_COLOUR, HELP_LAYER_COLOUR, false, false, false},
    {SOURCE_TEXT, 0, false, true, false},
    {SOURCE_FILTER, HELP_LAYER_FILTER, false, false, true},
};

// A value no kind has, as a file may give: it keeps the crop and aspect
// gadgets of a picture kind (its picture then fails to load) and no help.
constexpr LayerKindFacts OTHER_LAYER_KIND_FACTS = {LayerSourceKind(0), 0, true, true, false};

constexpr bool layerKindRowsInOrder() {
    for (int i = 0; i < LAYER_SOURCE_KIND_COUNT; ++i)
        if (LAYER_KIND_FACTS[i].kind != i + 1) return false;
    return true;
}
static_assert(layerKindRowsInOrder(), "one row per layer kind, in the order of their values");

constexpr const LayerKindFacts& layerKindFacts(int32_t kind) {
    return isLayerSourceKind(kind) ? LAYER_KIND_FACTS[kind - 1] : OTHER_LAYER_KIND_FACTS;
}
