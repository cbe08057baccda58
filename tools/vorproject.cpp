// vorproject: turns a project file into readable JSON and a JSON
// description back into a project file, through the plug-in's own reader
// and writer.
//
//   vorproject to-json PROJECTFILE [OUT.json]
//   vorproject from-json IN.json PROJECTFILE
//   vorproject archive-to-json ARCHIVE.voc|ARCHIVE.vom [OUT.json]
//   vorproject --help
//
// An archive (composition ".voc" or movement ".vom") is shown as it is
// stored: ratios rather than pixels and frames, infinite ratios as the texts
// "inf" and "-inf". Archives are only shown, never written.
//
// Every field of the file has a key of the field's name. Colours and ids are
// written as hex texts. A whole number is taken as a JSON number or as a
// text of decimal digits ("010" is ten); a hex text ("0x4B") is taken for a
// colour or an id only. An object giving one key twice is refused. Each colour
// (a colour word 0xYYUUVVAA) has its RGB form beside it under the field's
// name with "Rgb" added ("#RRGGBB", "#RRGGBBAA" when not opaque, as the host
// converts it); a description may give a colour as "#RRGGBB" or "#RRGGBBAA"
// under either key, converted as the host converts; when both keys are
// given they must name the same colour. A host
// record (TexturePrefs, TitleStyle) is written as its path where it has one
// and the byte runs in which it differs from its base record: zeros for a
// TexturePrefs ("template": true for the module's texture template), the
// module's default style for a TitleStyle. Fields missing from a description
// take the values of the default project, of a layer made by the editor and
// of a new keyframe ("frame" gives the frame size these use, 720 x 576 when
// absent). "version" is shown but not read: files are always written in the
// current format. A description made by to-json gives back the same file,
// except that what a 16-bit text buffer holds after the text's end is
// written as zeros.
//
// The keys, their types and their ranges come from the plug-in's own
// record descriptions. A description is refused (one line, exit 1, no file
// written) when a value has the wrong type, lies outside the range the
// plug-in's reader would hold it to, or would make a file that the reader
// sets aside as damaged.
#include <sys/stat.h>

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "host/vg.h"
#include "hostsim/control.h"
#include "hostsim/json_depth.h"
#include "hostsim/text16.h"
#include "model/archive_records.h"
#include "model/byte_io.h"
#include "model/editor_state.h"
#include "model/layer_rules.h"
#include "model/memory.h"
#include "model/project.h"
#include "model/project_file.h"
#include "model/project_records.h"
#include "model/record_layout.h"
#include "model/regular_file.h"
#include "model/save_temporaries.h"
#include "model/state.h"
#include "tools/help_texts.h"

using Json = nlohmann::ordered_json;

namespace {

struct Failure : std::runtime_error {
    using std::runtime_error::runtime_error;
};

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// ---- stored texts that are not Unicode ------------------------------------------

// JSON holds Unicode text only. A stored text that is not (a path holding a
// byte that is no part of UTF-8, a 16-bit text holding half a surrogate
// pair) is shown as {"escaped": TEXT}: the stored text with "\\" for a
// backslash, "\xHH" for such a byte of a path and "\uHHHH" for such a
// 16-bit character of a text, all else as it is. The object form cannot be
// mistaken for a text, and from-json takes it back to the same bytes.
const char* const ESCAPED_KEY = "escaped";

// The fields shown escaped, each named once on standard error after to-json.
std::vector<std::string> escapedFields;

// The length of the UTF-8 sequence at text[i] as JSON takes it (shortest
// form, no surrogate, at most U+10FFFF), or 0 when there is none.
size_t utf8SequenceAt(const std::string& text, size_t i) {
    const unsigned char lead = static_cast<unsigned char>(text[i]);
    if (lead < 0x80) return 1;
    size_t length = 0;
    uint32_t code = 0;
    if (lead >= 0xC2 && lead <= 0xDF) length = 2, code = lead & 0x1Fu;
    else if ((lead & 0xF0) == 0xE0) length = 3, code = lead & 0x0Fu;
    else if (lead >= 0xF0 && lead <= 0xF4) length = 4, code = lead & 0x07u;
    else return 0;
    if (i + length > text.size()) return 0;
    for (size_t k = 1; k < length; ++k) {
        const unsigned char next = static_cast<unsigned char>(text[i + k]);
        if ((next & 0xC0) != 0x80) return 0;
        code = code << 6 | (next & 0x3Fu);
    }
    static const uint32_t LEAST[] = {0, 0, 0x80, 0x800, 0x10000};
    if (code < LEAST[length] || (code >= 0xD800 && code < 0xE000) || code > 0x10FFFF) return 0;
    return length;
}

std::string escapeCode(const char* format, unsigned code) {
    char text[8];
    std::snprintf(text, sizeof text, format, code);
    return text;
}

// `plain` as a JSON text, or `escaped` in its object form (noted) when the
// stored text is not Unicode.
Json shownText(std::string plain, std::string escaped, bool isPlain, const std::string& where) {
    if (isPlain) return plain;
    escapedFields.push_back(where);
    return Json{{ESCAPED_KEY, std::move(escaped)}};
}

// An 8-bit text (a path).
Json byteTextToJson(const std::string& bytes, const std::string& where) {
    std::string escaped;
    bool isPlain = true;
    for (size_t i = 0; i < bytes.size();) {
        const size_t length = utf8SequenceAt(bytes, i);
        if (length == 0) {
            isPlain = false;
            escaped += escapeCode("\\x%02x", static_cast<unsigned char>(bytes[i++]));
            continue;
        }
        if (bytes[i] == '\\') escaped += '\\';
        escaped.append(bytes, i, length);
        i += length;
    }
    return shownText(bytes, std::move(escaped), isPlain, where);
}

// A 16-bit text of `count` characters at most (it ends at a NUL).
Json wideTextToJson(const char16_t* text, size_t count, const std::string& where) {
    std::string escaped;
    bool isPlain = true;
    for (size_t i = 0; i < count && text[i]; ++i) {
        const char16_t c = text[i];
        const bool pair = c >= 0xD800 && c < 0xDC00 && i + 1 < count && text[i + 1] >= 0xDC00 && text[i + 1] < 0xE000;
        if (!pair && c >= 0xD800 && c < 0xE000) {
            isPlain = false;
            escaped += escapeCode("\\u%04x", c);
            continue;
        }
        if (c == u'\\') escaped += '\\';
        const char16_t one[3] = {c, pair ? text[i + 1] : u'\0', 0};
        escaped += utf16ToUtf8(one);
        i += pair;
    }
    return shownText(utf16ToUtf8(std::u16string(text, count).c_str()), std::move(escaped), isPlain, where);
}

// Walks the TEXT of {"escaped": TEXT} (at `where`): `plain` gets each run
// of text as it is (UTF-8), `code` each escaped value, written as
// `letter` and `digits` hex digits. Anything else after a backslash, or an
// escaped NUL (which would end the stored text), is refused.
template <typename Plain, typename Code>
void walkEscaped(const Json& v, char letter, size_t digits, const std::string& where, Plain plain, Code code) {
    const std::string form = std::string("{\"") + ESCAPED_KEY + "\": TEXT}";
    if (!v.is_object() || v.size() != 1 || !v.contains(ESCAPED_KEY) || !v[ESCAPED_KEY].is_string())
        throw Failure(where + " must be a text or " + form);
    const std::string text = v[ESCAPED_KEY].get<std::string>();
    size_t run = 0;
    for (size_t i = 0; i < text.size();) {
        if (text[i] != '\\') {
            ++i;
            continue;
        }
        plain(text.substr(run, i - run));
        uint32_t value = 0;
        bool escape = i + 1 < text.size() && text[i + 1] == letter && i + 2 + digits <= text.size();
        for (size_t k = 0; escape && k < digits; ++k) {
            const int digit = hexDigit(text[i + 2 + k]);
            escape = digit >= 0;
            value = value << 4 | uint32_t(digit);
        }
        if (i + 1 < text.size() && text[i + 1] == '\\') {
            plain("\\");
            i += 2;
        } else if (escape && value != 0) {
            code(value);
            i += 2 + digits;
        } else {
            throw Failure(where + ": in " + form + " a backslash is \"\\\\\" and an escape \"\\" + letter +
                          std::string(digits, 'H') + "\" (not 0)");
        }
        run = i;
    }
    plain(text.substr(run));
}

// The bytes of a path given as a text or escaped.
std::string byteTextFromJson(const Json& v, const std::string& where) {
    if (v.is_string()) return v.get<std::string>();
    std::string bytes;
    walkEscaped(
        v, 'x', 2, where, [&](const std::string& run) { bytes += run; }, [&](uint32_t byte) { bytes += char(byte); });
    return bytes;
}

// The 16-bit characters of a text given as a text or escaped.
std::u16string wideTextFromJson(const Json& v, const std::string& where) {
    if (v.is_string()) return utf8ToUtf16(v.get<std::string>());
    std::u16string text;
    walkEscaped(
        v, 'u', 4, where, [&](const std::string& run) { text += utf8ToUtf16(run); },
        [&](uint32_t unit) { text += char16_t(unit); });
    return text;
}

// ---- host records as byte runs ------------------------------------------------

std::string hex32(uint32_t value) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%08X", value);
    return text;
}

std::string hexBytes(const uint8_t* bytes, size_t count) {
    std::string text;
    char pair[3];
    for (size_t i = 0; i < count; ++i) {
        std::snprintf(pair, sizeof pair, "%02x", bytes[i]);
        text += pair;
    }
    return text;
}

Json byteRuns(const uint8_t* bytes, const uint8_t* base, size_t size) {
    Json runs = Json::object();
    for (size_t i = 0; i < size;) {
        if (bytes[i] == base[i]) {
            ++i;
            continue;
        }
        size_t end = i;
        while (end < size && bytes[end] != base[end]) ++end;
        runs[std::to_string(i)] = hexBytes(bytes + i, end - i);
        i = end;
    }
    return runs;
}

// A byte offset key: decimal digits, or 0x and hex digits, no sign. False
// when it is not one or lies beyond `limit`.
bool parseOffset(const std::string& key, size_t limit, size_t* offset) {
    const bool hex = key.size() > 2 && key[0] == '0' && (key[1] == 'x' || key[1] == 'X');
    const size_t base = hex ? 16 : 10;
    size_t value = 0;
    size_t i = hex ? 2 : 0;
    if (i >= key.size()) return false;
    for (; i < key.size(); ++i) {
        int digit = hexDigit(key[i]);
        if (digit < 0 || size_t(digit) >= base) return false;
        value = value * base + size_t(digit);
        if (value >= limit) return false;  // also keeps the next step from overflowing
    }
    *offset = value;
    return true;
}

void applyByteRuns(const Json& runs, uint8_t* bytes, size_t size, const std::string& where) {
    if (!runs.is_object()) throw Failure(where + ": \"bytes\" must be an object of offset to hex bytes");
    for (auto it = runs.begin(); it != runs.end(); ++it) {
        const std::string at = where + ".bytes[\"" + it.key() + "\"]";
        size_t offset = 0;
        if (!parseOffset(it.key(), size, &offset))
            throw Failure(at + ": the offset must be a whole number from 0 to " + std::to_string(size - 1));
        if (!it.value().is_string()) throw Failure(at + " must be a text of hex digits");
        const std::string text = it.value().get<std::string>();
        if (text.empty() || text.size() % 2) throw Failure(at + " must be an even number of hex digits");
        if (text.size() / 2 > size - offset)
            throw Failure(at + ": " + std::to_string(text.size() / 2) + " bytes do not fit in the " +
                          std::to_string(size) + "-byte record");
        for (size_t i = 0; i < text.size(); i += 2) {
            int high = hexDigit(text[i]), low = hexDigit(text[i + 1]);
            if (high < 0 || low < 0) throw Failure(at + ": \"" + text + "\" is not hex digits");
            bytes[offset + i / 2] = uint8_t(high << 4 | low);
        }
    }
}

// Every key of `j` must be one of `keys`.
void onlyKeys(const Json& j, std::initializer_list<const char*> keys, const std::string& where) {
    for (auto it = j.begin(); it != j.end(); ++it) {
        bool known = false;
        for (const char* key : keys) known = known || it.key() == key;
        if (!known) throw Failure(where + ": unknown field \"" + it.key() + "\"");
    }
}

constexpr size_t PATH_CAPACITY = TEXTURE_PREFS_SIZE - TEXTURE_PREFS_PATH;

std::string pathOf(const TexturePrefs& prefs) {
    const char* path = reinterpret_cast<const char*>(prefs.bytes + TEXTURE_PREFS_PATH);
    return std::string(path, strnlen(path, PATH_CAPACITY));
}

void putPath(TexturePrefs* prefs, const std::string& path, const std::string& where) {
    if (path.size() >= PATH_CAPACITY) throw Failure(where + ": path longer than " + std::to_string(PATH_CAPACITY - 1));
    std::memset(prefs->bytes + TEXTURE_PREFS_PATH, 0, PATH_CAPACITY);
    std::memcpy(prefs->bytes + TEXTURE_PREFS_PATH, path.data(), path.size());
}

TexturePrefs prefsBase(bool fromTemplate, const std::string& path) {
    TexturePrefs base;
    if (fromTemplate) initTexturePrefs(&base);
    else std::memset(base.bytes, 0, sizeof base.bytes);
    putPath(&base, path, "");
    return base;
}

Json prefsToJson(const TexturePrefs& prefs, const std::string& where) {
    Json j;
    j["path"] = byteTextToJson(pathOf(prefs), where + ".path");
    TexturePrefs base = prefsBase(true, pathOf(prefs));
    if (std::memcmp(base.bytes, prefs.bytes, sizeof base.bytes) == 0) {
        j["template"] = true;
        return j;
    }
    base = prefsBase(false, pathOf(prefs));
    Json runs = byteRuns(prefs.bytes, base.bytes, TEXTURE_PREFS_SIZE);
    if (!runs.empty()) j["bytes"] = runs;
    return j;
}

void prefsFromJson(const Json& j, TexturePrefs* prefs, const std::string& where) {
    if (!j.is_object()) throw Failure(where + " must be an object");
    onlyKeys(j, {"path", "template", "bytes"}, where);
    if (j.contains("template") && !j["template"].is_boolean()) throw Failure(where + ".template must be true or false");
    const bool fromTemplate = j.contains("template") && j["template"].get<bool>();
    *prefs = prefsBase(fromTemplate, "");
    if (j.contains("path")) putPath(prefs, byteTextFromJson(j["path"], where + ".path"), where);
    if (j.contains("bytes")) applyByteRuns(j["bytes"], prefs->bytes, TEXTURE_PREFS_SIZE, where);
}

Json styleToJson(const TitleStyle& style) {
    TitleStyle base;
    initTitleStyle(&base);
    Json j = Json::object();
    Json runs = byteRuns(style.bytes, base.bytes, TITLE_STYLE_SIZE);
    if (!runs.empty()) j["bytes"] = runs;
    return j;
}

void styleFromJson(const Json& j, TitleStyle* style, const std::string& where) {
    if (!j.is_object()) throw Failure(where + " must be an object");
    onlyKeys(j, {"bytes"}, where);
    initTitleStyle(style);
    if (j.contains("bytes")) applyByteRuns(j["bytes"], style->bytes, TITLE_STYLE_SIZE, where);
}

// ---- numbers --------------------------------------------------------------------

// A whole number given as a text: an optional '-' and decimal digits, read
// in decimal ("010" is ten, never octal), or, where `hexAllowed` (a field
// to-json shows in hex: a colour, an id), "0x" and hex digits. False when
// the text is neither; *overflows when its digits pass 64 bits.
bool parseWholeText(const std::string& text, bool hexAllowed, int64_t* value, bool* overflows) {
    const bool hex = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
    if (hex && !hexAllowed) return false;
    const bool negative = !hex && !text.empty() && text[0] == '-';
    const size_t first = hex ? 2 : negative ? 1 : 0;
    const uint64_t base = hex ? 16 : 10;
    if (first >= text.size()) return false;
    uint64_t magnitude = 0;
    *overflows = false;
    for (size_t i = first; i < text.size(); ++i) {
        const int digit = hexDigit(text[i]);
        if (digit < 0 || uint64_t(digit) >= base) return false;
        if (magnitude > (UINT64_MAX - uint64_t(digit)) / base) *overflows = true;
        magnitude = magnitude * base + uint64_t(digit);
    }
    const uint64_t most = negative ? uint64_t(INT64_MAX) + 1 : uint64_t(INT64_MAX);
    if (magnitude > most) *overflows = true;
    *value = negative ? int64_t(0 - magnitude) : int64_t(magnitude);
    return true;
}

// A whole number from `min` to `max`, given as a number or as a text (see
// parseWholeText).
int64_t integerOf(const Json& v, int64_t min, int64_t max, const std::string& where, bool hexAllowed = false) {
    int64_t value;
    if (v.is_number_unsigned()) {
        if (v.get<uint64_t>() > uint64_t(max)) throw Failure(where + " is out of range");
        value = int64_t(v.get<uint64_t>());
    } else if (v.is_number_integer()) {
        value = v.get<int64_t>();
    } else if (v.is_string()) {
        const std::string text = v.get<std::string>();
        bool overflows = false;
        if (!parseWholeText(text, hexAllowed, &value, &overflows))
            throw Failure(where + ": \"" + text + "\" is not a whole number in decimal" +
                          (hexAllowed ? " or 0x and hex digits" : " (hex is taken for colours and ids only)"));
        if (overflows) throw Failure(where + " is out of range");
    } else {
        throw Failure(where + " must be a whole number");
    }
    if (value < min || value > max) throw Failure(where + " is out of range");
    return value;
}

// ---- colours ----------------------------------------------------------------------

// A colour field's RGB form is shown under the field's name with this added.
const std::string RGB_SUFFIX = "Rgb";

// "#RRGGBB" for an opaque RGBA word, "#RRGGBBAA" otherwise.
std::string rgbaText(uint32_t rgba) {
    char text[16];
    if ((rgba & 0xFF) == 0xFF) std::snprintf(text, sizeof text, "#%06X", rgba >> 8);
    else std::snprintf(text, sizeof text, "#%08X", rgba);
    return text;
}

// A colour word's RGB form, as the host converts it.
std::string rgbText(uint32_t colourWord) { return rgbaText(vgYUV2RGB(colourWord)); }

// "#RRGGBB" (opaque) or "#RRGGBBAA" as an RGBA word; false for anything else.
bool parseRgbText(const std::string& text, uint32_t* rgba) {
    if ((text.size() != 7 && text.size() != 9) || text[0] != '#') return false;
    uint32_t value = 0;
    for (size_t i = 1; i < text.size(); ++i) {
        const int digit = hexDigit(text[i]);
        if (digit < 0) return false;
        value = value << 4 | uint32_t(digit);
    }
    *rgba = text.size() == 7 ? value << 8 | 0xFF : value;
    return true;
}

bool isRgbText(const Json& v) {
    return v.is_string() && !v.get<std::string>().empty() && v.get<std::string>()[0] == '#';
}

// A colour given in RGB as an RGBA word.
uint32_t rgbaOf(const Json& v, const std::string& where) {
    uint32_t rgba = 0;
    if (!v.is_string() || !parseRgbText(v.get<std::string>(), &rgba))
        throw Failure(where + " must be \"#RRGGBB\" or \"#RRGGBBAA\"");
    return rgba;
}

// ---- records through their descriptions ----------------------------------------

// A record of single doubles only (a tracking result) is shown as an array.
bool shownAsArray(const RecordDescription& d) {
    for (size_t i = 0; i < d.fieldCount; ++i)
        if (d.fields[i].type != FieldType::F64 || d.fields[i].count != 1) return false;
    return true;
}

Json recordToJson(const RecordDescription& d, const void* record, const std::string& where);

// JSON has no infinity: an infinite ratio is shown as a text.
Json doubleToJson(double value) {
    if (std::isinf(value)) return value > 0 ? "inf" : "-inf";
    return value;
}

Json numberToJson(const FieldDescription& f, const void* record, int index) {
    const int64_t value = fieldNumber(f, record, index);
    if (f.flags & FIELD_HEX) return hex32(uint32_t(value));
    if (f.type == FieldType::U32) return uint64_t(uint32_t(value));
    return value;
}

// `where` names the field, as from-json's messages name it.
Json fieldToJson(const FieldDescription& f, const void* record, const std::string& where) {
    const void* place = fieldPlace(f, record);
    switch (f.type) {
    case FieldType::U32:
    case FieldType::I32:
    case FieldType::I16: {
        if (f.count == 1) return numberToJson(f, record, 0);
        Json values = Json::array();
        for (int e = 0; e < f.count; ++e) values.push_back(numberToJson(f, record, e));
        return values;
    }
    case FieldType::F64: {
        if (f.count == 1) return doubleToJson(*static_cast<const double*>(place));
        Json values = Json::array();
        for (int e = 0; e < f.count; ++e) values.push_back(doubleToJson(static_cast<const double*>(place)[e]));
        return values;
    }
    case FieldType::TEXT16: return wideTextToJson(static_cast<const char16_t*>(place), size_t(f.count), where);
    case FieldType::TEXTURE_PREFS: return prefsToJson(*static_cast<const TexturePrefs*>(place), where);
    case FieldType::TITLE_STYLE: return styleToJson(*static_cast<const TitleStyle*>(place));
    case FieldType::RECORD: return recordToJson(*f.element, place, where);
    case FieldType::LIST: {
        Json elements = Json::array();
        for (const void* e = lstGetFirst(static_cast<const ListHead*>(place)); e; e = lstGetNext(e))
            elements.push_back(recordToJson(*f.element, e, where + "[" + std::to_string(elements.size()) + "]"));
        return elements;
    }
    }
    return nullptr;
}

// The field `name` of the record at `where` ("" for the top).
std::string fieldName(const std::string& where, const std::string& name) {
    return where.empty() ? name : where + "." + name;
}

// The fields in stored order, the lists after them.
Json recordToJson(const RecordDescription& d, const void* record, const std::string& where) {
    if (shownAsArray(d)) {
        Json values = Json::array();
        for (size_t i = 0; i < d.fieldCount; ++i) values.push_back(fieldToJson(d.fields[i], record, where));
        return values;
    }
    Json j = Json::object();
    for (int lists = 0; lists < 2; ++lists)
        for (size_t i = 0; i < d.fieldCount; ++i) {
            const FieldDescription& f = d.fields[i];
            if ((f.type == FieldType::LIST) != (lists == 1)) continue;
            j[f.name] = fieldToJson(f, record, fieldName(where, f.name));
            if (f.flags & FIELD_COLOUR) j[f.name + RGB_SUFFIX] = rgbText(uint32_t(fieldNumber(f, record, 0)));
        }
    return j;
}

std::string rangeText(const FieldHold& hold) {
    std::string text = std::to_string(hold.min) + ".." + std::to_string(hold.max);
    return hold.rule == HoldRule::CLAMP_EVEN ? "an even number within " + text : "within " + text;
}

int64_t numberFromJson(const FieldDescription& f, const Json& v, const std::string& name) {
    if ((f.flags & FIELD_COLOUR) && isRgbText(v)) return vgRGB2YUV(rgbaOf(v, name));
    const bool hex = (f.flags & FIELD_HEX) != 0;
    int64_t value = 0;
    switch (f.type) {
    case FieldType::U32:
        // No unsigned field has negative values: one would wrap round.
        value = integerOf(v, INT64_MIN, UINT32_MAX, name, hex);
        if (value < 0) throw Failure(name + " must not be negative (it holds 0 to 4294967295)");
        break;
    case FieldType::I32: value = integerOf(v, INT32_MIN, INT32_MAX, name, hex); break;
    default: value = integerOf(v, INT16_MIN, INT16_MAX, name, hex); break;
    }
    // The reader would change a value outside its range: say so instead.
    if (!valueInHold(f.hold, value)) throw Failure(name + " must be " + rangeText(f.hold));
    return value;
}

void recordFromJson(const Json& j, const RecordDescription& d, void* record, const std::string& where,
                    std::initializer_list<const char*> extraKeys = {});

// A keyframe named by its frame starts as a new keyframe on that frame.
void startRecordFromJson(const RecordDescription& d, void* record, const Json& j, const std::string& where) {
    if (&d == &KEYFRAME_RECORD && j.is_object() && j.contains("frame"))
        initNewKeyframe(static_cast<Keyframe*>(record), frameWidth, frameHeight,
                        int32_t(integerOf(j["frame"], INT32_MIN, INT32_MAX, where + ".frame")));
}

// A new list element before its description is applied: a keyframe of a
// new layer on the layer's first frame, a zero tracking result.
void defaultListElement(const RecordDescription& d, void* element, const void* parent) {
    if (&d == &KEYFRAME_RECORD)
        initNewKeyframe(static_cast<Keyframe*>(element), frameWidth, frameHeight,
                        static_cast<const Layer*>(parent)->startFrame);
}

void fieldFromJson(const FieldDescription& f, const Json& v, void* record, const std::string& name) {
    void* place = fieldPlace(f, record);
    switch (f.type) {
    case FieldType::U32:
    case FieldType::I32:
    case FieldType::I16:
        if (f.count == 1) {
            setFieldNumber(f, record, 0, numberFromJson(f, v, name));
        } else {
            if (!v.is_array() || v.size() != f.count)
                throw Failure(name + " must be an array of " + std::to_string(f.count) + " numbers");
            for (int e = 0; e < f.count; ++e) setFieldNumber(f, record, e, numberFromJson(f, v[size_t(e)], name));
        }
        break;
    case FieldType::F64:
        if (f.count == 1) {
            if (!v.is_number()) throw Failure(name + " must be a number");
            if (!doubleInHold(f.hold, v.get<double>())) throw Failure(name + " must be " + rangeText(f.hold));
            *static_cast<double*>(place) = v.get<double>();
        } else {
            if (!v.is_array() || v.size() != f.count)
                throw Failure(name + " must be an array of " + std::to_string(f.count) + " numbers");
            for (int e = 0; e < f.count; ++e) {
                if (!v[size_t(e)].is_number()) throw Failure(name + " must be an array of numbers");
                static_cast<double*>(place)[e] = v[size_t(e)].get<double>();
            }
        }
        break;
    case FieldType::TEXT16: {
        std::u16string text = wideTextFromJson(v, name);
        if (text.size() >= size_t(f.count))
            throw Failure(name + " is longer than " + std::to_string(f.count - 1) + " characters");
        char16_t* out = static_cast<char16_t*>(place);
        std::memset(out, 0, sizeof(char16_t) * size_t(f.count));
        std::memcpy(out, text.data(), sizeof(char16_t) * text.size());
        break;
    }
    case FieldType::TEXTURE_PREFS: prefsFromJson(v, static_cast<TexturePrefs*>(place), name); break;
    case FieldType::TITLE_STYLE: styleFromJson(v, static_cast<TitleStyle*>(place), name); break;
    case FieldType::RECORD:
        startRecordFromJson(*f.element, place, v, name);
        recordFromJson(v, *f.element, place, name);
        break;
    case FieldType::LIST: {
        if (!v.is_array()) throw Failure(name + " must be an array");
        emptyFieldList(f, record);
        for (size_t i = 0; i < v.size(); ++i) {
            void* element = newListElement(*f.element);
            if (!element) throw Failure("out of memory");
            defaultListElement(*f.element, element, record);
            lstAddTail(fieldList(f, record), element);  // freed with its owner on failure
            const std::string at = name + "[" + std::to_string(i) + "]";
            startRecordFromJson(*f.element, element, v[i], at);
            recordFromJson(v[i], *f.element, element, at);
        }
        break;
    }
    }
}

// A colour field from its key (a colour word, or RGB) or its RGB key; when
// both are given they must name the same colour, so that an edit of one of
// them is never silently lost.
void colourFromJson(const FieldDescription& f, const Json& j, void* record, const std::string& where) {
    const std::string name = where + "." + f.name, rgbKey = f.name + RGB_SUFFIX;
    const bool hasWord = j.contains(f.name), hasRgb = j.contains(rgbKey);
    if (!hasWord && !hasRgb) return;
    const uint32_t rgba = hasRgb ? rgbaOf(j[rgbKey], where + "." + rgbKey) : 0;
    const int64_t word = numberFromJson(f, hasWord ? j[f.name] : Json(rgbaText(rgba)), name);
    if (hasWord && hasRgb && rgbText(uint32_t(word)) != rgbaText(rgba))
        throw Failure(name + " is " + rgbText(uint32_t(word)) + " in RGB, but " + where + "." + rgbKey + " says " +
                      j[rgbKey].get<std::string>() + ": give one of the two");
    setFieldNumber(f, record, 0, word);
}

// Sets the fields `j` names; every other key must be one of `extraKeys`.
void recordFromJson(const Json& j, const RecordDescription& d, void* record, const std::string& where,
                    std::initializer_list<const char*> extraKeys) {
    if (shownAsArray(d)) {
        if (!j.is_array() || j.size() != d.fieldCount)
            throw Failure(where + " must be an array of " + std::to_string(d.fieldCount) + " numbers");
        for (size_t i = 0; i < d.fieldCount; ++i) fieldFromJson(d.fields[i], j[i], record, where);
        return;
    }
    if (!j.is_object()) throw Failure(where + " must be an object");
    for (auto it = j.begin(); it != j.end(); ++it) {
        bool known = false;
        for (size_t i = 0; i < d.fieldCount; ++i)
            known = known || it.key() == d.fields[i].name ||
                    ((d.fields[i].flags & FIELD_COLOUR) && it.key() == d.fields[i].name + RGB_SUFFIX);
        for (const char* extra : extraKeys) known = known || it.key() == extra;
        if (!known) throw Failure(where + ": unknown field \"" + it.key() + "\"");
    }
    for (size_t i = 0; i < d.fieldCount; ++i) {
        const FieldDescription& f = d.fields[i];
        if (f.flags & FIELD_SHOWN_ONLY) continue;
        if (f.flags & FIELD_COLOUR) {
            colourFromJson(f, j, record, where);
            continue;
        }
        if (!j.contains(f.name)) continue;
        fieldFromJson(f, j[f.name], record, where + "." + f.name);
    }
}

template <typename T>
T* nth(const ListHead* list, int64_t n) {
    return n >= 0 && n < lstCount(list) ? static_cast<T*>(lstGetNth(list, int(n) + 1)) : nullptr;
}

const FieldDescription& layersField() { return PROJECT_LAYERS_RECORD.fields[0]; }

Json projectToJson() {
    const ProjectFileHeader header = projectFileHeader(storedEffectLength);
    Json j = recordToJson(PROJECT_HEADER_RECORD, &header, "");
    // Shown as positions in the lists, null when there is none.
    Json layerIndex = nullptr, keyframeIndex = nullptr;
    if (editorState.currentLayer) {
        layerIndex = header.currentLayer;
        if (header.currentKeyframe < uint32_t(lstCount(&editorState.currentLayer->keyframes)))
            keyframeIndex = header.currentKeyframe;
    }
    j["currentLayer"] = layerIndex;
    j["currentKeyframe"] = keyframeIndex;
    j[layersField().name] = fieldToJson(layersField(), &project, layersField().name);
    return j;
}

void appendLayerFromJson(const Json& j, const std::string& where) {
    LayerSourceKind kind = SOURCE_COLOUR;
    if (j.is_object() && j.contains("sourceKind"))
        kind = LayerSourceKind(integerOf(j["sourceKind"], INT32_MIN, INT32_MAX, where + ".sourceKind"));
    Layer* layer = newDefaultLayer(kind, frameWidth, frameHeight, effectLength);
    if (!layer) throw Failure("out of memory");
    lstAddTail(&project.layers, layer);
    recordFromJson(j, LAYER_RECORD, layer, where);
}

void projectFromJson(const Json& j) {
    if (!j.is_object()) throw Failure("the description must be a JSON object");
    frameWidth = 720;
    frameHeight = 576;
    if (j.contains("frame")) {
        const Json& frame = j["frame"];
        if (!frame.is_object() || !frame.contains("width") || !frame.contains("height"))
            throw Failure("\"frame\" must be {\"width\": W, \"height\": H}");
        frameWidth = int16_t(integerOf(frame["width"], 2, 8191, "frame.width"));
        frameHeight = int16_t(integerOf(frame["height"], 2, 8191, "frame.height"));
    }
    effectLength = 100;
    makeDefaultProject();
    ProjectFileHeader header = projectFileHeader(effectLength);
    header.activeTab = TAB_BACKGROUND;
    recordFromJson(j, PROJECT_HEADER_RECORD, &header, "project", {"frame", layersField().name});
    applyProjectFileHeader(header);
    effectLength = header.effectLength;
    if (j.contains(layersField().name)) {
        const Json& layers = j[layersField().name];
        if (!layers.is_array()) throw Failure("\"layers\" must be an array");
        for (size_t i = 0; i < layers.size(); ++i) appendLayerFromJson(layers[i], "layers[" + std::to_string(i) + "]");
    }
    // Positions beyond the lists are stored as the list's count.
    editorState.currentLayer = nullptr;
    editorState.currentKeyframe = nullptr;
    if (j.contains("currentLayer") && !j["currentLayer"].is_null())
        editorState.currentLayer =
            nth<Layer>(&project.layers, integerOf(j["currentLayer"], -1, INT32_MAX, "currentLayer"));
    if (editorState.currentLayer && j.contains("currentKeyframe") && !j["currentKeyframe"].is_null())
        editorState.currentKeyframe = nth<Keyframe>(&editorState.currentLayer->keyframes,
                                                    integerOf(j["currentKeyframe"], -1, INT32_MAX, "currentKeyframe"));
    // Never write a file that the plug-in would set aside as damaged or
    // that no save of its own would write.
    int layerIndex = -1;
    if (const char* reason = projectRuleBreak(effectLength, &project.layers, &layerIndex)) {
        const Layer* layer = layerIndex < 0 ? nullptr : nth<Layer>(&project.layers, layerIndex);
        const bool unreadable = !layer || layerDamage(layer, effectLength);
        throw Failure(
            (layer ? "layers[" + std::to_string(layerIndex) + "]" : std::string("effectLength")) + ": " + reason +
            (unreadable ? "; the plug-in would not read this file" : "; the plug-in never saves such a layer"));
    }
}

int usage() {
    std::fprintf(stderr, "%s(vorproject --help says what each command does)\n", VORPROJECT_USAGE);
    return 2;
}

// Why a file could not be written, in a few words, from errno.
std::string reasonOf(int error) {
    return error == 0 ? "the plug-in would not read the written file back" : writeFailureReason(error);
}

// What stands at a path, for a message: "a FIFO", "a folder", ...
const char* entryKind(mode_t mode) {
    if (S_ISDIR(mode)) return "a folder";
    if (S_ISFIFO(mode)) return "a FIFO";
    if (S_ISCHR(mode)) return "a character device";
    if (S_ISBLK(mode)) return "a block device";
    if (S_ISSOCK(mode)) return "a socket";
    return "not a regular file";
}

// A project file is saved through a temporary renamed over its name, which
// replaces whatever entry stands there. That is meant for a regular file, a
// link (the link is replaced, never what it leads to, as the plug-in's own
// saves do) or nothing; anything else (`/dev/null`, a FIFO, a socket, or a
// link to one) is refused here and left as it is. A name that ends in '/',
// "." or ".." names a folder, not a file.
void checkProjectOutput(const std::string& path) {
    const std::string last = path.substr(path.find_last_of('/') + 1);
    if (last.empty() || last == "." || last == "..")
        throw Failure("cannot write " + path + ": the name names a folder; give a file name");
    struct stat entry;
    if (::lstat(path.c_str(), &entry) != 0 || S_ISREG(entry.st_mode)) return;
    if (S_ISDIR(entry.st_mode)) throw Failure("cannot write " + path + ": it is a folder");
    const bool link = S_ISLNK(entry.st_mode);
    struct stat target = entry;
    // A link leading nowhere is replaced as one leading to a file.
    if (link && (::stat(path.c_str(), &target) != 0 || S_ISREG(target.st_mode))) return;
    throw Failure("cannot write " + path + ": it is " + (link ? "a link to " : "") + entryKind(target.st_mode) +
                  ", not a regular file; it is left as it is");
}

// Opens a file the plug-in reads (a project file, an archive) as the
// plug-in opens it: only a regular file, and never waiting on a FIFO.
FILE* openAsThePlugInDoes(const char* path) {
    FILE* file = nullptr;
    errno = 0;
    switch (openRegularFile(path, "rb", &file)) {
    case FileOpening::OPENED: return file;
    case FileOpening::MISSING:
        throw Failure(std::string("cannot open ") + path + " for reading: " + std::strerror(errno ? errno : ENOENT));
    case FileOpening::NOT_REGULAR: break;
    }
    throw Failure(std::string(path) +
                  " is not a regular file (a folder, FIFO or device): the plug-in does not read it");
}

// Names on standard error each field to-json showed escaped.
void noteEscapedFields() {
    for (const std::string& field : escapedFields)
        std::fprintf(stderr, "vorproject: note: %s is not Unicode text; shown as {\"%s\": ...}\n", field.c_str(),
                     ESCAPED_KEY);
    escapedFields.clear();
}

void writeJsonText(const std::string& text, const char* outPath) {
    noteEscapedFields();
    FILE* out = outPath ? std::fopen(outPath, "wb") : stdout;
    const std::string name = outPath ? outPath : "standard output";
    if (!out) throw Failure("cannot write " + name + ": " + reasonOf(errno));
    errno = 0;
    bool written = std::fwrite(text.data(), 1, text.size(), out) == text.size() && std::fflush(out) == 0;
    int error = errno;
    if (outPath && std::fclose(out) != 0 && written) {
        written = false;
        error = errno;
    }
    if (!written) throw Failure("cannot write " + name + ": " + reasonOf(error ? error : EIO));
}

int toJson(const char* projectPath, const char* outPath) {
    // Only read: a read-only file is shown as well.
    FILE* file = openAsThePlugInDoes(projectPath);
    const ProjectFileStatus status = readProjectFrom(file);
    std::fclose(file);
    switch (status) {
    case PROJECT_FILE_READ: break;
    case PROJECT_FILE_MISSING:
    case PROJECT_FILE_NOT_FILE: throw Failure(std::string("cannot read ") + projectPath);
    case PROJECT_FILE_DAMAGED:
        throw Failure(std::string(projectPath) + " is damaged: the plug-in would use the default project");
    case PROJECT_FILE_NO_MEMORY: throw Failure("out of memory");
    }
    const std::string text = projectToJson().dump(2) + "\n";
    freeProjectLayers(&project);
    writeJsonText(text, outPath);
    return 0;
}

bool endsWith(const std::string& text, const std::string& end) {
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

int archiveToJson(const char* archivePath, const char* outPath) {
    const std::string path = archivePath;
    const bool isComposition = endsWith(path, COMPOSITION_ARCHIVE_EXTENSION);
    if (!isComposition && !endsWith(path, MOVEMENT_ARCHIVE_EXTENSION))
        throw Failure(path + " is neither a composition (.voc) nor a movement (.vom) archive");
    FILE* file = openAsThePlugInDoes(archivePath);
    ByteReader in(file);
    std::string text;
    RecordReadResult result;
    if (isComposition) {
        CompositionArchive archive;
        std::memset(&archive, 0, sizeof archive);
        result = readCompositionArchive(in, &archive);
        if (result == RecordReadResult::READ)
            text = recordToJson(COMPOSITION_ARCHIVE_RECORD, &archive, "").dump(2) + "\n";
        freeCompositionArchive(&archive);
    } else {
        MovementArchive* archive = static_cast<MovementArchive*>(allocRecord(sizeof(MovementArchive)));
        if (!archive) {
            std::fclose(file);
            throw Failure("out of memory");
        }
        result = readMovementArchive(in, archive);
        if (result == RecordReadResult::READ) text = recordToJson(MOVEMENT_ARCHIVE_RECORD, archive, "").dump(2) + "\n";
        freeMovementArchive(archive);
        freeRecord(archive);
    }
    std::fclose(file);
    switch (result) {
    case RecordReadResult::READ: break;
    case RecordReadResult::SHORT: throw Failure(path + " ends early: the plug-in would refuse it");
    case RecordReadResult::DAMAGED: throw Failure(path + " holds values the plug-in refuses");
    case RecordReadResult::NO_MEMORY: throw Failure("out of memory");
    }
    writeJsonText(text, outPath);
    return 0;
}

// Far more than any project description needs: the example's is 5 KB, a
// layer takes about 3 KB and a keyframe about 0.5 KB.
constexpr size_t MOST_DESCRIPTION_BYTES = size_t(256) << 20;

// The whole description, refused when it is larger than that (also a
// stream without end, such as /dev/zero) before it takes the memory.
std::string readDescription(const char* jsonPath) {
    const std::string tooLarge = std::string(jsonPath) + " is larger than " +
                                 std::to_string(MOST_DESCRIPTION_BYTES >> 20) +
                                 " MB, more than any project description needs";
    std::ifstream in(jsonPath, std::ios::binary);
    if (!in) throw Failure(std::string("cannot read ") + jsonPath);
    struct stat info;
    if (::stat(jsonPath, &info) == 0 && S_ISREG(info.st_mode) && uint64_t(info.st_size) > MOST_DESCRIPTION_BYTES)
        throw Failure(tooLarge);
    std::string text;
    std::vector<char> buffer(size_t(1) << 16);
    while (in.read(buffer.data(), std::streamsize(buffer.size())) || in.gcount() > 0) {
        const size_t count = size_t(in.gcount());
        if (text.size() + count > MOST_DESCRIPTION_BYTES) throw Failure(tooLarge);
        text.append(buffer.data(), count);
    }
    if (in.bad()) throw Failure(std::string("cannot read ") + jsonPath);
    return text;
}

// The description parsed (discarded when it is not JSON), refusing an
// object that gives one key twice: the parser would keep the last value
// silently, and the one meant may be the first.
Json parseRefusingTwiceGivenKeys(const std::string& text) {
    // One level per open object or array: the keys met so far, and the key
    // or element position being read, which names the way to a level below.
    struct Level {
        bool object;
        std::set<std::string> keys;
        std::string key;  // of an object
        size_t elements = 0;
    };
    std::vector<Level> levels;
    auto place = [&] {
        std::string where;
        for (size_t i = 0; i + 1 < levels.size(); ++i)
            where = levels[i].object ? fieldName(where, levels[i].key)
                                     : where + "[" + std::to_string(levels[i].elements) + "]";
        return where.empty() ? std::string("the description") : where;
    };
    auto elementDone = [&] {
        if (!levels.empty() && !levels.back().object) ++levels.back().elements;
    };
    const Json::parser_callback_t check = [&](int, Json::parse_event_t event, Json& parsed) {
        switch (event) {
        case Json::parse_event_t::object_start: levels.push_back(Level{true, {}, {}}); break;
        case Json::parse_event_t::array_start: levels.push_back(Level{false, {}, {}}); break;
        case Json::parse_event_t::key: {
            Level& level = levels.back();
            level.key = parsed.get<std::string>();
            if (!level.keys.insert(level.key).second)
                throw Failure(place() + " gives the key \"" + level.key + "\" twice; give each key once");
            break;
        }
        case Json::parse_event_t::object_end:
        case Json::parse_event_t::array_end:
            levels.pop_back();
            elementDone();
            break;
        case Json::parse_event_t::value: elementDone(); break;
        }
        return true;
    };
    return Json::parse(text, check, false);
}

int fromJson(const char* jsonPath, const char* projectPath) {
    const std::string text = readDescription(jsonPath);
    // Parsing, copying and freeing a value recurse once per level.
    if (jsonNestingDepth(text) > MOST_JSON_NESTING)
        throw Failure(std::string(jsonPath) + " nests arrays and objects deeper than " +
                      std::to_string(MOST_JSON_NESTING) + " levels, more than any project description needs");
    Json j = parseRefusingTwiceGivenKeys(text);
    if (j.is_discarded()) throw Failure(std::string(jsonPath) + " is not valid JSON");
    projectFromJson(j);
    checkProjectOutput(projectPath);
    const int result = writeProjectFile(projectPath);
    const int error = errno;
    freeProjectLayers(&project);
    if (result != 0) throw Failure(std::string("cannot write ") + projectPath + ": " + reasonOf(error));
    return 0;
}

}  // namespace

static int runTool(int argc, char** argv) {
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0 ||
            (i == 1 && std::strcmp(argv[i], "help") == 0)) {
            std::printf("%s%s", VORPROJECT_USAGE, VORPROJECT_HELP);
            return 0;
        }
    // A failure is said in one line of the tool's own; the plug-in's log
    // records are printed only when asked for (HOSTSIM_LOG_FILE still gets
    // them either way).
    bool printLog = false;
    int kept = 1;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--log") == 0) printLog = true;
        else argv[kept++] = argv[i];
    }
    argc = kept;
    hsPrintLogToStandardError(printLog);
    resetModuleState();
    editorState = EditorState{};
    try {
        if (argc >= 3 && argc <= 4 && std::strcmp(argv[1], "to-json") == 0)
            return toJson(argv[2], argc == 4 ? argv[3] : nullptr);
        if (argc == 4 && std::strcmp(argv[1], "from-json") == 0) return fromJson(argv[2], argv[3]);
        if (argc >= 3 && argc <= 4 && std::strcmp(argv[1], "archive-to-json") == 0)
            return archiveToJson(argv[2], argc == 4 ? argv[3] : nullptr);
    } catch (const Failure& failure) {
        freeProjectLayers(&project);
        std::fprintf(stderr, "vorproject: %s\n", failure.what());
        return 1;
    } catch (const std::exception& unexpected) {
        // Anything the checks above missed is still one line and a failure.
        freeProjectLayers(&project);
        std::fprintf(stderr, "vorproject: %s\n", unexpected.what());
        return 1;
    }
    return usage();
}

int main(int argc, char** argv) {
    const int status = runTool(argc, argv);
    hsStopHostThreads();  // the stand-in's threads end before the exit tears the libraries down
    return status;
}
