// Pictures of a layer's text.
#pragma once

#include <cstdint>

#include "vornimate4/project.h"

// The percent at which the text of a text layer fits its output width.
uint32_t computeTextFitPercent(const Layer* layer);
