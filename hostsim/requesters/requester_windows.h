// The ready-made requesters' panels in the desktop window. Each is asked
// when no queued answer and no script step answered: false when no person
// is there (no desktop window), else true with the answer the person gave,
// the same answer a script step gives for the same choice (a cancel
// included).
#pragma once

#include "hostsim/control.h"

bool askColourInWindow(const HsColourQuestion& question, HsColourAnswer* answer);
// The colour panel itself: `rgba` in and out (R<<24 | G<<16 | B<<8 | A);
// false when cancelled.
bool pickColourInWindow(const std::string& title, uint32_t* rgba);
bool askTextInWindow(const HsKeyQuestion& question, HsKeyAnswer* answer);
bool askClipInWindow(const HsClipQuestion& question, HsClipAnswer* answer);
bool askPictureInWindow(const HsPictureQuestion& question, HsPictureAnswer* answer);
bool askFileInWindow(const HsFileQuestion& question, HsFileAnswer* answer);
bool askArchivesInWindow(const HsArchivesQuestion& question, HsArchivesAnswer* answer);
bool askFontInWindow(const HsFontQuestion& question, HsFontAnswer* answer);
bool askStyleInWindow(const HsStyleQuestion& question, HsStyleAnswer* answer);
// The crop panel shows the request's picture; false also without one.
bool askCropInWindow(const HsCropQuestion& question, const OpImage* picture, HsCropAnswer* answer);
