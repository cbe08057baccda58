// vorproject: turns a project file into readable JSON and a JSON
// description back into a project file, through the plug-in's own reader
// and writer.
//
//   vorproject to-json PROJECTFILE [OUT.json]
//   vorproject from-json IN.json PROJECTFILE
//
// Every field of the file has a key of the field's name. Colours and ids are
// written as hex texts; numbers and hex texts are both accepted. A host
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
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>

#include <nlohmann/json.hpp>

#include "hostsim/text16.h"
#include "vornimate4/editor_state.h"
#include "vornimate4/memory.h"
#include "vornimate4/project.h"
#include "vornimate4/project_file.h"
#include "vornimate4/state.h"

using Json = nlohmann::ordered_json;

namespace {

struct Failure : std::runtime_error {
    using std::runtime_error::runtime_error;
};

enum FieldType { U32, I32, I16, F64, HEX32, TEXT16, PREFS, STYLE, KEYFRAME };

struct FieldSpec {
    const char* name;
    FieldType type;
    size_t offset;
    int count;  // array length (I16, F64) or text capacity (TEXT16)
};

#define FIELD(Record, name, type) {#name, type, offsetof(Record, name), 1}
#define ARRAY(Record, name, type, count) {#name, type, offsetof(Record, name), count}

const FieldSpec PROJECT_FIELDS[] = {
    FIELD(ProjectState, uniqueId, HEX32),
    FIELD(ProjectState, outlineWhileScrubbing, U32),
    FIELD(ProjectState, showLayerNumbers, U32),
    FIELD(ProjectState, snapPosition, U32),
    FIELD(ProjectState, snapSize, U32),
    FIELD(ProjectState, snapRotation, U32),
    ARRAY(ProjectState, positionGrid, I16, 2),
    ARRAY(ProjectState, sizeGrid, I16, 2),
    FIELD(ProjectState, rotationStep, U32),
    FIELD(ProjectState, backgroundKind, U32),
    FIELD(ProjectState, backgroundFit, U32),
    FIELD(ProjectState, backgroundZoom, U32),
    ARRAY(ProjectState, backgroundPan, I16, 2),
    FIELD(ProjectState, backgroundClipId, HEX32),
    FIELD(ProjectState, backgroundStill, PREFS),
    FIELD(ProjectState, backgroundStillChosen, U32),
    FIELD(ProjectState, backgroundAnimation, PREFS),
    FIELD(ProjectState, backgroundAnimationChosen, U32),
    FIELD(ProjectState, backgroundColour, HEX32),
};

const FieldSpec KEYFRAME_FIELDS[] = {
    FIELD(Keyframe, kind, I32),
    FIELD(Keyframe, x, I16),
    FIELD(Keyframe, y, I16),
    FIELD(Keyframe, frame, I32),
    FIELD(Keyframe, segmentShape, I32),
    FIELD(Keyframe, easeOut, I32),
    FIELD(Keyframe, easeIn, I32),
    ARRAY(Keyframe, crop, I16, 4),
    FIELD(Keyframe, width, I16),
    FIELD(Keyframe, height, I16),
    FIELD(Keyframe, keepAspect, U32),
    FIELD(Keyframe, opacity, U32),
    FIELD(Keyframe, rotation, F64),
    FIELD(Keyframe, rotationDirection, I32),
    FIELD(Keyframe, extraTurns, U32),
};

const FieldSpec LAYER_FIELDS[] = {
    FIELD(Layer, uniqueId, HEX32),
    FIELD(Layer, sourceKind, I32),
    FIELD(Layer, clipId, HEX32),
    FIELD(Layer, still, PREFS),
    FIELD(Layer, stillChosen, U32),
    FIELD(Layer, animation, PREFS),
    FIELD(Layer, animationChosen, U32),
    FIELD(Layer, colour, HEX32),
    FIELD(Layer, filterKind, I32),
    FIELD(Layer, filterStrength, I32),
    FIELD(Layer, tintColour, HEX32),
    FIELD(Layer, filterOutside, U32),
    FIELD(Layer, captionOn, U32),
    FIELD(Layer, textSizeRelative, U32),
    ARRAY(Layer, text, TEXT16, LAYER_TEXT_LENGTH),
    FIELD(Layer, captionPosition, I32),
    ARRAY(Layer, fontName, TEXT16, LAYER_FONT_LENGTH),
    FIELD(Layer, textAbsoluteSize, U32),
    FIELD(Layer, textRelativeSize, U32),
    FIELD(Layer, titleStyle, STYLE),
    FIELD(Layer, borderOn, U32),
    FIELD(Layer, borderFill, I32),
    FIELD(Layer, borderColour, HEX32),
    FIELD(Layer, borderTexture, PREFS),
    FIELD(Layer, borderTextureChosen, U32),
    FIELD(Layer, borderWidth, U32),
    FIELD(Layer, softEdge, U32),
    FIELD(Layer, shadowSoftness, U32),
    FIELD(Layer, reservedSetting, HEX32),
    FIELD(Layer, showPictureOnCanvas, U32),
    FIELD(Layer, shadowOn, U32),
    FIELD(Layer, shadowColour, HEX32),
    FIELD(Layer, shadowDirection, I32),
    FIELD(Layer, shadowDistance, U32),
    FIELD(Layer, shadowUsesOpacity, U32),
    FIELD(Layer, shapeMaskOn, U32),
    FIELD(Layer, shapeMask, PREFS),
    FIELD(Layer, shapeMaskChosen, U32),
    FIELD(Layer, screenBlend, U32),
    FIELD(Layer, startFrame, I32),
    FIELD(Layer, endFrame, I32),
    ARRAY(Layer, trackingRegion, I16, 4),
    FIELD(Layer, trackingFirstFrame, I32),
    FIELD(Layer, trackingLastFrame, I32),
    FIELD(Layer, trackerKind, I32),
    FIELD(Layer, trackingSmoothing, I32),
    FIELD(Layer, trackingInterval, I32),
    FIELD(Layer, trackingAnchor, KEYFRAME),
};

template <size_t N>
constexpr size_t countOf(const FieldSpec (&)[N]) { return N; }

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

void applyByteRuns(const Json& runs, uint8_t* bytes, size_t size, const std::string& where) {
    if (!runs.is_object()) throw Failure(where + ": \"bytes\" must be an object of offset to hex bytes");
    for (auto it = runs.begin(); it != runs.end(); ++it) {
        char* end = nullptr;
        unsigned long offset = std::strtoul(it.key().c_str(), &end, 0);
        const std::string text = it.value().is_string() ? it.value().get<std::string>() : std::string("?");
        if (!end || *end || text.size() % 2 || offset + text.size() / 2 > size)
            throw Failure(where + ": bad byte run at \"" + it.key() + "\"");
        for (size_t i = 0; i < text.size(); i += 2) {
            char pair[3] = {text[i], text[i + 1], 0};
            bytes[offset + i / 2] = uint8_t(std::strtoul(pair, &end, 16));
            if (*end) throw Failure(where + ": bad hex digits at \"" + it.key() + "\"");
        }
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
    if (fromTemplate)
        initTexturePrefs(&base);
    else
        std::memset(base.bytes, 0, sizeof base.bytes);
    putPath(&base, path, "");
    return base;
}

Json prefsToJson(const TexturePrefs& prefs) {
    Json j;
    j["path"] = pathOf(prefs);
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
    bool fromTemplate = j.value("template", false);
    *prefs = prefsBase(fromTemplate, "");
    if (j.contains("path")) {
        if (!j["path"].is_string()) throw Failure(where + ".path must be a text");
        putPath(prefs, j["path"].get<std::string>(), where);
    }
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
    initTitleStyle(style);
    if (j.contains("bytes")) applyByteRuns(j["bytes"], style->bytes, TITLE_STYLE_SIZE, where);
}

// ---- numbers --------------------------------------------------------------------

int64_t integerOf(const Json& v, int64_t min, int64_t max, const std::string& where) {
    int64_t value;
    if (v.is_number_unsigned()) {
        if (v.get<uint64_t>() > uint64_t(max)) throw Failure(where + " is out of range");
        value = int64_t(v.get<uint64_t>());
    } else if (v.is_number_integer()) {
        value = v.get<int64_t>();
    } else if (v.is_string()) {
        const std::string text = v.get<std::string>();
        char* end = nullptr;
        value = int64_t(std::strtoll(text.c_str(), &end, 0));
        if (text.empty() || *end) throw Failure(where + ": \"" + text + "\" is not a number");
    } else {
        throw Failure(where + " must be a whole number");
    }
    if (value < min || value > max) throw Failure(where + " is out of range");
    return value;
}

// ---- records through their field tables --------------------------------------------

Json keyframeToJson(const Keyframe& k);
void keyframeFromJson(const Json& j, Keyframe* k, const std::string& where);

template <typename T>
T& at(void* record, size_t offset) {
    return *reinterpret_cast<T*>(static_cast<uint8_t*>(record) + offset);
}

Json fieldsToJson(const void* record, const FieldSpec* specs, size_t count) {
    void* r = const_cast<void*>(record);
    Json j;
    for (size_t i = 0; i < count; ++i) {
        const FieldSpec& f = specs[i];
        Json& v = j[f.name];
        switch (f.type) {
        case U32: v = at<uint32_t>(r, f.offset); break;
        case I32: v = at<int32_t>(r, f.offset); break;
        case HEX32: v = hex32(at<uint32_t>(r, f.offset)); break;
        case F64: v = at<double>(r, f.offset); break;
        case I16:
            if (f.count == 1) {
                v = at<int16_t>(r, f.offset);
            } else {
                v = Json::array();
                for (int e = 0; e < f.count; ++e) v.push_back((&at<int16_t>(r, f.offset))[e]);
            }
            break;
        case TEXT16: {
            std::u16string text(&at<char16_t>(r, f.offset), size_t(f.count));
            v = utf16ToUtf8(text.c_str());
            break;
        }
        case PREFS: v = prefsToJson(at<TexturePrefs>(r, f.offset)); break;
        case STYLE: v = styleToJson(at<TitleStyle>(r, f.offset)); break;
        case KEYFRAME: v = keyframeToJson(at<Keyframe>(r, f.offset)); break;
        }
    }
    return j;
}

// Sets the fields `j` names; every other key must be one of `extraKeys`.
void fieldsFromJson(const Json& j, void* r, const FieldSpec* specs, size_t count, const std::string& where,
                    std::initializer_list<const char*> extraKeys) {
    if (!j.is_object()) throw Failure(where + " must be an object");
    for (auto it = j.begin(); it != j.end(); ++it) {
        bool known = false;
        for (size_t i = 0; i < count; ++i) known = known || it.key() == specs[i].name;
        for (const char* extra : extraKeys) known = known || it.key() == extra;
        if (!known) throw Failure(where + ": unknown field \"" + it.key() + "\"");
    }
    for (size_t i = 0; i < count; ++i) {
        const FieldSpec& f = specs[i];
        if (!j.contains(f.name)) continue;
        const Json& v = j[f.name];
        const std::string name = where + "." + f.name;
        switch (f.type) {
        case U32:
        case HEX32: at<uint32_t>(r, f.offset) = uint32_t(integerOf(v, INT32_MIN, UINT32_MAX, name)); break;
        case I32: at<int32_t>(r, f.offset) = int32_t(integerOf(v, INT32_MIN, INT32_MAX, name)); break;
        case F64:
            if (!v.is_number()) throw Failure(name + " must be a number");
            at<double>(r, f.offset) = v.get<double>();
            break;
        case I16:
            if (f.count == 1) {
                at<int16_t>(r, f.offset) = int16_t(integerOf(v, INT16_MIN, INT16_MAX, name));
            } else {
                if (!v.is_array() || int(v.size()) != f.count)
                    throw Failure(name + " must be an array of " + std::to_string(f.count) + " numbers");
                for (int e = 0; e < f.count; ++e)
                    (&at<int16_t>(r, f.offset))[e] = int16_t(integerOf(v[size_t(e)], INT16_MIN, INT16_MAX, name));
            }
            break;
        case TEXT16: {
            if (!v.is_string()) throw Failure(name + " must be a text");
            std::u16string text = utf8ToUtf16(v.get<std::string>());
            if (text.size() >= size_t(f.count))
                throw Failure(name + " is longer than " + std::to_string(f.count - 1) + " characters");
            char16_t* out = &at<char16_t>(r, f.offset);
            std::memset(out, 0, sizeof(char16_t) * size_t(f.count));
            std::memcpy(out, text.data(), sizeof(char16_t) * text.size());
            break;
        }
        case PREFS: prefsFromJson(v, &at<TexturePrefs>(r, f.offset), name); break;
        case STYLE: styleFromJson(v, &at<TitleStyle>(r, f.offset), name); break;
        case KEYFRAME: keyframeFromJson(v, &at<Keyframe>(r, f.offset), name); break;
        }
    }
}

Json keyframeToJson(const Keyframe& k) { return fieldsToJson(&k, KEYFRAME_FIELDS, countOf(KEYFRAME_FIELDS)); }

void keyframeFromJson(const Json& j, Keyframe* k, const std::string& where) {
    if (j.contains("frame")) initNewKeyframe(k, frameWidth, frameHeight, int32_t(integerOf(j["frame"], INT32_MIN, INT32_MAX, where)));
    fieldsFromJson(j, k, KEYFRAME_FIELDS, countOf(KEYFRAME_FIELDS), where, {});
}

template <typename T>
T* nth(const ListHead* list, int64_t n) {
    return n >= 0 && n < lstCount(list) ? static_cast<T*>(lstGetNth(list, int(n) + 1)) : nullptr;
}

Json layerToJson(const Layer& layer) {
    Json j = fieldsToJson(&layer, LAYER_FIELDS, countOf(LAYER_FIELDS));
    Json keys = Json::array();
    for (const Keyframe* k = static_cast<const Keyframe*>(lstGetFirst(&layer.keyframes)); k;
         k = static_cast<const Keyframe*>(lstGetNext(k)))
        keys.push_back(keyframeToJson(*k));
    j["keyframes"] = keys;
    Json results = Json::array();
    for (const TrackingResult* r = static_cast<const TrackingResult*>(lstGetFirst(&layer.trackingResults)); r;
         r = static_cast<const TrackingResult*>(lstGetNext(r)))
        results.push_back({r->x, r->y, r->width, r->height});
    j["trackingResults"] = results;
    return j;
}

void appendLayerFromJson(const Json& j, const std::string& where) {
    int32_t kind = SOURCE_COLOUR;
    if (j.is_object() && j.contains("sourceKind")) kind = int32_t(integerOf(j["sourceKind"], INT32_MIN, INT32_MAX, where));
    Layer* layer = newDefaultLayer(kind, frameWidth, frameHeight, effectLength);
    if (!layer) throw Failure("out of memory");
    lstAddTail(&project.layers, layer);
    fieldsFromJson(j, layer, LAYER_FIELDS, countOf(LAYER_FIELDS), where, {"keyframes", "trackingResults"});
    if (j.contains("keyframes")) {
        const Json& keys = j["keyframes"];
        if (!keys.is_array()) throw Failure(where + ".keyframes must be an array");
        freeRecord(lstGetFirst(&layer->keyframes));
        lstInit(&layer->keyframes);
        for (size_t i = 0; i < keys.size(); ++i) {
            Keyframe* k = allocRecordOf<Keyframe>();
            if (!k) throw Failure("out of memory");
            initNewKeyframe(k, frameWidth, frameHeight, layer->startFrame);
            lstAddTail(&layer->keyframes, k);
            keyframeFromJson(keys[i], k, where + ".keyframes[" + std::to_string(i) + "]");
        }
    }
    if (j.contains("trackingResults")) {
        const Json& results = j["trackingResults"];
        if (!results.is_array()) throw Failure(where + ".trackingResults must be an array");
        for (const Json& box : results) {
            if (!box.is_array() || box.size() != 4 || !box[0].is_number() || !box[1].is_number() ||
                !box[2].is_number() || !box[3].is_number())
                throw Failure(where + ".trackingResults: every result is [x, y, width, height]");
            TrackingResult* r = allocRecordOf<TrackingResult>();
            if (!r) throw Failure("out of memory");
            r->x = box[0].get<double>();
            r->y = box[1].get<double>();
            r->width = box[2].get<double>();
            r->height = box[3].get<double>();
            lstAddTail(&layer->trackingResults, r);
        }
    }
}

Json projectToJson() {
    Json j;
    j["version"] = project.version;
    j["effectLength"] = storedEffectLength;
    j["activeTab"] = editorState.activeTab;
    int position = 0;
    Json layerIndex = nullptr, keyframeIndex = nullptr;
    for (const Layer* l = static_cast<const Layer*>(lstGetFirst(&project.layers)); l;
         l = static_cast<const Layer*>(lstGetNext(l)), ++position)
        if (l == editorState.currentLayer) layerIndex = position;
    if (editorState.currentLayer) {
        position = 0;
        for (const Keyframe* k = static_cast<const Keyframe*>(lstGetFirst(&editorState.currentLayer->keyframes)); k;
             k = static_cast<const Keyframe*>(lstGetNext(k)), ++position)
            if (k == editorState.currentKeyframe) keyframeIndex = position;
    }
    j["currentLayer"] = layerIndex;
    j["currentKeyframe"] = keyframeIndex;
    Json fields = fieldsToJson(&project, PROJECT_FIELDS, countOf(PROJECT_FIELDS));
    for (auto it = fields.begin(); it != fields.end(); ++it) j[it.key()] = it.value();
    Json layers = Json::array();
    for (const Layer* l = static_cast<const Layer*>(lstGetFirst(&project.layers)); l;
         l = static_cast<const Layer*>(lstGetNext(l)))
        layers.push_back(layerToJson(*l));
    j["layers"] = layers;
    return j;
}

void projectFromJson(const Json& j) {
    if (!j.is_object()) throw Failure("the description must be a JSON object");
    frameWidth = 720;
    frameHeight = 576;
    if (j.contains("frame")) {
        const Json& frame = j["frame"];
        if (!frame.is_object() || !frame.contains("width") || !frame.contains("height"))
            throw Failure("\"frame\" must be {\"width\": W, \"height\": H}");
        frameWidth = int16_t(integerOf(frame["width"], 2, 8192, "frame.width"));
        frameHeight = int16_t(integerOf(frame["height"], 2, 8192, "frame.height"));
    }
    effectLength = 100;
    if (j.contains("effectLength")) effectLength = uint32_t(integerOf(j["effectLength"], 0, UINT32_MAX, "effectLength"));
    makeDefaultProject();
    editorState.activeTab = TAB_BACKGROUND;
    if (j.contains("activeTab"))
        editorState.activeTab = uint32_t(integerOf(j["activeTab"], 0, UINT32_MAX, "activeTab"));
    fieldsFromJson(j, &project, PROJECT_FIELDS, countOf(PROJECT_FIELDS), "project",
                   {"version", "frame", "effectLength", "activeTab", "currentLayer", "currentKeyframe", "layers"});
    if (j.contains("layers")) {
        const Json& layers = j["layers"];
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
}

int usage() {
    std::fprintf(stderr,
                 "usage: vorproject to-json PROJECTFILE [OUT.json]\n"
                 "       vorproject from-json IN.json PROJECTFILE\n");
    return 2;
}

int toJson(const char* projectPath, const char* outPath) {
    switch (readProjectFile(projectPath)) {
    case PROJECT_FILE_READ: break;
    case PROJECT_FILE_MISSING: throw Failure(std::string("cannot open ") + projectPath + " for reading and writing");
    case PROJECT_FILE_DAMAGED: throw Failure(std::string(projectPath) + " is damaged: the plug-in would use the default project");
    case PROJECT_FILE_NO_MEMORY: throw Failure("out of memory");
    }
    const std::string text = projectToJson().dump(2) + "\n";
    freeProjectLayers(&project);
    if (!outPath) {
        std::fwrite(text.data(), 1, text.size(), stdout);
        return 0;
    }
    std::ofstream out(outPath, std::ios::binary | std::ios::trunc);
    out << text;
    if (!out.flush()) throw Failure(std::string("cannot write ") + outPath);
    return 0;
}

int fromJson(const char* jsonPath, const char* projectPath) {
    std::ifstream in(jsonPath);
    if (!in) throw Failure(std::string("cannot read ") + jsonPath);
    std::stringstream text;
    text << in.rdbuf();
    Json j = Json::parse(text.str(), nullptr, false);
    if (j.is_discarded()) throw Failure(std::string(jsonPath) + " is not valid JSON");
    projectFromJson(j);
    int result = writeProjectFile(projectPath);
    freeProjectLayers(&project);
    if (result != 0) throw Failure(std::string("cannot write ") + projectPath);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    resetModuleState();
    editorState = EditorState{};
    try {
        if (argc >= 3 && argc <= 4 && std::strcmp(argv[1], "to-json") == 0) return toJson(argv[2], argc == 4 ? argv[3] : nullptr);
        if (argc == 4 && std::strcmp(argv[1], "from-json") == 0) return fromJson(argv[2], argv[3]);
    } catch (const Failure& failure) {
        freeProjectLayers(&project);
        std::fprintf(stderr, "vorproject: %s\n", failure.what());
        return 1;
    }
    return usage();
}
