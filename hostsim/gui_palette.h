// The colours the stand-in's GUI shares between its panels and the overlays
// drawn over them (status line, preview strip, shortcut list), as ARGB.
#pragma once

#include <cstdint>

constexpr uint32_t GUI_EDGE_COLOUR = 0xFF5C6470;
constexpr uint32_t GUI_TEXT_COLOUR = 0xFFE6E8EB;
