// Scripts of user input: a JSON array of steps (or an object whose "steps"
// is one), each read into an HsInputStep and queued for the GUI. Every step
// form, the answers of the requesters and the key names are listed in
// docs/scripts.md; a new form is a row of `stepRows` or `requesterRows` below
// (docs/layout.md, "Where a change goes", names the other places it touches).
#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "hostsim/control.h"
#include "hostsim/gui_model.h"
#include "hostsim/home_files.h"
#include "hostsim/json_depth.h"

namespace {

using nlohmann::json;

// Modifiers are peeled off the front one by one, then what is left is read as one character, F1 to
// F12, a listed name or a number, in that order. "shift+ctrl+left" ends as the code of "left" with
// both modifier bits set. Names match in lower case only, and `*key` is written only on success.
bool keyFromName(std::string text, uint32_t* key) {
    uint32_t modifiers = 0;
    for (;;) {
        size_t plus = text.find('+');
        // A plus sign in first or last place does not separate anything, so the plus key itself
        // can be named: "+" stays one character, and "shift++" gives shift with "+" left over.
        // "shift+" keeps its sign and is refused below, as no form fits it.
        if (plus == std::string::npos || plus == 0 || plus + 1 >= text.size()) break;
        std::string m = text.substr(0, plus);
        if (m == "shift") modifiers |= GUI_MOD_SHIFT;
        else if (m == "ctrl") modifiers |= GUI_MOD_CTRL;
        else if (m == "alt") modifiers |= GUI_MOD_ALT;
        else return false;
        text = text.substr(plus + 1);
    }
    static const std::pair<const char*, uint32_t> names[] = {{"left", GUI_KEY_LEFT},
                                                             {"right", GUI_KEY_RIGHT},
                                                             {"up", GUI_KEY_UP},
                                                             {"down", GUI_KEY_DOWN},
                                                             {"confirm", GUI_KEY_CONFIRM},
                                                             {"return", GUI_KEY_CONFIRM},
                                                             {"space", 32},
                                                             {"escape", GUI_KEY_ESCAPE},
                                                             {"home", GUI_KEY_HOME},
                                                             {"end", GUI_KEY_END},
                                                             {"tab", GUI_KEY_TAB},
                                                             {"backspace", GUI_KEY_BACKSPACE},
                                                             {"delete", GUI_KEY_DELETE},
                                                             {"insert", GUI_KEY_INSERT},
                                                             {"pageup", GUI_KEY_PAGE_UP},
                                                             {"pagedown", GUI_KEY_PAGE_DOWN}};
    uint32_t code = 0;
    // This comes before the number form, so "5" is the character with code 53 and not the code 5;
    // "0x5" gives that one. Letters keep their case here.
    if (text.size() == 1) {
        code = uint8_t(text[0]);
    } else if (text.size() >= 2 && text.size() <= 3 && text[0] == 'f' && std::isdigit(uint8_t(text[1]))) {
        // "f1" gives GUI_KEY_F1 and "f12" gives GUI_KEY_F1 + 11, which needs the twelve codes to
        // follow each other. "f0" and "f13" are refused here and never tried as numbers.
        int n = std::atoi(text.c_str() + 1);
        if (n < 1 || n > 12) return false;
        code = GUI_KEY_F1 + uint32_t(n - 1);
    } else {
        bool found = false;
        for (const auto& n : names)
            if (text == n.first) code = n.second, found = true;
        if (!found) {
            char* end = nullptr;
            // Base 0 takes decimal, 0x and octal forms: "0x41" is 65 and "010" is 8. `*end` must
            // be the closing zero byte, so a misspelt name such as "lefft" fails instead of being
            // read in part.
            unsigned long v = std::strtoul(text.c_str(), &end, 0);
            if (text.empty() || !end || *end || v > 0xFFFF) return false;
            code = uint32_t(v);
        }
    }
    *key = code | modifiers;
    return true;
}

// The name becomes part of a path when runStepsLocked writes the screenshot. Without slashes it
// cannot lead to another folder, and the ban on a leading dot rules out "." and "..".
bool safeName(const std::string& name) {
    if (name.empty() || name.size() > 100) return false;
    for (char c : name)
        if (!std::isalnum(uint8_t(c)) && c != '-' && c != '_' && c != '.') return false;
    return name[0] != '.';
}

// A gadget address "key:N" or "help:N" whose number is negative or does not
// fit 32 bits (a key code with its modifier bits, a help string number): it
// would be cut to another gadget's.
bool addressNumberOutOfRange(const std::string& address) {
    std::string number;
    if (address.rfind("key:", 0) == 0 && address.size() > 5) number = address.substr(4);
    else if (address.rfind("help:", 0) == 0) number = address.substr(5);
    if (number.empty()) return false;
    // strtoull sets errno on overflow but does not clear it on success, so an ERANGE left by an
    // earlier call would make a good number look too large.
    errno = 0;
    char* end = nullptr;
    const unsigned long long value = std::strtoull(number.c_str(), &end, 0);
    // Text that is not a number from end to end, such as "key:left", is not this check's business
    // and passes as not out of range.
    const bool whole = end && *end == 0;
    // The sign is tested on its own because strtoull accepts a minus and wraps the value round.
    // For size, "key:4294967296" is one above the limit and would be cut to 0.
    return whole && (errno == ERANGE || value > UINT32_MAX || number[0] == '-');
}

// Only JSON integers pass: 1.0 counts as a float and true as a boolean, so both are refused. On
// failure `*out` keeps its value, so a default set by the caller stays.
bool readInt(const json& value, int32_t* out) {
    if (!value.is_number_integer()) return false;
    long long v = value.get<long long>();
    if (v < INT32_MIN || v > INT32_MAX) return false;
    *out = int32_t(v);
    return true;
}

// Takes one number or an array of them under `key` and appends to `path`. A missing key, an empty
// array or an item that is no integer gives false, so after a true result `path` has at least one
// element; parseSlider relies on that for `path.back()`.
bool readPath(const json& step, const char* key, std::vector<int32_t>* path) {
    auto it = step.find(key);
    if (it == step.end()) return false;
    if (it->is_array()) {
        for (const json& v : *it) {
            int32_t n;
            if (!readInt(v, &n)) return false;
            path->push_back(n);
        }
        return !path->empty();
    }
    int32_t n;
    if (!readInt(*it, &n)) return false;
    path->push_back(n);
    return true;
}

// Both numbers are read into locals first, so `*x` and `*y` change together or not at all.
bool readPair(const json& value, int* x, int* y) {
    int32_t a, b;
    if (!value.is_array() || value.size() != 2 || !readInt(value[0], &a) || !readInt(value[1], &b)) return false;
    *x = a;
    *y = b;
    return true;
}

// Colours are packed as red, green, blue, alpha from the highest byte down, with alpha 255 when it
// is not given. "#102030" and [16, 32, 48] both give 0x102030FF; "#10203080" gives 0x10203080.
bool readColour(const json& value, uint32_t* rgba) {
    if (value.is_string()) {
        std::string text = value.get<std::string>();
        if ((text.size() != 7 && text.size() != 9) || text[0] != '#') return false;
        // stoul alone would not do: it stops quietly at the first character that is no hex digit,
        // accepts a sign, and throws when there is no digit at all.
        for (size_t i = 1; i < text.size(); ++i)
            if (!std::isxdigit(uint8_t(text[i]))) return false;
        uint32_t v = uint32_t(std::stoul(text.substr(1), nullptr, 16));
        *rgba = text.size() == 7 ? v << 8 | 0xFF : v;
        return true;
    }
    if (!value.is_array() || (value.size() != 3 && value.size() != 4)) return false;
    uint32_t v = 0;
    for (size_t i = 0; i < 4; ++i) {
        int32_t c = 255;
        // For three components the last round reads nothing and shifts in the 255 set above, which
        // makes the colour opaque.
        if (i < value.size() && (!readInt(value[i], &c) || c < 0 || c > 255)) return false;
        v = v << 8 | uint32_t(c);
    }
    *rgba = v;
    return true;
}

bool readText(const json& value, std::string* out) {
    if (!value.is_string()) return false;
    *out = value.get<std::string>();
    return true;
}

// The answer parsers of the ready-made requesters: they fill `a` from the
// step's value `v` once the forms every requester takes are read (`cancel`,
// and `result` for {"fails": N}). False for a bad answer, with a message in
// `error` when there is more to say than that.
bool parseClipAnswer(const json& v, bool cancel, int result, HsRequesterAnswer* a, std::string*) {
    // Cancelling and failing both end as clip 0, and the failure number is not kept, unlike in the
    // parsers below. A number from 0 is a clip id and a non-empty text a clip name; a negative
    // number falls through to readText, which refuses it.
    int32_t id = 0;
    if (cancel || result) a->clip.clipId = 0;
    else if (readInt(v, &id) && id >= 0) a->clip.clipId = uint32_t(id);
    else return readText(v, &a->clip.name) && !a->clip.name.empty();
    return true;
}

bool parsePictureAnswer(const json& v, bool cancel, int result, HsRequesterAnswer* a, std::string* error) {
    HsPictureAnswer& picture = a->picture;
    // `result` and `accept` are filled before the early return, since for a cancelled or failed
    // requester they are the whole answer. A failure leaves `accept` true, so a reader has to look
    // at `result` as well.
    picture.result = result;
    picture.accept = !cancel;
    if (cancel || result) return true;
    // Either a plain path or an object with "path" and an optional "name". The `contains` tests
    // must come first: reading a missing key of a const json object with [] is undefined
    // behaviour.
    const bool ok = v.is_object() ? v.contains("path") && readText(v["path"], &picture.path) &&
                                        (!v.contains("name") || readText(v["name"], &picture.name))
                                  : readText(v, &picture.path);
    if (!ok || picture.path.empty()) return false;
    // The reason from normalHomePath is put into `*error`, and parseRequesterStep then shows it in
    // place of its general message.
    std::string normal, why;
    if (!normalHomePath(picture.path, &normal, &why)) {
        *error = "\"picture\" " + quotedAnswer(picture.path) + " " + why;
        return false;
    }
    picture.path = normal;
    return true;
}

bool parseColourAnswer(const json& v, bool cancel, int result, HsRequesterAnswer* a, std::string*) {
    a->colour.result = result;
    a->colour.accept = !cancel;
    // The order matters: {"cancel": true} and {"fails": N} hold no colour, so readColour must not
    // be reached for them. The text and font parsers below are built the same way.
    return cancel || result || readColour(v, &a->colour.rgba);
}

// A text, or an object holding the text under `field`.
bool readTextOrField(const json& v, const char* field, std::string* out) {
    return readText(v, out) || (v.is_object() && v.contains(field) && readText(v[field], out));
}

bool parseTextAnswer(const json& v, bool cancel, int result, HsRequesterAnswer* a, std::string*) {
    a->key.result = result;
    a->key.accept = !cancel;
    return cancel || result || readTextOrField(v, "text", &a->key.text);
}

bool parseFontAnswer(const json& v, bool cancel, int result, HsRequesterAnswer* a, std::string*) {
    a->font.result = result;
    a->font.accept = !cancel;
    return cancel || result || readTextOrField(v, "font", &a->font.font);
}

bool parseStyleAnswer(const json& v, bool cancel, int result, HsRequesterAnswer* a, std::string*) {
    HsStyleAnswer& style = a->style;
    style.result = result;
    style.accept = !cancel;
    // A plain true accepts the style with the fields as HsStyleAnswer starts them. An object may
    // set some of the four fields or none, so {} is accepted too; false is not.
    if (cancel || result || (v.is_boolean() && v.get<bool>())) return true;
    bool ok = v.is_object();
    // Once `ok` is false the remaining fields of both loops are skipped, so a later good field
    // cannot hide an earlier bad one. A target may then hold a rejected value, which is harmless
    // because the step is refused as a whole.
    for (auto [field, target] : {std::pair{"height", &style.height}, std::pair{"outlineWidth", &style.outlineWidth}}) {
        int32_t n = 0;
        if (!ok || !v.contains(field)) continue;
        ok = readInt(v[field], &n) && n >= 0;
        *target = n;
    }
    for (auto [field, target] :
         {std::pair{"colour", &style.faceRgba}, std::pair{"outlineColour", &style.outlineRgba}}) {
        uint32_t c = 0;
        if (!ok || !v.contains(field)) continue;
        ok = readColour(v[field], &c);
        *target = c;
    }
    return ok;
}

bool parseCropAnswer(const json& v, bool cancel, int result, HsRequesterAnswer* a, std::string*) {
    HsCropAnswer& crop = a->crop;
    crop.result = result;
    crop.accepted = !cancel;
    if (cancel || result) return true;
    if (!v.is_array() || v.size() != 4) return false;
    int* fields[4] = {&crop.x, &crop.y, &crop.width, &crop.height};
    for (size_t i = 0; i < 4; ++i) {
        int32_t n = 0;
        // x and y start from 0 but width and height from 1, so [0, 0, 0, 10] fails at its third
        // number. Only each number's own range is checked, not whether the rectangle fits a
        // picture.
        if (!readInt(v[i], &n) || n < (i < 2 ? 0 : 1) || n > 0xFFFF) return false;
        *fields[i] = n;
    }
    return true;
}

using AnswerParser = bool (*)(const json& v, bool cancel, int result, HsRequesterAnswer* a, std::string* error);

// `key` is the JSON key that selects the row, `kind` is what takeRequesterAnswer later compares
// with the requester that asks, and `parse` fills the matching part of the answer.
struct RequesterRow {
    const char* key;
    HsRequesterAnswer::Kind kind;
    AnswerParser parse;
};

// The answer steps of the ready-made requesters, by their key.
const RequesterRow requesterRows[] = {
    {"clip", HsRequesterAnswer::Clip, parseClipAnswer},
    {"picture", HsRequesterAnswer::Picture, parsePictureAnswer},
    {"colour", HsRequesterAnswer::Colour, parseColourAnswer},
    {"text", HsRequesterAnswer::Key, parseTextAnswer},
    {"font", HsRequesterAnswer::Font, parseFontAnswer},
    {"style", HsRequesterAnswer::Style, parseStyleAnswer},
    {"crop", HsRequesterAnswer::Crop, parseCropAnswer},
};

// The answer step of a ready-made requester; false with a message when its
// answer is bad.
bool parseRequesterStep(const RequesterRow& row, const json& step, HsInputStep* out, std::string* error) {
    out->kind = HsInputStep::Requester;
    out->requester.kind = row.kind;
    const json& v = step[row.key];
    // The forms every requester takes.
    int result = 0;
    // Only a true "cancel" counts. With {"cancel": false} the object goes on to the row's parser
    // and must hold a proper answer there.
    const bool cancel = v.is_object() && v.contains("cancel") && v["cancel"].is_boolean() && v["cancel"].get<bool>();
    if (v.is_object() && v.contains("fails")) {
        int32_t n = 0;
        // Zero is refused because the parsers take a `result` of 0 to mean that nothing failed;
        // {"fails": 0} would otherwise be read as an ordinary answer.
        if (!readInt(v["fails"], &n) || n == 0) {
            *error = std::string("\"") + row.key + "\": \"fails\" takes a nonzero number";
            return false;
        }
        result = n;
    }
    std::string why;
    if (row.parse(v, cancel, result, &out->requester, &why)) return true;
    *error = !why.empty()
                 ? why
                 : std::string("bad answer for \"") + row.key + "\" (see the forms in the script notes): " + v.dump();
    return false;
}

// The parsers of the other steps: they read the rest of `step` once its
// kind is set from `key`. False with a message for a bad step.
bool parseGadget(const json& step, const char* key, HsInputStep* out, std::string* error) {
    const json& v = step.at(key);
    if (!v.is_string() || v.get<std::string>().empty()) {
        *error = std::string("\"") + key + "\" names a gadget by a text";
        return false;
    }
    // The address is stored as text and looked up only when the step runs, because the gadget may
    // belong to a window that is not open yet.
    out->address = v.get<std::string>();
    if (addressNumberOutOfRange(out->address)) {
        *error = std::string("\"") + key + "\": the number of \"" + out->address + "\" is not from 0 to 0xFFFFFFFF";
        return false;
    }
    return true;
}

bool parseCheck(const json& step, const char* key, HsInputStep* out, std::string* error) {
    if (!parseGadget(step, key, out, error)) return false;
    // "value" is required and must be a number: true and false are refused by readInt. Whether the
    // gadget is a check box is found out only when the step runs.
    if (!step.contains("value") || !readInt(step["value"], &out->value) || out->value < 0 || out->value > 1) {
        *error = "\"check\" needs \"value\" 0 or 1";
        return false;
    }
    return true;
}

bool parseChoose(const json& step, const char* key, HsInputStep* out, std::string* error) {
    if (!parseGadget(step, key, out, error)) return false;
    // Only the lower limit can be checked here; how many entries the gadget has is not known while
    // the script is read.
    if (!step.contains("index") || !readInt(step["index"], &out->value) || out->value < 0) {
        *error = "\"choose\" needs an \"index\" from 0";
        return false;
    }
    return true;
}

bool parseSlider(const json& step, const char* key, HsInputStep* out, std::string* error) {
    if (!parseGadget(step, key, out, error)) return false;
    // "to" is tried first and "path" only if that fails. Both accept a number or an array,
    // whatever the message says about their usual forms.
    if (!readPath(step, "to", &out->path) && !readPath(step, "path", &out->path)) {
        *error = std::string("\"") + key + "\" needs \"to\" (a number) or \"path\" (numbers)";
        return false;
    }
    // runStepsLocked uses `value` for "sliderStep" and the whole `path` for the other slider
    // steps. {"path": [10, 40, 25]} therefore makes a "sliderStep" go straight to 25.
    out->value = out->path.back();
    return true;
}

bool parseVirtualSlider(const json& step, const char* key, HsInputStep* out, std::string* error) {
    if (!readPath(step, key, &out->path)) {
        *error = std::string("\"") + key + "\" takes a number or numbers";
        return false;
    }
    return true;
}

bool parseMove(const json& step, const char* key, HsInputStep* out, std::string* error) {
    if (!readPair(step[key], &out->x, &out->y)) {
        *error = std::string("\"") + key + "\" takes [x, y]";
        return false;
    }
    // This is the default button for parseClick, which builds on this parser. Plain moves do not
    // use `value`; for "moveBy" the pair read above is added to the pointer's position instead of
    // replacing it.
    out->value = 1;
    return true;
}

bool parseClick(const json& step, const char* key, HsInputStep* out, std::string* error) {
    if (!parseMove(step, key, out, error)) return false;
    if (step.contains("button") && (!readInt(step["button"], &out->value) || out->value < 1 || out->value > 3)) {
        *error = "\"button\" is 1, 2 or 3";
        return false;
    }
    return true;
}

bool parseVirtualMove(const json& step, const char* key, HsInputStep* out, std::string* error) {
    // With at most 10000 either way and at most 100 moves, the products formed when the step is
    // split stay within 1000000 and fit an int. A dx of 10 in 3 moves is posted as 3, 3 and 4, so
    // no part of the way is lost to rounding.
    if (!readPair(step[key], &out->x, &out->y) || out->x < -10000 || out->x > 10000 || out->y < -10000 ||
        out->y > 10000) {
        *error = "\"virtualMove\" takes [dx, dy], each -10000 to 10000";
        return false;
    }
    out->repeat = 1;
    if (step.contains("moves") && (!readInt(step["moves"], &out->repeat) || out->repeat < 1 || out->repeat > 100)) {
        *error = "\"moves\" is 1 to 100";
        return false;
    }
    return true;
}

bool parseKey(const json& step, const char* key, HsInputStep* out, std::string* error) {
    const json& k = step[key];
    uint32_t code = 0;
    // Checked before the cast to 32 bits below, which would otherwise cut 0x100000041 to 0x41,
    // another key.
    if (k.is_number_unsigned() && k.get<uint64_t>() > UINT32_MAX) {
        *error = "\"key\" " + k.dump() + " is above 0xFFFFFFFF, the largest key code with its modifier bits";
        return false;
    }
    // A number is taken as the complete code, modifier bits included, so 5 is code 5 while "5" is
    // the character 53. Negative numbers are not unsigned in the JSON library and are refused.
    const bool ok = k.is_string() ? keyFromName(k.get<std::string>(), &code)
                                  : k.is_number_unsigned() && (code = uint32_t(k.get<uint64_t>()), true);
    if (!ok) {
        *error = "\"key\" is a character, a key name or a number";
        return false;
    }
    // `value` is signed, so a code with the top bit set is held as a negative number;
    // runStepsLocked casts it back to uint32_t and gets the same bits.
    out->value = int32_t(code);
    if (step.contains("repeat") && (!readInt(step["repeat"], &out->repeat) || out->repeat < 1 || out->repeat > 100)) {
        *error = "\"repeat\" is 1 to 100";
        return false;
    }
    if (step.contains("release")) {
        if (!step["release"].is_boolean()) {
            *error = "\"release\" is true or false";
            return false;
        }
        out->release = step["release"].get<bool>();
    }
    return true;
}

// A step that takes nothing more ("close", "waitTasks").
bool parseNothingMore(const json&, const char*, HsInputStep*, std::string*) { return true; }

bool parseAnswer(const json& step, const char* key, HsInputStep* out, std::string* error) {
    const json& a = step[key];
    int32_t n = 0;
    // HsTextAnswer holds the failure number first and the button second: 2 and {"button": 2} both
    // become {0, 2}, while {"fails": -5} becomes {-5, 0}. A bad "button" does not end the parse,
    // as "fails" is still tried after it.
    if ((readInt(a, &n) && n >= 0 && n <= 3) ||
        (a.is_object() && a.contains("button") && readInt(a["button"], &n) && n >= 0 && n <= 3)) {
        out->answer = HsTextAnswer{0, n};
        return true;
    }
    if (a.is_object() && a.contains("fails") && readInt(a["fails"], &n) && n != 0) {
        out->answer = HsTextAnswer{n, 0};
        return true;
    }
    *error = "\"answer\" is a button 0 to 3, {\"button\": N} or {\"fails\": N}";
    return false;
}

bool parseArchivesAnswer(const json& step, const char* key, HsInputStep* out, std::string* error) {
    const json& a = step[key];
    int32_t n = 0;
    // The same layout as for "answer", the failure first and the choice second, but the choice has
    // no upper limit here.
    if (readInt(a, &n) && n >= 0) {
        out->archives = HsArchivesAnswer{0, uint32_t(n)};
        return true;
    }
    if (a.is_object() && a.contains("fails") && readInt(a["fails"], &n) && n != 0) {
        out->archives = HsArchivesAnswer{n, 0};
        return true;
    }
    *error = "\"archivesAnswer\" is a choice from 0 or {\"fails\": N}";
    return false;
}

bool parseFileAnswer(const json& step, const char* key, HsInputStep* out, std::string* error) {
    const json& a = step[key];
    int32_t n = 0;
    if (a.is_string()) {
        std::string why;
        // On success the normalised path is what ends up in `file.name`, not the text as written
        // in the script.
        if (normalHomePath(a.get<std::string>(), &out->file.name, &why)) return true;
        *error = "\"fileAnswer\" " + quotedAnswer(a.get<std::string>()) + " " + why;
        return false;
    }
    // "cancel" is looked at before "fails", so an object with both is read for its "cancel" alone.
    if (a.is_object() && a.contains("cancel") && a["cancel"].is_boolean()) {
        out->file.cancel = a["cancel"].get<bool>();
        return true;
    }
    if (a.is_object() && a.contains("fails") && readInt(a["fails"], &n) && n != 0) {
        out->file.result = n;
        return true;
    }
    *error = "\"fileAnswer\" is a path from \"/\", {\"cancel\": true} or {\"fails\": N}";
    return false;
}

bool parseScreenshot(const json& step, const char* key, HsInputStep* out, std::string* error) {
    const json& n = step[key];
    if (!n.is_string() || !safeName(n.get<std::string>())) {
        *error = "\"screenshot\" takes a name of letters, digits, '-', '_' and '.'";
        return false;
    }
    // The name is kept without folder or ending. runStepsLocked adds ".png" itself, so a script
    // should write "menu", as "menu.png" would become "menu.png.png".
    out->name = n.get<std::string>();
    return true;
}

using StepParser = bool (*)(const json& step, const char* key, HsInputStep* out, std::string* error);

// `key` is handed on to `parse` because several rows share one parser: it tells parseSlider, for
// example, which of its four keys to read and to name in an error.
struct StepRow {
    const char* key;
    HsInputStep::Kind kind;
    StepParser parse;
};

// The other steps by their key. A step with several keys is taken as the
// first of them here (after the requester answers).
const StepRow stepRows[] = {
    {"press", HsInputStep::Press, parseGadget},
    {"check", HsInputStep::Check, parseCheck},
    {"choose", HsInputStep::Choose, parseChoose},
    {"slide", HsInputStep::Slide, parseSlider},
    {"sliderStep", HsInputStep::SliderStep, parseSlider},
    {"sliderCancel", HsInputStep::SliderCancel, parseSlider},
    {"hold", HsInputStep::SliderHold, parseSlider},
    {"virtualSlider", HsInputStep::Virtual, parseVirtualSlider},
    {"virtualSliderCancel", HsInputStep::VirtualCancel, parseVirtualSlider},
    {"move", HsInputStep::Move, parseMove},
    {"moveBy", HsInputStep::MoveBy, parseMove},
    {"click", HsInputStep::Click, parseClick},
    {"virtualMove", HsInputStep::VirtualMove, parseVirtualMove},
    {"key", HsInputStep::Key, parseKey},
    {"close", HsInputStep::Close, parseNothingMore},
    {"waitTasks", HsInputStep::WaitTasks, parseNothingMore},
    {"answer", HsInputStep::Answer, parseAnswer},
    {"archivesAnswer", HsInputStep::ArchivesAnswer, parseArchivesAnswer},
    {"fileAnswer", HsInputStep::FileAnswer, parseFileAnswer},
    {"screenshot", HsInputStep::Screenshot, parseScreenshot},
};

// A step written as a plain text: "close", "waitTasks" or "screenshot NAME".
bool parseTextStep(const std::string& text, HsInputStep* out, std::string* error) {
    if (text == "close") {
        out->kind = HsInputStep::Close;
        return true;
    }
    if (text == "waitTasks") {
        out->kind = HsInputStep::WaitTasks;
        return true;
    }
    // The prefix is 11 characters long and must be matched first, since substr(11) throws on a
    // shorter text. A name that safeName refuses ends in the "unknown step" message.
    if (text.rfind("screenshot ", 0) == 0 && safeName(text.substr(11))) {
        out->kind = HsInputStep::Screenshot;
        out->name = text.substr(11);
        return true;
    }
    *error = "unknown step \"" + text + "\"";
    return false;
}

// A text goes to parseTextStep; an object is matched against the two tables in turn, and the first
// key found decides. Keys that the chosen parser does not read are ignored: {"press": "OK",
// "note": 1} is simply a press.
bool parseStep(const json& step, HsInputStep* out, std::string* error) {
    if (step.is_string()) return parseTextStep(step.get<std::string>(), out, error);
    if (!step.is_object() || step.empty()) {
        *error = "a step must be an object or a text";
        return false;
    }
    for (const RequesterRow& row : requesterRows)
        if (step.contains(row.key)) return parseRequesterStep(row, step, out, error);
    for (const StepRow& row : stepRows) {
        if (!step.contains(row.key)) continue;
        // The parsers rely on the kind being set here; parseRequesterStep sets its own.
        out->kind = row.kind;
        return row.parse(step, row.key, out, error);
    }
    *error = "unknown step " + step.dump();
    return false;
}

}  // namespace

// Works in two passes: every step is parsed first, and only then are all of them queued. A bad
// step anywhere thus leaves the queue as it was, instead of a script that stops halfway. `error`
// may be null, and an empty array succeeds without queueing anything.
bool hsQueueScriptText(const std::string& text, std::string* error) {
    std::string ignored;
    if (!error) error = &ignored;
    // Each step is quoted as written, and writing a value out recurses once
    // per level: a deeper script is refused before any step is read.
    if (jsonNestingDepth(text) > MOST_JSON_NESTING) {
        *error = "the script is nested deeper than " + std::to_string(MOST_JSON_NESTING) + " levels";
        return false;
    }
    // The last argument turns exceptions off, so bad JSON comes back as a discarded value to test
    // for.
    json root = json::parse(text, nullptr, false);
    if (root.is_discarded()) {
        *error = "the script is not valid JSON";
        return false;
    }
    // Assigning a part of `root` to `root` works because the library's assignment takes its
    // argument by value: the steps are copied before the old object is released.
    if (root.is_object() && root.contains("steps")) root = root["steps"];
    if (!root.is_array()) {
        *error = "a script is an array of steps";
        return false;
    }
    std::vector<HsInputStep> parsed;
    for (size_t i = 0; i < root.size(); ++i) {
        HsInputStep step;
        // Counting starts from 1 because stepError treats 0 and below as a step without a number
        // and leaves it out of the message.
        step.number = int(i + 1);
        step.written = root[i].dump();
        // A long step is named by its beginning (cut between characters).
        if (step.written.size() > 80) {
            // 77 bytes and the three dots make at most 80. Bytes of the form 10xxxxxx continue a
            // UTF-8 character, so the cut moves back to that character's first byte; cutting
            // inside it would leave broken text in error messages.
            size_t cut = 77;
            while (cut > 0 && (uint8_t(step.written[cut]) & 0xC0) == 0x80) --cut;
            step.written = step.written.substr(0, cut) + "...";
        }
        std::string why;
        if (!parseStep(root[i], &step, &why)) {
            *error = "step " + std::to_string(step.number) + ": " + why;
            // Some messages, such as the one for an unknown step, already quote the step; the test
            // avoids printing it twice.
            if (why.find(step.written) == std::string::npos) *error += " (the step: " + step.written + ")";
            return false;
        }
        parsed.push_back(step);
    }
    // hsQueueInput takes the GUI lock for each step, and that mutex is not recursive, so this
    // function must not be called with the lock held.
    for (const HsInputStep& step : parsed) hsQueueInput(step);
    return true;
}

bool hsQueueScriptFile(const std::string& path, std::string* error) {
    std::ifstream in(path);
    if (!in) {
        // A null `error` has to be handled here, as hsQueueScriptText covers only its own
        // messages.
        if (error) *error = "cannot read the script " + path;
        return false;
    }
    std::stringstream text;
    // An empty file puts nothing into the stream, and the empty text is then refused as not valid
    // JSON.
    text << in.rdbuf();
    return hsQueueScriptText(text.str(), error);
}
