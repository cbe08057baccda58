// Every catalog number named in src/model/catalog_numbers.h is an entry of
// the stand-in's catalogs: a text of the string catalog, a picture of the
// picture catalog or a picture of the host GUI's set. A misspelt number then
// fails here instead of showing an empty text or a blank button. The header
// is read as text, so no name can be left out of the check.
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "common/fixture.h"
#include "host/res.h"
#include "host/vg.h"
#include "model/catalog_numbers.h"

namespace {

enum class Catalog { STRINGS, PICTURES, HOST_PICTURES };

struct NamedNumber {
    std::string name;
    int number;
    Catalog catalog;
};

struct Catalogs {
    ResStrings* strings;
    ResImages* pictures;
    ResImages* hostPictures;
};

bool kindOfName(const std::string& name, Catalog* catalog) {
    auto starts = [&](const char* prefix) { return name.rfind(prefix, 0) == 0; };
    if (starts("HOST_PICTURE_")) *catalog = Catalog::HOST_PICTURES;
    else if (starts("PICTURE_")) *catalog = Catalog::PICTURES;
    else if (starts("STRING_") || starts("HELP_")) *catalog = Catalog::STRINGS;
    else return false;
    return true;
}

// The names of the header's enums with their numbers; a line inside an
// enum that is not `NAME = number,` is a problem, so that nothing is
// skipped unread.
std::vector<NamedNumber> readNamedNumbers(const std::string& header, std::vector<std::string>* problems) {
    static const std::regex entry(R"(^([A-Z][A-Z0-9_]*) = ([0-9]+),?$)");
    std::vector<NamedNumber> named;
    std::istringstream lines(header);
    bool inEnum = false;
    for (std::string line; std::getline(lines, line);) {
        line = line.substr(0, line.find("//"));
        line = std::regex_replace(line, std::regex(R"(^\s+|\s+$)"), "");
        if (!inEnum) {
            inEnum = line == "enum {";
            continue;
        }
        if (line == "};") {
            inEnum = false;
            continue;
        }
        if (line.empty()) continue;
        std::smatch match;
        Catalog catalog = Catalog::STRINGS;
        if (!std::regex_match(line, match, entry)) problems->push_back("unreadable line: " + line);
        else if (!kindOfName(match[1], &catalog)) problems->push_back(match[1].str() + ": the prefix names no catalog");
        else named.push_back({match[1], std::stoi(match[2]), catalog});
    }
    return named;
}

bool hasEntry(const Catalogs& catalogs, const NamedNumber& n) {
    switch (n.catalog) {
    case Catalog::STRINGS: return resGetString(catalogs.strings, n.number) != nullptr;
    case Catalog::PICTURES: return resGetImage(catalogs.pictures, n.number) != nullptr;
    case Catalog::HOST_PICTURES: return resGetImage(catalogs.hostPictures, n.number) != nullptr;
    }
    return false;
}

// What is wrong with the header's names: unreadable lines, a name given
// twice, two names for one entry, and numbers the catalogs lack.
std::vector<std::string> catalogNumberProblems(const std::string& header, const Catalogs& catalogs,
                                               std::vector<NamedNumber>* named) {
    std::vector<std::string> problems;
    *named = readNamedNumbers(header, &problems);
    std::set<std::string> names;
    std::map<std::pair<Catalog, int>, std::string> entries;
    for (const NamedNumber& n : *named) {
        if (!names.insert(n.name).second) problems.push_back(n.name + ": named twice");
        auto [first, added] = entries.emplace(std::make_pair(n.catalog, n.number), n.name);
        if (!added) problems.push_back(n.name + ": the same entry as " + first->second);
        if (!hasEntry(catalogs, n))
            problems.push_back(n.name + " = " + std::to_string(n.number) + ": not in the catalog");
    }
    return problems;
}

std::string joined(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += line + "\n";
    return text;
}

class CatalogNumbers : public HostTest {
protected:
    void SetUp() override {
        HostTest::SetUp();
        catalogs.strings = resLoadStrings("vornimate4");
        catalogs.pictures = resLoadImages("vornimate4");
        catalogs.hostPictures = vgGetGuiResource();
        ASSERT_NE(catalogs.strings, nullptr);
        ASSERT_NE(catalogs.pictures, nullptr);
        ASSERT_NE(catalogs.hostPictures, nullptr);
    }
    void TearDown() override {
        if (catalogs.strings) resFreeStrings(catalogs.strings);
        if (catalogs.pictures) resFreeImages(catalogs.pictures);
        HostTest::TearDown();
    }
    Catalogs catalogs{};
};

TEST_F(CatalogNumbers, EveryNamedNumberIsAnEntryOfItsCatalog) {
    std::ifstream file(VOR_SOURCE_DIR "/src/model/catalog_numbers.h");
    ASSERT_TRUE(file) << "the header cannot be read";
    std::stringstream header;
    header << file.rdbuf();
    std::vector<NamedNumber> named;
    const std::vector<std::string> problems = catalogNumberProblems(header.str(), catalogs, &named);
    EXPECT_TRUE(problems.empty()) << joined(problems);

    // The reading found the names the code compiles with, from each catalog.
    std::map<std::string, int> read;
    for (const NamedNumber& n : named) read[n.name] = n.number;
    EXPECT_GT(named.size(), 150u);
    const std::pair<const char*, int> compiled[] = {
        {"STRING_PLUGIN_NAME", STRING_PLUGIN_NAME},           {"HELP_MASK_TEXTURE", HELP_MASK_TEXTURE},
        {"STRING_SCALE_TO_LONGER", STRING_SCALE_TO_LONGER},   {"PICTURE_CHOOSE", PICTURE_CHOOSE},
        {"PICTURE_IMPORT_ARCHIVES", PICTURE_IMPORT_ARCHIVES}, {"HOST_PICTURE_CENTRE", HOST_PICTURE_CENTRE},
    };
    for (const auto& [name, number] : compiled) EXPECT_EQ(read[name], number) << name;
}

TEST_F(CatalogNumbers, MisspeltNumbersAndUnreadableLinesAreReported) {
    const std::string header =
        "enum {\n"
        "    STRING_SHAPE_MASK = 157,  // in the catalog\n"
        "    HELP_MASK_TEXTURE = 1588,\n"
        "    STRING_ALSO_MASK = 157,\n"
        "    HELP_COMPUTED = 150 + 8,\n"
        "    FLAG_SOMETHING = 1\n"
        "};\n"
        "enum {\n"
        "    PICTURE_CHOOSE = 67,\n"
        "    PICTURE_MISSING = 68\n"
        "};\n"
        "enum {\n"
        "    HOST_PICTURE_NEXT = 3,\n"
        "    HOST_PICTURE_MISSING = 4\n"
        "};\n";
    std::vector<NamedNumber> named;
    const std::vector<std::string> problems = catalogNumberProblems(header, catalogs, &named);
    const std::vector<std::string> expected = {
        "unreadable line: HELP_COMPUTED = 150 + 8,",    "FLAG_SOMETHING: the prefix names no catalog",
        "HELP_MASK_TEXTURE = 1588: not in the catalog", "STRING_ALSO_MASK: the same entry as STRING_SHAPE_MASK",
        "PICTURE_MISSING = 68: not in the catalog",     "HOST_PICTURE_MISSING = 4: not in the catalog",
    };
    EXPECT_EQ(problems, expected) << joined(problems);
    EXPECT_EQ(named.size(), 7u);
}

}  // namespace
