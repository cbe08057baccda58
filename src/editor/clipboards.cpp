/*
 * Holds the one instance of each clipboard for the whole program.
 */
#include "editor/clipboards.h"

KeyframeClipboard keyframeClipboard;
StyleClipboard styleClipboard;
