// The stand-in host's crop requester: queued and scripted answers, what it was asked,
// a close without an answer and a failing call.
#include <vector>

#include "common/fixture.h"
#include "host/vreq.h"

namespace {

// The tests send a record through vreqImageRequest, which takes queued answers in order and writes
// the reply into the same record. What was asked therefore has to be read from hsCropQuestions,
// while the record shows the outcome.
class CropRequester : public HostTest {
protected:
    // The zeroed start leaves picture null and accepted 0; a test sets those itself where it needs
    // them.
    ImageRequestRecord record() {
        ImageRequestRecord r = {};
        r.hostSetting1[0] = r.hostSetting1[1] = 10;
        r.hostSetting2[0] = r.hostSetting2[1] = 999;
        r.x = 4;
        r.y = 6;
        r.width = 30;
        r.height = 20;
        r.pictureAspect = 1067;
        r.displayAspect = 1000;
        return r;
    }
};

TEST_F(CropRequester, AnswersInOrderAndRecordsTheQuestions) {
    OpImage* picture = opAllocImage(64, 48, OP_KIND_COLOUR, 0);
    hsQueueCropAnswer({0, true, 2, 3, 40, 30});
    // The 9s match nothing in record(), so a cancel that wrote its rectangle would turn second.x
    // from 4 into 9.
    hsQueueCropAnswer({0, false, 9, 9, 9, 9});

    ImageRequestRecord first = record();
    first.picture = picture;
    ASSERT_EQ(vreqImageRequest(&first), 0);
    EXPECT_EQ(first.accepted, 1);
    EXPECT_EQ(first.x, 2);
    EXPECT_EQ(first.y, 3);
    EXPECT_EQ(first.width, 40);
    EXPECT_EQ(first.height, 30);

    ImageRequestRecord second = record();
    ASSERT_EQ(vreqImageRequest(&second), 0);
    EXPECT_EQ(second.accepted, 0);
    EXPECT_EQ(second.x, 4);  // a cancel leaves the values

    ImageRequestRecord third = record();
    // 7 is neither outcome, so the 0 below must have been written by the call.
    third.accepted = 7;
    ASSERT_EQ(vreqImageRequest(&third), 0);  // no answer left: closed
    EXPECT_EQ(third.accepted, 0);

    std::vector<HsCropQuestion> asked = hsCropQuestions();
    ASSERT_EQ(asked.size(), 3u);
    EXPECT_EQ(asked[0].pictureWidth, 64);
    EXPECT_EQ(asked[0].pictureHeight, 48);
    EXPECT_EQ(asked[0].setting1[0], 10);
    EXPECT_EQ(asked[0].setting2[1], 999);
    // The question holds the values from before the answer: 4 here, though first.x is now 2.
    EXPECT_EQ(asked[0].x, 4);
    EXPECT_EQ(asked[0].height, 20);
    EXPECT_EQ(asked[0].pictureAspect, 1067);
    EXPECT_EQ(asked[0].displayAspect, 1000);
    // The second record had no picture, which is recorded as width -1.
    EXPECT_EQ(asked[1].pictureWidth, -1);
    opFreeImage(picture);
}

TEST_F(CropRequester, FailsOnRequest) {
    // The first value is what the call returns; despite the true beside it, accepted stays 0.
    hsQueueCropAnswer({-1, true, 0, 0, 1, 1});
    ImageRequestRecord r = record();
    EXPECT_EQ(vreqImageRequest(&r), -1);
    // The queue is empty by now, and an unanswered request returns 0, so the second -1 comes from
    // this forced failure.
    hsFailCall("vreqImageRequest", 1);
    EXPECT_EQ(vreqImageRequest(&r), -1);
    EXPECT_EQ(hsCropQuestions().size(), 1u);  // the failed call asked nothing
    EXPECT_EQ(r.accepted, 0);
}

// A script step answers as the queued answer with the same values does.
TEST_F(CropRequester, ScriptStepsAnswerAsQueuedAnswers) {
    hsQueueCropAnswer({0, true, 2, 3, 40, 30});
    hsQueueCropAnswer({0, false, 0, 0, 1, 1});
    ImageRequestRecord queued[2] = {record(), record()};
    // Both queued answers are used up here, before the script adds its own.
    for (ImageRequestRecord& r : queued) ASSERT_EQ(vreqImageRequest(&r), 0);
    std::string error;
    ASSERT_TRUE(
        hsQueueScriptText(R"([{"crop": [2, 3, 40, 30]}, {"crop": {"cancel": true}}, {"crop": {"fails": -2}}])", &error))
        << error;
    ImageRequestRecord scripted[2] = {record(), record()};
    for (ImageRequestRecord& r : scripted) ASSERT_EQ(vreqImageRequest(&r), 0);
    auto fields = [](const ImageRequestRecord& r) { return std::vector<int>{r.x, r.y, r.width, r.height, r.accepted}; };
    for (int i = 0; i < 2; ++i) EXPECT_EQ(fields(queued[i]), fields(scripted[i])) << i;
    // Matching pairs alone would also pass if both answers were ignored; 40 in place of record()'s
    // 30 rules that out.
    EXPECT_EQ(scripted[0].width, 40);
    EXPECT_EQ(scripted[1].accepted, 0);
    ImageRequestRecord failing = record();
    EXPECT_EQ(vreqImageRequest(&failing), -2);
    EXPECT_EQ(hsPendingInput(), 0);
    EXPECT_TRUE(hsScriptErrors().empty());
}

}  // namespace
