// vorproject as a newcomer meets it: bare file names, one line that says
// why a file could not be read or written, descriptions nested too deeply,
// and stored texts that are not Unicode shown and taken back byte for byte.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <nlohmann/json.hpp>

#include "common/program_run.h"
#include "project_builders.h"

namespace {

class VorprojectFiles : public ProjectFileTest {
protected:
    // Runs vorproject with `arguments` from the home folder; `shell` comes
    // before it on the command line (limits, traps).
    ProgramRun run(const std::string& arguments, const std::string& shell = "") {
        return runProgram("cd " + homePath("") + " && " + shell + " " + VORPROJECT_PATH + " " + arguments);
    }
    // A description the plug-in reads: one layer of frames 0..20.
    void writeDescription(const std::string& name) {
        writeFile(homePath("/" + name),
                  R"({"layers": [{"startFrame": 0, "endFrame": 20, "keyframes": [{"frame": 0}, {"frame": 20}]}]})");
    }
};

// A bare name is a file of the current folder, for the project file written
// and for the files read and written by to-json.
TEST_F(VorprojectFiles, BareFileNamesAreFilesOfTheCurrentFolder) {
    writeDescription("in.json");
    ProgramRun made = run("from-json in.json out.vo4");
    ASSERT_EQ(made.status, 0) << made.output;
    EXPECT_EQ(made.output, "");
    ASSERT_EQ(readProjectFile(homePath("/out.vo4").c_str()), PROJECT_FILE_READ);
    EXPECT_EQ(lstCount(&project.layers), 1);
    EXPECT_EQ(nthOf<Layer>(&project.layers, 0)->endFrame, 20);
    struct stat info;
    ASSERT_EQ(::stat(homePath("/out.vo4").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u) << "a new file is its owner's only";

    ProgramRun shown = run("to-json out.vo4 shown.json");
    ASSERT_EQ(shown.status, 0) << shown.output;
    EXPECT_EQ(nlohmann::json::parse(readFile(homePath("/shown.json")))["layers"][0]["endFrame"], 20);
    // Writing the same name again replaces the file in the current folder.
    ASSERT_EQ(run("from-json shown.json out.vo4").status, 0);
    EXPECT_EQ(run("to-json out.vo4").status, 0);
}

struct ToolFailure {
    const char* name;
    const char* arguments;  // run from the home folder, after `prepare`
    const char* prepare;    // shell commands run first in the home folder
    const char* shell;      // before the program on its command line
    const char* says;       // the end of the one line
};
inline void PrintTo(const ToolFailure& c, std::ostream* os) { *os << c.name; }

class VorprojectFailure : public VorprojectFiles, public ::testing::WithParamInterface<ToolFailure> {};

// Each failure is one line of the tool's own that says why, exit 1, no log
// record of the plug-in on the terminal and no project file left behind.
TEST_P(VorprojectFailure, IsOneLineThatSaysWhy) {
    const ToolFailure& c = GetParam();
    writeDescription("in.json");
    makeDefaultProject();
    ASSERT_EQ(saveProjectFile(), 0);
    writeFile(homePath("/p.vo4"), readFile(projectPath()));
    // A hundred layers: a project file of about 250 KB.
    std::string big = R"({"layers": [)";
    for (int i = 0; i < 100; ++i)
        big += std::string(i ? "," : "") +
               R"({"startFrame": 0, "endFrame": 20, "keyframes": [{"frame": 0}, {"frame": 20}]})";
    writeFile(homePath("/big.json"), big + "]}");
    writeFile(homePath("/deep.json"), "{\"layers\": " + std::string(100000, '[') + std::string(100000, ']') + "}");
    if (*c.prepare) {
        ASSERT_EQ(runProgram("cd " + homePath("") + " && " + c.prepare).status, 0);
    }
    const ProgramRun failed = run(c.arguments, c.shell);
    EXPECT_EQ(failed.status, 1) << failed.output;
    EXPECT_EQ(std::count(failed.output.begin(), failed.output.end(), '\n'), 1) << failed.output;
    EXPECT_EQ(failed.output.rfind("vorproject: ", 0), 0u) << failed.output;
    const std::string says = std::string(c.says) + "\n";
    EXPECT_TRUE(failed.output.size() >= says.size() &&
                failed.output.compare(failed.output.size() - says.size(), says.size(), says) == 0)
        << failed.output;
    EXPECT_EQ(failed.output.find("module 0x"), std::string::npos) << failed.output;
    struct stat info;
    EXPECT_FALSE(fileExists(homePath("/new/out.vo4")));
    EXPECT_FALSE(::stat(homePath("/out.vo4").c_str(), &info) == 0 && S_ISREG(info.st_mode)) << "no project file";
    const ProgramRun left = runProgram("ls -a " + homePath("") + " | grep -c 'vo4\\.' || true");
    EXPECT_EQ(left.output, "0\n") << "no temporary is left behind";
}

INSTANTIATE_TEST_SUITE_P(
    Vorproject, VorprojectFailure,
    ::testing::Values(
        ToolFailure{"IntoAFolderThatIsNotThere", "from-json in.json new/out.vo4", "", "",
                    "cannot write new/out.vo4: no such folder"},
        ToolFailure{"OverAFolder", "from-json in.json out.vo4", "mkdir out.vo4", "",
                    "cannot write out.vo4: it is a folder"},
        // The file is refused part way: the write falls short.
        ToolFailure{"LargerThanTheProcessMayWrite", "from-json big.json out.vo4", "", "trap '' XFSZ; ulimit -f 64;",
                    "cannot write out.vo4: the file is larger than this process may write"},
        ToolFailure{"NestedFarTooDeeply", "from-json deep.json out.vo4", "", "",
                    "deep.json nests arrays and objects deeper than 64 levels, more than any project description "
                    "needs"},
        ToolFailure{"ShowingAFileThatIsNotThere", "to-json gone.vo4", "", "",
                    "cannot open gone.vo4 for reading: No such file or directory"},
        ToolFailure{"ShowingAFolder", "to-json dir.vo4", "mkdir dir.vo4", "",
                    "dir.vo4 is not a regular file (a folder, FIFO or device): the plug-in does not read it"},
        ToolFailure{"ShowingAFifo", "to-json fifo.vo4", "mkfifo fifo.vo4", "timeout 60",
                    "fifo.vo4 is not a regular file (a folder, FIFO or device): the plug-in does not read it"},
        ToolFailure{"ShowingADevice", "to-json /dev/null", "", "",
                    "/dev/null is not a regular file (a folder, FIFO or device): the plug-in does not read it"},
        ToolFailure{"ShowingAFifoArchive", "archive-to-json fifo.voc", "mkfifo fifo.voc", "timeout 60",
                    "fifo.voc is not a regular file (a folder, FIFO or device): the plug-in does not read it"},
        ToolFailure{"ShowingIntoAFolderThatIsNotThere", "to-json p.vo4 new/out.json", "", "",
                    "cannot write new/out.json: no such folder"}),
    [](const ::testing::TestParamInfo<ToolFailure>& testInfo) { return std::string(testInfo.param.name); });

// The plug-in's log records reach the terminal when asked for.
TEST_F(VorprojectFiles, LogRecordsArePrintedWhenAskedFor) {
    writeDescription("in.json");
    const ProgramRun quiet = run("from-json in.json new/out.vo4", "env -u HOSTSIM_LOG_FILE");
    EXPECT_EQ(quiet.output.find("[error]"), std::string::npos) << quiet.output;
    const ProgramRun logged = run("--log from-json in.json new/out.vo4", "env -u HOSTSIM_LOG_FILE");
    EXPECT_EQ(logged.status, 1);
    EXPECT_NE(logged.output.find("[error] src/model/save_temporaries.cpp:"), std::string::npos) << logged.output;
    EXPECT_NE(logged.output.find("vorproject: cannot write new/out.vo4: no such folder"), std::string::npos);
    const ProgramRun toFile = run("from-json in.json new/out.vo4", "HOSTSIM_LOG_FILE=" + homePath("/log.txt"));
    EXPECT_EQ(toFile.output.find("[error]"), std::string::npos) << toFile.output;
    EXPECT_NE(readFile(homePath("/log.txt")).find("[error] src/model/save_temporaries.cpp:"), std::string::npos);
}

// A path holding bytes that are not UTF-8 and a text holding half a
// surrogate pair: the plug-in reads such a file, so to-json shows it (the
// two fields escaped and named) and from-json gives the same file back.
TEST_F(VorprojectFiles, TextsThatAreNotUnicodeAreShownEscapedAndComeBackTheSame) {
    makeDefaultProject();
    Layer* layer = appendLayer(SOURCE_STILL, 0, 20);
    const char path[] = "/media/caf\xe9\\x41\xff.png";
    std::memset(layer->still.bytes + TEXTURE_PREFS_PATH, 0, TEXTURE_PREFS_SIZE - TEXTURE_PREFS_PATH);
    std::memcpy(layer->still.bytes + TEXTURE_PREFS_PATH, path, sizeof path);
    std::memset(layer->text, 0, sizeof layer->text);
    const char16_t text[] = {u'a', 0xD800, u'\\', 0xD83D, 0xDE00, 0xDC01, 0};
    std::memcpy(layer->text, text, sizeof text);
    ASSERT_EQ(saveProjectFile(), 0);

    const ProgramRun shown = run("to-json " + projectPath() + " shown.json");
    ASSERT_EQ(shown.status, 0) << shown.output;
    EXPECT_NE(shown.output.find("vorproject: note: layers[0].still.path is not Unicode text"), std::string::npos)
        << shown.output;
    EXPECT_NE(shown.output.find("vorproject: note: layers[0].text is not Unicode text"), std::string::npos)
        << shown.output;
    const nlohmann::json description = nlohmann::json::parse(readFile(homePath("/shown.json")));
    EXPECT_EQ(description["layers"][0]["still"]["path"],
              nlohmann::json({{"escaped", "/media/caf\\xe9\\\\x41\\xff.png"}}));
    EXPECT_EQ(description["layers"][0]["text"], nlohmann::json({{"escaped", "a\\ud800\\\\\U0001F600\\udc01"}}));
    EXPECT_EQ(description["layers"][0]["fontName"], "DejaVu Sans") << "a Unicode text stays a text";

    const ProgramRun back = run("from-json shown.json copy.vo4");
    ASSERT_EQ(back.status, 0) << back.output;
    EXPECT_TRUE(readFile(homePath("/copy.vo4")) == readFile(projectPath())) << "the same bytes back";
}

struct BadEscape {
    const char* name;
    const char* field;  // a layer field with its value
    const char* says;
};
inline void PrintTo(const BadEscape& c, std::ostream* os) { *os << c.name; }

class VorprojectBadEscape : public VorprojectFiles, public ::testing::WithParamInterface<BadEscape> {};

TEST_P(VorprojectBadEscape, IsRefusedWithNoFile) {
    const BadEscape& c = GetParam();
    writeFile(homePath("/bad.json"), std::string(R"({"layers": [{"startFrame": 0, "endFrame": 20, )") + c.field +
                                         R"(, "keyframes": [{"frame": 0}, {"frame": 20}]}]})");
    const ProgramRun refused = run("from-json bad.json out.vo4");
    EXPECT_EQ(refused.status, 1);
    EXPECT_EQ(std::count(refused.output.begin(), refused.output.end(), '\n'), 1) << refused.output;
    EXPECT_NE(refused.output.find(c.says), std::string::npos) << refused.output;
    EXPECT_FALSE(fileExists(homePath("/out.vo4")));
}

INSTANTIATE_TEST_SUITE_P(
    Vorproject, VorprojectBadEscape,
    ::testing::Values(
        BadEscape{"UnknownEscape", R"("text": {"escaped": "a\\qb"})",
                  R"(layers[0].text: in {"escaped": TEXT} a backslash is "\\" and an escape "\uHHHH" (not 0))"},
        BadEscape{"ByteEscapeInAWideText", R"("text": {"escaped": "\\xe9"})", "an escape \"\\uHHHH\""},
        BadEscape{"WideEscapeInAPath", R"("still": {"path": {"escaped": "\\ud800"}})",
                  "layers[0].still.path: in {\"escaped\": TEXT}"},
        BadEscape{"TooFewDigits", R"("still": {"path": {"escaped": "/a\\x4"}})", "an escape \"\\xHH\""},
        BadEscape{"EscapedNul", R"("still": {"path": {"escaped": "/a\\x00b"}})", "(not 0)"},
        BadEscape{"TrailingBackslash", R"("text": {"escaped": "a\\"})", "a backslash is"},
        BadEscape{"OtherObject", R"("text": {"escape": "a"})", R"(layers[0].text must be a text or {"escaped": TEXT})"},
        BadEscape{"TextNotAText", R"("text": {"escaped": 5})", "must be a text or"}),
    [](const ::testing::TestParamInfo<BadEscape>& testInfo) { return std::string(testInfo.param.name); });

// What stands at a path, to tell that an entry was left as it was: the
// same entry (inode), kind, device numbers and, for a link, target.
struct EntryState {
    bool exists = false;
    ino_t inode = 0;
    mode_t mode = 0;
    dev_t device = 0;
    std::string target;
    bool operator==(const EntryState& o) const {
        return exists == o.exists && inode == o.inode && mode == o.mode && device == o.device && target == o.target;
    }
};
EntryState entryState(const std::string& path) {
    EntryState state;
    struct stat info;
    if (::lstat(path.c_str(), &info) != 0) return state;
    state.exists = true;
    state.inode = info.st_ino;
    state.mode = info.st_mode;
    state.device = info.st_rdev;
    char target[4096];
    const ssize_t length = ::readlink(path.c_str(), target, sizeof target);
    if (length > 0) state.target.assign(target, size_t(length));
    return state;
}

struct NotAFileOutput {
    const char* name;
    const char* output;   // the project file named to from-json
    const char* prepare;  // shell commands run first in the home folder
    const char* says;     // the end of the one line
};
inline void PrintTo(const NotAFileOutput& c, std::ostream* os) { *os << c.name; }

class VorprojectOutputNotAFile : public VorprojectFiles, public ::testing::WithParamInterface<NotAFileOutput> {};

// A project file is renamed into place, which would replace a FIFO or a
// device node (such as /dev/null) with a regular file: each is refused in
// one line and stays the very entry it was, and nothing else is written.
// Device nodes are made in the scratch home, never the system's.
TEST_P(VorprojectOutputNotAFile, IsRefusedAndLeftAsItWas) {
    const NotAFileOutput& c = GetParam();
    writeDescription("in.json");
    ASSERT_EQ(runProgram("cd " + homePath("") + " && " + c.prepare).status, 0);
    const std::string output = homePath(std::string("/") + c.output);
    const EntryState before = entryState(output);
    const EntryState targetBefore = entryState(homePath("/node"));
    const ProgramRun refused = run(std::string("from-json in.json ") + c.output, "timeout 60");
    EXPECT_EQ(refused.status, 1) << refused.output;
    EXPECT_EQ(refused.output, std::string("vorproject: ") + c.says + "\n");
    EXPECT_TRUE(entryState(output) == before) << "the entry is the one made before";
    EXPECT_TRUE(entryState(homePath("/node")) == targetBefore) << "what a link leads to stays too";
    const ProgramRun left = runProgram("ls -a " + homePath("") + " | grep -c 'vo4\\.' || true");
    EXPECT_EQ(left.output, "0\n") << "no temporary is left behind";
}

INSTANTIATE_TEST_SUITE_P(
    Vorproject, VorprojectOutputNotAFile,
    ::testing::Values(
        NotAFileOutput{"Fifo", "out.vo4", "mkfifo out.vo4",
                       "cannot write out.vo4: it is a FIFO, not a regular file; it is left as it is"},
        // The numbers of /dev/null.
        NotAFileOutput{"CharacterDevice", "out.vo4", "mknod out.vo4 c 1 3",
                       "cannot write out.vo4: it is a character device, not a regular file; it is left as it is"},
        NotAFileOutput{"BlockDevice", "out.vo4", "mknod out.vo4 b 7 200",
                       "cannot write out.vo4: it is a block device, not a regular file; it is left as it is"},
        NotAFileOutput{"Socket", "out.vo4",
                       "python3 -c \"import socket; socket.socket(socket.AF_UNIX).bind('out.vo4')\"",
                       "cannot write out.vo4: it is a socket, not a regular file; it is left as it is"},
        NotAFileOutput{"LinkToAFifo", "out.vo4", "mkfifo node && ln -s node out.vo4",
                       "cannot write out.vo4: it is a link to a FIFO, not a regular file; it is left as it is"},
        NotAFileOutput{"LinkToADevice", "out.vo4", "mknod node c 1 3 && ln -s node out.vo4",
                       "cannot write out.vo4: it is a link to a character device, not a regular file; it is left "
                       "as it is"},
        NotAFileOutput{"LinkToAFolder", "out.vo4", "mkdir node && ln -s node out.vo4",
                       "cannot write out.vo4: it is a link to a folder, not a regular file; it is left as it is"},
        NotAFileOutput{"NameEndingInASlash", "sub/", "mkdir sub",
                       "cannot write sub/: the name names a folder; give a file name"},
        NotAFileOutput{"NameOfAFolderNotThere", "new/", "true",
                       "cannot write new/: the name names a folder; give a file name"},
        NotAFileOutput{"DotDot", "sub/..", "mkdir sub",
                       "cannot write sub/..: the name names a folder; give a file name"}),
    [](const ::testing::TestParamInfo<NotAFileOutput>& testInfo) { return std::string(testInfo.param.name); });

// A link to a regular file is replaced by the project file, as the
// plug-in's saves replace one; the file it led to stays as it was.
TEST_F(VorprojectFiles, ALinkToARegularFileIsReplacedAndWhatItLedToKept) {
    writeDescription("in.json");
    writeFile(homePath("/kept.txt"), "kept");
    ASSERT_EQ(::symlink("kept.txt", homePath("/out.vo4").c_str()), 0);
    const ProgramRun made = run("from-json in.json out.vo4");
    ASSERT_EQ(made.status, 0) << made.output;
    struct stat info;
    ASSERT_EQ(::lstat(homePath("/out.vo4").c_str(), &info), 0);
    EXPECT_TRUE(S_ISREG(info.st_mode));
    EXPECT_EQ(readProjectFile(homePath("/out.vo4").c_str()), PROJECT_FILE_READ);
    EXPECT_EQ(readFile(homePath("/kept.txt")), "kept");
}

}  // namespace
