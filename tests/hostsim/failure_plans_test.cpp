// Failure plans that never fire: a misspelt host call name or a plan the
// code never reaches would leave a test checking nothing, so the stand-in
// refuses or lists them and the fixture fails the test on each.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "common/fixture.h"
#include "host/op.h"
#include "host/res.h"

namespace {

class FailurePlans : public HostTest {};

// Every name the sources give to `counter("...")` in hostsim/ and its
// subfolders.
std::set<std::string> namesInSources(const std::string& counter) {
    const std::string call = counter + "(\"";
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(std::string(VOR_SOURCE_DIR) + "/hostsim")) {
        if (entry.path().extension() != ".cpp") continue;
        const std::string text = readFile(entry.path().string());
        for (size_t at = text.find(call); at != std::string::npos; at = text.find(call, at + 1)) {
            const size_t start = at + call.size();
            names.insert(text.substr(start, text.find('"', start) - start));
        }
    }
    return names;
}

}  // namespace

TEST_F(FailurePlans, PlanThatCannotFireIsRefusedAtOnce) {
    struct Case {
        const char* name;
        int nth;
        const char* reason;
    };
    const Case cases[] = {
        {"vgCreatePanle", 1, "no host call has this name"},
        {"opAllocImages", 2, "no host call has this name"},
        {"vgBusyPointer", 1, "this host call is only counted, it cannot fail"},
        {"opAllocImage", 0, "the call number must be 1 or more"},
        {"opAllocImage", -1, "the call number must be 1 or more"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(hsFailCall(c.name, c.nth));
        EXPECT_EQ(hsEndFailurePlans(),
                  std::vector<std::string>{"the failure plan hsFailCall(\"" + std::string(c.name) + "\", " +
                                           std::to_string(c.nth) + ") was refused: " + c.reason});
    }
    // Nothing was planned: the calls all succeed.
    OpImage* a = opAllocImage(2, 2, 1, 0);
    OpImage* b = opAllocImage(2, 2, 1, 0);
    EXPECT_NE(a, nullptr);
    EXPECT_NE(b, nullptr);
    for (OpImage* p : {a, b}) opFreeImage(p);
}

// A count asked for a name no call has is -1, so that a check of it fails;
// the frees are counted as calls (a test checks that a clean-up frees nothing).
TEST_F(FailurePlans, CountOfAMisspeltNameIsRefused) {
    EXPECT_EQ(hsCallCount("opAllocImages"), -1);
    EXPECT_EQ(hsCallCount("opAllocImage"), 0);
    for (const char* name : {"opFreeImage", "resFreeImages", "resFreeStrings"}) EXPECT_EQ(hsCallCount(name), 0) << name;
    opFreeImage(nullptr);
    resFreeImages(nullptr);
    resFreeImages(nullptr);
    resFreeStrings(nullptr);
    EXPECT_EQ(hsCallCount("opFreeImage"), 1);
    EXPECT_EQ(hsCallCount("resFreeImages"), 2);
    EXPECT_EQ(hsCallCount("resFreeStrings"), 1);
}

TEST_F(FailurePlans, UnreachedPlanIsListedWithItsCallAndCount) {
    OpImage* before = opAllocImage(2, 2, 1, 0);  // counted before the plan: not "after it"
    EXPECT_TRUE(hsFailCall("opAllocImage", 3));
    EXPECT_TRUE(hsFailCall("txAllocRequest", 1));
    OpImage* first = opAllocImage(2, 2, 1, 0);
    OpImage* second = opAllocImage(2, 2, 1, 0);
    EXPECT_EQ(
        hsEndFailurePlans(),
        (std::vector<std::string>{
            "the failure plan hsFailCall(\"opAllocImage\", 3) never fired: opAllocImage was called 2 times after it",
            "the failure plan hsFailCall(\"txAllocRequest\", 1) never fired: txAllocRequest was called 0 times "
            "after it"}));
    // Ended: the third call succeeds, and nothing is listed again.
    OpImage* third = opAllocImage(2, 2, 1, 0);
    EXPECT_NE(third, nullptr);
    EXPECT_EQ(hsEndFailurePlans(), std::vector<std::string>{});
    for (OpImage* p : {before, first, second, third}) opFreeImage(p);
}

TEST_F(FailurePlans, FiredPlanAndPlanAllowedToStayUnfiredAreNotListed) {
    EXPECT_TRUE(hsFailCall("opAllocImage", 1));
    EXPECT_TRUE(hsFailCallIfReached("opAllocImage", 3));
    EXPECT_TRUE(hsFailCallIfReached("vgCreatePanel", 1));
    EXPECT_EQ(opAllocImage(2, 2, 1, 0), nullptr);
    OpImage* second = opAllocImage(2, 2, 1, 0);
    EXPECT_NE(second, nullptr);
    EXPECT_EQ(hsEndFailurePlans(), std::vector<std::string>{});
    opFreeImage(second);
}

TEST_F(FailurePlans, PlanDroppedByAResetIsStillListed) {
    EXPECT_TRUE(hsFailCall("opAllocImage", 2));
    opFreeImage(opAllocImage(2, 2, 1, 0));
    hsReset();
    loadHost();
    EXPECT_EQ(
        hsEndFailurePlans(),
        std::vector<std::string>{
            "the failure plan hsFailCall(\"opAllocImage\", 2) never fired: opAllocImage was called 1 time after it"});
}

// The fixture's tear-down fails the test once for each plan, naming it.
TEST_F(FailurePlans, FixtureFailsTheTestForEachUnfiredPlan) {
    hsFailCall("vgCreatePanle", 1);
    hsFailCall("opAllocImage", 1);
    hsFailCallIfReached("opScaleImage", 1);
    ::testing::TestPartResultArray failures;
    {
        ::testing::ScopedFakeTestPartResultReporter intercept(
            ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &failures);
        reportUnfiredFailurePlans();
    }
    ASSERT_EQ(failures.size(), 2);
    for (int i = 0; i < failures.size(); ++i) EXPECT_TRUE(failures.GetTestPartResult(i).nonfatally_failed());
    EXPECT_NE(std::string(failures.GetTestPartResult(0).message()).find("hsFailCall(\"vgCreatePanle\", 1) was refused"),
              std::string::npos);
    EXPECT_NE(std::string(failures.GetTestPartResult(1).message()).find("hsFailCall(\"opAllocImage\", 1) never fired"),
              std::string::npos);
}

// The stand-in's lists of call names are those its sources count.
TEST_F(FailurePlans, CallNameListsMatchTheSources) {
    const std::vector<std::string> failing = hsFailingHostCallNames();
    const std::vector<std::string> all = hsHostCallNames();
    const std::set<std::string> failingSet(failing.begin(), failing.end());
    std::set<std::string> counted(all.begin(), all.end());
    for (const std::string& name : failing) counted.erase(name);
    EXPECT_EQ(failingSet.size(), failing.size()) << "a name is listed twice";
    EXPECT_EQ(counted.size() + failing.size(), all.size()) << "a name is listed twice";
    EXPECT_EQ(failingSet, namesInSources("hostCallFails"));
    EXPECT_EQ(counted, namesInSources("countHostCall"));
}
