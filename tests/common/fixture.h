// The common test fixture: a temporary home directory, a host project
// loaded into the stand-in host, and the module's state reset around each
// test. Tear-down checks that no host picture leaked and that every failure
// plan given to the stand-in fired.
#pragma once

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

#include "host/op.h"
#include "hostsim/control.h"

class HostTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // The host project every test starts with (720x576 PAL, 50 fields, an
    // ordinary effect of operator 7, current clip 0x1234). Tests change it and
    // call loadHost() again.
    nlohmann::json hostJson;
    void loadHost();

    // The temporary home directory (ZOHOME) and a path below it.
    std::string home;
    std::string homePath(const std::string& relative) const { return home + relative; }

    // A call record for the effect of the host project.
    OperatorCall call(uint16_t action, uint32_t fieldNumber = 0) const { return hsMakeCall(action, fieldNumber); }

    // Frees every layer of the live project and the render tables, so that
    // the leak check sees only what a test really leaked.
    void releaseModule();

    // Reads the one-step script {key: value}: true when it is taken (the
    // step is then dropped again with a reset and the host project loaded
    // anew), false with the reason in `error`.
    bool scriptStepTaken(const std::string& key, const std::string& value, std::string* error);

    // Set by a test that takes care of its pictures itself.
    bool checkLeaks = true;
};

// Fails the running test once for each failure plan that never fired or was
// refused (hsEndFailurePlans), naming its call and count. The fixture's
// tear-down does it; after a fatal failure the test stopped early, so plans
// it did not reach are dropped without a word.
void reportUnfiredFailurePlans();

// Writes a whole file (binary).
void writeFile(const std::string& path, const std::string& bytes);
// Reads a whole file; empty when missing.
std::string readFile(const std::string& path);
bool fileExists(const std::string& path);
// Makes every folder of a path.
void makeFolders(const std::string& path);
