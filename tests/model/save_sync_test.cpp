// A save outlasts a power loss: the temporary file is synced before it is
// renamed over the saved file, and the folder after the rename, so that
// the rename itself is on the disk. This program's fsync is seen here on
// its way to the system call.
#include <dirent.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "model/archive_save.h"
#include "model/project_file.h"
#include "project_builders.h"

namespace {

// One fsync: what the descriptor names, and for a folder the names it
// holds at that moment.
struct SeenSync {
    std::string path;
    bool folder = false;
    std::vector<std::string> entries;
};
// Null while no test looks.
std::vector<SeenSync>* seenSyncs = nullptr;

std::vector<std::string> namesIn(const std::string& folder) {
    std::vector<std::string> names;
    if (DIR* dir = opendir(folder.c_str())) {
        while (dirent* entry = readdir(dir))
            if (entry->d_name[0] != '.') names.push_back(entry->d_name);
        closedir(dir);
    }
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace

extern "C" int fsync(int descriptor) {
    if (seenSyncs) {
        SeenSync seen;
        char link[64], target[4096];
        std::snprintf(link, sizeof link, "/proc/self/fd/%d", descriptor);
        const ssize_t length = readlink(link, target, sizeof target - 1);
        if (length > 0) seen.path.assign(target, size_t(length));
        struct stat info;
        seen.folder = fstat(descriptor, &info) == 0 && S_ISDIR(info.st_mode);
        if (seen.folder) seen.entries = namesIn(seen.path);
        seenSyncs->push_back(seen);
    }
    return int(syscall(SYS_fsync, descriptor));
}

namespace {

class SaveSync : public ProjectFileTest {
protected:
    void SetUp() override {
        ProjectFileTest::SetUp();
        makeFolders(homePath("/programs/vornimate4/archives/comp"));
        makeFolders(homePath("/programs/vornimate4/archives/move"));
        appendLayer(SOURCE_COLOUR, 0, 20);
    }
    void TearDown() override {
        seenSyncs = nullptr;
        freeProjectLayers(&project);
        ProjectFileTest::TearDown();
    }
};

// For the project file and both archive kinds: the temporary beside the
// file is synced, then the folder, which by then holds the saved file and
// no temporary; nothing else is synced.
TEST_F(SaveSync, EverySaveSyncsItsFileAndThenItsFolder) {
    struct Case {
        const char* name;
        std::string folder, file;
        std::function<int(const char* path)> save;
    };
    const Case cases[] = {
        {"project file", homePath(PREFS_FOLDER), projectFileName + std::string(PREFS_FOLDER).size(),
         [](const char*) { return saveProjectFile(); }},
        {"composition archive", homePath("/programs/vornimate4/archives/comp/"), "a000001.voc",
         [](const char* path) { return writeCompositionArchive(path); }},
        {"movement archive", homePath("/programs/vornimate4/archives/move/"), "a000002.vom",
         [](const char* path) {
             return writeMovementArchive(path, static_cast<Layer*>(lstGetFirst(&project.layers)));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = c.folder + c.file;
        std::vector<SeenSync> seen;
        seenSyncs = &seen;
        ASSERT_EQ(c.save(path.c_str()), 0);
        seenSyncs = nullptr;
        ASSERT_EQ(seen.size(), 2u);
        EXPECT_FALSE(seen[0].folder);
        EXPECT_EQ(seen[0].path.rfind(path + ".", 0), 0u) << seen[0].path;
        EXPECT_EQ(seen[0].path.size(), path.size() + 7) << "the temporary: the file's name, a dot, six characters";
        EXPECT_TRUE(seen[1].folder);
        EXPECT_EQ(seen[1].path + "/", c.folder);
        EXPECT_EQ(seen[1].entries, std::vector<std::string>{c.file}) << "synced after the rename";
    }
}

}  // namespace
