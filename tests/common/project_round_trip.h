// Comparing projects field by field, and the round trip every project the
// plug-in saves must survive: written, read back, equal, never damaged.
#pragma once

#include <string>

#include "model/project.h"

// Every stored field of two keyframes, and of two layers with their
// keyframes and tracking results; `b` is the one read back (no motion path,
// no selection).
void expectKeyframesEqual(const Keyframe& a, const Keyframe& b);
void expectLayersEqual(const Layer& a, const Layer& b);

// Moves every layer of one list to the end of another.
void moveLayers(ListHead* from, ListHead* to);
// Frees the layers of a list that is not the project's.
void freeLayers(ListHead* list);

// Writes the live project to `path` (a file below the test's home), reads it
// back and expects the file read whole (not damaged, no error record) with
// every stored header field, layer, keyframe and tracking result equal to
// what was written, and the stored length the effect length. A header no
// start-up made (version 0) is given the default header first. Afterwards
// the live project is the one read back.
void expectProjectReadsBackAsSaved(const std::string& path);
