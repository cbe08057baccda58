/*
 * Holds the one callback table, its slots null at first.
 */
#include "vornimate4/editor_callbacks.h"

EditorCallbacks editorCallbacks;
