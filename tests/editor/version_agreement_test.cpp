// The version the editor's extras tab shows is the one `vorhost info`
// prints from the operator's tag list.
#include <regex>

#include "common/program_run.h"
#include "editor/panel_fixture.h"
#include "editor/panels/tab_building.h"

namespace {

using VersionAgreement = PanelTest;

TEST_F(VersionAgreement, ExtrasTabAndTagListNameTheSameVersion) {
    char16_t text[512];
    versionText(text);
    std::string shown;
    for (int i = 0; text[i]; ++i) shown.push_back(char(text[i]));
    std::smatch tab, info;
    ASSERT_TRUE(std::regex_search(shown, tab, std::regex("Version ([0-9]+\\.[0-9]+)"))) << shown;

    const ProgramRun run = runVorhost("info");
    ASSERT_EQ(run.status, 0) << run.output;
    ASSERT_TRUE(
        std::regex_search(run.output, info, std::regex("version text +0x4F504510  \"[^\"]*version ([0-9]+\\.[0-9]+)")))
        << run.output;
    EXPECT_EQ(tab[1].str(), info[1].str());
    EXPECT_EQ(tab[1].str(), "1.0");
}

}  // namespace
