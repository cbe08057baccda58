/*
 * Defines the single instance of each clipboard, both starting with valid at 0.
 */
#include "editor/session/clipboards.h"

KeyframeClipboard keyframeClipboard;
StyleClipboard styleClipboard;
