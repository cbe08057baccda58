// Paths below the host's home directory.
#include <cstdlib>
#include <string>

#include "common/fixture.h"
#include "model/home_path.h"
#include "plugin/entry.h"

namespace {

// The log counts in these tests are running totals: each refused path adds one record at level 4.
class HomePath : public HostTest {};

TEST_F(HomePath, JoinsHomeAndName) {
    char path[64];
    ASSERT_TRUE(makeHomePath(path, sizeof path, "/a/b.vo4"));
    EXPECT_EQ(std::string(path), home + "/a/b.vo4");
    EXPECT_EQ(hsLogCount(4), 0);
}

TEST_F(HomePath, RefusesUnsetHomeAndPathsThatDoNotFit) {
    // The name alone has 32 characters, so it cannot fit in 16 bytes whatever the home directory
    // is.
    char small[16];
    EXPECT_FALSE(makeHomePath(small, sizeof small, "/programs/vornimate4/prefs/x.vo4"));
    // A refused path leaves an empty string, not a partial path.
    EXPECT_STREQ(small, "");
    EXPECT_EQ(hsLogCount(4), 1);

    unsetenv("ZOHOME");
    char path[64];
    EXPECT_FALSE(makeHomePath(path, sizeof path, "/x"));
    EXPECT_STREQ(path, "");
    EXPECT_EQ(hsLogCount(4), 2);

    // Deleting the project file without a home removes nothing and answers 0.
    hostJson["effectNames"] = {{"7", "fx"}};
    std::string error;
    ASSERT_TRUE(hsLoadHostProjectText(hostJson.dump(), home, &error));
    // Unset only after the load, which is itself given the home directory.
    unsetenv("ZOHOME");
    OperatorCall c = call(OP_ACTION_DELETE_PROJECT);
    EXPECT_EQ(OperatorAction(&c), 0);
    EXPECT_EQ(hsLogCount(4), 3);
}

}  // namespace
