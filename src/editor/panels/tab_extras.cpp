#include <algorithm>

#include "editor/panels/editor_panels.h"
#include "editor/panels/tab_building.h"
#include "editor/panels/tab_rows.h"
#include "host/xcs.h"
#include "model/catalog_numbers.h"
#include "model/editor_state.h"
#include "model/state.h"
#include "model/version.h"

// The version line is made from the catalog's version format with the
// version's two numbers (1, 0: what the tag list's version text names) and a
// text: a catalog text is used as the format only when its conversions are
// exactly %ld, %ld and %s in that order (with %% as a percent sign), so that
// it can never make the formatting read an argument of another type or one
// that was not passed.
bool versionFormatUsable(const char16_t* format) {
    if (!format) return false;
    static const char16_t* const expected[3] = {u"ld", u"ld", u"s"};
    int conversion = 0;
    size_t i = 0;
    for (; format[i] && i < 200; ++i) {
        if (format[i] != u'%') continue;
        if (format[i + 1] == u'%') {
            ++i;
            continue;
        }
        if (conversion == 3) return false;
        const char16_t* want = expected[conversion++];
        for (size_t j = 0; want[j]; ++j)
            if (format[i + 1 + j] != want[j]) return false;
        i += want[1] ? 2 : 1;
    }
    return format[i] == 0 && conversion == 3;
}

void versionText(char16_t* text) {
    const char16_t* format = catalogString(STRING_VERSION_FORMAT);
    if (!versionFormatUsable(format)) format = u"Version %ld.%ld%s";
    sxprintf(text, format, long(VORNIMATE4_VERSION_MAJOR), long(VORNIMATE4_VERSION_MINOR), u" ");
}

namespace {

enum ExtrasTabLock : uint32_t {
    LOCK_NO_MARKS = 1u << 0,  // outside layers mode, or no layer or keyframe
    LOCK_NOT_TIMED = 1u << 1,
    LOCK_IS_MARK_A = 1u << 2,
    LOCK_IS_MARK_B = 1u << 3,
    LOCK_NO_MARK_A = 1u << 4,
    LOCK_NO_MARK_B = 1u << 5,
};

// Whether the marks may be used and the current keyframe is the layer's
// `mark`.
bool isCurrentMark(Keyframe* Layer::*mark) {
    const Layer* layer = editorState.currentLayer;
    const Keyframe* k = layer ? editorState.currentKeyframe : nullptr;
    return editorState.editorMode == MODE_LAYERS && k && k == layer->*mark;
}

}  // namespace

const TabGadgetRow extrasTabRows[std::size(extrasTabHandles)] = {
#define VOR_TAB_GADGET(name, ...) (__VA_ARGS__).withId(&EditorPanels::name),
#include "editor/panels/extras_tab_gadgets.def"
#undef VOR_TAB_GADGET
};

uint32_t extrasTabLocks(const Layer* layer, const Keyframe* keyframe, bool usable) {
    if (!usable || !layer || !keyframe) return LOCK_NO_MARKS;
    uint32_t locks = keyframe->kind != KEYFRAME_TIMED ? uint32_t(LOCK_NOT_TIMED) : 0u;
    if (keyframe == layer->markA) locks |= LOCK_IS_MARK_A;
    if (keyframe == layer->markB) locks |= LOCK_IS_MARK_B;
    if (!layer->markA) locks |= LOCK_NO_MARK_A;
    if (!layer->markB) locks |= LOCK_NO_MARK_B;
    return locks;
}

void buildExtrasTab(TabBuild& t) {
    const PanelUnits& u = t.u;
    const bool marks = editorState.editorMode == MODE_LAYERS && t.layer && t.keyframe;
    const uint32_t locks = extrasTabLocks(t.layer, t.keyframe, marks);
    TabColumns columns;
    for (LabelGap& gap : columns.gap) gap = LabelGap::TwoW2;
    const int x = t.line(buildTabRows(t, extrasTabRows, locks, columns) + u.W6);

    // Column 4: the name and the version.
    const char16_t* name = catalogString(STRING_PLUGIN_NAME);
    const int nameHeight = vgGetFontHeightMonitorFromFont(panelMonitor(), 3) + vgGetAddHeight();
    vgBoxText(t.panel, name, x, 0, vgTextLengthFont(t.panel, name, 3) + 2 * u.W4, nameHeight, 0xA09);
    char16_t version[512];
    versionText(version);
    vgBoxText(t.panel, version, x, nameHeight, vgTextLength(version) + 2 * u.W4, vgGetFontHeight() + vgGetAddHeight(),
              0x209);
}
