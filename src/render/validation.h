// Checking the project's references to clips, pictures and animations, and
// restoring a layer's keyframe invariants after its frames moved.
#pragma once

#define VOR_HEADER_LAYER 2
#include "layer_guard.h"

#include <cstdint>

#include "host/tx.h"
#include "model/project.h"

// Whether the animation's file below the home directory can be read.
bool animationFileExists(const TexturePrefs* animation);
// Replaces every missing reference of the background and the layers by a
// fallback that renders; sets projectModified when it changed anything.
void validateProjectReferences();
// The same for one layer loaded from an archive (a layer that loses its
// source becomes an opaque green colour layer; its keyframes are kept).
void validateLayerReferences(Layer* layer);
// Restores the layer's keyframe rules after its keyframes were moved,
// removed or reordered: pins the first keyframe to startFrame and the last to
// endFrame, removes timed keyframes that share a frame with the next timed
// one (never the first; of the last two, the one before the last), and turns
// a straight stretch that runs into path keyframes into a curve. A removed
// keyframe that was current hands the selection to the first keyframe. True
// when it changed anything.
bool normaliseKeyframes(Layer* layer);
// The same for every layer of the project (the start-ups repair files saved
// before these rules were kept); true when it changed anything.
bool normaliseProjectKeyframes();
