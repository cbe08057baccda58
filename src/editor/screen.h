// Showing the editor's composed pictures on the host's screen.
#pragma once

// Composes the editor picture of the current state and shows it.
void redrawEditorScreen();
