// The stand-in host's ready-made requesters: clip choice, pictures and
// textures, colour, text entry, font and title style. Each answers from the
// control interface or a script step and records what it was asked.
#include <opencv2/imgcodecs.hpp>

#include <unistd.h>

#include <cstring>
#include "common/fixture.h"
#include "common/test_media.h"
#include "host/main.h"
#include "host/sup.h"
#include "host/tx.h"
#include "host/vg.h"
#include "host/vreq.h"
#include "host/vt.h"

namespace {

// Plays the user's side of the host's dialogs: a test queues an answer or a script, calls the
// requester, and checks the result, the caller's memory and the question the host recorded.
// Answers are used in the order they were queued, and with none left a requester acts as if it had
// been closed. Picture choices mostly go through choose, which runs a request from allocation to
// release and returns the results in a Run. SetUp puts a still, a video and a text file below the
// home directory, so that answers can name real files.
uint32_t styleValue(const TitleStyle& style, int offset) {
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v |= uint32_t(style.bytes[offset + i]) << (8 * i);
    return v;
}

std::string pathOf(const TexturePrefs& prefs) {
    return reinterpret_cast<const char*>(prefs.bytes + TEXTURE_PREFS_PATH);
}

class ReadyRequesters : public HostTest {
protected:
    void SetUp() override {
        HostTest::SetUp();
        makeFolders(homePath("/media"));
        // cv::Mat takes rows first, so the still is 40 wide and 30 high, and 40 is the width read
        // back later. The colour is red, as OpenCV puts blue first.
        cv::Mat still(30, 40, CV_8UC3, cv::Scalar(0, 0, 255));
        ASSERT_TRUE(cv::imwrite(homePath("/media/sunset.png"), still));
        ASSERT_TRUE(
            writeSolidVideo(homePath("/media/waves.avi"), {cv::Scalar(255, 0, 0), cv::Scalar(0, 255, 0)}, 32, 24));
        writeFile(homePath("/media/notes.txt"), "not a picture");
    }
    // The whole requester sequence as the plug-in runs it; the request is
    // always given back.
    struct Run {
        // The results outlive the request, which choose frees before a test looks at them. Zeroed
        // prefs let a test see that a refused choice copied nothing.
        int requestResult = 0, status = 0, prefsResult = 0, nameResult = 0;
        TexturePrefs prefs = {};
        char16_t name[8] = {};
    };
    Run choose(int kind, const TexturePrefs& preset) {
        Run run;
        TxRequest* request = txAllocRequest(kind);
        // An EXPECT with a return, because gtest's ASSERT macros work just in functions that
        // return void.
        EXPECT_NE(request, nullptr);
        if (!request) return run;
        EXPECT_EQ(txSetPrefs(request, &preset), 0);
        EXPECT_EQ(txSetAppProdNum(request, 0x564F5234u, 0), 0);
        run.requestResult = txRequest(request, 0);
        run.status = txGetStatus(request);
        run.prefsResult = txGetPrefs(request, &run.prefs, TEXTURE_PREFS_SIZE);
        // The marker makes a write beyond the end visible. The length of 5 passed below doesn't
        // count the NUL, so indices 0 to 5 may be written and index 6 must stay '#'.
        std::fill(std::begin(run.name), std::end(run.name), u'#');
        run.nameResult = txGetImageName(request, run.name, 5);
        txFreeRequest(request);
        return run;
    }
};

TEST_F(ReadyRequesters, ClipRequesterAnswersByIdOrNameAndRecordsThePreselection) {
    hostJson["clips"] = {clipEntry(0x51, 20, 0, 0, {{"kind", "pattern"}, {"width", 32}, {"height", 24}}, "Beach")};
    loadHost();
    hsQueueClipAnswer({0x77, ""});
    hsQueueClipAnswer({0, "Beach"});
    hsQueueClipAnswer({0, "Mountains"});
    // An id is passed on as it was answered, although the project has no clip 0x77.
    EXPECT_EQ(mainSelectSceneRequesterExt(0, 1), 0x77u);
    EXPECT_EQ(mainSelectSceneRequesterExt(0x51, 1), 0x51u);
    EXPECT_EQ(mainSelectSceneRequesterExt(0, 1), 0u);  // no such clip: cancelled
    EXPECT_EQ(mainSelectSceneRequesterExt(0, 1), 0u);  // nobody answers: cancelled
    std::vector<HsClipQuestion> asked = hsClipQuestions();
    ASSERT_EQ(asked.size(), 4u);
    EXPECT_EQ(asked[1].preselected, 0x51u);
    EXPECT_EQ(asked[1].mode, 1);
    // A name that matches no clip is a script error, but an empty queue is not.
    ASSERT_EQ(hsScriptErrors().size(), 1u);
    EXPECT_NE(hsScriptErrors()[0].find("Mountains"), std::string::npos);
}

TEST_F(ReadyRequesters, PictureChoiceIsARealFileWithItsNameBounded) {
    TexturePrefs preset = {};
    preset.bytes[20] = 0x5A;  // a byte of the host's survives the choice
    // The answer gives no name, so it is taken from the file name, where "sunset" is one character
    // too long.
    hsQueuePictureAnswer({0, true, "/media/sunset.png", ""});
    Run run = choose(0, preset);
    EXPECT_EQ(run.requestResult, 0);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.prefsResult, 0);
    // Four bytes are compared, so the NUL after XTp counts as well. The preset is zero there, so
    // the request itself must have written them.
    EXPECT_EQ(std::memcmp(run.prefs.bytes, "XTp", 4), 0);
    EXPECT_EQ(run.prefs.bytes[20], 0x5A);
    EXPECT_EQ(pathOf(run.prefs), "/media/sunset.png");
    // The name is cut to the 5 characters asked for, with a NUL after them.
    EXPECT_EQ(std::u16string(run.name), u"sunse");
    EXPECT_EQ(run.name[6], u'#');
    // The texture library opens what was chosen.
    OpImage* picture = txGetOpImage(&run.prefs, 1, 0);
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->width, 40);
    opFreeImage(picture);
    EXPECT_EQ(hsLivePictureRequests(), 0);
}

TEST_F(ReadyRequesters, AnimationChoiceOpensAsAnAnimation) {
    hsQueuePictureAnswer({0, true, "/media/waves.avi", "Waves"});
    Run run = choose(2, TexturePrefs{});
    ASSERT_EQ(run.status, 1);
    EXPECT_EQ(std::u16string(run.name), u"Waves");
    TxAnim* anim = txOpenAnim(&run.prefs, 0);
    ASSERT_NE(anim, nullptr);
    txCloseAnim(anim, 0);
    // A video is no still.
    hsQueuePictureAnswer({0, true, "/media/waves.avi", ""});
    // The file that was accepted for kind 2 is refused for kind 0, by the status alone.
    EXPECT_EQ(choose(0, TexturePrefs{}).status, 0);
}

// A failed call shows in the result of txRequest itself. A cancel, a request without an answer and
// an unusable file return 0 and leave the status at 0, and of these the unusable file alone adds a
// script error.
TEST_F(ReadyRequesters, RefusedOrUnusablePictureChoicesChooseNothing) {
    struct Case {
        const char* what;
        HsPictureAnswer answer;
        bool queued;
        int requestResult;
        bool scriptError;
    } cases[] = {
        {"cancel", {0, false, "/media/sunset.png", ""}, true, 0, false},
        {"nobody answers", {}, false, 0, false},
        {"the call fails", {-1, true, "/media/sunset.png", ""}, true, -1, false},
        {"missing file", {0, true, "/media/none.png", ""}, true, 0, true},
        {"not a picture", {0, true, "/media/notes.txt", ""}, true, 0, true},
        {"outside home", {0, true, "/media/../../etc/passwd", ""}, true, 0, true},
        {"path too long", {0, true, "/media/" + std::string(60, 'a') + ".png", ""}, true, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        hsClearLog();
        size_t errorsBefore = hsScriptErrors().size();
        if (c.queued) hsQueuePictureAnswer(c.answer);
        // The preset names a usable picture, so a request that fell back on it would be noticed.
        Run run = choose(0, prefsNaming("/media/sunset.png"));
        EXPECT_EQ(run.requestResult, c.requestResult);
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(run.prefsResult, -1);
        EXPECT_EQ(run.nameResult, -1);
        EXPECT_EQ(run.prefs.bytes[0], 0);  // nothing copied
        EXPECT_EQ(hsScriptErrors().size(), errorsBefore + (c.scriptError ? 1 : 0));
    }
    EXPECT_EQ(hsLivePictureRequests(), 0);
}

// A picture answer names a file below the home directory as a file answer
// does: "." and ".." parts and doubled '/' are taken out before the path goes
// into the settings, and one that climbs out or names a folder is refused
// (a script error, nothing chosen); in a script it is refused when read.
TEST_F(ReadyRequesters, PictureAnswersStayBelowTheHomeDirectory) {
    // The path is cleaned as text: SetUp makes no folder /media/x, yet /media/x/../sunset.png is
    // accepted. /media/../../media/sunset.png is refused although its end names a file found at
    // home, because it passes above the home directory on the way. /media/sunset.png/.. comes down
    // to the folder /media.
    const struct {
        const char* answer;
        const char* path;    // the settings' path, or null: refused
        const char* reason;  // part of the script error
    } cases[] = {
        {"//media/sunset.png", "/media/sunset.png", nullptr},
        {"/media/./sunset.png", "/media/sunset.png", nullptr},
        {"/media/x/../sunset.png", "/media/sunset.png", nullptr},
        {"/../sunset.png", nullptr, "leaves the home directory"},
        {"/media/../../media/sunset.png", nullptr, "leaves the home directory"},
        {"/media/", nullptr, "names a folder"},
        {"/media/sunset.png/..", nullptr, "names a folder"},
        {"media/sunset.png", nullptr, "is not a path from"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answer);
        const size_t errorsBefore = hsScriptErrors().size();
        hsQueuePictureAnswer({0, true, c.answer, ""});
        Run run = choose(0, TexturePrefs{});
        const std::vector<std::string> errors = hsScriptErrors();
        if (c.path) {
            EXPECT_EQ(run.status, 1);
            EXPECT_EQ(pathOf(run.prefs), c.path);
            EXPECT_EQ(std::u16string(run.name), u"sunse");
            EXPECT_EQ(errors.size(), errorsBefore);
        } else {
            EXPECT_EQ(run.status, 0);
            EXPECT_EQ(run.prefsResult, -1);
            ASSERT_EQ(errors.size(), errorsBefore + 1);
            EXPECT_NE(errors.back().find(c.reason), std::string::npos) << errors.back();
        }
        std::string error;
        // As a script step the same path is judged when the script is read, before a requester
        // opens, and must give the same reason.
        EXPECT_EQ(scriptStepTaken("picture", c.answer, &error), c.path != nullptr) << error;
        if (!c.path) {
            EXPECT_NE(error.find(c.reason), std::string::npos) << error;
        }
    }
}

// A picture is read, so a link to it is followed: a picture reached through
// a folder link or a file link that leads outside the home directory is
// refused as one that climbs out, one through a link that stays inside is
// taken.
TEST_F(ReadyRequesters, PictureAnswersThroughLinksStayBelowTheHomeDirectory) {
    // This folder stands beside the home directory and its path begins with the home directory's
    // own, so a check that merely compares the start of the path would let it through.
    const std::string outside = home + "-outside";
    makeFolders(outside);
    ASSERT_TRUE(cv::imwrite(outside + "/sunset.png", cv::Mat(30, 40, CV_8UC3, cv::Scalar(0, 255, 0))));
    // Two links lead out, one to the folder and one to the file itself. Two stay inside, one with
    // a full path to /media and one relative to the folder the link is in.
    ASSERT_EQ(symlink(outside.c_str(), homePath("/media/out").c_str()), 0);
    ASSERT_EQ(symlink((outside + "/sunset.png").c_str(), homePath("/media/linked.png").c_str()), 0);
    ASSERT_EQ(symlink(homePath("/media").c_str(), homePath("/inside").c_str()), 0);
    ASSERT_EQ(symlink("sunset.png", homePath("/media/near.png").c_str()), 0);
    const struct {
        const char* answer;
        bool taken;
    } cases[] = {
        {"/media/out/sunset.png", false},
        {"/media/linked.png", false},
        {"/inside/sunset.png", true},
        {"/media/near.png", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answer);
        const size_t errorsBefore = hsScriptErrors().size();
        hsQueuePictureAnswer({0, true, c.answer, ""});
        Run run = choose(0, TexturePrefs{});
        EXPECT_EQ(run.status, c.taken ? 1 : 0);
        const std::vector<std::string> errors = hsScriptErrors();
        if (c.taken) {
            // The settings keep the path as answered, with the link in it, and not the place it
            // leads to.
            EXPECT_EQ(pathOf(run.prefs), c.answer);
            EXPECT_EQ(errors.size(), errorsBefore);
        } else {
            ASSERT_EQ(errors.size(), errorsBefore + 1);
            EXPECT_NE(errors.back().find(std::string("\"") + c.answer + "\" leaves the home directory"),
                      std::string::npos)
                << errors.back();
        }
    }
    // The folder is outside the home directory, so the test removes it itself. rmdir takes empty
    // folders alone, so the file goes first.
    std::remove((outside + "/sunset.png").c_str());
    rmdir(outside.c_str());
}

TEST_F(ReadyRequesters, PictureRequestRecordsEveryCallOnIt) {
    hsFailCall("txAllocRequest", 1);
    EXPECT_EQ(txAllocRequest(0), nullptr);

    TexturePrefs preset = prefsNaming("/media/sunset.png");
    // The calls are made one by one here, since choose sets neither types nor options.
    TxRequest* request = txAllocRequest(0);
    ASSERT_NE(request, nullptr);
    EXPECT_EQ(hsLivePictureRequests(), 1);
    txSetPrefs(request, &preset);
    txSetTypes(request, 4);
    txAddOptions(request, 0x80);
    txSetAppProdNum(request, 1234, 0);
    // No answer is queued, so the request ends without a choice and is recorded as not accepted.
    txRequest(request, 0);
    txGetStatus(request);
    txFreeRequest(request);

    std::vector<HsPictureQuestion> asked = hsPictureQuestions();
    ASSERT_EQ(asked.size(), 1u);  // the failed allocation made no request
    // The record outlives the request: txFreeRequest is noted in freed and as the last of the
    // calls.
    const HsPictureQuestion& q = asked[0];
    EXPECT_EQ(q.kind, 0);
    EXPECT_TRUE(q.prefsSet);
    EXPECT_EQ(q.presetPath, "/media/sunset.png");
    EXPECT_EQ(std::memcmp(q.prefs, preset.bytes, TEXTURE_PREFS_SIZE), 0);
    EXPECT_EQ(q.types, 4);
    EXPECT_EQ(q.options, std::vector<uint32_t>{0x80});
    EXPECT_TRUE(q.appSet);
    EXPECT_EQ(q.appNumber, 1234u);
    EXPECT_FALSE(q.accepted);
    EXPECT_TRUE(q.freed);
    std::vector<std::string> order = {"txAllocRequest",  "txSetPrefs", "txSetTypes",  "txAddOptions",
                                      "txSetAppProdNum", "txRequest",  "txGetStatus", "txFreeRequest"};
    EXPECT_EQ(q.calls, order);
    EXPECT_EQ(hsLivePictureRequests(), 0);
}

TEST_F(ReadyRequesters, ColourRequesterConvertsTheChosenColour) {
    // Answers hold red, green and blue with alpha in the lowest byte, and the requester turns them
    // into a colour word. The second is a cancel whose green must not arrive, and the third makes
    // the call itself fail.
    hsQueueColourAnswer({0, true, 0xFF0000FFu});
    hsQueueColourAnswer({0, false, 0x00FF00FFu});
    hsQueueColourAnswer({-1, true, 0});
    auto ask = [](uint32_t colour, PaletteRequestRecord* r) {
        *r = {};
        r->mode = 2;
        r->colour = colour;
        r->hostSetting[1] = 100;
        // 9 is neither of the values expected afterwards, so a requester that left the field alone
        // would be noticed.
        r->accepted = 9;
        return vreqPaletteRequest(r);
    };
    PaletteRequestRecord r;
    ASSERT_EQ(ask(0xEB8080FFu, &r), 0);
    EXPECT_EQ(r.accepted, 1u);
    EXPECT_EQ(r.colour, vgRGB2YUV(0xFF0000FFu));
    ASSERT_EQ(ask(0xEB8080FFu, &r), 0);
    EXPECT_EQ(r.accepted, 0u);
    EXPECT_EQ(r.colour, 0xEB8080FFu);  // a cancel leaves the colour
    EXPECT_EQ(ask(0xEB8080FFu, &r), -1);
    ASSERT_EQ(ask(0x10808000u, &r), 0);  // nobody answers: closed
    EXPECT_EQ(r.accepted, 0u);
    std::vector<HsColourQuestion> asked = hsColourQuestions();
    ASSERT_EQ(asked.size(), 4u);
    EXPECT_EQ(asked[3].mode, 2u);
    EXPECT_EQ(asked[3].colour, 0x10808000u);
    EXPECT_EQ(asked[3].settings[0], 0);
    EXPECT_EQ(asked[3].settings[1], 100);
}

TEST_F(ReadyRequesters, TextEntryInBothFormsCutsToTheLength) {
    // The extended form is reached by its name at run time, and an unknown name gives null. The
    // planned failure makes the known name give null as well, after the pointer used below has
    // been fetched.
    void* found = kdsSymFind(nullptr, "vreqKeyRequestExt");
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(kdsSymFind(nullptr, "vreqNoSuchRequest"), nullptr);
    hsFailCall("kdsSymFind", 1);
    EXPECT_EQ(kdsSymFind(nullptr, "vreqKeyRequestExt"), nullptr);
    auto extended = reinterpret_cast<VreqKeyRequestExtFunction>(found);

    hsQueueKeyAnswer({0, true, "Hello world"});
    char16_t buffer[8] = u"Old";
    // Six characters take indices 0 to 5 and the NUL takes index 6, so this marker must survive.
    buffer[7] = u'#';
    KeyRequestExtRecord ext = {};
    ext.mode = 16;
    ext.buffer = buffer;
    ext.length = 6;  // six characters and a NUL
    ext.fontName = u"DejaVu Serif";
    ASSERT_EQ(extended(&ext), 0);
    EXPECT_EQ(ext.accepted, 1u);
    EXPECT_EQ(std::u16string(buffer), u"Hello ");
    EXPECT_EQ(buffer[7], u'#');

    // A cancel leaves the buffer as it was, so the text of this answer must not appear.
    hsQueueKeyAnswer({0, false, "ignored"});
    KeyRequestRecord plain = {};
    plain.mode = 16;
    plain.buffer = buffer;
    plain.length = 6;
    ASSERT_EQ(vreqKeyRequest(&plain), 0);
    EXPECT_EQ(plain.accepted, 0u);
    EXPECT_EQ(std::u16string(buffer), u"Hello ");

    std::vector<HsKeyQuestion> asked = hsKeyQuestions();
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_TRUE(asked[0].extended);
    EXPECT_EQ(asked[0].text, "Old");
    EXPECT_EQ(asked[0].font, "DejaVu Serif");
    EXPECT_EQ(asked[0].mode, 16u);
    EXPECT_EQ(asked[0].length, 6u);
    EXPECT_FALSE(asked[1].extended);
    // The question holds the text that was in the buffer on opening, here what the first request
    // left there.
    EXPECT_EQ(asked[1].text, "Hello ");
}

TEST_F(ReadyRequesters, FontNameFillsItsLengthAndANul) {
    hsQueueFontAnswer({0, true, std::string(60, 'F')});
    // Of the 52 elements 50 are for characters, index 50 is for the NUL, and index 51 keeps its
    // marker although the answer is ten characters too long.
    char16_t name[52];
    std::fill(std::begin(name), std::end(name), u'#');
    FontRequestRecord r = {};
    r.hostSetting = 150;
    r.currentFont = u"DejaVu Sans";
    r.name = name;
    r.nameLength = 50;
    ASSERT_EQ(vreqFontRequestExt(&r, 1), 0);
    EXPECT_EQ(r.accepted, 1u);
    EXPECT_EQ(std::u16string(name), std::u16string(50, u'F'));  // 50 characters, then the NUL
    EXPECT_EQ(name[51], u'#');
    ASSERT_EQ(vreqFontRequestExt(&r, 1), 0);  // nobody answers: closed
    EXPECT_EQ(r.accepted, 0u);
    std::vector<HsFontQuestion> asked = hsFontQuestions();
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[0].font, "DejaVu Sans");
    EXPECT_EQ(asked[0].setting, 150u);
    EXPECT_EQ(asked[0].nameLength, 50u);
    EXPECT_EQ(asked[0].mode, 1);
}

TEST_F(ReadyRequesters, StyleRequesterEditsTheStyleOrCancels) {
    TitleStyle* style = vtAllocSaveStyle();
    ASSERT_NE(style, nullptr);
    // The answer sets just the height and the face colour, so the outline width must come through
    // the edit unchanged.
    uint32_t outline = styleValue(*style, TITLE_STYLE_OUTLINE_WIDTH);
    VtStyleRequest request = {};
    request.size = sizeof request;
    request.text = u"Title";
    request.fontName = u"DejaVu Sans";
    request.textSize = 350;
    request.mode = 1;
    request.style = style;
    request.hostSetting28 = 1;

    HsStyleAnswer answer;
    answer.height = 48;
    answer.faceRgba = 0xFFFF00FF;
    hsQueueStyleAnswer(answer);
    ASSERT_EQ(vtStyleRequest(&request), 0);
    EXPECT_EQ(request.outFlags & VT_STYLE_CANCELLED, 0u);
    EXPECT_EQ(styleValue(*style, TITLE_STYLE_HEIGHT), 48u);
    EXPECT_EQ(styleValue(*style, TITLE_STYLE_FACE_COLOUR), vgRGB2YUV(0xFFFF00FF));
    EXPECT_EQ(styleValue(*style, TITLE_STYLE_OUTLINE_WIDTH), outline);

    // Copied after the first edit, so the cancel has to keep the height of 48 and may not fall
    // back to a default.
    TitleStyle before = *style;
    HsStyleAnswer cancel;
    cancel.accept = false;
    cancel.height = 10;
    hsQueueStyleAnswer(cancel);
    ASSERT_EQ(vtStyleRequest(&request), 0);
    EXPECT_EQ(request.outFlags & VT_STYLE_CANCELLED, 1u);
    EXPECT_EQ(std::memcmp(before.bytes, style->bytes, TITLE_STYLE_SIZE), 0);
    // The first field is the result of the call, and vtStyleRequest passes it on.
    hsQueueStyleAnswer({-2});
    EXPECT_EQ(vtStyleRequest(&request), -2);

    std::vector<HsStyleQuestion> asked = hsStyleQuestions();
    ASSERT_EQ(asked.size(), 3u);
    EXPECT_EQ(asked[0].size, sizeof request);
    EXPECT_EQ(asked[0].text, "Title");
    EXPECT_EQ(asked[0].textSize, 350u);
    EXPECT_EQ(asked[0].setting28, 1u);
    EXPECT_EQ(styleValue(*reinterpret_cast<const TitleStyle*>(asked[1].style), TITLE_STYLE_HEIGHT), 48u);
    vtFreeSaveStyle(style);
}

TEST_F(ReadyRequesters, ScriptStepsAnswerTheirRequestersInOrder) {
    hostJson["clips"] = {clipEntry(0x51, 20, 0, 0, {{"kind", "pattern"}, {"width", 32}, {"height", 24}}, "Beach")};
    loadHost();
    std::string error;
    // Each step is used up by the request it answers, so the calls below follow the order of the
    // script. The short forms give a value alone; the object forms can add a name, a cancel or a
    // failure.
    ASSERT_TRUE(hsQueueScriptText(R"([
        {"clip": "Beach"},
        {"picture": {"path": "/media/sunset.png", "name": "Evening"}},
        {"colour": "#ff0000"},
        {"text": "Hi"},
        {"font": "DejaVu Serif"},
        {"style": {"height": 40, "colour": [0, 0, 255]}},
        {"text": {"cancel": true}},
        {"colour": {"fails": -3}}
    ])",
                                  &error))
        << error;
    EXPECT_EQ(mainSelectSceneRequesterExt(0, 1), 0x51u);
    Run run = choose(0, TexturePrefs{});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(std::u16string(run.name), u"Eveni");
    PaletteRequestRecord palette = {};
    ASSERT_EQ(vreqPaletteRequest(&palette), 0);
    EXPECT_EQ(palette.colour, vgRGB2YUV(0xFF0000FF));
    char16_t text[10] = {};
    KeyRequestRecord key = {0, 16, text, 9, 0};
    ASSERT_EQ(vreqKeyRequest(&key), 0);
    EXPECT_EQ(std::u16string(text), u"Hi");
    char16_t font[51] = {};
    FontRequestRecord fontRecord = {0, 150, u"", 0, font, 50};
    ASSERT_EQ(vreqFontRequestExt(&fontRecord, 1), 0);
    EXPECT_EQ(std::u16string(font), u"DejaVu Serif");
    // The style starts as zeros, so the signature must come from the defaults. Five bytes are
    // compared to include the NUL.
    TitleStyle style = {};
    VtStyleRequest styleRequest = {};
    styleRequest.style = &style;
    ASSERT_EQ(vtStyleRequest(&styleRequest), 0);
    EXPECT_EQ(std::memcmp(style.bytes, "SAH1", 5), 0);  // defaults first, then the answer
    EXPECT_EQ(styleValue(style, TITLE_STYLE_HEIGHT), 40u);
    // [0, 0, 255] is blue, and a step without alpha counts as opaque, which gives 0x0000FFFF.
    EXPECT_EQ(styleValue(style, TITLE_STYLE_FACE_COLOUR), vgRGB2YUV(0x0000FFFF));
    ASSERT_EQ(vreqKeyRequest(&key), 0);
    EXPECT_EQ(key.accepted, 0u);
    EXPECT_EQ(vreqPaletteRequest(&palette), -3);
    EXPECT_EQ(hsPendingInput(), 0);
    EXPECT_TRUE(hsScriptErrors().empty());
}

TEST_F(ReadyRequesters, ARequesterMeetingAnotherStepFailsTheScript) {
    std::string error;
    // The clip requester opens while a colour answer is next in line. It neither skips ahead nor
    // takes the wrong answer: it returns 0 and names itself in the error, and the rest of the
    // script is dropped, the "close" step included.
    ASSERT_TRUE(hsQueueScriptText(R"([{"colour": "#00ff00"}, "close"])", &error)) << error;
    EXPECT_EQ(mainSelectSceneRequesterExt(0, 1), 0u);
    ASSERT_EQ(hsScriptErrors().size(), 1u);
    EXPECT_NE(hsScriptErrors()[0].find("clip requester"), std::string::npos);
    EXPECT_EQ(hsPendingInput(), 0);
}

// Each script holds one step that is malformed or out of range, such as a colour of four digits or
// of two parts, a part of 300 where a byte ends at 255, a picture without a path, or a crop
// without width. A 0 under "fails" is refused too, as 0 is what a successful call returns. A
// refused script gives a reason and leaves nothing queued.
TEST_F(ReadyRequesters, BadAnswerStepsAreRefused) {
    for (const char* text :
         {R"([{"colour": "#ff00"}])", R"([{"colour": [1, 2]}])", R"([{"colour": [1, 2, 300]}])", R"([{"picture": 5}])",
          R"([{"picture": {"name": "x"}}])", R"([{"clip": -1}])", R"([{"clip": ""}])", R"([{"text": 3}])",
          R"([{"font": {"fails": 0}}])", R"([{"style": {"height": -1}}])", R"([{"style": 7}])",
          R"([{"crop": [1, 2, 3]}])", R"([{"crop": [0, 0, 0, 5]}])", R"([{"crop": [-1, 0, 4, 4]}])",
          R"([{"crop": [0, 0, 4, 70000]}])", R"([{"crop": "0 0 4 4"}])"}) {
        std::string error;
        EXPECT_FALSE(hsQueueScriptText(text, &error)) << text;
        EXPECT_FALSE(error.empty());
    }
    EXPECT_EQ(hsPendingInput(), 0);
}

}  // namespace
