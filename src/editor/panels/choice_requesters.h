// Small modal requesters that ask the user to pick one of a few options or
// to tick which parts of a copied style or keyframe to paste (a request
// window with a column of check boxes and OK (and Cancel), read by a
// private message loop until the user answers), yes-or-no questions and
// the host's colour requester.
#pragma once

#define VOR_HEADER_LEVEL VOR_LEVEL_PANELS
#include "level_guard.h"

#include <cstdint>

#include "model/project.h"

// The paste requesters' remembered ticks (1 ticked), replaced only by an OK.
struct RequesterMemory {
    // border, shadow, shape mask, softness
    int32_t pasteStyle[4] = {1, 1, 1, 1};
    // position, crop, size, keep aspect, opacity, rotation
    int32_t pasteKeyframe[6] = {0, 0, 1, 1, 1, 1};
};
// Reset at every editor start-up by assigning a fresh record.
extern RequesterMemory requesterMemory;

// Bits of the paste answers.
enum PasteStyleBits { PASTE_BORDER = 1, PASTE_SHADOW = 2, PASTE_SHAPE_MASK = 4, PASTE_SOFTNESS = 8 };
enum PasteKeyframeBits {
    PASTE_POSITION = 1,
    PASTE_CROP = 2,
    PASTE_SIZE = 4,
    PASTE_KEEP_ASPECT = 8,
    PASTE_OPACITY = 0x10,
    PASTE_ROTATION = 0x20
};

// One of N: the option chosen from 1, 0 when cancelled, closed or the
// requester could not be shown.
int askNewLayerKind();         // a LayerSourceKind
int askSaveArchiveKind();      // 1 composition, 2 movement (needs a current layer)
int askDeleteArchiveKind();    // 1 composition, 2 movement
int askLoadArchiveKind();      // 1 composition, 2 movement
int askCompositionLoadMode();  // 1 replace, 2 append, 3 apply; 2 without a current layer
int askMovementLoadMode();     // 1 new layer, 2 into the current layer; 1 without one
int askPathTransform();        // 1-3 mirrors, 4 and 5 the time reversals
// The changed effect length: a LengthAdaptMode. A close takes the option
// shown as chosen; a requester that cannot be shown scales (3).
int askShorterEffectMode();
int askLongerEffectMode();
// The paste requesters: the bits ticked on OK (0 also for an OK with
// nothing ticked), 0 when cancelled or closed.
int askPasteStyleParts();
int askPasteKeyframeParts(const Layer* layer);

// The question of a close whose save failed: 1 go back to the editor (yes,
// Return or Escape), 2 close without saving (no, or n), 0 no answer (the
// question closed or not shown).
int askAfterAFailedClosingSave();

// A yes-or-no question with a catalog title and text; true only for yes.
bool askCatalogQuestion(int titleNumber, int textNumber);

// The host's colour requester, in the mode for a flat colour (the
// background's or a colour layer's) or for border, shadow and tint colours,
// shown with *colour: true with the chosen colour in *colour when the user
// accepted one.
enum ColourRequestMode : uint32_t { COLOUR_FOR_AREA = 2, COLOUR_FOR_STYLE = 3 };
bool askColour(ColourRequestMode mode, uint32_t* colour);
