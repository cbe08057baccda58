// The host's picture requester as the editor's commands use it: one request
// set up, shown, read back and given back.
#pragma once

#define VOR_HEADER_LEVEL VOR_LEVEL_EDITOR
#include "level_guard.h"

#include <cstddef>
#include <cstdint>

#include "host/tx.h"

// The number under which the host keeps this module's picture folders.
constexpr uint32_t PICTURE_REQUESTER_APPLICATION = 0x564F5234;  // "VOR4"

// The kinds of request: stills and textures, or animations.
enum PictureRequestKind : int { PICTURE_REQUEST_STILL = 0, PICTURE_REQUEST_ANIMATION = 2 };

// How one request is set up.
struct PictureRequest {
    int kind = PICTURE_REQUEST_STILL;
    const TexturePrefs* preset = nullptr;  // null: nothing chosen yet
    int types = 0;                         // files offered; 0 leaves the host's choice
    uint32_t options = 0;                  // requester options; 0 adds none
    // When set, a request whose preset or application number the host did
    // not take is given back unshown and counts as refused.
    bool setupMustTake = false;
    // When given, the chosen picture's name: at most nameCharacters and a
    // NUL (empty when the host has none).
    char16_t* name = nullptr;
    size_t nameCharacters = 0;
};

// Shows the requester: true when the user chose a picture, its settings
// then in *chosen (left as it was otherwise); false when cancelled or when
// no request could be made.
bool askForPicture(const PictureRequest& request, TexturePrefs* chosen);
