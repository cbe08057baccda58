// The project records: the brush picture, the default text style, new-layer
// defaults and freeing layers; the layer kinds' facts looked up by value.
#include <cstring>

#include "common/fixture.h"
#include "host/res.h"
#include "host/vg.h"
#include "model/layer_kinds.h"
#include "model/memory.h"
#include "model/project.h"
#include "model/state.h"
#include "plugin/render_startup.h"

namespace {

class ProjectModel : public HostTest {};

// Copies the four bytes because the offset need not be aligned for a 32-bit read through a
// pointer.
uint32_t u32At(const uint8_t* bytes, int offset) {
    uint32_t v;
    std::memcpy(&v, bytes + offset, 4);
    return v;  // the build machine is little-endian like the files
}

TEST_F(ProjectModel, BrushBytesFollowTheCatalogPicture) {
    // The catalog pictures have to be in the render tables before buildBrushMask runs, since the
    // mask is made from one of them.
    renderTables.catalogImages = resLoadImages("vornimate4");
    ASSERT_EQ(buildBrushMask(), 0);
    CatalogPicture* picture = resGetImage(renderTables.catalogImages, 109);
    const OpImage* brush = renderTables.brushMask;
    ASSERT_EQ(brush->width, picture->width);
    ASSERT_EQ(brush->height, picture->height);
    EXPECT_EQ(brush->kind, 3u);
    int marked = 0;
    for (int i = 0; i < picture->width * picture->height; ++i) {
        // Brush rows are rowStep bytes apart, which may be more than the width, while the
        // picture's pixels follow each other without gaps. With a width of 10, index 23 is row 2,
        // column 3.
        const uint8_t byte = static_cast<const uint8_t*>(
            brush->data)[size_t(i / picture->width) * size_t(brush->rowStep) + size_t(i % picture->width)];
        // The mask is inverted and has two levels: a pixel of exactly 255 gives 0 and any other
        // value gives 255.
        EXPECT_EQ(byte, picture->pixels[i] == 255u ? 0 : 255) << i;
        marked += byte == 255;
    }
    // Without this check a picture that is 255 everywhere, or has no pixels at all, would pass the
    // loop and prove nothing.
    EXPECT_GT(marked, 0);
}

TEST_F(ProjectModel, DefaultTitleStyleBytes) {
    TitleStyle style;
    // The filler makes an untouched byte visible: initTitleStyle has to write the zeros too, not
    // only the fields that hold a value.
    std::memset(style.bytes, 0xA5, sizeof style.bytes);
    initTitleStyle(&style);
    initTitleStyle(nullptr);  // ignored

    TitleStyle want;
    std::memset(want.bytes, 0, sizeof want.bytes);
    auto put = [&](int offset, uint32_t value) { std::memcpy(want.bytes + offset, &value, 4); };
    // Five bytes are the four letters and the terminating zero.
    std::memcpy(want.bytes, "SAH1", 5);
    put(8, 0x20);
    put(12, 0xEB8080FF);
    put(16, 0xFFFFFFFF);
    put(20, 2);
    put(28, 0x1FF);
    put(32, 45);
    put(40, 0x10808099);
    put(56, 0xFFFFFFFF);
    put(460, 112);
    // A texture record is embedded from byte 576 on, so its own offsets are added to that: its
    // colour at 8 lands at 584 and its path at 48 lands at 624.
    std::memcpy(want.bytes + 576, "XTp", 4);
    put(580, 0xCEFF0000);
    put(584, 0x108080FF);  // the template's 0xE18084FF, overwritten
    put(588, 1);
    put(592, 0x313C1300);
    put(608, 0x905086FF);
    put(612, 0x19C564FF);
    std::memcpy(want.bytes + 576 + 48, "/imagepool/grey/sys/", 21);
    for (int i = 0; i < TITLE_STYLE_SIZE; ++i) ASSERT_EQ(style.bytes[i], want.bytes[i]) << "byte " << i;
}

// The template on its own still has the colour that initTitleStyle replaces in its embedded copy.
TEST_F(ProjectModel, TextureTemplateBytes) {
    TexturePrefs prefs;
    initTexturePrefs(&prefs);
    EXPECT_EQ(std::memcmp(prefs.bytes, "XTp", 4), 0);
    EXPECT_EQ(u32At(prefs.bytes, 8), 0xE18084FFu);
    EXPECT_STREQ(reinterpret_cast<const char*>(prefs.bytes + 48), "/imagepool/grey/sys/");
}

TEST_F(ProjectModel, NewLayerDefaults) {
    Layer* layer = newDefaultLayer(SOURCE_CLIP, 720, 576, 25);
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(layer->colour, vgRGB2YUV(0xFFFFFFFF));
    // The plain number pins the result of the colour conversion, which the line above only
    // compares with itself.
    EXPECT_EQ(layer->colour, 0xEB8080FFu);
    EXPECT_EQ(layer->filterKind, 1);
    EXPECT_EQ(layer->filterStrength, 40);
    EXPECT_EQ(layer->tintColour, 0xEB8080FFu);
    EXPECT_EQ(layer->textSizeRelative, 1u);
    EXPECT_EQ(layer->captionPosition, 4);
    EXPECT_EQ(layer->textAbsoluteSize, 350u);
    EXPECT_EQ(layer->textRelativeSize, 100u);
    EXPECT_EQ(layer->style.border.fill, 2);
    EXPECT_EQ(layer->style.border.colour, vgRGB2YUV(0xFFFF));
    EXPECT_EQ(layer->style.border.width, 5u);
    EXPECT_EQ(layer->showPictureOnCanvas, 1u);
    EXPECT_EQ(layer->style.shadow.colour, 0x10808066u);
    EXPECT_EQ(layer->style.shadow.direction, 2);
    EXPECT_EQ(layer->style.shadow.distance, 10u);
    EXPECT_EQ(layer->style.shadow.usesOpacity, 1u);
    EXPECT_EQ(layer->startFrame, 0);
    // A length of 25 frames starting at 0 ends at frame 24, because the end frame is included.
    EXPECT_EQ(layer->endFrame, 24);
    EXPECT_EQ(layer->trackingRegion[0], -1);
    EXPECT_EQ(layer->trackingRegion[1], -1);
    EXPECT_EQ(layer->trackingRegion[2], 0);
    EXPECT_EQ(layer->trackingLastFrame, 24);
    EXPECT_EQ(layer->trackingSmoothing, 2);
    EXPECT_EQ(layer->trackingInterval, 1);
    EXPECT_EQ(layer->trackingAnchor.x, -1);
    EXPECT_EQ(layer->trackingAnchor.y, -1);
    EXPECT_EQ(layer->motionPath, nullptr);
    EXPECT_EQ(std::memcmp(layer->titleStyle.bytes, "SAH1", 5), 0);

    ASSERT_EQ(lstCount(&layer->keyframes), 1);
    Keyframe* k = static_cast<Keyframe*>(lstGetFirst(&layer->keyframes));
    EXPECT_EQ(k, lstGetLast(&layer->keyframes));  // the first keyframe is also the last
    EXPECT_EQ(k->kind, 1);
    // The first keyframe sits in the centre of the frame, 720 / 2 and 576 / 2, and its size is a
    // third of the frame: 720 / 3 = 240 and 576 / 3 = 192.
    EXPECT_EQ(k->x, 360);
    EXPECT_EQ(k->y, 288);
    EXPECT_EQ(k->frame, layer->startFrame);
    EXPECT_EQ(k->width, 240);
    EXPECT_EQ(k->height, 192);
    EXPECT_EQ(k->crop[0], -1);
    EXPECT_EQ(k->crop[3], -1);
    EXPECT_EQ(k->keepAspect, 1u);
    EXPECT_EQ(k->opacity, 255u);
    EXPECT_EQ(k->rotation, 0.0);
    EXPECT_EQ(k->rotationDirection, 1);
    EXPECT_EQ(k->extraTurns, 0u);
    freeLayer(layer);

    // Odd thirds are lowered to even; colour layers do not keep an aspect.
    layer = newDefaultLayer(SOURCE_COLOUR, 723, 579, 10);
    k = static_cast<Keyframe*>(lstGetFirst(&layer->keyframes));
    EXPECT_EQ(k->width, 240);   // 241 lowered
    EXPECT_EQ(k->height, 192);  // 193 lowered
    EXPECT_EQ(k->keepAspect, 0u);
    EXPECT_EQ(layer->textSizeRelative, 1u);
    freeLayer(layer);
    layer = newDefaultLayer(SOURCE_TEXT, 720, 576, 10);
    // Text layers start with the absolute text size, unlike the clip and colour layers above.
    EXPECT_EQ(layer->textSizeRelative, 0u);
    freeLayer(layer);
}

TEST_F(ProjectModel, NewLayerWithoutMemoryGivesNone) {
    // The first record is granted and the second refused, so the failure comes when the layer is
    // already partly built. The caller must get null and not an incomplete layer, with one message
    // at level 4.
    failNthRecordAllocation(2);
    EXPECT_EQ(newDefaultLayer(SOURCE_COLOUR, 720, 576, 10), nullptr);
    EXPECT_EQ(hsLogCount(4), 1);
}

TEST_F(ProjectModel, FreeProjectLayersEmptiesOnlyThatState) {
    ProjectState copy;
    std::memset(&copy, 0, sizeof copy);
    // The list needs its own setup after the wipe, because freeProjectLayers walks it even when it
    // is empty.
    lstInit(&copy.layers);
    freeProjectLayers(&copy);  // an empty list stays empty
    EXPECT_EQ(lstCount(&copy.layers), 0);
    for (int i = 0; i < 3; ++i) lstAddTail(&copy.layers, newDefaultLayer(SOURCE_COLOUR, 720, 576, 10));
    // This layer belongs to the global project and serves as the control: it must still be there
    // after the copy has been emptied.
    lstAddTail(&project.layers, newDefaultLayer(SOURCE_COLOUR, 720, 576, 10));
    // A layer with tracking results and more keyframes frees them all (ASan checks).
    Layer* first = static_cast<Layer*>(lstGetFirst(&copy.layers));
    for (int i = 0; i < 4; ++i) lstAddTail(&first->trackingResults, allocRecord(sizeof(TrackingResult)));
    lstAddTail(&first->keyframes, allocRecord(sizeof(Keyframe)));
    freeProjectLayers(&copy);
    EXPECT_EQ(lstCount(&copy.layers), 0);
    EXPECT_EQ(lstCount(&project.layers), 1);
    freeProjectLayers(&project);
}

}  // namespace

// Every kind finds its own row; a value no kind has, as a file may give,
// finds the row of an unknown kind (a picture kind without help), never a
// neighbour or memory beyond the table.
TEST(LayerKinds, EachValueFindsItsRowAndOthersTheUnknownRow) {
    for (int32_t kind = SOURCE_CLIP; kind <= SOURCE_FILTER; ++kind) {
        EXPECT_TRUE(isLayerSourceKind(kind)) << kind;
        EXPECT_EQ(layerKindFacts(kind).kind, kind);
    }
    // The first three values lie just outside the table or below zero. The two extremes would
    // overflow or wrap in careless index arithmetic.
    for (int32_t kind : {0, -1, SOURCE_FILTER + 1, INT32_MIN, INT32_MAX}) {
        SCOPED_TRACE(kind);
        EXPECT_FALSE(isLayerSourceKind(kind));
        const LayerKindFacts& facts = layerKindFacts(kind);
        // Compares addresses, so a row that merely holds the same facts is not enough.
        EXPECT_EQ(&facts, &OTHER_LAYER_KIND_FACTS);
        EXPECT_EQ(facts.sourceHelp, 0);
        EXPECT_TRUE(facts.hasSourcePicture);
        EXPECT_TRUE(facts.hasOwnAspect);
        EXPECT_FALSE(facts.isFilter);
    }
}
