// A project file that is not a regular file (a FIFO, a folder, a link to a
// device) is refused at start-up without waiting on it: the default project,
// one error record that says so, and the thing left where it is.
#include <sys/stat.h>
#include <unistd.h>

#include <functional>

#include "common/fifo_reads.h"
#include "project_builders.h"

namespace {

struct NotAProjectFile {
    const char* name;
    std::function<void(const std::string& path)> make;
    mode_t type;  // what lstat finds there after the start-up
};
inline void PrintTo(const NotAProjectFile& c, std::ostream* os) { *os << c.name; }

class ProjectFileNotAFile : public ProjectFileTest, public ::testing::WithParamInterface<NotAProjectFile> {};

TEST_P(ProjectFileNotAFile, GivesTheDefaultProjectWithoutWaiting) {
    const NotAProjectFile& c = GetParam();
    c.make(projectPath());
    appendLayer(SOURCE_COLOUR, 0, 20);  // what a read would replace
    EXPECT_TRUE(endsWithoutWaitingOnFifo(projectPath(), [] { loadProjectFile(); }))
        << "the start-up waited on the FIFO";
    EXPECT_EQ(lstCount(&project.layers), 0);
    EXPECT_EQ(storedEffectLength, effectLength) << "the default project";
    const std::vector<HsLogRecord> records = hsLogRecords();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].text, "the project file is not a regular file");
    struct stat info;
    ASSERT_EQ(::lstat(projectPath().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & S_IFMT, c.type) << "left where it is";
    EXPECT_FALSE(fileExists(damagedPath())) << "nothing of the user's to keep aside";
}

INSTANTIATE_TEST_SUITE_P(
    ProjectFiles, ProjectFileNotAFile,
    ::testing::Values(
        NotAProjectFile{"Fifo", [](const std::string& path) { ASSERT_EQ(mkfifo(path.c_str(), 0600), 0); }, S_IFIFO},
        NotAProjectFile{"Folder", [](const std::string& path) { makeFolders(path); }, S_IFDIR},
        NotAProjectFile{"LinkToADevice",
                        [](const std::string& path) { ASSERT_EQ(symlink("/dev/null", path.c_str()), 0); }, S_IFLNK}),
    [](const ::testing::TestParamInfo<NotAProjectFile>& testInfo) { return std::string(testInfo.param.name); });

}  // namespace
