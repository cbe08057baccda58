// The desktop window of `vorhost edit`: shows the host's screen memory with
// the GUI's panels over it and turns mouse and keyboard into the host's
// messages (through hsTranslateWindowEvent).
#pragma once

#include <string>

// Opens the window and makes it the GUI's input source. `eventsFile`, when
// not empty, names a JSON list of window events that are put into the
// window's own event queue one by one once it shows (for tests, listed in
// README.md); when they run out the window gives no more input. Besides
// input, {"event": "shot", "path": P} saves what the window shows then as
// P, {"event": "wait", "ms": N} lets N milliseconds pass, and
// {"event": "wait", "for": "preview end"} or {"event": "wait", "for":
// "status line", "text": T} waits until the next preview has ended or the
// status line shows T, for at most "ms" (default 120000): past that the
// events stop and guiWindowFailure says why. `shotFile`, when not empty,
// gets what the window shows just before each close event of them. While a
// preview plays, one test event is carried out a field, once the field
// shows. False with a message when no window can be opened.
bool openGuiWindow(const std::string& eventsFile, const std::string& shotFile, std::string* error);
// The preview's player (see hsSetPreviewPlayer): shows the field's picture
// at its time on the preview's clock (start + field x fieldSeconds; a late
// field at once), and answers false when Escape, a click or the window's
// close stops the playing. At the end it says on standard error how many
// fields it showed in how many seconds.
struct HsPreviewFrame;
bool playPreviewField(const HsPreviewFrame& frame);
// The player the window hands to the host: playPreviewField, with the
// pointer's help taken off the status line while the preview plays.
bool playPreviewInWindow(const HsPreviewFrame& frame);
// Saves what the window shows now as a PNG file.
bool saveGuiWindowPicture(const std::string& path);
// Closes the window and stops being the input source.
void closeGuiWindow();
// How the session in the window ended: the window's close, Escape in the
// editor's own window, the editor ending after another press (its own
// close button), or the window's test events running out.
enum class WindowEnding { ByTheEditor, WindowClosed, Escape, EventsRanOut };
WindowEnding guiWindowEnding();
// Empty, or why the window's test events failed the run (a wait whose limit
// ran out).
std::string guiWindowFailure();
