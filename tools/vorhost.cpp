// vorhost: the host program. Loads the plug-in module, reads its tag list and
// drives it the way the video-editing host does.
#include <dlfcn.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <filesystem>
#include <iterator>
#include <mutex>
#include <opencv2/core.hpp>
#include <string>
#include <thread>
#include <vector>

#include "host/op.h"
#include "hostsim/control.h"
#include "tools/frame_writer.h"
#include "tools/gui_window.h"
#include "tools/help_texts.h"

namespace {

constexpr uint32_t TAG_ACTION = 0x4F504503;
constexpr uint32_t TAG_VERSION = 0x4F504510;
constexpr uint32_t TAG_RECORD = 0x4F504504;

int usage() {
    std::fprintf(stderr, "%s(vorhost --help says what each command and flag does)\n", VORHOST_USAGE);
    return 2;
}

bool asksForHelp(const char* argument) {
    return std::strcmp(argument, "--help") == 0 || std::strcmp(argument, "-h") == 0;
}

struct Module {
    void* handle = nullptr;
    OperatorInfoFunction getInfo = nullptr;
    OperatorActionFunction action = nullptr;
};

bool loadModule(const std::string& path, Module* module) {
    module->handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!module->handle) {
        std::fprintf(stderr, "vorhost: cannot load the plug-in %s: %s\n", path.c_str(), dlerror());
        return false;
    }
    // Called through the type the module defines it with (host/op.h): a
    // pointer of another function type would make every call undefined.
    module->getInfo = reinterpret_cast<OperatorInfoFunction>(dlsym(module->handle, "GetOperatorInfo"));
    if (!module->getInfo) {
        std::fprintf(stderr, "vorhost: %s exports no GetOperatorInfo\n", path.c_str());
        return false;
    }
    for (const OperatorTag* tag = module->getInfo(); tag->tag != 0; ++tag)
        if (tag->tag == TAG_ACTION) module->action = reinterpret_cast<OperatorActionFunction>(tag->value);
    if (!module->action) {
        std::fprintf(stderr, "vorhost: the tag list of %s names no action function\n", path.c_str());
        return false;
    }
    return true;
}

// The names this host gives the tags of an operator's tag list; of the
// values it reads only the action function.
const char* tagName(uint32_t tag) {
    switch (tag) {
    case 0x4F504500: return "operator flags";
    case 0x4F504501: return "operator kind";
    case TAG_VERSION: return "version text";
    case TAG_ACTION: return "action function";
    case 0x4F50450D: return "inputs";
    case 0x4F50450E: return "outputs";
    case TAG_RECORD: return "record";
    default: return "unknown tag";
    }
}

int printInfo(const Module& module) {
    for (const OperatorTag* tag = module.getInfo(); tag->tag != 0; ++tag) {
        std::printf("%-16s 0x%08X  ", tagName(tag->tag), tag->tag);
        if (tag->tag == TAG_VERSION) {
            std::printf("\"%s\"\n", reinterpret_cast<const char*>(tag->value));
        } else if (tag->tag == TAG_ACTION) {
            std::printf("OperatorAction\n");
        } else if (tag->tag == TAG_RECORD) {
            const uint16_t* record = reinterpret_cast<const uint16_t*>(tag->value);
            std::printf("{%u, %u, %u, %u}\n", record[0], record[1], record[2], record[3]);
        } else {
            std::printf("0x%08lX\n", static_cast<unsigned long>(tag->value));
        }
    }
    return 0;
}

// One progress line with the rate so far (`rate` of `unit`, "frames" or
// "fields", a second), rewritten in place on a terminal; elsewhere a line
// at every tenth of the way.
void showProgress(long done, long total, double rate, const char* unit) {
    static const bool terminal = isatty(STDERR_FILENO);
    if (terminal) {
        std::fprintf(stderr, "\rvorhost: field %ld of %ld, %.1f %s/s", done, total, rate, unit);
        if (done == total) std::fprintf(stderr, "\n");
    } else if (done == total || (done * 10 / total) != ((done - 1) * 10 / total)) {
        std::fprintf(stderr, "vorhost: field %ld of %ld, %.1f %s/s\n", done, total, rate, unit);
    }
}

// A row padding: a multiple of 4 from 0 to 1024 bytes.
bool parseRowPadding(const char* text, int* padding) {
    char* end = nullptr;
    long value = std::strtol(text, &end, 10);
    if (end == text || *end != 0 || value < 0 || value > 1024 || value % 4 != 0) return false;
    *padding = int(value);
    return true;
}

// A PNG compression level: a whole number from 0 to 9.
bool parsePngLevel(const char* text, int* level) {
    char* end = nullptr;
    long value = std::strtol(text, &end, 10);
    if (end == text || *end != 0 || value < 0 || value > 9) return false;
    *level = int(value);
    return true;
}

// The rendered pictures go to the frame writer on a thread of its own, so
// that encoding PNG files overlaps rendering the next fields. The queue holds
// a few pictures at most: rendering waits when the writer falls behind.
class WriterThread {
public:
    explicit WriterThread(FrameWriter* frameWriter) : writer(frameWriter), thread([this] { run(); }) {}
    ~WriterThread() { finish(); }

    void push(OpImage* picture, long field) {
        std::unique_lock<std::mutex> hold(lock);
        changed.wait(hold, [this] { return queue.size() < CAPACITY; });
        queue.push_back({picture, field});
        changed.notify_all();
    }
    // Writes what is queued and the field left without its partner; false
    // when any picture could not be written.
    bool finish() {
        if (thread.joinable()) {
            {
                std::lock_guard<std::mutex> hold(lock);
                closed = true;
                changed.notify_all();
            }
            thread.join();
            if (!finishFrames(writer)) failed = true;
        }
        return !failed;
    }

private:
    static constexpr size_t CAPACITY = 4;
    struct Item {
        OpImage* picture;
        long field;
    };
    void run() {
        for (;;) {
            Item item;
            {
                std::unique_lock<std::mutex> hold(lock);
                changed.wait(hold, [this] { return closed || !queue.empty(); });
                if (queue.empty()) return;
                item = queue.front();
                queue.pop_front();
                changed.notify_all();
            }
            if (!takeRenderedPicture(writer, item.picture, item.field)) failed = true;
        }
    }
    FrameWriter* writer;
    std::mutex lock;
    std::condition_variable changed;
    std::deque<Item> queue;
    bool closed = false;
    bool failed = false;  // written by the writer thread, read after it ends
    std::thread thread;
};

// A worker count from 1 to 256; false for anything else.
bool parseThreadCount(const char* text, int* threads) {
    char* end = nullptr;
    long value = std::strtol(text, &end, 10);
    if (end == text || *end != 0 || value < 1 || value > 256) return false;
    *threads = int(value);
    return true;
}

// Limits the plug-in's row bands (VOR_THREADS, read by the plug-in) and the
// stand-in's own OpenCV work to `threads`.
void limitThreads(int threads) {
    setenv("VOR_THREADS", std::to_string(threads).c_str(), 1);
    cv::setNumThreads(threads);
}

bool parseFieldRange(const char* text, long* first, long* last) {
    char* end = nullptr;
    *first = std::strtol(text, &end, 10);
    if (end == text || *end != ':') return false;
    const char* second = end + 1;
    *last = std::strtol(second, &end, 10);
    return end != second && *end == 0 && *first >= 0 && *last >= *first;
}

// Loads the host project. With `toStart`, a project whose effect the host
// could not start is refused too, saying why in the host project's terms
// before the plug-in is called.
bool loadHostProject(const std::string& path, bool toStart) {
    std::string error;
    if (!hsLoadHostProjectFile(path, &error)) {
        std::fprintf(stderr, "vorhost: %s\n", error.c_str());
        return false;
    }
    const std::string problem = toStart ? hsEffectProblem() : "";
    if (!problem.empty()) {
        std::fprintf(stderr, "vorhost: %s: %s\n", path.c_str(), problem.c_str());
        return false;
    }
    return true;
}

// Removes the folder and what it holds when it goes out of scope.
struct TemporaryFolder {
    std::string path;
    ~TemporaryFolder() {
        std::error_code ignored;
        if (!path.empty()) std::filesystem::remove_all(path, ignored);
    }
};

// The host's video runs at 25 frames (50 fields) a second, as its time
// texts count.
constexpr int FRAMES_PER_SECOND = 25;

// The ffmpeg to run: the one FFMPEG names, else "ffmpeg" on the PATH; empty
// when there is none.
std::string findFfmpeg() {
    if (const char* named = std::getenv("FFMPEG"); named && *named) return access(named, X_OK) == 0 ? named : "";
    const char* path = std::getenv("PATH");
    if (!path) return "";
    const std::string folders = path;
    for (size_t start = 0; start <= folders.size();) {
        size_t end = folders.find(':', start);
        if (end == std::string::npos) end = folders.size();
        const std::string folder = end > start ? folders.substr(start, end - start) : ".";
        const std::string candidate = folder + "/ffmpeg";
        if (access(candidate.c_str(), X_OK) == 0) return candidate;
        start = end + 1;
    }
    return "";
}

// Encodes the frames the writer wrote (numbered from its first) as an H.264
// video with the pictures' pixel aspect. False when ffmpeg fails.
bool makeVideo(const std::string& ffmpeg, const FrameWriter& writer, int picturesPerSecond, const std::string& video) {
    const std::string rate = std::to_string(picturesPerSecond);
    const int aspect = writer.aspect > 0 ? writer.aspect : 1000;
    // H.264 in 4:2:0 takes even sides only.
    const std::string filter = "scale=trunc(iw/2)*2:trunc(ih/2)*2,setsar=" + std::to_string(aspect) + "/1000";
    std::vector<std::string> arguments = {ffmpeg,
                                          "-nostdin",
                                          "-y",
                                          "-loglevel",
                                          "error",
                                          "-framerate",
                                          rate,
                                          "-start_number",
                                          std::to_string(writer.written.front()),
                                          "-i",
                                          writer.folder + "/frame_%05d.png",
                                          "-frames:v",
                                          std::to_string(writer.written.size()),
                                          "-vf",
                                          filter,
                                          "-c:v",
                                          "libx264",
                                          "-pix_fmt",
                                          "yuv420p",
                                          "-r",
                                          rate,
                                          video};
    std::vector<char*> argv;
    for (std::string& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    pid_t child = 0;
    if (posix_spawn(&child, ffmpeg.c_str(), nullptr, nullptr, argv.data(), environ) != 0) return false;
    int status = 0;
    if (waitpid(child, &status, 0) != child) return false;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// A folder of its own for frames that only the video keeps; empty on failure.
std::string makeTemporaryFolder() {
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/vorhost-frames-XXXXXX";
    return mkdtemp(pattern.data()) ? pattern : "";
}

// What the render and edit commands are told after their host project.
struct CommandOptions {
    // render
    long first = -1, last = -1;  // the fields to render; -1, -1 the whole effect
    bool preview = false;
    int threads = 0;  // 0: as VOR_THREADS says, else as many as there are cores
    int pngLevel = -1;
    std::string outDir, video;
    // edit
    std::string script, shots, windowEvents, windowShot, previewOut;
};

enum class Command { Render, Edit };

// One option of a command: a text kept as it is, a flag that takes no
// value, or a value read by `take`, which is false for a value the option
// does not take (`badValue` then says what it takes).
struct OptionRule {
    Command command;
    const char* name;
    std::string CommandOptions::*text = nullptr;
    bool CommandOptions::*flag = nullptr;
    bool (*take)(CommandOptions* options, const char* value) = nullptr;
    const char* badValue = nullptr;
};

bool takeFieldRange(CommandOptions* options, const char* value) {
    return parseFieldRange(value, &options->first, &options->last);
}

bool takeRowPadding(CommandOptions*, const char* value) {
    int padding = 0;
    return parseRowPadding(value, &padding) && hsSetRowPadding(padding);
}

bool takePngLevel(CommandOptions* options, const char* value) { return parsePngLevel(value, &options->pngLevel); }

bool takeThreadCount(CommandOptions* options, const char* value) { return parseThreadCount(value, &options->threads); }

const OptionRule OPTION_RULES[] = {
    {Command::Render, "--fields", nullptr, nullptr, takeFieldRange,
     "--fields takes A:B with 0 <= A <= B (fields A to B, both included)"},
    {Command::Render, "--out", &CommandOptions::outDir},
    {Command::Render, "--video", &CommandOptions::video},
    {Command::Render, "--preview", nullptr, &CommandOptions::preview},
    {Command::Render, "--row-padding", nullptr, nullptr, takeRowPadding,
     "--row-padding takes a multiple of 4 from 0 to 1024"},
    {Command::Render, "--png-level", nullptr, nullptr, takePngLevel, "--png-level takes a whole number from 0 to 9"},
    {Command::Render, "--threads", nullptr, nullptr, takeThreadCount, "--threads takes a whole number from 1 to 256"},
    {Command::Edit, "--script", &CommandOptions::script},
    {Command::Edit, "--shots", &CommandOptions::shots},
    {Command::Edit, "--preview-out", &CommandOptions::previewOut},
    // The window's event list and picture, for tests.
    {Command::Edit, "--window-events", &CommandOptions::windowEvents},
    {Command::Edit, "--window-shot", &CommandOptions::windowShot},
};

// Reads the options that follow a command's host project (argv[0]): 0 when
// each is one of the command's, else the exit code after one message. An
// option that lacks its value counts as unknown.
int readOptions(Command command, int argc, char** argv, CommandOptions* options) {
    for (int i = 1; i < argc; ++i) {
        const OptionRule* rule = nullptr;
        for (const OptionRule& candidate : OPTION_RULES)
            if (candidate.command == command && std::strcmp(candidate.name, argv[i]) == 0) rule = &candidate;
        if (!rule || (!rule->flag && i + 1 >= argc)) {
            std::fprintf(stderr, "vorhost: unknown option %s\n", argv[i]);
            return usage();
        }
        if (rule->flag) {
            options->*rule->flag = true;
        } else if (rule->text) {
            options->*rule->text = argv[++i];
        } else if (!rule->take(options, argv[++i])) {
            std::fprintf(stderr, "vorhost: %s\n", rule->badValue);
            return 2;
        }
    }
    return 0;
}

// The thread limit (from VOR_THREADS when no --threads was given) and the
// ffmpeg a video needs: 0, or the exit code after one message.
int settleEnvironment(CommandOptions* options, std::string* ffmpeg) {
    if (options->threads == 0) {
        const char* fromEnvironment = std::getenv("VOR_THREADS");
        if (fromEnvironment && *fromEnvironment && !parseThreadCount(fromEnvironment, &options->threads)) {
            std::fprintf(stderr, "vorhost: VOR_THREADS takes a whole number from 1 to 256\n");
            return 2;
        }
    }
    if (options->threads > 0) limitThreads(options->threads);
    if (!options->video.empty() && (*ffmpeg = findFfmpeg()).empty()) {
        std::fprintf(stderr,
                     "vorhost: --video needs ffmpeg, which is not installed: install the Debian package ffmpeg "
                     "(apt-get install ffmpeg) or name the program in FFMPEG\n");
        return 1;
    }
    return 0;
}

// Makes the --out folder, loads the host project and, for a video whose
// frames are not kept, makes the folder they go to (removed with
// `videoFrames`): false after one message.
bool prepareFolders(const std::string& hostProject, CommandOptions* options, TemporaryFolder* videoFrames) {
    if (!options->outDir.empty() && mkdir(options->outDir.c_str(), 0755) != 0 && errno != EEXIST) {
        std::fprintf(stderr, "vorhost: cannot make the folder %s\n", options->outDir.c_str());
        return false;
    }
    if (!loadHostProject(hostProject, true)) return false;
    if (!options->video.empty() && options->outDir.empty()) {
        videoFrames->path = options->outDir = makeTemporaryFolder();
        if (options->outDir.empty()) {
            std::fprintf(stderr, "vorhost: cannot make a folder for the video's frames\n");
            return false;
        }
    }
    return true;
}

// Settles the fields to render: the whole effect unless --fields names
// some. False after one message when they go past the effect.
bool settleFieldRange(CommandOptions* options) {
    HsEffect effect = hsEffect();
    // The plug-in refuses such an effect without a word: say what it means.
    if (effect.fields < 4)
        std::fprintf(stderr,
                     "vorhost: the effect is %u field%s long; the plug-in renders effects of 4 fields (two "
                     "frames) or more\n",
                     effect.fields, effect.fields == 1 ? "" : "s");
    if (options->first < 0) {
        options->first = 0;
        options->last = long(effect.fields) - 1;
    } else if (options->last >= long(effect.fields)) {
        // Cut short or empty, the render would look like a whole one.
        std::fprintf(stderr,
                     "vorhost: --fields %ld:%ld goes past the effect's last field: it has %u fields (0 to %ld)\n",
                     options->first, options->last, effect.fields, long(effect.fields) - 1);
        return false;
    }
    return true;
}

// The progress after `done` fields of `total` since `started`: frames of
// video a second (two fields a frame), or for a preview, which shows every
// field as a picture of its own, fields a second.
void reportProgress(long done, long total, bool preview, std::chrono::steady_clock::time_point started) {
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    const double counted = preview ? double(done) : double(done) / 2.0;
    showProgress(done, total, seconds > 0 ? counted / seconds : 0.0, preview ? "fields" : "frames");
}

// The host's call for one field: the preview composer's when asked for, and
// the rows of the field's parity.
OperatorCall fieldCall(long field, bool preview) {
    OperatorCall call = hsMakeCall(OP_ACTION_RENDER, uint32_t(field));
    if (preview) call.flags |= OP_CALL_PREVIEW;
    call.flags = (call.flags & ~uint32_t(OP_CALL_SECOND_FIELD)) | (field & 1 ? uint32_t(OP_CALL_SECOND_FIELD) : 0u);
    return call;
}

// What the field loop leaves behind.
struct FieldLoopOutcome {
    int failedFields = 0;  // fields that yielded no picture
    bool writeFailed = false;
};

// Renders every field of the range into `writer`, showing the progress, on
// a writer thread that has written everything when this returns.
FieldLoopOutcome renderFields(const Module& module, const CommandOptions& options, FrameWriter* writer) {
    FieldLoopOutcome outcome;
    const long total = options.last - options.first + 1;
    const auto started = std::chrono::steady_clock::now();
    WriterThread writing(writer);
    for (long field = options.first; field <= options.last; ++field) {
        OperatorCall call = fieldCall(field, options.preview);
        if (module.action(&call) != 0) {
            std::fprintf(stderr, "vorhost: field %ld yielded no picture (action 3 answered -1)\n", field);
            ++outcome.failedFields;
        }
        for (OpImage* picture : hsTakePutFields()) writing.push(picture, field);
        reportProgress(field - options.first + 1, total, options.preview, started);
    }
    if (!writing.finish()) outcome.writeFailed = true;
    return outcome;
}

// The frame writer for the fields the options name.
FrameWriter makeFrameWriter(const CommandOptions& options) {
    FrameWriter writer;
    writer.folder = options.outDir;
    writer.preview = options.preview;
    writer.pngLevel = options.pngLevel;
    // Frames are encoded side by side unless the run is held to one thread.
    writer.encoders = options.threads == 1 ? 1 : 3;
    // One preview picture a field; output fields woven into one frame a
    // frame number (a field without its partner line-doubled).
    writer.expectedPictures =
        options.preview ? options.last - options.first + 1 : options.last / 2 - options.first / 2 + 1;
    return writer;
}

// What the pictures written are called in the messages.
const char* picturesWord(const FrameWriter& writer) {
    if (writer.preview) return writer.written.size() == 1 ? "preview picture" : "preview pictures";
    return writer.written.size() == 1 ? "frame" : "frames";
}

// The contact sheet of the frames kept in --out: false when it cannot be
// written.
bool writeKeptContactSheet(const FrameWriter& writer, const std::string& outDir) {
    if (writer.paths.empty()) return true;
    const bool written = writeContactSheet(writer, outDir + "/contact.png");
    std::fprintf(stderr, "vorhost: wrote %zu %s and contact.png to %s\n", writer.paths.size(), picturesWord(writer),
                 outDir.c_str());
    return written;
}

// The video of the frames written: false when ffmpeg could not make it.
bool writeVideo(const FrameWriter& writer, const std::string& ffmpeg, const std::string& video) {
    // Preview pictures are one per field.
    const bool made = makeVideo(ffmpeg, writer, writer.preview ? 2 * FRAMES_PER_SECOND : FRAMES_PER_SECOND, video);
    if (!made) {
        std::fprintf(stderr, "vorhost: ffmpeg could not make the video %s\n", video.c_str());
    } else {
        std::fprintf(stderr, "vorhost: wrote the video %s (%zu %s)\n", video.c_str(), writer.written.size(),
                     picturesWord(writer));
    }
    return made;
}

// The closing lines of a render and its exit code.
int summarizeRender(const CommandOptions& options, const FrameWriter& writer, const FieldLoopOutcome& outcome,
                    bool framesKept, bool videoFailed) {
    const long total = options.last - options.first + 1;
    if (outcome.writeFailed) {
        std::fprintf(stderr, "vorhost: cannot write pictures into %s\n", options.outDir.c_str());
        return 1;
    }
    if (videoFailed) return 1;
    if (!framesKept && options.video.empty())
        std::fprintf(stderr,
                     "vorhost: rendered %ld fields; nothing was kept (--out DIR writes the %s as PNG files, "
                     "--video FILE.mp4 as a video)\n",
                     total, picturesWord(writer));
    if (outcome.failedFields) {
        std::fprintf(stderr, "vorhost: %d of %ld fields yielded no picture\n", outcome.failedFields, total);
        return 1;
    }
    return 0;
}

int render(const Module& module, int argc, char** argv) {
    if (argc < 1) return usage();
    CommandOptions options;
    if (const int refused = readOptions(Command::Render, argc, argv, &options)) return refused;
    std::string ffmpeg;
    if (const int refused = settleEnvironment(&options, &ffmpeg)) return refused;
    // Frames that only the video keeps are written to a folder of their own.
    const bool framesKept = !options.outDir.empty();
    TemporaryFolder videoFrames;
    if (!prepareFolders(argv[0], &options, &videoFrames)) return 1;
    if (!settleFieldRange(&options)) return 2;

    OperatorCall init = hsMakeCall(OP_ACTION_INIT);
    if (options.preview) init.flags |= OP_CALL_PREVIEW;
    if (module.action(&init) != 0) {
        std::fprintf(stderr, "vorhost: the plug-in refused to start rendering (action 1 answered -1)\n");
        return 1;
    }
    FrameWriter writer = makeFrameWriter(options);
    FieldLoopOutcome outcome = renderFields(module, options, &writer);
    OperatorCall exitCall = hsMakeCall(OP_ACTION_EXIT);
    module.action(&exitCall);

    if (framesKept && !writeKeptContactSheet(writer, options.outDir)) outcome.writeFailed = true;
    bool videoFailed = false;
    if (!options.video.empty() && !outcome.writeFailed && !writer.written.empty())
        videoFailed = !writeVideo(writer, ffmpeg, options.video);
    return summarizeRender(options, writer, outcome, framesKept, videoFailed);
}

// Action 4: the editor, in a desktop window, or headless from a script with
// screenshots where the script asks for them.
int edit(const Module& module, int argc, char** argv) {
    if (argc < 1) return usage();
    CommandOptions options;
    if (const int refused = readOptions(Command::Edit, argc, argv, &options)) return refused;
    if (!options.shots.empty() && options.script.empty()) {
        std::fprintf(stderr, "vorhost: --shots needs --script\n");
        return 2;
    }
    if (!options.script.empty() && (!options.windowEvents.empty() || !options.windowShot.empty())) {
        std::fprintf(stderr, "vorhost: a scripted session has no window\n");
        return 2;
    }
    if (!loadHostProject(argv[0], true)) return 1;
    std::string error;
    if (!options.script.empty()) {
        if (!hsQueueScriptFile(options.script, &error)) {
            std::fprintf(stderr, "vorhost: %s\n", error.c_str());
            return 1;
        }
        if (!options.shots.empty()) {
            if (mkdir(options.shots.c_str(), 0755) != 0 && errno != EEXIST) {
                std::fprintf(stderr, "vorhost: cannot make the folder %s\n", options.shots.c_str());
                return 1;
            }
            hsSetScreenshotFolder(options.shots);
        }
    } else {
        if (!openGuiWindow(options.windowEvents, options.windowShot, &error)) {
            std::fprintf(stderr, "vorhost: %s (use --script FILE to edit without a window)\n", error.c_str());
            return 1;
        }
        std::fprintf(stderr, "vorhost: the editor window is open (%dx%d)\n", vgGetScreenWidth(), vgGetScreenHeight());
        hsSetPreviewPlayer(playPreviewInWindow);
    }
    // The editor's preview buttons make the host play the effect, calling
    // the operator from inside its own editor call.
    hsSetPreviewOperator(module.action);
    if (!options.previewOut.empty()) {
        if (mkdir(options.previewOut.c_str(), 0755) != 0 && errno != EEXIST) {
            std::fprintf(stderr, "vorhost: cannot make the folder %s\n", options.previewOut.c_str());
            return 1;
        }
        hsSetPreviewFolder(options.previewOut);
    }
    OperatorCall call = hsMakeCall(OP_ACTION_EDIT);
    int answer = module.action(&call);
    if (options.script.empty()) {
        closeGuiWindow();
        switch (guiWindowEnding()) {
        case WindowEnding::WindowClosed:
            std::fprintf(stderr, "vorhost: the editor ended: its window was closed\n");
            break;
        case WindowEnding::Escape: std::fprintf(stderr, "vorhost: the editor ended: Escape closed it\n"); break;
        case WindowEnding::ByTheEditor:
            std::fprintf(stderr, "vorhost: the editor ended from its own close button\n");
            break;
        case WindowEnding::EventsRanOut:
            std::fprintf(stderr, "vorhost: the editor ended: the window's events ran out\n");
            break;
        }
    }
    std::fprintf(stderr, "vorhost: the editor answered %d\n", answer);
    bool failed = answer != 0;
    if (options.script.empty() && !guiWindowFailure().empty()) {
        std::fprintf(stderr, "vorhost: %s\n", guiWindowFailure().c_str());
        failed = true;
    }
    for (const std::string& problem : hsScriptErrors()) {
        std::fprintf(stderr, "vorhost: script: %s\n", problem.c_str());
        failed = true;
    }
    HsInputStep left;
    if (!options.script.empty() && hsNextInput(&left)) {
        const int count = hsPendingInput();
        std::fprintf(stderr, "vorhost: script: %d step%s left when the editor closed, from step %d: %s\n", count,
                     count == 1 ? " was" : "s were", left.number, left.written.c_str());
        failed = true;
    }
    for (const std::string& path : hsScreenshotsWritten()) std::fprintf(stderr, "vorhost: wrote %s\n", path.c_str());
    for (const HsPreviewRun& run : hsPreviews()) {
        std::fprintf(stderr, "vorhost: preview of %u fields, %d pictures, %zu written\n", run.fields, run.pictures,
                     run.written.size());
        if (run.stopped) std::fprintf(stderr, "vorhost: the preview was stopped after %u fields\n", run.played);
        if (run.initAnswer != 0 || run.failedFields > 0) {
            std::fprintf(stderr, "vorhost: the preview failed (action 1 answered %d, %d fields without a picture)\n",
                         run.initAnswer, run.failedFields);
            failed = true;
        }
    }
    if (answer != 0) std::fprintf(stderr, "vorhost: the editor could not run (action 4 answered %d)\n", answer);
    return failed ? 1 : 0;
}

// The files below `folder`, in order.
std::vector<std::string> filesBelow(const std::string& folder) {
    std::vector<std::string> files;
    std::error_code error;
    for (auto it = std::filesystem::recursive_directory_iterator(folder, error);
         !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error))
        if (it->is_regular_file(error)) files.push_back(it->path().string());
    std::sort(files.begin(), files.end());
    return files;
}

// Action 6, and what it removed: the files of the plug-in's folders below
// the home directory before and after the call.
int deleteProject(const Module& module, int argc, char** argv) {
    if (argc != 1) return usage();
    if (!loadHostProject(argv[0], false)) return 1;
    const char* home = std::getenv("ZOHOME");
    const std::string programs = std::string(home ? home : ".") + "/programs";
    const std::vector<std::string> before = filesBelow(programs);
    OperatorCall call = hsMakeCall(OP_ACTION_DELETE_PROJECT);
    if (module.action(&call) != 0) {
        std::fprintf(stderr, "vorhost: the plug-in refused to delete the project file (action 6 answered -1)\n");
        return 1;
    }
    const std::vector<std::string> after = filesBelow(programs);
    std::vector<std::string> removed;
    std::set_difference(before.begin(), before.end(), after.begin(), after.end(), std::back_inserter(removed));
    for (const std::string& path : removed) std::fprintf(stderr, "vorhost: removed %s\n", path.c_str());
    if (removed.empty())
        std::fprintf(stderr,
                     "vorhost: there was nothing to remove (only a long effect's project file, named by the host "
                     "project's \"effectNames\", is removed)\n");
    return 0;
}

int runCommand(int argc, char** argv) {
    for (int a = 1; a < argc; ++a)
        if (asksForHelp(argv[a]) || (a == 1 && std::strcmp(argv[a], "help") == 0)) {
            std::printf("%s%s", VORHOST_USAGE, VORHOST_HELP);
            return 0;
        }
    std::string modulePath = VORHOST_DEFAULT_MODULE;
    int i = 1;
    if (i + 1 < argc && std::strcmp(argv[i], "--module") == 0) {
        modulePath = argv[i + 1];
        i += 2;
    }
    if (i >= argc) return usage();
    std::string command = argv[i++];
    if (command != "info" && command != "render" && command != "edit" && command != "delete") {
        std::fprintf(stderr, "vorhost: unknown command %s\n", command.c_str());
        return usage();
    }
    Module module;
    if (!loadModule(modulePath, &module)) return 1;
    if (command == "info") return printInfo(module);
    if (command == "render") return render(module, argc - i, argv + i);
    if (command == "edit") return edit(module, argc - i, argv + i);
    return deleteProject(module, argc - i, argv + i);
}

}  // namespace

int main(int argc, char** argv) {
    const int status = runCommand(argc, argv);
    // The stand-in's threads end here, while every library is whole: left
    // to the exit, a read-ahead decode could still be running while the
    // libraries it calls are torn down.
    hsStopHostThreads();
    return status;
}
