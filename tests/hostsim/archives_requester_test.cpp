// The stand-in host's archives requester: scripted answers in order, what
// it was asked, a close without an answer, a failing call, the script
// steps that queue archives and file answers, and file answers held below
// the home directory.
#include "common/fixture.h"
#include "host/msgq.h"
#include "host/vreq.h"

namespace {

class ArchivesRequester : public HostTest {};

TEST_F(ArchivesRequester, AnswersInOrderAndRecordsTheQuestions) {
    hsQueueArchivesAnswer({0, ARCHIVES_SAVE});
    hsQueueArchivesAnswer({-1, ARCHIVES_LOAD});
    hsQueueArchivesAnswer({0, ARCHIVES_DELETE});
    ArchivesRequestRecord record = {};
    ASSERT_EQ(vreqArchivesRequest(&record), 0);
    EXPECT_EQ(record.choice, uint32_t(ARCHIVES_SAVE));
    record = {};
    EXPECT_EQ(vreqArchivesRequest(&record), -1);
    EXPECT_EQ(record.choice, 0u) << "a failed requester writes no choice";
    record = {};
    record.mode = 3;
    ASSERT_EQ(vreqArchivesRequest(&record), 0);
    EXPECT_EQ(record.choice, uint32_t(ARCHIVES_DELETE));
    // Nobody there: the user closes it.
    record = {};
    record.choice = 99;
    ASSERT_EQ(vreqArchivesRequest(&record), 0);
    EXPECT_EQ(record.choice, 0u);

    std::vector<HsArchivesQuestion> asked = hsArchivesQuestions();
    ASSERT_EQ(asked.size(), 4u);
    EXPECT_EQ(asked[2].mode, 3u);
    EXPECT_EQ(vreqArchivesRequest(nullptr), -1);

    hsFailCall("vreqArchivesRequest", 1);
    hsQueueArchivesAnswer({0, ARCHIVES_SAVE});
    EXPECT_NE(vreqArchivesRequest(&record), 0);
    hsReset();
    EXPECT_TRUE(hsArchivesQuestions().empty());
}

TEST_F(ArchivesRequester, ScriptStepsQueueArchivesAndFileAnswers) {
    std::string error;
    ASSERT_TRUE(hsQueueScriptText(R"([{"archivesAnswer": 4}, {"fileAnswer": "/programs/a000001"},
                                      {"fileAnswer": {"cancel": true}}, {"archivesAnswer": {"fails": -1}},
                                      "close"])",
                                  &error))
        << error;
    MsgQ* queue = msgQCreate(100, 44, 0);
    RequestRecord window = {};
    window.width = 100;
    window.height = 100;
    window.queue = queue;
    window.flags = REQUEST_PLAIN;
    ASSERT_EQ(vreqCreateRequest(&window), 0);
    GuiMessage message = {};
    ASSERT_EQ(vgMsgQReceive(&message, -1), 44);  // the steps before the close ran
    EXPECT_EQ(message.type, GUI_MSG_CLOSE);
    ArchivesRequestRecord record = {};
    ASSERT_EQ(vreqArchivesRequest(&record), 0);
    EXPECT_EQ(record.choice, uint32_t(ARCHIVES_LOAD));
    EXPECT_EQ(vreqArchivesRequest(&record), -1);
    char name[512] = {};
    FileRequestRecord file = {};
    file.name = name;
    file.nameSize = sizeof name;
    ASSERT_EQ(vreqFileRequest(&file), 0);
    EXPECT_EQ(std::string(name), home + "/programs/a000001");
    ASSERT_EQ(vreqFileRequest(&file), 0);
    EXPECT_EQ(file.cancelled, uint32_t(FILE_REQUEST_CANCELLED));
    vreqDeleteRequest(&window);
    msgQDelete(queue);

    for (const char* bad :
         {R"([{"archivesAnswer": -2}])", R"([{"fileAnswer": "relative"}])", R"([{"fileAnswer": {"cancel": 1}}])"}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(hsQueueScriptText(bad, &error));
        EXPECT_NE(error.find("step 1"), std::string::npos) << error;
    }
}

// A file answer names a file below the home directory: "." and ".." parts
// and doubled '/' are taken out, and an answer that climbs out of the home
// directory or names a folder is refused with a script error (the user
// cancels), so that no archive is saved, loaded or deleted beside the home
// directory or under an odd name. The same answers in a script are refused
// when it is read.
TEST_F(ArchivesRequester, FileAnswersStayBelowTheHomeDirectory) {
    const struct {
        const char* answer;
        const char* path;    // below the home directory, or null: refused
        const char* reason;  // part of the script error
    } cases[] = {
        {"/programs/comp/a000001", "/programs/comp/a000001", nullptr},
        {"/../escaped", nullptr, "leaves the home directory"},
        {"/..", nullptr, "leaves the home directory"},
        {"/programs/../../escaped", nullptr, "leaves the home directory"},
        {"/a/b/../../../x", nullptr, "leaves the home directory"},
        {"/programs/comp/..", nullptr, "names a folder"},
        {"/programs/comp/.", nullptr, "names a folder"},
        {"/a/", nullptr, "names a folder"},
        {"/", nullptr, "names a folder"},
        {"comp/..", nullptr, "is not a path from \"/\""},
        {"a/", nullptr, "is not a path from \"/\""},
        {"./x", nullptr, "is not a path from \"/\""},
        {"", nullptr, "is not a path from \"/\""},
        {"/./x", "/x", nullptr},
        {"//x", "/x", nullptr},
        {"/programs//comp/./a000002", "/programs/comp/a000002", nullptr},
        {"/programs/comp/../comp/a000003", "/programs/comp/a000003", nullptr},
        {"/programs/a/b/../../x", "/programs/x", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("answer \"") + c.answer + "\"");
        const size_t errorsBefore = hsScriptErrors().size();
        hsQueueFileAnswer({0, false, c.answer});
        char name[512] = "unchanged";
        FileRequestRecord file = {};
        file.name = name;
        file.nameSize = sizeof name;
        ASSERT_EQ(vreqFileRequest(&file), 0);
        const std::vector<std::string> errors = hsScriptErrors();
        if (c.path) {
            EXPECT_EQ(file.cancelled, 0u);
            EXPECT_EQ(std::string(name), home + c.path);
            EXPECT_EQ(errors.size(), errorsBefore);
        } else {
            EXPECT_EQ(file.cancelled, uint32_t(FILE_REQUEST_CANCELLED));
            EXPECT_STREQ(name, "unchanged");
            ASSERT_EQ(errors.size(), errorsBefore + 1);
            EXPECT_NE(errors.back().find(c.reason), std::string::npos) << errors.back();
        }
        std::string error;
        EXPECT_EQ(scriptStepTaken("fileAnswer", c.answer, &error), c.path != nullptr) << error;
        if (!c.path) {
            EXPECT_NE(error.find(c.reason), std::string::npos) << error;
        }
    }
}

// An answer holding a NUL is refused, and its error quotes the whole
// answer, the NUL (and a quote) escaped as a JSON text writes them: from the
// control interface, and in a script's file and picture answers.
TEST_F(ArchivesRequester, AnAnswerHoldingANulIsQuotedWhole) {
    const char written[] = "/programs/a\0b\"c";
    const std::string answer(written, sizeof written - 1);
    const std::string quoted = R"("/programs/a\u0000b\"c" holds a NUL character)";
    hsQueueFileAnswer({0, false, answer});
    char name[512] = "unchanged";
    FileRequestRecord file = {};
    file.name = name;
    file.nameSize = sizeof name;
    ASSERT_EQ(vreqFileRequest(&file), 0);
    EXPECT_EQ(file.cancelled, uint32_t(FILE_REQUEST_CANCELLED));
    ASSERT_EQ(hsScriptErrors().size(), 1u);
    EXPECT_EQ(hsScriptErrors()[0], "the file requester's answer " + quoted);
    for (const char* key : {"fileAnswer", "picture"}) {
        SCOPED_TRACE(key);
        std::string error;
        EXPECT_FALSE(scriptStepTaken(key, answer, &error));
        const std::string expected = "step 1: \"" + std::string(key) + "\" " + quoted;
        EXPECT_EQ(error.substr(0, expected.size()), expected);
        EXPECT_EQ(error.find('\0'), std::string::npos);
    }
}

}  // namespace
