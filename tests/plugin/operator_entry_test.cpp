// The module's entry points: the tag list, the action dispatch, render
// start-up and clean-up, render requests and the edit action.
#include <cstring>
#include <type_traits>

#include "common/fixture.h"
#include "common/test_media.h"
#include "host/logger.h"
#include "model/editor_state.h"
#include "model/memory.h"
#include "model/project_file.h"
#include "model/state.h"
#include "plugin/entry.h"
#include "plugin/render_startup.h"

namespace {

class OperatorEntry : public HostTest {
protected:
    // A saved project of the current clip whose background is an animation
    // that exists.
    void writeAnimationBackgroundProject() {
        makeFolders(homePath("/programs/vornimate4/prefs"));
        makeFolders(homePath("/anim"));
        writePngSequence(homePath("/anim/f"), 3, 0, {cv::Scalar(0, 0, 255), cv::Scalar(0, 255, 0)}, 8, 8);
        effectLength = 25;
        isLongEffect = 0;
        makeDefaultProject();
        project.background.kind = BackgroundKind(3);
        project.background.animation = prefsNaming("/anim/f000.png");
        project.background.animationChosen = 1;
        ASSERT_EQ(writeProjectFile(homePath("/programs/vornimate4/prefs/00001234_gl.vo4").c_str()), 0);
        resetModuleState();
    }
};

// The host (vorhost) calls the entry points through the function types that
// host/op.h declares: a call through a pointer of another function type
// would be undefined (and stops a build with -fsanitize=function).
static_assert(std::is_same_v<decltype(&GetOperatorInfo), OperatorInfoFunction>,
              "GetOperatorInfo has the type the host calls it with");
static_assert(std::is_same_v<decltype(&OperatorAction), OperatorActionFunction>,
              "OperatorAction has the type the host calls it with");

TEST_F(OperatorEntry, TagListInOrder) {
    const OperatorTag* tags = GetOperatorInfo();
    const uint32_t wantTags[] = {0x4F504500, 0x4F504501, 0x4F504510, 0x4F504503, 0x4F50450D, 0x4F50450E, 0x4F504504, 0};
    for (int i = 0; i < 8; ++i) EXPECT_EQ(tags[i].tag, wantTags[i]) << i;
    EXPECT_EQ(tags[0].value, 0x00401028u);
    EXPECT_EQ(tags[1].value, 1u);
    EXPECT_GT(std::strlen(reinterpret_cast<const char*>(tags[2].value)), 0u);
    EXPECT_EQ(tags[3].value, reinterpret_cast<uintptr_t>(&OperatorAction));
    EXPECT_EQ(tags[4].value, 2u);
    EXPECT_EQ(tags[5].value, 2u);
    const uint16_t* record = reinterpret_cast<const uint16_t*>(tags[6].value);
    EXPECT_EQ(record[0], 4);
    EXPECT_EQ(record[1], 11);
    EXPECT_EQ(record[2], 3);
    EXPECT_EQ(record[3], 0);
}

TEST_F(OperatorEntry, DispatchTable) {
    const char* prefs = "/programs/vornimate4/prefs/";
    makeFolders(homePath(prefs));
    std::string kept = homePath(std::string(prefs) + "fx7.vo4");

    struct Case {
        uint16_t action;
        bool hostKeepsName;
        int32_t want;
        bool fileRemains;
    } cases[] = {
        {0, true, 0, true},
        {OP_ACTION_NOTHING, true, 0, true},
        {8, true, 0, true},
        {0xFFFF, true, 0, true},
        {OP_ACTION_DELETE_PROJECT, false, 0, true},  // no host-kept name: nothing removed
        {OP_ACTION_DELETE_PROJECT, true, 0, false},
        {OP_ACTION_EDITOR_CLOSED, true, 0, true},
    };
    for (const Case& c : cases) {
        hostJson.erase("effectNames");
        if (c.hostKeepsName) hostJson["effectNames"] = {{"7", "fx7"}};
        loadHost();
        writeFile(kept, "x");
        editorOpen = 1;
        OperatorCall call = this->call(c.action);
        EXPECT_EQ(OperatorAction(&call), c.want) << "action " << c.action;
        EXPECT_EQ(fileExists(kept), c.fileRemains) << "action " << c.action;
        EXPECT_EQ(editorOpen, c.action == OP_ACTION_EDITOR_CLOSED ? 0u : 1u) << "action " << c.action;
        EXPECT_EQ(hsLogCount(4), 0) << "action " << c.action;
        editorOpen = 0;
    }
    // Deleting a file that does not exist answers 0 as well.
    std::remove(kept.c_str());
    OperatorCall call = this->call(OP_ACTION_DELETE_PROJECT);
    EXPECT_EQ(OperatorAction(&call), 0);
}

TEST_F(OperatorEntry, EditSavesAndRestoresTheParserScreen) {
    hsClearLog();
    uint32_t first = 0, second = 0;
    hsCurrentScreen(&first, &second);
    OperatorCall call = this->call(OP_ACTION_EDIT);
    int32_t result = OperatorAction(&call);
    // No editor loop is installed here: the session fails after start-up.
    EXPECT_EQ(result, -1);
    auto history = hsScreenHistory();
    ASSERT_EQ(history.size(), 2u);
    EXPECT_EQ(history[0], std::make_pair(0x3780001u, 0u));
    EXPECT_EQ(history[1], std::make_pair(first, second));
    EXPECT_EQ(editorOpen, 0u);
}

TEST_F(OperatorEntry, RenderRequestWithoutStartUpAnswersMinusOne) {
    OperatorCall render = call(OP_ACTION_RENDER, 0);
    EXPECT_EQ(OperatorAction(&render), -1);
    render.flags = OP_CALL_PREVIEW;
    EXPECT_EQ(OperatorAction(&render), -1);
    EXPECT_TRUE(hsTakePutFields().empty());
}

TEST_F(OperatorEntry, RenderStartsRendersAndEnds) {
    OperatorCall init = call(OP_ACTION_INIT);
    ASSERT_EQ(OperatorAction(&init), 0);
    EXPECT_EQ(frameWidth, 720);
    EXPECT_EQ(frameHeight, 576);
    EXPECT_EQ(frameAspect, 1067);
    EXPECT_EQ(effectLength, 25u);
    EXPECT_EQ(renderWidth, 360);
    EXPECT_EQ(renderHeight, 288);
    EXPECT_EQ(previewMode, 1u);
    EXPECT_EQ(isLongEffect, 0u);
    EXPECT_STREQ(projectFileName, "/programs/vornimate4/prefs/00001234_gl.vo4");
    ASSERT_NE(renderTables.brushMask, nullptr);
    ASSERT_NE(renderTables.layerAnimationHandles, nullptr);
    ASSERT_NE(renderTables.layerTextPercents, nullptr);

    // An output field: a project frame made into a field.
    OperatorCall render = call(OP_ACTION_RENDER, 5);
    ASSERT_EQ(OperatorAction(&render), 0);
    auto put = hsTakePutFields();
    ASSERT_EQ(put.size(), 1u);
    EXPECT_EQ(put[0]->width, 720);
    EXPECT_EQ(put[0]->height, 288);
    opFreeImage(put[0]);

    // With the preview flag the preview composer's picture is put as it is.
    render.flags = OP_CALL_PREVIEW;
    ASSERT_EQ(OperatorAction(&render), 0);
    put = hsTakePutFields();
    ASSERT_EQ(put.size(), 1u);
    EXPECT_EQ(put[0]->width, 360);
    EXPECT_EQ(put[0]->height, 288);
    opFreeImage(put[0]);

    // No picture from the compositor, or no field from the field maker: -1,
    // nothing handed over and the frame still freed.
    render.flags = 0;
    hsFailCall("opAllocImage", 1);
    EXPECT_EQ(OperatorAction(&render), -1);
    hsFailCall("opMakeField", 1);
    EXPECT_EQ(OperatorAction(&render), -1);
    EXPECT_TRUE(hsTakePutFields().empty());
    int live = hsLivePictures();
    EXPECT_EQ(live, 1);  // only the brush

    OperatorCall exitCall = call(OP_ACTION_EXIT);
    EXPECT_EQ(OperatorAction(&exitCall), 0);
    EXPECT_EQ(renderTables.brushMask, nullptr);
    EXPECT_EQ(renderTables.layerAnimationHandles, nullptr);
    EXPECT_EQ(renderTables.layerTextPercents, nullptr);
    EXPECT_EQ(renderTables.catalogImages, nullptr);
    EXPECT_EQ(hsLivePictures(), 0);
}

// An output field over a test-pattern clip: the frame's field number picks
// the clip frame, and flag bit 1 the rows the host's field maker takes.
TEST_F(OperatorEntry, RenderedFieldsTakeTheRowsOfTheirParity) {
    hostJson["frame"] = {{"width", 72}, {"height", 58}, {"aspect", 1000}};
    hostJson["renderField"] = {{"width", 72}, {"height", 29}, {"aspect", 1000}};
    hostJson["clips"] =
        nlohmann::json::array({{{"id", 0x1234}, {"trimmedLength", 10}, {"media", {{"kind", "pattern"}}}}});
    loadHost();
    OperatorCall init = call(OP_ACTION_INIT);
    ASSERT_EQ(OperatorAction(&init), 0);
    for (uint32_t field : {4u, 5u}) {
        for (uint32_t parity : {0u, 1u}) {
            SCOPED_TRACE(testing::Message() << "field " << field << " parity " << parity);
            OperatorCall render = call(OP_ACTION_RENDER, field);
            render.flags = parity ? OP_CALL_SECOND_FIELD : 0;
            ASSERT_EQ(OperatorAction(&render), 0);
            auto put = hsTakePutFields();
            ASSERT_EQ(put.size(), 1u);
            EXPECT_EQ(put[0]->width, 72);
            EXPECT_EQ(put[0]->height, 29);
            // Clip frame 2 (fields 4 and 5): Y by the row parity, Cb the frame.
            const uint32_t* row = static_cast<const uint32_t*>(put[0]->data);
            EXPECT_EQ(row[1], (parity ? 0xC0u : 0x40u) << 24 | 2u << 16 | 0xFFu);
            opFreeImage(put[0]);
        }
    }
}

TEST_F(OperatorEntry, PreviewFlagAtStartUpComputesNoTextSizes) {
    OperatorCall init = call(OP_ACTION_INIT);
    init.flags = OP_CALL_PREVIEW;
    ASSERT_EQ(OperatorAction(&init), 0);
    EXPECT_EQ(renderTables.layerTextPercents, nullptr);
}

TEST_F(OperatorEntry, RepeatedStartUpLeaksNothing) {
    OperatorCall init = call(OP_ACTION_INIT);
    ASSERT_EQ(OperatorAction(&init), 0);
    ASSERT_EQ(OperatorAction(&init), 0);
    EXPECT_EQ(hsLivePictures(), 1);  // one brush, not two
    OperatorCall exitCall = call(OP_ACTION_EXIT);
    OperatorAction(&exitCall);
    EXPECT_EQ(hsLivePictures(), 0);
}

TEST_F(OperatorEntry, EffectOfFourFieldsStartsThreeDoNot) {
    hostJson["effect"]["fields"] = 3;
    loadHost();
    OperatorCall init = call(OP_ACTION_INIT);
    EXPECT_EQ(OperatorAction(&init), -1);
    EXPECT_EQ(hsLogRecords().size(), 0u);
    endRender();
    hostJson["effect"]["fields"] = 4;
    loadHost();
    init = call(OP_ACTION_INIT);
    EXPECT_EQ(OperatorAction(&init), 0);
    EXPECT_EQ(effectLength, 2u);
}

TEST_F(OperatorEntry, LongEffectThenOrdinaryEffectNames) {
    hostJson["storyboard"] = {{{"clip", 1}}, {{"clip", 2}, {"longEffect", {{"operatorId", 7}, {"position", 300}}}}};
    hostJson["effectNames"] = {{"7", "long7"}};
    hostJson["effect"]["long"] = true;
    loadHost();
    OperatorCall init = call(OP_ACTION_INIT);
    ASSERT_EQ(OperatorAction(&init), 0);
    EXPECT_EQ(isLongEffect, 1u);
    EXPECT_EQ(longEffectPosition, 300u);
    EXPECT_STREQ(projectFileName, "/programs/vornimate4/prefs/long7.vo4");
    EXPECT_EQ(project.background.kind, 5u);
    EXPECT_EQ(project.background.clipId, 0u);
    endRender();

    // Start-up checks the project's references: the current clip must exist.
    hostJson["clips"] = nlohmann::json::array({{{"id", 0x1234}, {"trimmedLength", 10}}});
    hostJson["effect"]["long"] = false;
    loadHost();
    init = call(OP_ACTION_INIT);
    ASSERT_EQ(OperatorAction(&init), 0);
    EXPECT_EQ(isLongEffect, 0u);
    EXPECT_STREQ(projectFileName, "/programs/vornimate4/prefs/00001234_gl.vo4");
    EXPECT_EQ(project.background.kind, 1u);
    EXPECT_EQ(project.background.clipId, 0x1234u);
}

// A host-kept name that leads out of the project folder is never used: render
// start-up and the delete action answer -1 with one error record, and the
// file it points at is neither moved aside nor removed.
TEST_F(OperatorEntry, EffectNamesLeadingOutOfTheProjectFolderAreRefused) {
    hostJson["home"] = "zo";
    hostJson["storyboard"] = {{{"clip", 2}, {"longEffect", {{"operatorId", 7}, {"position", 0}}}}};
    hostJson["effect"]["long"] = true;
    const std::string victim = home + "/victim.vo4";  // beside the home directory, not in it
    const char* names[] = {"../../../../victim", "../victim", "sub/name", "/victim", "name..", ".."};
    for (const char* name : names) {
        SCOPED_TRACE(name);
        hostJson["effectNames"] = {{"7", name}};
        loadHost();
        writeFile(victim, "not a project file");
        hsClearLog();
        OperatorCall init = call(OP_ACTION_INIT);
        EXPECT_EQ(OperatorAction(&init), -1);
        EXPECT_EQ(hsLogCount(LOG_LEVEL_ERROR), 1);
        EXPECT_STREQ(projectFileName, "");
        endRender();
        OperatorCall remove = call(OP_ACTION_DELETE_PROJECT);
        EXPECT_EQ(OperatorAction(&remove), -1);
        EXPECT_EQ(readFile(victim), "not a project file");
        EXPECT_FALSE(fileExists(victim + ".damaged"));
    }
    // A plain name is used.
    hostJson["effectNames"] = {{"7", "plain.name"}};
    loadHost();
    OperatorCall init = call(OP_ACTION_INIT);
    EXPECT_EQ(OperatorAction(&init), 0);
    EXPECT_STREQ(projectFileName, "/programs/vornimate4/prefs/plain.name.vo4");
}

// Every failure of render start-up, in its order: each answers -1 with
// exactly one error record (none for the too-short effect) and leaks nothing.
TEST_F(OperatorEntry, RenderStartUpFailuresInOrder) {
    struct Case {
        const char* what;
        const char* failFunction;  // host function made to fail, or null
        int nth;
        int errorRecords;
    } cases[] = {
        {"no image catalog", "resLoadImages", 1, 1},
        {"operator id 0", nullptr, 0, 1},
        {"storyboard cursor not allocated", "nslSBAllocScene", 1, 1},
        {"empty storyboard", nullptr, 0, 1},
        {"no long effect with this operator id", nullptr, 0, 1},
        {"no project-size picture", "opAllocImage", 1, 1},
        {"fewer than 4 fields", nullptr, 0, 0},
        {"no render-size field picture", "opAllocImage", 2, 1},
        {"a table not allocated", nullptr, 0, 1},
        {"background animation not opened", "txOpenAnim", 1, 1},
        {"catalog image 109 missing", "resGetImage", 1, 1},
        {"brush picture not allocated", "opAllocImage", 3, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        hsReset();
        resetModuleState();
        nlohmann::json host = hostJson;
        std::string what = c.what;
        bool longEffect = what == "storyboard cursor not allocated" || what == "empty storyboard" ||
                          what == "no long effect with this operator id";
        if (longEffect) {
            host["effect"]["long"] = true;
            if (what != "empty storyboard")
                host["storyboard"] = {{{"clip", 1}, {"longEffect", {{"operatorId", 99}, {"position", 5}}}}};
        }
        if (what == "operator id 0") host["effect"]["operatorId"] = 0;
        if (what == "fewer than 4 fields") host["effect"]["fields"] = 3;
        std::string error;
        ASSERT_TRUE(hsLoadHostProjectText(host.dump(), home, &error)) << error;
        if (what == "background animation not opened") writeAnimationBackgroundProject();
        if (c.failFunction) hsFailCall(c.failFunction, c.nth);
        if (what == "a table not allocated") failNthRecordAllocation(1);

        OperatorCall init = call(OP_ACTION_INIT);
        EXPECT_EQ(OperatorAction(&init), -1);
        EXPECT_EQ(hsLogCount(4), c.errorRecords);
        endRender();
        EXPECT_EQ(hsLivePictures(), 0);
    }
}

}  // namespace
