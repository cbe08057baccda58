/*
 * Runs one picture request from allocation to release: presets and options are applied before it
 * is shown, the choice and name are read while the request still exists, and one free covers the
 * refused, cancelled and accepted outcomes.
 */
#include "editor/picture_requester.h"

bool askForPicture(const PictureRequest& setup, TexturePrefs* chosen) {
    TxRequest* request = txAllocRequest(setup.kind);
    if (!request) return false;
    TexturePrefs shown = {};
    if (setup.preset) shown = *setup.preset;
    bool setUp = txSetPrefs(request, &shown) == 0 || !setup.setupMustTake;
    if (setUp) {
        if (setup.types != 0) txSetTypes(request, setup.types);
        if (setup.options != 0) txAddOptions(request, setup.options);
        setUp = txSetAppProdNum(request, PICTURE_REQUESTER_APPLICATION, 0) == 0 || !setup.setupMustTake;
    }
    TexturePrefs choice = {};
    const bool accepted = setUp && txRequest(request, 0) == 0 && txGetStatus(request) == 1 &&
                          txGetPrefs(request, &choice, TEXTURE_PREFS_SIZE) == 0;
    if (accepted && setup.name) {
        const int length = int(setup.nameCharacters);
        setup.name[0] = 0;
        if (txGetImageName(request, setup.name, length) != 0) setup.name[0] = 0;
        // The buffer needs nameCharacters + 1 elements: with 31 characters, this writes name[31].
        setup.name[setup.nameCharacters] = 0;
    }
    txFreeRequest(request);
    if (accepted) *chosen = choice;
    return accepted;
}
