#include <algorithm>

#include "editor/panels/editor_panels.h"
#include "editor/panels/tab_building.h"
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

void buildExtrasTab(TabBuild& t) {
    ExtrasTabGadgets& p = editorPanels;
    const PanelUnits& u = t.u;
    const Layer* layer = t.layer;
    const Keyframe* k = t.keyframe;

    // Column 1: snapping, layer numbers, every layer as picture or outline.
    const int bx = labelColumnWidth(u, {STRING_SNAPPING, STRING_LAYER_NUMBERS, STRING_ALL_LAYERS}) + 2 * u.W2;
    p.snapSettingsButton = t.imageButton(bx, t.row(1), u.G, catalogImage(PICTURE_SNAP), 0, 'r', 0,
                                         t.caption(catalogString(STRING_SNAPPING)));
    p.layerNumbersButton =
        t.imageButton(bx, t.row(2), u.G, catalogImage(PICTURE_LAYER_NUMBERS),
                      project.showLayerNumbers == 1 ? GUI_BUTTON_TWO_STATE | GUI_BUTTON_PRESSED : GUI_BUTTON_TWO_STATE,
                      'n', 0, t.caption(catalogString(STRING_LAYER_NUMBERS)));
    p.allPicturesButton = t.imageButton(bx, t.row(3), u.G, catalogImage(PICTURE_ALL_PICTURES), 0, 'c',
                                        HELP_ALL_PICTURES, t.caption(catalogString(STRING_ALL_LAYERS)));
    t.caption(nullptr);
    p.allOutlinesButton =
        t.imageButton(bx + u.G + u.W2, t.row(3), u.G, catalogImage(PICTURE_OUTLINES), 0, 'b', HELP_ALL_OUTLINES);
    int x = t.line(bx + 2 * u.G + u.W2 + u.W6);

    // Column 2: archives.
    const int ax = x + labelColumnWidth(u, {STRING_ARCHIVES}) + 2 * u.W2;
    p.archivesButton = t.imageButton(ax, t.row(1), u.G, catalogImage(PICTURE_ARCHIVES), 0, 'a', 0,
                                     t.caption(catalogString(STRING_ARCHIVES)));
    t.caption(nullptr);
    p.importArchivesButton = t.imageButton(ax, t.row(2), u.G, catalogImage(PICTURE_IMPORT_ARCHIVES), 0,
                                           key('i', GUI_MOD_CTRL), HELP_IMPORT_ARCHIVES);
    x = t.line(ax + u.G + u.W6);

    // Column 3: the two keyframe marks.
    const bool marks = editorState.editorMode == MODE_LAYERS && layer && k;
    const Keyframe* a = layer ? layer->markA : nullptr;
    const Keyframe* b = layer ? layer->markB : nullptr;
    const bool timed = k && k->kind == KEYFRAME_TIMED;
    auto twoState = [](bool pressed, bool disabled) {
        return GUI_BUTTON_TWO_STATE | (pressed ? GUI_BUTTON_PRESSED : 0u) | disabledIf(disabled);
    };
    const int setWidth = 3 * u.G + 2 * u.W2;
    const bool isA = marks && k == a, isB = marks && k == b;
    p.setMarkAButton = t.textButton(x, t.row(1), setWidth, catalogString(STRING_SET_MARK_A),
                                    twoState(isA, !marks || !timed || isB), 's', HELP_SET_MARK_A);
    p.goToMarkAButton = t.imageButton(x + setWidth + u.W2, t.row(1), u.G, guiImage(HOST_PICTURE_NEXT),
                                      disabledIf(!marks || !a || isA), key('s', GUI_MOD_CTRL), HELP_GO_TO_MARK_A);
    p.setMarkBButton = t.textButton(x, t.row(2), setWidth, catalogString(STRING_SET_MARK_B),
                                    twoState(isB, !marks || !timed || isA), 'e', HELP_SET_MARK_B);
    p.goToMarkBButton = t.imageButton(x + setWidth + u.W2, t.row(2), u.G, guiImage(HOST_PICTURE_NEXT),
                                      disabledIf(!marks || !b || isB), key('e', GUI_MOD_CTRL), HELP_GO_TO_MARK_B);
    const int columnWidth = 4 * u.G + 3 * u.W2;
    p.betweenMarksButton = t.textButton(x, t.row(3), columnWidth, catalogString(STRING_BETWEEN_MARKS),
                                        disabledIf(!marks || !a || !b), 'i', 0);
    x = t.line(x + columnWidth + u.W6);

    // Column 4: the name and the version.
    const char16_t* name = catalogString(STRING_PLUGIN_NAME);
    const int nameHeight = vgGetFontHeightMonitorFromFont(panelMonitor(), 3) + vgGetAddHeight();
    vgBoxText(t.panel, name, x, 0, vgTextLengthFont(t.panel, name, 3) + 2 * u.W4, nameHeight, 0xA09);
    char16_t version[512];
    versionText(version);
    vgBoxText(t.panel, version, x, nameHeight, vgTextLength(version) + 2 * u.W4, vgGetFontHeight() + vgGetAddHeight(),
              0x209);
}
