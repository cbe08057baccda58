// Editor start-up and clean-up around the editor loop.
#pragma once

#define VOR_HEADER_LEVEL VOR_LEVEL_PLUGIN
#include "level_guard.h"

#include <cstdint>

#include "host/msgq.h"
#include "host/op.h"

// What editor start-up makes for the session, besides the catalogs of the
// render tables. Reset by assigning a fresh record.
struct EditorStartup {
    // The editor's message queue (100 messages of 44 bytes), none outside a
    // session.
    MsgQ* editorMessageQueue = nullptr;
    // The tab picture box: catalog picture 32 fitted to the font height.
    int16_t tabPictureSize[2] = {0, 0};
};
extern EditorStartup editorStartup;

// The fields under their own names (constants bound to the plain global).
inline constexpr MsgQ*& editorMessageQueue = editorStartup.editorMessageQueue;
inline constexpr int16_t (&tabPictureSize)[2] = editorStartup.tabPictureSize;

// The module's folders below ZOHOME, in the order start-up makes them.
constexpr int MODULE_FOLDER_COUNT = 5;
extern const char* const moduleFolders[MODULE_FOLDER_COUNT];

// 0 when the editor can run, -1 when it cannot.
int startEditorSession(const OperatorCall* call);
// Releases what start-up set up; safe after a partial start-up.
void endEditorSession();
// Makes the module's folders: 0, or -1 with a warning record when one
// cannot be made (one that exists already counts as made).
int makeModuleFolders();
// Sets the size of the canvas overlay drawing from the screen width.
void screenSizeClass();
// Shows a message requester with the catalog's title string 10 and the text
// string `textNumber`.
void showCatalogMessage(int textNumber);
// Saves the project file; when that fails (the last good file stays), says
// so with the catalog text `failedTextNumber` (the closing save's or the
// Save button's). 0, or -1 after the message.
int saveProjectFileOrSaySo(int failedTextNumber);
