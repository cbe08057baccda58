// The stand-in host's media: clip fields from the video store, the scene
// list's clips, and the texture library's animations.
#include <sys/stat.h>
#include <unistd.h>

#include <thread>

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "common/fixture.h"
#include "common/test_media.h"
#include "host/kdtl.h"
#include "host/logger.h"
#include "host/main.h"
#include "host/nsl.h"
#include "host/tx.h"
#include "host/vm.h"

namespace {

// Plays clips and animations from generated files and compares pixels of the pictures returned. A
// test describes its clips in hostJson through setClips, which reloads the host, and then reads
// them with field. Field n belongs to video-store frame n / 2, and its parity picks the even or
// odd rows; a clip covers the frames from its offset for its length. AnimationTest instead opens a
// file named in texture preferences and asks for one picture after another. Pictures belong to the
// caller and are freed in the tests.
constexpr uint32_t Y_FIRST = 0x40, Y_SECOND = 0xC0;

// The frame number is split over two bytes, low byte first, below y. Frame 300 is 0x12C, so with y
// 0x40 the word is 0x402C01FF.
uint32_t patternWord(uint32_t y, int frame) {
    return y << 24 | uint32_t(frame & 0xFF) << 16 | uint32_t((frame >> 8) & 0xFF) << 8 | 0xFF;
}

class MediaTest : public HostTest {
protected:
    // Reads video-store field n into a new width x height field picture.
    OpImage* field(int32_t n, int width = 64, int height = 24, int mode = 0) {
        // The caller owns the picture and frees it with opFreeImage. When the read fails it is
        // freed here and null comes back, so tests can compare the result with null directly.
        OpImage* picture = opAllocImage(width, height, OP_KIND_COLOUR, OP_ALLOC_PLAIN);
        if (vmGetField(vmOpen(0, 0), picture, mode, n) != 0) {
            opFreeImage(picture);
            return nullptr;
        }
        return picture;
    }
    // Replaces the whole clip list and reloads the project. Other hostJson settings have to be
    // made before this call to take effect with it.
    void setClips(std::initializer_list<nlohmann::json> clips) {
        hostJson["clips"] = nlohmann::json::array();
        for (const auto& clip : clips) hostJson["clips"].push_back(clip);
        loadHost();
    }
};

TEST_F(MediaTest, PatternFieldsDifferAndCarryTheirFrameNumber) {
    setClips({clipEntry(1, 400, 100, 0, {{"kind", "pattern"}})});
    struct Case {
        int32_t field;
        int frame;
        uint32_t y;
    } cases[] = {{200, 0, Y_FIRST}, {201, 0, Y_SECOND}, {206, 3, Y_FIRST}, {207, 3, Y_SECOND}, {800, 300, Y_FIRST}};
    // The clip starts at frame 100, so field 206 is frame 103 of the store and frame 3 of the
    // clip. Field 800 gives clip frame 300, which no longer fits one byte and so tests the high
    // byte too.
    for (const Case& c : cases) {
        OpImage* picture = field(c.field);
        ASSERT_NE(picture, nullptr) << c.field;
        EXPECT_EQ(pixelAt(picture, 0, 0), patternWord(c.y, c.frame)) << c.field;
        EXPECT_EQ(pixelAt(picture, 63, 23), patternWord(c.y, c.frame)) << c.field;
        // Counts pixels whose top byte differs from the background's. The two corners checked
        // above must stay background, so the digits have to lie between them.
        int ink = 0;
        for (int y = 0; y < 24; ++y)
            for (int x = 0; x < 64; ++x) ink += pixelAt(picture, x, y) >> 24 != c.y;
        EXPECT_GT(ink, 10) << "the frame number is written on field " << c.field;
        opFreeImage(picture);
    }
}

TEST_F(MediaTest, FirstFieldStatusSwapsTheFieldsOfAPair) {
    hostJson["firstFieldStatus"] = 1;
    setClips({clipEntry(1, 10, 0, 0, nlohmann::json())});  // no media: the test pattern
    EXPECT_NE(vmGetFirstFieldStatus(), 0);
    // Fields 4 and 5 are the pair of frame 2. With the status set, the even field carries the
    // value that the odd one has otherwise.
    OpImage* even = field(4);
    OpImage* odd = field(5);
    ASSERT_TRUE(even && odd);
    EXPECT_EQ(pixelAt(even, 0, 0), patternWord(Y_SECOND, 2));
    EXPECT_EQ(pixelAt(odd, 0, 0), patternWord(Y_FIRST, 2));
    opFreeImage(even);
    opFreeImage(odd);
    // Going back to 0 shows that the status follows each load and does not stick once set.
    hostJson["firstFieldStatus"] = 0;
    loadHost();
    EXPECT_EQ(vmGetFirstFieldStatus(), 0);
}

TEST_F(MediaTest, FieldReadsThatCannotBeServedFail) {
    // The first clip covers frames 10 to 14, that is fields 20 to 29. The second has length 0, so
    // even field 80, the first of its offset frame 40, belongs to no clip.
    setClips({clipEntry(1, 5, 10, 0, {{"kind", "pattern"}}), clipEntry(2, 0, 40, 0, {{"kind", "pattern"}})});
    OpImage* picture = opAllocImage(64, 24, OP_KIND_COLOUR, OP_ALLOC_PLAIN);
    OpImage* mask = opAllocImage(64, 24, OP_KIND_MASK, OP_ALLOC_PLAIN);
    VmStore* store = vmOpen(0, 0);
    // The same arguments succeed here first, so each failure below comes from the one argument
    // that was changed.
    EXPECT_EQ(vmGetField(store, picture, 0, 20), 0);
    EXPECT_EQ(vmGetField(store, picture, 0, 19), -1) << "before the clip";
    EXPECT_EQ(vmGetField(store, picture, 0, 30), -1) << "after the clip";
    EXPECT_EQ(vmGetField(store, picture, 0, 80), -1) << "a clip of length 0";
    EXPECT_EQ(vmGetField(store, picture, 0, -2), -1);
    EXPECT_EQ(vmGetField(store, picture, 1, 20), -1) << "unknown mode";
    EXPECT_EQ(vmGetField(store, mask, 0, 20), -1);
    EXPECT_EQ(vmGetField(nullptr, picture, 0, 20), -1);
    EXPECT_EQ(vmGetField(store, nullptr, 0, 20), -1);
    // Makes the next call fail although its arguments are those that succeeded above.
    hsFailCall("vmGetField", 1);
    EXPECT_EQ(vmGetField(store, picture, 0, 20), -1);
    hsFailCall("vmOpen", 1);
    EXPECT_EQ(vmOpen(0, 0), nullptr);
    opFreeImage(picture);
    opFreeImage(mask);
}

TEST_F(MediaTest, ReadModeIsRecorded) {
    setClips({clipEntry(1, 5, 0, 0, {{"kind", "pattern"}})});
    // Before any field has been read there is no mode to report, which -1 stands for.
    EXPECT_EQ(hsLastVideoReadMode(), -1);
    // The value other than 0 comes first, so that the 0 after it has to be recorded by its own
    // read and cannot be a leftover or a default.
    for (int mode : {2, 0}) {
        OpImage* picture = field(0, 64, 24, mode);
        ASSERT_NE(picture, nullptr);
        EXPECT_EQ(hsLastVideoReadMode(), mode);
        opFreeImage(picture);
    }
}

TEST_F(MediaTest, VideoClipServesItsFramesFieldByField) {
    const std::vector<cv::Scalar> colours = {{40, 40, 200}, {200, 60, 40}, {60, 200, 60}};
    ASSERT_TRUE(writeSolidVideo(home + "/clip.avi", colours, 64, 48));
    setClips({clipEntry(1, 3, 7, 0, {{"kind", "video"}, {"path", home + "/clip.avi"}})});
    // In order, backwards (seeking) and into a smaller field (scaled).
    for (int frame : {0, 1, 2, 0, 2, 1}) {
        for (int parity : {0, 1}) {
            // Only frame 1 is read at half size, which mixes scaled and full-size reads of one
            // clip. With offset 7, frame 1 is fields 16 and 17.
            OpImage* picture = field(2 * (7 + frame) + parity, frame == 1 ? 32 : 64, frame == 1 ? 12 : 24);
            ASSERT_NE(picture, nullptr) << frame;
            // The colour may be off by up to 6, as the picture has been through a video file; the
            // PNG sequences are compared exactly.
            EXPECT_TRUE(nearColour(pixelAt(picture, 5, 5), colourWordOf(colours[size_t(frame)]), 6))
                << std::hex << pixelAt(picture, 5, 5) << " frame " << frame;
            opFreeImage(picture);
        }
    }
    EXPECT_EQ(field(2 * (7 + 3)), nullptr) << "past the clip";
}

TEST_F(MediaTest, VideoClipBeyondItsFileFails) {
    ASSERT_TRUE(writeSolidVideo(home + "/short.avi", {{1, 2, 3}, {4, 5, 6}}, 64, 48));
    setClips({clipEntry(1, 5, 0, 0, {{"kind", "video"}, {"path", "short.avi"}}),
              clipEntry(2, 5, 10, 0, {{"kind", "video"}, {"path", "missing.avi"}})});
    // Field 8 is frame 4: inside the clip's length of 5 but past the two frames its file holds.
    EXPECT_EQ(field(8), nullptr);
    // The first field of the second clip, whose file does not exist. Loading the project succeeded
    // all the same; the failure shows only when a field is read.
    EXPECT_EQ(field(20), nullptr);
    // Frame 1 is the last one the file has. Reading it after the failures shows that a failed read
    // does not spoil the clip.
    OpImage* picture = field(2);
    EXPECT_NE(picture, nullptr) << "relative paths are taken from the host project's folder";
    opFreeImage(picture);
}

// A clip's video is read as the one file it is: one that FFmpeg would take
// for an HLS playlist (here naming a video outside the home directory) or an
// ffconcat list (naming the video beside it) shows nothing, and the log
// says once which clip it is and why; the video the list names still plays
// as a clip of its own.
TEST_F(MediaTest, PlaylistsAndFileListsAreNotFollowed) {
    // A neighbour of the home folder and not a part of it, so the playlist's absolute path leads
    // out of the home.
    const std::string outside = home + "-outside";
    makeFolders(outside);
    makeFolders(home + "/clips");
    const cv::Scalar red(40, 40, 200), blue(200, 60, 40);
    ASSERT_TRUE(writeSolidVideo(outside + "/outside.avi", {red, red}, 64, 48));
    ASSERT_TRUE(writeSolidVideo(home + "/clips/beside.avi", {blue, blue}, 64, 48));
    writeFile(home + "/clips/list.m3u8",
              "#EXTM3U\n#EXT-X-TARGETDURATION:1\n#EXTINF:1,\n" + outside + "/outside.avi\n#EXT-X-ENDLIST\n");
    writeFile(home + "/clips/list.ffconcat", "ffconcat version 1.0\nfile 'beside.avi'\n");
    setClips({clipEntry(1, 2, 0, 0, {{"kind", "video"}, {"path", "clips/list.m3u8"}}, "Playlist"),
              clipEntry(2, 2, 10, 0, {{"kind", "video"}, {"path", "clips/list.ffconcat"}}, "List"),
              clipEntry(3, 2, 20, 0, {{"kind", "video"}, {"path", "clips/beside.avi"}}, "Plain")});
    // Drops the records made while loading, so that the count below covers only the field reads.
    hsClearLog();
    // Three reads of the first clip and two of the second: five failures that may leave only one
    // log record for each clip.
    for (int32_t n : {0, 1, 2, 20, 21}) EXPECT_EQ(field(n), nullptr) << "field " << n;
    OpImage* plain = field(40);
    ASSERT_NE(plain, nullptr);
    EXPECT_TRUE(nearColour(pixelAt(plain, 5, 5), colourWordOf(blue), 6)) << std::hex << pixelAt(plain, 5, 5);
    opFreeImage(plain);
    const std::vector<HsLogRecord> log = hsLogRecords();
    // Fatal because the loop below indexes both records.
    ASSERT_EQ(log.size(), 2u);
    const std::string expected[] = {
        "the clip \"Playlist\": its video " + home + "/clips/list.m3u8 is read by FFmpeg as hls",
        "the clip \"List\": its video " + home + "/clips/list.ffconcat is read by FFmpeg as concat",
    };
    for (size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(log[i].level, LOG_LEVEL_ERROR);
        // rfind with position 0 returns 0 only if the text starts with the expected words; what
        // follows them is left open.
        EXPECT_EQ(log[i].text.rfind(expected[i], 0), 0u) << log[i].text;
        EXPECT_NE(log[i].text.find("only a single video file is read"), std::string::npos) << log[i].text;
    }
    // rmdir removes only an empty folder, so the video has to go first.
    std::remove((outside + "/outside.avi").c_str());
    rmdir(outside.c_str());
}

TEST_F(MediaTest, ImageSequenceClipServesNumberedFilesAndTheirRows) {
    makeFolders(home + "/seq");
    const cv::Scalar odd(250, 250, 250);
    const std::vector<cv::Scalar> colours = {{0, 0, 255}, {0, 255, 0}, {255, 0, 0}};
    // Writes f005.png to f007.png, with the odd rows in a colour of their own so that each field
    // shows which rows it was taken from.
    writePngSequence(home + "/seq/f", 3, 5, colours, 64, 48, &odd);
    setClips({clipEntry(1, 4, 0, 0, {{"kind", "sequence"}, {"pattern", "seq/f%03d.png"}, {"first", 5}})});
    for (int frame = 0; frame < 3; ++frame) {
        OpImage* even = field(2 * frame);
        OpImage* oddField = field(2 * frame + 1);
        // The files have 48 rows and the fields 24, so no scaling blends neighbouring rows and the
        // colours must match exactly.
        ASSERT_TRUE(even && oddField);
        EXPECT_EQ(pixelAt(even, 10, 3), colourWordOf(colours[size_t(frame)]));
        EXPECT_EQ(pixelAt(oddField, 10, 3), colourWordOf(odd));
        opFreeImage(even);
        opFreeImage(oddField);
    }
    // Frame 3 lies within the clip's length of 4, but 5 + 3 = 8 is a number with no file.
    EXPECT_EQ(field(6), nullptr) << "file f008.png is missing";
}

// A clip frame is scaled to the frame size asked for (area when shrinking,
// bilinear otherwise) and then converted; each field is its rows of one
// parity. Checked against OpenCV's resize and the host's conversion word by
// word, reading the same frame at several sizes, each twice and out of
// order, so that a frame kept from one read cannot leak into another.
TEST_F(MediaTest, ClipFieldsAreTheScaledFramesRowsWordForWord) {
    makeFolders(home + "/seq");
    std::vector<cv::Mat> frames;
    for (int k = 0; k < 2; ++k) {
        cv::Mat frame(48, 60, CV_8UC3);
        cv::randu(frame, cv::Scalar::all(0), cv::Scalar::all(256));
        // PNG keeps the samples exactly, so the frame in memory can serve as the reference for the
        // one read from the file.
        cv::imwrite(home + "/seq/g" + std::to_string(k) + ".png", frame);
        frames.push_back(frame);
    }
    setClips({clipEntry(1, 2, 0, 0, {{"kind", "sequence"}, {"pattern", "seq/g%d.png"}})});
    // A field of 150 x 61 needs a frame of 150 x 122, which enlarges the 60 x 48 source; 40 x 16
    // shrinks it, and 60 x 24 takes it as it is.
    struct Read {
        int frame, parity, width, height;  // the field's size
    } reads[] = {{0, 0, 150, 61}, {0, 1, 150, 61}, {0, 0, 150, 61}, {0, 1, 40, 16}, {0, 0, 60, 24},
                 {1, 1, 150, 61}, {1, 0, 40, 16},  {0, 1, 150, 61}, {1, 1, 60, 24}, {1, 1, 40, 16}};
    for (const Read& read : reads) {
        cv::Mat scaled;
        cv::Size size(read.width, 2 * read.height);
        const cv::Mat& frame = frames[size_t(read.frame)];
        if (size == frame.size()) scaled = frame;
        else cv::resize(frame, scaled, size, 0, 0, read.width < frame.cols ? cv::INTER_AREA : cv::INTER_LINEAR);
        OpImage* picture = field(2 * read.frame + read.parity, read.width, read.height);
        ASSERT_NE(picture, nullptr);
        int differing = 0;
        for (int y = 0; y < read.height; ++y)
            for (int x = 0; x < read.width; ++x) {
                // Row y of the field is row 2 * y + parity of the scaled frame: row 3 of an odd
                // field is frame row 7.
                const cv::Vec3b bgr = scaled.at<cv::Vec3b>(2 * y + read.parity, x);
                // Differences are counted and tested once; a check on each pixel could print 9150
                // messages for a single large field.
                differing += pixelAt(picture, x, y) != colourWordOf(cv::Scalar(bgr[0], bgr[1], bgr[2]));
            }
        EXPECT_EQ(differing, 0) << "frame " << read.frame << " parity " << read.parity << " at " << read.width << "x"
                                << read.height;
        opFreeImage(picture);
    }
}

TEST_F(MediaTest, UnusableClipMediaIsRefusedWithAMessage) {
    // Each entry breaks one rule. A printf pattern given one int can hold only one plain integer
    // conversion: %s, %n and %ld expect another kind of argument, and a second %d one that is not
    // passed. The rest have an unknown or missing kind, a missing path or pattern, a number out of
    // range or of the wrong type, or no object at all.
    const nlohmann::json bad[] = {
        {{"kind", "film"}},
        {{"path", "a.avi"}},
        {{"kind", "video"}},
        {{"kind", "video"}, {"path", "a%03d.avi"}},
        {{"kind", "sequence"}, {"pattern", "f%s.png"}},
        {{"kind", "sequence"}, {"pattern", "f%d%d.png"}},
        {{"kind", "sequence"}, {"pattern", "f%n.png"}},
        {{"kind", "sequence"}, {"pattern", "f%ld.png"}},
        {{"kind", "sequence"}, {"pattern", "f%123d.png"}},
        {{"kind", "sequence"}, {"pattern", "f.png"}},
        {{"kind", "sequence"}, {"pattern", "f%"}},
        {{"kind", "sequence"}, {"pattern", "f%d.png"}, {"first", -1}},
        {{"kind", "pattern"}, {"width", 0}},
        {{"kind", "pattern"}, {"height", "big"}},
        "video",
    };
    for (const auto& media : bad) {
        // Loads the text directly and not through setClips, because the result and the message are
        // what is tested.
        hostJson["clips"] = nlohmann::json::array({clipEntry(1, 5, 0, 0, media)});
        std::string error;
        EXPECT_FALSE(hsLoadHostProjectText(hostJson.dump(), home, &error)) << media.dump();
        EXPECT_FALSE(error.empty()) << media.dump();
    }
    // The accepted counterpart: %% is a literal percent sign and does not count as a conversion,
    // and %04u is a valid one. No such file exists, so loading must not depend on it.
    hostJson["clips"] =
        nlohmann::json::array({clipEntry(1, 5, 0, 0, {{"kind", "sequence"}, {"pattern", "100%%/f%04u.png"}})});
    std::string error;
    EXPECT_TRUE(hsLoadHostProjectText(hostJson.dump(), home, &error)) << error;
}

TEST_F(MediaTest, SceneListHandsOutTheProjectsClips) {
    hostJson["hardwareStatus"] = 0x1F3;
    setClips({clipEntry(0x11, 30, 0, 4, nullptr, "Anfang \xc3\xa4"), clipEntry(0x22, 10, 30, 10, nullptr, "B"),
              clipEntry(0x33, 0, 40, 0, nullptr, "C")});
    // Only the low 8 bits of 0x1F3 are handed out.
    EXPECT_EQ(kdtlGetHardwareStatus(), 0xF3u);
    std::vector<uint32_t> ids;
    // The list ends with null. The clip of length 0 is still listed, although it has no fields to
    // read.
    for (AVRecord* clip = nslGetFirstScene(); clip; clip = nslGetNextScene(clip))
        ids.push_back(nslAVRecordGetUniqueID(clip));
    EXPECT_EQ(ids, (std::vector<uint32_t>{0x11, 0x22, 0x33}));

    AVRecord* first = nslGetFirstScene();
    AVRecord* second = nslGetNextScene(first);
    // The project text is UTF-8 and the host's names are UTF-16: the two bytes c3 a4 become the
    // single unit 00e4.
    EXPECT_EQ(std::u16string(nslGetAVRecordName(first)), u"Anfang \u00e4");
    EXPECT_EQ(nslGetTrimmedAVRecordLength(second), 10);
    // Turns a frame of the clip into a frame of the store by adding the offset of 30. With length
    // 10 only 0 to 9 are valid; 10 and -1 give -1.
    EXPECT_EQ(nslGetVideoFrameOffset(second, 0), 30);
    EXPECT_EQ(nslGetVideoFrameOffset(second, 9), 39);
    EXPECT_EQ(nslGetVideoFrameOffset(second, 10), -1);
    EXPECT_EQ(nslGetVideoFrameOffset(second, -1), -1);
    EXPECT_EQ(nslAVRecordGetReferenceFrame(first), 4);
    // Its reference frame is 10 while its frames run from 0 to 9.
    EXPECT_EQ(nslAVRecordGetReferenceFrame(second), -1) << "a reference frame outside the clip";
    hsFailCall("nslGetVideoFrameOffset", 1);
    EXPECT_EQ(nslGetVideoFrameOffset(first, 0), -1);

    int project = mainGetActiveProjectNumber(1);
    EXPECT_EQ(mainGetAVRecordFromId(0x22, project), second);
    EXPECT_EQ(mainGetAVRecordFromId(0x44, project), nullptr);
    // The id is known, but it is looked up under another project number than the active one.
    EXPECT_EQ(mainGetAVRecordFromId(0x22, project + 1), nullptr);

    // The pointer first is kept across this reload on purpose: a caller may still hold a record
    // whose clip is gone, and asking it must give 0 or null.
    setClips({});
    EXPECT_EQ(nslGetFirstScene(), nullptr);
    EXPECT_EQ(nslAVRecordGetUniqueID(first), 0u) << "a record of a clip that is gone answers nothing";
    EXPECT_EQ(nslGetNextScene(first), nullptr);
}

TEST_F(MediaTest, ClipsCanBeReadFromASecondThread) {
    const std::vector<cv::Scalar> colours = {{40, 40, 200}, {200, 60, 40}};
    ASSERT_TRUE(writeSolidVideo(home + "/clip.avi", colours, 64, 48));
    setClips({clipEntry(1, 2, 0, 0, {{"kind", "video"}, {"path", home + "/clip.avi"}}),
              clipEntry(2, 50, 10, 0, {{"kind", "pattern"}})});
    // Fields 0..3 are the video's two frames, fields 20..23 pattern frames 0 and 1.
    auto reader = [this, &colours](int32_t first, bool* ok) {
        // Repeats four neighbouring fields ten times. Going from i % 4 = 3 back to 0 returns from
        // frame 1 to frame 0, so the video has to seek while the other thread reads.
        for (int i = 0; i < 40 && *ok; ++i) {
            int frame = (i % 4) / 2;
            OpImage* picture = field(first + i % 4);
            if (!picture) {
                *ok = false;
                break;
            }
            // For the pattern clip only bits 16 to 23 are compared, the low byte of the frame
            // number, which is the same for both fields of a pair.
            uint32_t word = pixelAt(picture, 0, 0);
            *ok = first == 0 ? nearColour(word, colourWordOf(colours[size_t(frame)]), 6)
                             : ((word >> 16) & 0xFF) == uint32_t(frame);
            opFreeImage(picture);
            *ok = *ok && nslGetFirstScene() != nullptr;
        }
    };
    bool videoOk = true, patternOk = true;
    // Each thread writes its own flag and allocates its own pictures; what they share is the host
    // and its clips, which is the point of the test.
    std::thread other(reader, 20, &patternOk);
    reader(0, &videoOk);
    // Joining first makes the other thread's result visible here and ends its use of the variables
    // captured by reference.
    other.join();
    EXPECT_TRUE(videoOk);
    EXPECT_TRUE(patternOk);
}

class AnimationTest : public HostTest {};

TEST_F(AnimationTest, NumberedImagesPlayInOrderAndLoop) {
    makeFolders(home + "/anims");
    const std::vector<cv::Scalar> colours = {{0, 0, 255}, {0, 255, 0}, {255, 0, 0}};
    writePngSequence(home + "/anims/walk", 4, 7, colours, 20, 10);
    TexturePrefs prefs = prefsNaming("/anims/walk0007.png");
    TxAnim* anim = txOpenAnim(&prefs, 0);
    ASSERT_NE(anim, nullptr);
    // Three files, so the fourth picture starts again at the first.
    const int expected[] = {0, 1, 2, 0, 1};
    for (int i = 0; i < 5; ++i) {
        // The third argument is 1 only for the first picture; 0 asks for the one after the last
        // picture handed out.
        OpImage* picture = txGetAnimImage(anim, OP_KIND_COLOUR, i == 0 ? 1 : 0, 0);
        ASSERT_NE(picture, nullptr) << i;
        EXPECT_EQ(picture->width, 20);
        EXPECT_EQ(pixelAt(picture, 3, 3), colourWordOf(colours[size_t(expected[i])])) << i;
        opFreeImage(picture);
    }
    // Five pictures have been read, so without the restart the blue third one would come next.
    OpImage* again = txGetAnimImage(anim, OP_KIND_COLOUR, 1, 0);
    EXPECT_EQ(pixelAt(again, 0, 0), colourWordOf(colours[0])) << "first = 1 starts again";
    opFreeImage(again);
    // Goes on from the restart, so this is the second file, pure green: 0.587 * 255 gives about
    // 150 in grey.
    OpImage* grey = txGetAnimImage(anim, OP_KIND_MASK, 0, 0);
    ASSERT_NE(grey, nullptr);
    EXPECT_EQ(grey->kind, uint32_t(OP_KIND_MASK));
    EXPECT_NEAR(static_cast<uint8_t*>(grey->data)[0], 150, 2) << "grey of pure green";
    opFreeImage(grey);
    txCloseAnim(anim, 0);
}

TEST_F(AnimationTest, VideoFilePlaysFrameByFrame) {
    makeFolders(home + "/anims");
    const std::vector<cv::Scalar> colours = {{40, 40, 200}, {200, 60, 40}};
    ASSERT_TRUE(writeSolidVideo(home + "/anims/spin.avi", colours, 32, 16));
    TexturePrefs prefs = prefsNaming("/anims/spin.avi");
    TxAnim* anim = txOpenAnim(&prefs, 0);
    ASSERT_NE(anim, nullptr);
    for (int i = 0; i < 4; ++i) {
        // Two frames read four times: the file has to start over without being asked to.
        OpImage* picture = txGetAnimImage(anim, OP_KIND_COLOUR, i == 0, 0);
        ASSERT_NE(picture, nullptr) << i;
        EXPECT_EQ(picture->width, 32);
        EXPECT_EQ(picture->height, 16);
        EXPECT_TRUE(nearColour(pixelAt(picture, 4, 4), colourWordOf(colours[size_t(i % 2)]), 6)) << i;
        opFreeImage(picture);
    }
    txCloseAnim(anim, 0);
}

TEST_F(AnimationTest, AnimationsOutsideTheHomeOrMissingDoNotOpen) {
    // Creates a folder whose name ends like an image's, so that the extension alone cannot make it
    // pass.
    makeFolders(home + "/anims/folder.png");
    writePngSequence(home + "/anims/a", 1, 1, {{1, 2, 3}}, 4, 4);
    writeFile(home + "/anims/junk.avi", "not a video");
    // The second and third paths lead to a file that exists. They are refused for their form: one
    // contains "..", the other lacks the leading slash.
    for (const char* path : {"/anims/missing0001.png", "/anims/../anims/a1.png", "anims/a1.png", "/anims/folder.png",
                             "/anims/junk.avi", "/anims/"}) {
        TexturePrefs prefs = prefsNaming(path);
        TxAnim* anim = txOpenAnim(&prefs, 0);
        EXPECT_EQ(anim, nullptr) << path;
        // Also called with null, which closing has to accept.
        txCloseAnim(anim, 0);
    }
    TexturePrefs unterminated = prefsNaming("/anims/a1.png");
    // Fills the path up to the last byte so that no terminating zero remains. The slash put back
    // at its start leaves the missing end as the reason for refusal; reading on for a zero would
    // leave the preferences.
    std::memset(unterminated.bytes + TEXTURE_PREFS_PATH, 'a', TEXTURE_PREFS_SIZE - TEXTURE_PREFS_PATH);
    unterminated.bytes[TEXTURE_PREFS_PATH] = '/';
    EXPECT_EQ(txOpenAnim(&unterminated, 0), nullptr);

    TexturePrefs single = prefsNaming("/anims/a1.png");
    hsFailCall("txOpenAnim", 1);
    EXPECT_EQ(txOpenAnim(&single, 0), nullptr);
    // The same preferences open now, so the null before came from the forced failure alone and
    // left nothing behind that blocks a second try.
    TxAnim* anim = txOpenAnim(&single, 0);
    ASSERT_NE(anim, nullptr);
    hsFailCall("txGetAnimImage", 1);
    EXPECT_EQ(txGetAnimImage(anim, OP_KIND_COLOUR, 1, 0), nullptr);
    // The animation stays open after a failed read and still has to be closed by its owner.
    txCloseAnim(anim, 0);
}

}  // namespace
