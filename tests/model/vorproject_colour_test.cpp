// vorproject's colours: each colour word is shown with its RGB form beside
// it, and a description may give a colour in RGB, converted as the host
// converts (BT.601 studio range, rounded to nearest).
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <nlohmann/json.hpp>

#include "project_builders.h"

namespace {

class VorprojectColours : public ProjectFileTest {
protected:
    int run(const std::string& arguments, const std::string& before = "") {
        std::string command = before + std::string(VORPROJECT_PATH) + " " + arguments + " 2>" + homePath("/stderr.txt");
        int status = std::system(command.c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    std::string errors() const { return readFile(homePath("/stderr.txt")); }

    // Writes a description and reads back the project file made from it.
    int fromJson(const std::string& description) {
        writeFile(homePath("/in.json"), description);
        return run("from-json " + homePath("/in.json") + " " + projectPath());
    }
};

// Colour words worked out by hand from BT.601 studio range:
// Y = 16 + 219 (0.299 R + 0.587 G + 0.114 B) / 255,
// Cb = 128 + 224 (B' - Y') / 1.772, Cr = 128 + 224 (R' - Y') / 1.402.
TEST_F(VorprojectColours, ToJsonShowsEachColourInRgbBesideItsWord) {
    makeDefaultProject();
    project.background.colour = 0x108080FFu;  // black
    Layer* layer = appendLayer(SOURCE_COLOUR, 0, 20);
    layer->colour = 0xEB8080FFu;               // white
    layer->style.border.colour = 0x515AF0FFu;  // the word of red; shows as R 254.4, G -0.5, B -1.0
    layer->style.shadow.colour = 0x1080806Eu;  // black, not opaque
    ASSERT_EQ(saveProjectFile(), 0);
    ASSERT_EQ(run("to-json " + projectPath() + " " + homePath("/out.json")), 0) << errors();
    const nlohmann::json j = nlohmann::json::parse(readFile(homePath("/out.json")));
    EXPECT_EQ(j["backgroundColour"], "0x108080FF");
    EXPECT_EQ(j["backgroundColourRgb"], "#000000");
    const nlohmann::json& shown = j["layers"][0];
    EXPECT_EQ(shown["colourRgb"], "#FFFFFF");
    EXPECT_EQ(shown["borderColourRgb"], "#FE0000");
    EXPECT_EQ(shown["shadowColour"], "0x1080806E");
    EXPECT_EQ(shown["shadowColourRgb"], "#0000006E");
    EXPECT_EQ(shown["tintColourRgb"], "#FFFFFF");
    EXPECT_FALSE(shown.contains("clipIdRgb")) << "ids are no colours";
}

TEST_F(VorprojectColours, RgbFormsAreConvertedAsTheHostConverts) {
    struct Case {
        const char* description;
        uint32_t background;
    } cases[] = {
        {R"({"backgroundColour": "#FF0000"})", 0x515AF0FFu},
        {R"({"backgroundColour": "#ff0000"})", 0x515AF0FFu},
        {R"({"backgroundColour": "#FFFFFF80"})", 0xEB808080u},
        // Green: Y 16 + 219 0.587 = 144.6, Cb 128 - 224 0.331264 = 53.8, Cr 128 - 224 0.418688 = 34.2.
        {R"({"backgroundColourRgb": "#00FF00"})", 0x913622FFu},
        {R"({"backgroundColour": "0xEB8080FF", "backgroundColourRgb": "#FFFFFF"})", 0xEB8080FFu},
        // Y 42, Cb 90, Cr 204 shows as R 151.6, G and B below 0: #980000, which
        // converts to another word; beside its RGB form the word is kept exactly.
        {R"({"backgroundColour": "0x2A5ACCFF", "backgroundColourRgb": "#980000"})", 0x2A5ACCFFu},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.description);
        ASSERT_EQ(fromJson(c.description), 0) << errors();
        loadProjectFile();
        EXPECT_EQ(project.background.colour, c.background);
    }
}

TEST_F(VorprojectColours, BadOrDisagreeingColoursAreRefused) {
    struct Case {
        const char* description;
        const char* says;
    } cases[] = {
        {R"({"backgroundColour": "0x108080FF", "backgroundColourRgb": "#FF0000"})",
         "project.backgroundColour is #000000 in RGB, but project.backgroundColourRgb says #FF0000: give one of the "
         "two"},
        {R"({"backgroundColour": "#FFF"})", "project.backgroundColour must be \"#RRGGBB\" or \"#RRGGBBAA\""},
        {R"({"backgroundColour": "#GG0000"})", "must be \"#RRGGBB\" or \"#RRGGBBAA\""},
        {R"({"backgroundColourRgb": 16})", "project.backgroundColourRgb must be \"#RRGGBB\""},
        {R"({"layers": [{"keyframes": [{"frame": 0}], "uniqueIdRgb": "#000000"}]})", "unknown field \"uniqueIdRgb\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.description);
        std::remove(projectPath().c_str());
        EXPECT_EQ(fromJson(c.description), 1);
        EXPECT_NE(errors().find(c.says), std::string::npos) << errors();
        EXPECT_FALSE(fileExists(projectPath()));
    }
}

// Words whose RGB form does not convert back to them exactly still come
// back from to-json's description unchanged, RGB keys and all.
TEST_F(VorprojectColours, ToJsonAndBackKeepsEveryColourWord) {
    makeDefaultProject();
    project.background.colour = 0x2A5ACCFFu;
    Layer* layer = appendLayer(SOURCE_COLOUR, 0, 20);
    layer->colour = 0x9C43BA6Eu;
    layer->style.border.colour = 0xFFFFFFFFu;  // outside the studio range
    layer->tintColour = 0x00000000u;
    ASSERT_EQ(saveProjectFile(), 0);
    ASSERT_EQ(run("to-json " + projectPath() + " " + homePath("/out.json")), 0) << errors();
    ASSERT_EQ(run("from-json " + homePath("/out.json") + " " + homePath("/copy.vo4")), 0) << errors();
    EXPECT_TRUE(readFile(homePath("/copy.vo4")) == readFile(projectPath()));
}

// to-json only reads: a file the user may not write is shown all the same
// (as root, without the right to override file permissions).
TEST_F(VorprojectColours, ToJsonReadsAReadOnlyFile) {
    makeDefaultProject();
    ASSERT_EQ(saveProjectFile(), 0);
    ASSERT_EQ(chmod(projectPath().c_str(), 0444), 0);
    const std::string before = geteuid() == 0 ? "setpriv --bounding-set=-dac_override,-dac_read_search " : "";
    if (before.empty() || run("--help >/dev/null", before) == 0) {
        EXPECT_EQ(run("to-json " + projectPath() + " " + homePath("/out.json"), before), 0) << errors();
        EXPECT_EQ(nlohmann::json::parse(readFile(homePath("/out.json")))["effectLength"], 25);
    } else {
        GTEST_SKIP() << "cannot run vorproject without the right to override file permissions";
    }
}

}  // namespace
