// Import of the previous version's archives: pairing of name files and
// archives, the imported names, what is copied and counted, the messages.
#include <algorithm>
#include <filesystem>
#include <string>

#include "common/fixture.h"
#include "host/kdtl.h"
#include "host/logger.h"
#include "host/res.h"
#include "hostsim/text16.h"
#include "model/previous_archives.h"
#include "model/state.h"

namespace {

// The tests lay out archives of the old version with oldArchive(), run importPreviousArchives()
// and then look at the new folders, the kept names and the messages shown. Only the new folders
// are made in SetUp, so the old version counts as absent until a test makes its folder.
const std::string OLD_COMP = "/programs/vornimate3/archives/comp/";
const std::string OLD_MOVE = "/programs/vornimate3/archives/move/";
const std::string COMP = "/programs/vornimate4/archives/comp/";
const std::string MOVE = "/programs/vornimate4/archives/move/";

// A name file in our host's format: 16-bit little-endian characters.
std::string nameFileBytes(const std::u16string& name) {
    // The bytes are split by hand, low byte first, so the file is the same on any machine: "O"
    // (0x4F) becomes 4F 00. Neither a byte order mark nor a terminator is written.
    std::string bytes;
    for (char16_t c : name) {
        bytes.push_back(char(c & 0xFF));
        bytes.push_back(char(c >> 8));
    }
    return bytes;
}

class ArchiveImportTest : public HostTest {
protected:
    void SetUp() override {
        HostTest::SetUp();
        makeFolders(homePath(COMP));
        makeFolders(homePath(MOVE));
        renderTables.stringCatalog = resLoadStrings("vornimate4");
    }
    void TearDown() override {
        resFreeStrings(renderTables.stringCatalog);
        // Cleared so that no later code finds the freed catalog through the global table.
        renderTables.stringCatalog = nullptr;
        HostTest::TearDown();
    }
    void oldArchive(const std::string& folder, const std::string& nameFile, const std::u16string& name,
                    const std::string& archive, const std::string& bytes) {
        makeFolders(homePath(folder));
        writeFile(homePath(folder + nameFile), nameFileBytes(name));
        // An empty archive name leaves the name file without an archive; `bytes` is then unused.
        if (!archive.empty()) writeFile(homePath(folder + archive), bytes);
    }
    // The user-visible name kept for a base name in a folder of this version.
    std::string keptName(const std::string& folder, const std::string& base) {
        char16_t name[KDTL_UCN_NAME_SIZE];
        // The marker keeps a name that cannot be read apart from one that is empty.
        if (kdtlUcFnReadUcn(homePath(folder).c_str(), base.c_str(), name) != 0) return "<none>";
        return utf16ToUtf8(name);
    }
    std::vector<std::string> messages() {
        std::vector<std::string> out;
        for (const HsTextQuestion& q : hsTextQuestions()) out.push_back(q.text);
        return out;
    }
};

// Nothing has made the old version's folder here, so the notice that it is missing comes before
// the summary. With an empty old folder, as in the first case of SummaryTable, the summary comes
// alone.
TEST_F(ArchiveImportTest, WithoutThePreviousVersionBothMessagesAreShown) {
    EXPECT_EQ(importPreviousArchives(), 0);
    EXPECT_EQ(messages(), (std::vector<std::string>{"No archives of the previous version were found.",
                                                    "No archives were imported."}));
    EXPECT_EQ(hsTextQuestions()[0].flags, 1u);
    EXPECT_EQ(hsTextQuestions()[0].title, "");
}

TEST_F(ArchiveImportTest, ArchivesAreCopiedWithTheirNamesAndCounted) {
    // The name of a7.x.ucn is the one kept for the base name a7; the archive
    // copied is a7.x.voc. a7's own archive is missing.
    oldArchive(OLD_COMP, "a7.ucn", u"Opening", "", "");
    oldArchive(OLD_COMP, "a7.x.ucn", u"Unused", "a7.x.voc", "composition bytes");
    oldArchive(OLD_COMP, "b1.ucn", u"0123456789012345678901234567890123456789", "b1.voc", "second");
    oldArchive(OLD_COMP, "c1.ucn", u"No archive", "", "");  // its archive is missing
    // An archive without a name file is not imported. Of the compositions, only a7.x.voc and
    // b1.voc have both a name file and an archive, which gives the 2 in the message.
    writeFile(homePath(OLD_COMP + "stray.voc"), "no name file");
    oldArchive(OLD_MOVE, "m1.ucn", u"Fly in", "m1.vom", "movement bytes");
    EXPECT_EQ(importPreviousArchives(), 0);
    EXPECT_EQ(messages(), (std::vector<std::string>{"2 compositions and 1 movements were imported."}));
    // Every copied archive has a name file and an archive with the old bytes.
    std::vector<std::string> names, contents;
    // Four old name files were written for compositions, so four numbers are looked at. The test
    // does not fix which archive gets which number, nor whether a skipped entry uses one up.
    for (int n = 1; n <= 4; ++n) {
        char base[16];
        std::snprintf(base, sizeof base, "a%06d", n);
        if (fileExists(homePath(COMP + base + ".voc"))) {
            names.push_back(keptName(COMP, base));
            contents.push_back(readFile(homePath(COMP + base + ".voc")));
        }
        // The name file follows the archive, never the other way round.
        EXPECT_EQ(fileExists(homePath(COMP + base + ".ucn")), fileExists(homePath(COMP + base + ".voc"))) << base;
    }
    // Sorted because the order in which the entries were imported is not part of the check. Names
    // and contents are sorted separately, so this does not check which name belongs to which
    // bytes.
    std::sort(names.begin(), names.end());
    std::sort(contents.begin(), contents.end());
    EXPECT_EQ(names, (std::vector<std::string>{"V3_0123456789012345678901234567890123456", "V3_Opening"}));
    // "V3_" and the 40 digits would make 43 characters; the name is cut to 40, so the last three
    // digits are lost. This name sorts first because "0" comes before "O".
    EXPECT_EQ(names[0].size(), 40u);
    EXPECT_EQ(contents, (std::vector<std::string>{"composition bytes", "second"}));
    // Movements are numbered in their own folder, so theirs starts at a000001 whatever the
    // compositions used.
    EXPECT_EQ(keptName(MOVE, "a000001"), "V3_Fly in");
    EXPECT_EQ(readFile(homePath(MOVE + "a000001.vom")), "movement bytes");
    EXPECT_GE(hsLogCount(LOG_LEVEL_ERROR), 1);  // the missing archive
}

TEST_F(ArchiveImportTest, SummaryTable) {
    struct Case {
        int compositions, movements;
        const char* text;
    } cases[] = {
        {0, 0, "No archives were imported."},
        {2, 0, "2 compositions were imported."},
        {0, 3, "3 movements were imported."},
        {1, 1, "1 compositions and 1 movements were imported."},
    };
    for (const Case& c : cases) {
        // Every case starts afresh: the host is reset so that messages() holds this case's texts
        // only, and the folders are removed so that archives of the case before are not counted
        // again.
        hsReset();
        loadHost();
        std::filesystem::remove_all(homePath("/programs"));
        makeFolders(homePath(COMP));
        makeFolders(homePath(MOVE));
        // Made even for the case without archives; otherwise the message about the missing
        // previous version would be shown as well.
        makeFolders(homePath("/programs/vornimate3/"));
        for (int i = 0; i < c.compositions; ++i)
            oldArchive(OLD_COMP, "c" + std::to_string(i) + ".ucn", u"c", "c" + std::to_string(i) + ".voc", "x");
        for (int i = 0; i < c.movements; ++i)
            oldArchive(OLD_MOVE, "m" + std::to_string(i) + ".ucn", u"m", "m" + std::to_string(i) + ".vom", "x");
        importPreviousArchives();
        EXPECT_EQ(messages(), (std::vector<std::string>{c.text})) << c.compositions << " " << c.movements;
    }
}

TEST_F(ArchiveImportTest, FailedNameFilesSkipTheEntryAndLeaveNoArchive) {
    // Both entries are complete pairs, so only the failures set below, on writing and on reading
    // name files, can keep them from being imported.
    oldArchive(OLD_COMP, "a1.ucn", u"One", "a1.voc", "x");
    oldArchive(OLD_COMP, "a2.ucn", u"Two", "a2.voc", "y");
    makeFolders(homePath("/programs/vornimate3/"));
    hsFailCall("kdtlUcFnWriteUcn", 1);
    hsFailCall("kdtlUcFnReadUcn", 2);
    importPreviousArchives();
    EXPECT_EQ(messages(), (std::vector<std::string>{"No archives were imported."}));
    // Neither half may stay behind: an archive without its name file would break the pairing that
    // ArchivesAreCopiedWithTheirNamesAndCounted checks.
    EXPECT_FALSE(fileExists(homePath(COMP + "a000001.voc")));
    EXPECT_FALSE(fileExists(homePath(COMP + "a000001.ucn")));
}

TEST_F(ArchiveImportTest, CopyFileBytesLeavesNoPartialCopy) {
    writeFile(homePath("/src"), std::string(20000, 'q'));
    EXPECT_EQ(copyFileBytes(homePath("/src").c_str(), homePath("/dst").c_str()), 0);
    EXPECT_EQ(readFile(homePath("/dst")), std::string(20000, 'q'));
    // A source that cannot be read must fail without creating the destination, not even as an
    // empty file.
    EXPECT_EQ(copyFileBytes(homePath("/missing").c_str(), homePath("/dst2").c_str()), -1);
    EXPECT_FALSE(fileExists(homePath("/dst2")));
    // Here the source is fine and the destination cannot be created, because its folder does not
    // exist.
    EXPECT_EQ(copyFileBytes(homePath("/src").c_str(), homePath("/nowhere/dst").c_str()), -1);
}

}  // namespace
