// Checking the project's references to clips, pictures and animations, and
// replacing the missing ones by fallbacks that render.
#pragma once

#define VOR_HEADER_LEVEL VOR_LEVEL_PLUGIN
#include "level_guard.h"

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
