/*
 * Defines the one shared callback table, whose slots start empty.
 */
#include "model/editor_callbacks.h"

EditorCallbacks editorCallbacks;
