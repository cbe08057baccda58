// A stand-in editor module for the tests of vorhost's window: action 4 opens
// the editor's kind of request window with one button, prints every message
// it receives on standard output, and ends on the first close. Keys ask the
// host's ready-made requesters and print what they answered: c colour,
// s a shadow colour (black, 43 % opaque),
// t text entry (8 characters), g a long one (200), e the extended text entry, l clip, p picture, a archives, f and w
// the file requester (load and save), o font, y title style, r crop (a 40 x 30 picture), v the host's preview (which
// plays this module: each field a picture 128 x 48 as shown, green with a grey strip of the field's own shade and
// a shaded strip at the left), x the same preview on the key's release, k saves a project file, q asks a question with
// keys of its own, d holds a drag (the virtual pointer on) until a click. A second button, Play, plays the preview as v
// does.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "host/main.h"
#include "host/msgq.h"
#include "host/op.h"
#include "host/res.h"
#include "host/sup.h"
#include "host/tx.h"
#include "host/vreq.h"
#include "host/vt.h"

namespace {

std::string utf8(const char16_t* text) {
    std::string out;
    for (size_t i = 0; text[i]; ++i) {
        uint32_t c = text[i];
        if (c >= 0xD800 && c < 0xDC00 && text[i + 1]) c = 0x10000 + ((c - 0xD800) << 10) + (text[++i] - 0xDC00);
        if (c < 0x80) out += char(c);
        else if (c < 0x800) out += char(0xC0 | c >> 6), out += char(0x80 | (c & 63));
        else if (c < 0x10000)
            out += char(0xE0 | c >> 12), out += char(0x80 | (c >> 6 & 63)), out += char(0x80 | (c & 63));
        else
            out += char(0xF0 | c >> 18), out += char(0x80 | (c >> 12 & 63)), out += char(0x80 | (c >> 6 & 63)),
                out += char(0x80 | (c & 63));
    }
    return out;
}

// Asks the requester a key names and prints its answer; false for other keys.
bool askRequester(uint16_t key) {
    switch (key) {
    case 'c': {
        PaletteRequestRecord r = {};
        r.mode = 3;
        r.colour = 0x515AF0FF;  // red
        int result = vreqPaletteRequest(&r);
        std::printf("colour: %d accepted %u word 0x%08X\n", result, r.accepted, r.colour);
        return true;
    }
    case 's': {
        PaletteRequestRecord r = {};
        r.mode = 3;
        r.colour = 0x1080806E;  // black, alpha 110
        int result = vreqPaletteRequest(&r);
        std::printf("colour: %d accepted %u word 0x%08X\n", result, r.accepted, r.colour);
        return true;
    }
    case 't': {
        char16_t buffer[9] = u"abc";
        KeyRequestRecord r = {};
        r.mode = 16;
        r.buffer = buffer;
        r.length = 8;
        int result = vreqKeyRequest(&r);
        std::printf("text: %d accepted %u \"%s\"\n", result, r.accepted, utf8(buffer).c_str());
        return true;
    }
    case 'g': {
        char16_t buffer[201] = u"";
        KeyRequestRecord r = {};
        r.mode = 16;
        r.buffer = buffer;
        r.length = 200;
        int result = vreqKeyRequest(&r);
        std::printf("text: %d accepted %u \"%s\"\n", result, r.accepted, utf8(buffer).c_str());
        return true;
    }
    case 'e': {
        auto ext = reinterpret_cast<VreqKeyRequestExtFunction>(kdsSymFind(nullptr, "vreqKeyRequestExt"));
        char16_t buffer[9] = u"abc";
        KeyRequestExtRecord r = {};
        r.mode = 16;
        r.buffer = buffer;
        r.length = 8;
        r.fontName = u"DejaVu Serif";
        int result = ext ? ext(&r) : -2;
        std::printf("text: %d accepted %u \"%s\"\n", result, r.accepted, utf8(buffer).c_str());
        return true;
    }
    case 'l': std::printf("clip: %u\n", mainSelectSceneRequesterExt(2, 1)); return true;
    case 'p': {
        TxRequest* request = txAllocRequest(0);
        TexturePrefs prefs = {};
        txSetPrefs(request, &prefs);
        int result = txRequest(request, 0);
        int status = txGetStatus(request);
        char16_t name[64] = {};
        if (status == 1 &&
            (txGetPrefs(request, &prefs, int(sizeof prefs)) != 0 || txGetImageName(request, name, 63) != 0))
            status = -1;
        std::printf("picture: %d status %d path %s name %s\n", result, status,
                    reinterpret_cast<const char*>(prefs.bytes + TEXTURE_PREFS_PATH), utf8(name).c_str());
        txFreeRequest(request);
        return true;
    }
    case 'a': {
        ArchivesRequestRecord r = {};
        int result = vreqArchivesRequest(&r);
        std::printf("archives: %d choice %u\n", result, r.choice);
        return true;
    }
    case 'o': {
        char16_t name[33] = {};
        FontRequestRecord r = {};
        r.hostSetting = 150;
        r.currentFont = u"DejaVu Sans";
        r.name = name;
        r.nameLength = 32;
        int result = vreqFontRequestExt(&r, 1);
        std::printf("font: %d accepted %u \"%s\"\n", result, r.accepted, utf8(name).c_str());
        return true;
    }
    case 'y': {
        TitleStyle style = {};  // no "SAH1": the library's defaults first
        VtStyleRequest r = {};
        r.size = sizeof r;
        r.text = u"Hello";
        r.fontName = u"DejaVu Sans";
        r.mode = 1;
        r.style = &style;
        r.hostSetting28 = 1;
        int result = vtStyleRequest(&r);
        auto at = [&](int offset) {
            return unsigned(style.bytes[offset] | style.bytes[offset + 1] << 8 | style.bytes[offset + 2] << 16 |
                            unsigned(style.bytes[offset + 3]) << 24);
        };
        std::printf("style: %d cancelled %u height %u face 0x%08X outline %u 0x%08X\n", result,
                    r.outFlags & VT_STYLE_CANCELLED, at(TITLE_STYLE_HEIGHT), at(TITLE_STYLE_FACE_COLOUR),
                    at(TITLE_STYLE_OUTLINE_WIDTH), at(TITLE_STYLE_OUTLINE_COLOUR));
        return true;
    }
    case 'r': {
        // A 40 x 30 picture of pixels twice as wide as high: green, its right half blue.
        OpImage* picture = opAllocImage(40, 30, OP_KIND_COLOUR, 0);
        if (!picture) return true;
        for (int y = 0; y < picture->height; ++y) {
            uint32_t* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(picture->data) + y * picture->rowStep);
            for (int x = 0; x < picture->width; ++x) row[x] = x < 20 ? 0x913622FF : 0x29F06EFF;
        }
        ImageRequestRecord r = {};
        r.x = 4, r.y = 3, r.width = 20, r.height = 15;
        r.picture = picture;
        r.pictureAspect = 2000;
        r.displayAspect = 1000;
        int result = vreqImageRequest(&r);
        std::printf("crop: %d accepted %d x %u y %u w %u h %u\n", result, r.accepted, r.x, r.y, r.width, r.height);
        opFreeImage(picture);
        return true;
    }
    case 'k': {
        std::string path = std::string(getenv("ZOHOME")) + "/programs/vornimate4/prefs/00000001_gl.vo4";
        FILE* file = std::fopen(path.c_str(), "wb");
        if (file) std::fputs("saved", file), std::fclose(file);
        std::printf("saved: %d\n", file ? 1 : 0);
        return true;
    }
    case 'v': std::printf("preview: %d\n", opPreview(0)); return true;
    case 'q': {
        // A question whose buttons have keys of their own, as the editor's
        // "before or after" question has.
        TextRequestRecord r = {};
        r.title = u"Question";
        r.text = u"Before or after?";
        r.firstButton = u"Before";
        r.thirdButton = u"After";
        r.flags = 0x807;
        r.keys[0] = GUI_KEY_LEFT;
        r.keys[1] = GUI_KEY_ESCAPE;
        r.keys[2] = GUI_KEY_RIGHT;
        int result = vreqTextRequest(&r);
        std::printf("question: %d answer %d\n", result, r.answer);
        return true;
    }
    case 'f':
    case 'w': {
        std::string folder = std::string(getenv("ZOHOME")) + "/programs/vornimate4/archives/comp/";
        char name[256] = {};
        char16_t second[41] = {};
        FileRequestRecord r = {};
        r.title = u"Archive";
        r.folder = folder.c_str();
        r.mode = key == 'f' ? FILE_REQUEST_LOAD : FILE_REQUEST_SAVE;
        r.name = name;
        r.nameSize = sizeof name;
        r.secondBuffer = second;
        r.secondSize = 40;
        int result = vreqFileRequest(&r);
        std::string chosen = name;
        if (chosen.rfind(getenv("ZOHOME"), 0) == 0)
            chosen = "HOME" + chosen.substr(std::string(getenv("ZOHOME")).size());
        std::printf("file: %d cancelled %u name %s\n", result, r.cancelled, chosen.c_str());
        return true;
    }
    default: return false;
    }
}

// The preview's calls: start, a 64 x 48 picture of pixels twice as wide as
// high for every field, end. The picture is green but for two strips at its
// left: columns 0 to 7 grey of luma 16 + 4 x the field (which field it is),
// columns 8 to 15 a luma ramp across and down (something to scale).
int32_t playAction(OperatorCall* call) {
    if (call->action == OP_ACTION_INIT || call->action == OP_ACTION_EXIT) {
        std::printf("action %u\n", call->action);
        return 0;
    }
    OpImage* picture = opAllocImage(64, 48, OP_KIND_COLOUR, 0);
    if (!picture) return -1;
    picture->aspect = 2000;
    const uint32_t grey = 0x008080FF, fieldLuma = 16 + 4 * (call->fieldNumber % 55);
    for (int y = 0; y < picture->height; ++y) {
        uint32_t* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(picture->data) + y * picture->rowStep);
        for (int x = 0; x < picture->width; ++x) {
            const uint32_t rampLuma = 16 + uint32_t((x - 8) * 25 + y * 4) % 220;
            row[x] = x < 8 ? fieldLuma << 24 | grey : x < 16 ? rampLuma << 24 | grey : 0x913622FF;
        }
    }
    opPutField(picture);
    return 0;
}

int32_t action(OperatorCall* call) {
    if (call && call->action != OP_ACTION_EDIT) return playAction(call);
    if (!call) return -1;
    MsgQ* queue = msgQCreate(100, 44, 0);
    RequestRecord window = {};
    window.width = uint16_t(vgGetScreenWidth());
    window.height = uint16_t(vgGetScreenHeight());
    window.flags = REQUEST_PLAIN;
    window.queue = queue;
    if (!queue || vreqCreateRequest(&window) != 0) return -1;
    GuiPanel* panel = vgCreatePanel(window.panel, 100, 100, 300, 60, 0x100, 0x800, 0);
    uint32_t button = vgAddTextButton(panel, 10, 10, 120, 30, u"Press me", 0, nullptr);
    // Its help text is the catalog's string 23 ("Layers"), its shortcut b.
    ResStrings* strings = resLoadStrings("vornimate4");
    vgChangeElement(panel, button, GUI_ATTR_HELP_CATALOG, uintptr_t(strings), 0);
    vgChangeElement(panel, button, GUI_ATTR_HELP_NUMBER, 23, 0);
    vgChangeElement(panel, button, GUI_ATTR_KEY, 'b', 0);
    // A button that plays the preview as v does, with the catalog's help 65.
    uint32_t previewButton = vgAddTextButton(panel, 140, 10, 120, 30, u"Play", 0, nullptr);
    vgChangeElement(panel, previewButton, GUI_ATTR_HELP_CATALOG, uintptr_t(strings), 0);
    vgChangeElement(panel, previewButton, GUI_ATTR_HELP_NUMBER, 65, 0);
    bool dragging = false;
    for (;;) {
        GuiMessage m = {};
        if (vgMsgQReceive(&m, -1) != 44) continue;
        if (m.type == GUI_MSG_GADGET && uint32_t(m.gadget.element) == button) {
            std::printf("received the button\n");
            vgChangeElement(panel, button, GUI_ATTR_TEXT, uintptr_t(u"Pressed"), 1);
        } else if (m.type == GUI_MSG_GADGET && uint32_t(m.gadget.element) == previewButton) {
            askRequester('v');
        } else if (m.type == GUI_MSG_BUTTON) {
            std::printf("received a click at %d, %d\n", m.button.x, m.button.y);
            if (dragging) vgVirtualPointerOff(0), dragging = false;
        } else if (m.type == GUI_MSG_KEY && m.key.code == 'x' && (m.key.qualifier & GUI_KEY_RELEASED)) {
            // On the release the key's events are all taken: the window's
            // next test event comes during the preview's first field.
            std::printf("preview: %d\n", opPreview(0));
        } else if (m.type == GUI_MSG_KEY && m.key.code == 'd' && !(m.key.qualifier & GUI_KEY_RELEASED)) {
            // A drag as the editor holds one: the virtual pointer on until a click drops it.
            vgVirtualPointerOn(0);
            dragging = true;
            std::printf("dragging\n");
        } else if (m.type == GUI_MSG_KEY && !(m.key.qualifier & GUI_KEY_RELEASED) && askRequester(m.key.code)) {
        } else if (m.type == GUI_MSG_CLOSE || m.type == GUI_MSG_CLOSE_OTHER) {
            std::printf("received a close\n");
            break;
        }
        std::fflush(stdout);
    }
    std::fflush(stdout);
    vreqDeleteRequest(&window);
    msgQDelete(queue);
    resFreeStrings(strings);
    return 0;
}

const OperatorTag tags[] = {{0x4F504503, uintptr_t(&action)}, {0, 0}};

}  // namespace

extern "C" __attribute__((visibility("default"))) const OperatorTag* GetOperatorInfo() { return tags; }
