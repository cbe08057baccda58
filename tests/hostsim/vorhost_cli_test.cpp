// The command lines of vorhost and vorproject as a newcomer types them: what
// each prints first and last, and its exit status.
#include <sys/stat.h>

#include <algorithm>
#include <sstream>

#include "common/fixture.h"
#include "common/program_run.h"

namespace {

// Runs the two programs as child processes and judges them by their output, exit status and the
// files they leave. Before each test the fixture writes a set of host projects and scripts into
// the home folder, each broken or shaped for one message. A test writes its commands with short
// words for the programs and the folder, and these are expanded to real paths just before the run.
// One test walks a table of commands, one searches the help texts, and one puts a shell script in
// place of ffmpeg and reads back what it recorded.
class CommandLines : public HostTest {
protected:
    void SetUp() override {
        HostTest::SetUp();
        // Six fields make three frames, 0 to 2, at two fields a frame. The expected texts below
        // count on it: "rendered 6 fields", "0 to 5" and "(3 frames)".
        hostJson["effect"]["fields"] = 6;
        writeHostProject("host.json", hostJson);
        nlohmann::json project = hostJson;
        // Marked long while no storyboard scene is added to hold it, which is what the long effect
        // message complains about.
        project["effect"]["long"] = true;
        writeHostProject("long.json", project);
        project = hostJson;
        // Three fields is one below the smallest effect the plug-in accepts, which is four.
        project["effect"]["fields"] = 3;
        writeHostProject("short.json", project);
        // A single field also checks the singular wording, "1 field long" against "3 fields long".
        project["effect"]["fields"] = 1;
        writeHostProject("one.json", project);
        // The project still carries the one-field effect from above, so the whole effect object is
        // replaced here rather than one key of it. The storyboard scene then holds operator 7, and
        // effectNames gives that operator the name fx, from which the delete command arrives at
        // prefs/fx.vo4.
        project["effect"] = {{"operatorId", 7}, {"fields", 6}, {"long", true}};
        project["storyboard"] = {{{"clip", 0x1234}, {"longEffect", {{"operatorId", 7}, {"position", 0}}}}};
        project["effectNames"] = {{"7", "fx"}};
        writeHostProject("longfx.json", project);
        // Starting again from hostJson drops the storyboard and effect names set for longfx.json.
        project = hostJson;
        // The clip id 0x1234 appears in decimal in the expected message, as clip 4660. No gone.avi
        // is written here, so the media check has something to miss.
        project["clips"] = {{{"id", 0x1234}, {"name", "street"}, {"media", {{"kind", "video"}, {"path", "gone.avi"}}}}};
        writeHostProject("nomedia.json", project);
        makeFolders(home + "/programs/vornimate4/prefs");
        // The file that deleting longfx.json has to remove; its content plays no part.
        writeFile(home + "/programs/vornimate4/prefs/fx.vo4", "kept");
        // Steps count from 1, so the press that finds no gadget is reported as step 2.
        writeFile(home + "/failing.json", R"(["screenshot first", {"press": "Nope"}])");
        // The step after "close" can never run, so the session ends with one step left over and
        // has to fail.
        writeFile(home + "/closing.json", R"(["close", {"press": "key:0x20073"}])");
    }
    void writeHostProject(const std::string& name, const nlohmann::json& project) {
        writeFile(home + "/" + name, project.dump());
    }
    // The command line with the programs' paths and HOME put in, the log
    // records kept out of the output.
    std::string expand(std::string command) const {
        // The names are replaced in this order, each over the text the earlier ones have already
        // changed.
        const std::pair<std::string, std::string> names[] = {
            {"vorhost", VORHOST_PATH}, {"vorproject", VORPROJECT_PATH}, {"HOME", home}};
        for (const auto& [name, value] : names)
            for (size_t at = command.find(name); at != std::string::npos; at = command.find(name, at + 1)) {
                const size_t end = at + name.size();
                // A name counts only as a whole word: at the start or after a space, and before a
                // space, a slash or the end. So HOME in "HOME/host.json" is replaced, while a
                // folder called vorhost inside an inserted path follows a slash and is left alone.
                const bool word = (at == 0 || command[at - 1] == ' ') &&
                                  (end == command.size() || command[end] == ' ' || command[end] == '/');
                if (!word) continue;
                command.replace(at, name.size(), value);
                // Moves to the last character of the inserted path; the loop's at + 1 then
                // searches on right behind it, so a path that contains the name is not expanded
                // again.
                at += value.size() - 1;
            }
        // The outer env also works in front of commands that begin with an env of their own, since
        // env can start another env.
        return "env HOSTSIM_LOG_FILE=/dev/null " + command;
    }
};

std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    // A final newline adds no empty line, so the last element is the last line printed. Empty text
    // gives an empty list.
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// Searching backwards from position 0 can match only at the very start. An empty start matches
// every text, which is how a table row leaves a line unchecked.
bool startsWith(const std::string& text, const std::string& start) { return text.rfind(start, 0) == 0; }

TEST_F(CommandLines, EachCommandLineSaysWhatItDidAndExitsAsItShould) {
    const std::string usage = "usage: vorhost [--module FILE] info";
    const std::string projectUsage = "usage: vorproject to-json PROJECTFILE [OUT.json]";
    const std::string longEffect = "vorhost: " + home +
                                   "/long.json: the effect is a long effect (\"long\": true) of operator 7, but no "
                                   "storyboard scene holds it: give a scene \"longEffect\"";
    // The rows run in order within one home folder, and the two deletes of longfx.json depend on
    // it: the first removes fx.vo4, the second finds nothing left. Unsetting FFMPEG as well as
    // emptying PATH is needed for the missing ffmpeg row, because that variable can name the
    // program by itself.
    struct Case {
        std::string command;
        int status;
        std::string firstLine;  // the start of the first line printed
        std::string lastLine;   // the start of the last line, when it matters
    } cases[] = {
        {"vorhost --help", 0, usage, "cannot use. The stand-in's log records go to standard error"},
        {"vorhost help", 0, usage, ""},
        {"vorhost -h", 0, usage, ""},
        {"vorhost render HOME/host.json --help", 0, usage, ""},
        {"vorhost", 2, usage, "(vorhost --help says what each command and flag does)"},
        {"vorhost frobnicate", 2, "vorhost: unknown command frobnicate", "(vorhost --help says"},
        {"vorhost info", 0, "operator flags   0x4F504500  0x00401028", "record           0x4F504504  {4, 11, 3, 0}"},
        {"vorproject --help", 0, projectUsage, "cannot use."},
        {"vorproject help", 0, projectUsage, ""},
        {"vorproject", 2, projectUsage, "(vorproject --help says what each command does)"},
        {"vorproject to-json HOME/none.vo4", 1,
         "vorproject: cannot open " + home + "/none.vo4 for reading: No such file or directory", ""},
        {"vorhost render HOME/host.json", 0, "vorhost: field 1 of 6, ",
         "vorhost: rendered 6 fields; nothing was kept (--out DIR writes the frames as PNG files, --video FILE.mp4 "
         "as a video)"},
        {"vorhost render HOME/host.json --fields 2:3 --out HOME/part", 0, "vorhost: field 1 of 2, ",
         "vorhost: wrote 1 frame and contact.png to " + home + "/part"},
        {"env -u FFMPEG PATH=/nonexistent vorhost render HOME/host.json --video HOME/v.mp4", 1,
         "vorhost: --video needs ffmpeg, which is not installed: install the Debian package ffmpeg "
         "(apt-get install ffmpeg)",
         ""},
        {"vorhost render HOME/long.json", 1, longEffect, ""},
        {"vorhost edit HOME/long.json --script HOME/failing.json", 1, longEffect, ""},
        {"vorhost render HOME/nomedia.json", 1,
         "vorhost: " + home + "/nomedia.json: the media file " + home +
             "/gone.avi of clip 4660 (\"street\") is not there",
         ""},
        {"vorhost render HOME/short.json", 1,
         "vorhost: the effect is 3 fields long; the plug-in renders effects of 4 fields (two frames) or more",
         "vorhost: the plug-in refused to start rendering (action 1 answered -1)"},
        {"vorhost render HOME/one.json", 1,
         "vorhost: the effect is 1 field long; the plug-in renders effects of 4 fields (two frames) or more",
         "vorhost: the plug-in refused to start rendering (action 1 answered -1)"},
        {"vorhost edit HOME/host.json --script HOME/failing.json", 1, "",
         "vorhost: script: no gadget \"Nope\" in the newest window (step 2: {\"press\":\"Nope\"})"},
        {"vorhost edit HOME/host.json --script HOME/closing.json", 1, "",
         "vorhost: script: 1 step was left when the editor closed, from step 2: {\"press\":\"key:0x20073\"}"},
        {"vorhost render HOME/host.json --fields 5", 2,
         "vorhost: --fields takes A:B with 0 <= A <= B (fields A to B, both included)", ""},
        {"vorhost render HOME/host.json --fields 4:6 --out HOME/past", 2,
         "vorhost: --fields 4:6 goes past the effect's last field: it has 6 fields (0 to 5)", ""},
        {"vorhost render HOME/host.json --fields 9:12 --out HOME/past", 2,
         "vorhost: --fields 9:12 goes past the effect's last field: it has 6 fields (0 to 5)", ""},
        {"vorhost delete HOME/host.json", 0, "vorhost: there was nothing to remove (only a long effect's project file",
         ""},
        {"vorhost delete HOME/longfx.json", 0, "vorhost: removed " + home + "/programs/vornimate4/prefs/fx.vo4", ""},
        {"vorhost delete HOME/longfx.json", 0, "vorhost: there was nothing to remove", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        const ProgramRun run = runProgram(expand(c.command));
        EXPECT_EQ(run.status, c.status) << run.output;
        const std::vector<std::string> lines = linesOf(run.output);
        // Guards front() and back() below. A command that prints nothing ends the whole test here,
        // so the rows after it do not run.
        ASSERT_FALSE(lines.empty());
        EXPECT_TRUE(startsWith(lines.front(), c.firstLine)) << run.output;
        EXPECT_TRUE(startsWith(lines.back(), c.lastLine)) << run.output;
    }
    // Both ends of --fields 2:3 are rendered: the one frame they make.
    EXPECT_TRUE(fileExists(home + "/part/frame_00001.png"));
    // Fields 2 and 3 are both halves of frame 1, so a neighbouring frame would mean the range was
    // read too widely.
    EXPECT_FALSE(fileExists(home + "/part/frame_00002.png"));
    // Fields 4:6 begin inside the effect, at frame 2, so this shows that the range is refused
    // whole rather than cut to fit.
    EXPECT_FALSE(fileExists(home + "/past/frame_00002.png"));
    EXPECT_FALSE(fileExists(home + "/programs/vornimate4/prefs/fx.vo4"));
}

// The help names every command and flag with what it does.
TEST_F(CommandLines, HelpExplainsEveryCommandAndFlag) {
    const std::string help = runProgram(expand("vorhost --help")).output;
    // The two spaces after a name match only where a gap follows it, as before a description; a
    // mention in running text, followed by one space, does not count.
    for (const char* said : {"info  ",
                             "render HOSTPROJECT  ",
                             "edit HOSTPROJECT  ",
                             "delete HOSTPROJECT  ",
                             "--module FILE  ",
                             "--out DIR  ",
                             "--video FILE.mp4  ",
                             "--fields A:B  ",
                             "both ends included",
                             "--preview  ",
                             "--threads N  ",
                             "--row-padding N  ",
                             "--script FILE  ",
                             "--shots DIR  ",
                             "--preview-out DIR  ",
                             "--window-events FILE  ",
                             "--window-shot PNG  ",
                             "docs/scripts.md gives every step form",
                             "an animation layer starts at its first picture on field A",
                             "Debian package ffmpeg"})
        EXPECT_NE(help.find(said), std::string::npos) << said;
    const std::string projectHelp = runProgram(expand("vorproject --help")).output;
    for (const char* said : {"to-json PROJECTFILE", "from-json IN.json PROJECTFILE", "archive-to-json ARCHIVE.voc",
                             "\"#RRGGBB\"", "only read"})
        EXPECT_NE(projectHelp.find(said), std::string::npos) << said;
}

// --video hands the frames to ffmpeg (here a stand-in that records what it
// was given) with the project's pixel aspect and 25 frames a second; frames
// that only the video keeps are removed afterwards.
TEST_F(CommandLines, VideoGoesThroughFfmpegWithAspectAndFrameRate) {
    const std::string fake = home + "/fake-ffmpeg";
    // The script empties its argument list first, so each run leaves only its own arguments, one a
    // line. When the argument before is -i it lists that file's folder at once, while the frames
    // still exist. After the loop prev holds the last argument, the video's path, and a word is
    // written there. The exit status comes from FAKE_FFMPEG_STATUS, or is 0 when that is unset.
    writeFile(fake,
              "#!/bin/sh\n"
              ": > " +
                  home +
                  "/ffmpeg-args.txt\n"
                  "prev=\n"
                  "for a; do\n"
                  "  echo \"$a\" >> " +
                  home +
                  "/ffmpeg-args.txt\n"
                  "  [ \"$prev\" = -i ] && ls \"$(dirname \"$a\")\" > " +
                  home +
                  "/ffmpeg-frames.txt\n"
                  "  prev=$a\n"
                  "done\n"
                  "echo video > \"$prev\"\n"
                  "exit ${FAKE_FFMPEG_STATUS:-0}\n");
    // Without the execute permission the script could not be started as a program.
    ASSERT_EQ(chmod(fake.c_str(), 0755), 0);
    ProgramRun run = runProgram(expand("env FFMPEG=" + fake + " vorhost render HOME/host.json --video HOME/v.mp4"));
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("vorhost: wrote the video " + home + "/v.mp4 (3 frames)"), std::string::npos)
        << run.output;
    const std::vector<std::string> arguments = linesOf(readFile(home + "/ffmpeg-args.txt"));
    // Gives the argument behind the first occurrence of an option. An option that is missing or
    // stands last yields a text such as "(no -r)", so a failed comparison names what was not
    // passed.
    auto after = [&](const std::string& option) {
        for (size_t i = 0; i + 1 < arguments.size(); ++i)
            if (arguments[i] == option) return arguments[i + 1];
        return std::string("(no " + option + ")");
    };
    // For ffmpeg, -framerate is the rate at which the pictures are read and -r the rate of the
    // video written; both have to be 25, or frames would be dropped or repeated.
    EXPECT_EQ(after("-framerate"), "25");
    EXPECT_EQ(after("-r"), "25");
    EXPECT_EQ(after("-start_number"), "0");
    EXPECT_EQ(after("-frames:v"), "3");
    // Only a part of the filter text is compared, so other filters may stand beside the pixel
    // aspect of 1.067.
    EXPECT_NE(after("-vf").find("setsar=1067/1000"), std::string::npos) << after("-vf");
    EXPECT_EQ(arguments.back(), home + "/v.mp4");
    // ls sorts its names, so the exact comparison also proves that nothing but the three frames
    // lay in the folder.
    EXPECT_EQ(readFile(home + "/ffmpeg-frames.txt"), "frame_00000.png\nframe_00001.png\nframe_00002.png\n");
    const std::string input = after("-i");
    // The input is a numbered file pattern, not a real file, so the folder is cut out at the last
    // slash and a concrete frame name is put behind it.
    EXPECT_FALSE(fileExists(input.substr(0, input.rfind('/')) + "/frame_00000.png")) << "the frames are not kept";

    // With --out the frames stay where the video was made from.
    run =
        runProgram(expand("env FFMPEG=" + fake + " vorhost render HOME/host.json --out HOME/kept --video HOME/v.mp4"));
    ASSERT_EQ(run.status, 0) << run.output;
    const std::vector<std::string> kept = linesOf(readFile(home + "/ffmpeg-args.txt"));
    // The pattern's %05d stands for five digits with leading zeros, so number 2 is
    // frame_00002.png, the last of the three.
    EXPECT_NE(std::find(kept.begin(), kept.end(), home + "/kept/frame_%05d.png"), kept.end());
    EXPECT_TRUE(fileExists(home + "/kept/frame_00002.png"));

    // The script still writes its output file before exiting with 1, so the failure has to be
    // noticed from the exit status, not from a missing video.
    run = runProgram(
        expand("env FFMPEG=" + fake + " FAKE_FFMPEG_STATUS=1 vorhost render HOME/host.json --video HOME/v.mp4"));
    EXPECT_EQ(run.status, 1) << run.output;
    EXPECT_NE(run.output.find("vorhost: ffmpeg could not make the video " + home + "/v.mp4"), std::string::npos)
        << run.output;
}

}  // namespace
