// scripts/run.sh on what is already built: a simulator that does not start ends the demo
// with its own message, and the demo's variables are read as an operator means them.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "tests/e2e/harness.h"
#include "tests/e2e/sim_process.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;

// run.sh started in folder dir, on the binaries of this build.
Terminal run_script(const std::string& dir, std::vector<std::string> env) {
    env.push_back("ZUV_SKIP_BUILD=1");
    env.push_back("ZUV_BUILD_DIR=" + fs::path(zuvcfg_path()).parent_path().string());
    return Terminal({"/bin/sh", "-c", "cd \"$0\" && exec \"$1\"", dir,
                     std::string(ZUV_SOURCE_DIR) + "/scripts/run.sh"},
                    env);
}

TEST(RunScript, SimulatorThatDoesNotStartEndsIt) {
    std::string dir = temp_dir();
    std::ofstream(dir + "/bad.eeprom") << "not an EEPROM\n";
    struct Case {
        const char* name;
        std::string env;
        std::string said;  // zuvsim's own message
    } cases[] = {
        {"a bad ZUV_TYPE", "ZUV_TYPE=dragon", "Usage: zuvsim"},
        {"a bad ZUV_EEPROM", "ZUV_EEPROM=bad.eeprom",
         "zuvsim: bad.eeprom is not an EEPROM file of zuvsim"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Terminal t = run_script(dir, {c.env});
        std::optional<int> status = t.wait_exit(10000);
        ASSERT_TRUE(status) << t.screen_text();
        EXPECT_NE(*status, 0);
        EXPECT_NE(t.output().find(c.said), std::string::npos) << t.output();
        EXPECT_NE(t.output().find("the console was not run"), std::string::npos) << t.output();
        EXPECT_EQ(t.output().find("Reading hardware configuration"), std::string::npos);
    }
    fs::remove_all(dir);
}

TEST(RunScript, TypeInAnyCaseAndEepromFromTheStartFolder) {
    std::string dir = temp_dir();
    std::string name = fs::path(dir).filename().string() + ".eeprom";
    Terminal t = run_script(dir, {"ZUV_TYPE=Zuv", "ZUV_EEPROM=" + name});
    ASSERT_TRUE(t.wait_text("cmd:", 10000)) << t.screen_text();
    EXPECT_EQ(t.row(1).substr(0, 25), "  ZUV Configuration v1.07");
    EXPECT_NE(t.row(1).find("Comm Link OK"), std::string::npos) << t.row(1);
    EXPECT_TRUE(fs::exists(dir + "/" + name));
    std::error_code ec;
    EXPECT_FALSE(fs::remove(fs::path(ZUV_SOURCE_DIR) / name, ec));  // not beside the script
    t.send("Q\r");
    EXPECT_EQ(t.wait_exit(), 1);
    fs::remove_all(dir);
}

}  // namespace
}  // namespace e2e
