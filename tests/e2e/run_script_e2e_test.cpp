// scripts/run.sh on what is already built: a simulator that does not start ends the demo
// with its own message, the demo's variables are read as an operator means them, and its
// backups stay in its build folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "tests/e2e/harness.h"
#include "tests/e2e/sim_process.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;

std::string this_build() {
    return fs::path(zuvcfg_path()).parent_path().string();
}

// run.sh started in folder dir, on the binaries of a build folder.
Terminal run_script(const std::string& dir, std::vector<std::string> env,
                    const std::string& build = this_build()) {
    env.push_back("ZUV_SKIP_BUILD=1");
    env.push_back("ZUV_BUILD_DIR=" + build);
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
        {"a bad ZUV_TYPE", "ZUV_TYPE=dragon",
         "zuvsim: unknown device type dragon (zuv or jex)\r\nUsage: zuvsim"},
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

// The demo's NOCALL unit is no unit of the operator's: its backup goes in the build folder,
// none in the operator's own state folder.
TEST(RunScript, BackupsStayInTheBuildFolder) {
    std::string dir = temp_dir();
    fs::path build = fs::path(dir) / "build";
    fs::create_directories(build);
    for (const std::string& program : {zuvcfg_path(), zuvsim_path()})
        fs::create_symlink(program, build / fs::path(program).filename());
    Terminal t = run_script(dir, {"XDG_STATE_HOME=" + dir + "/user-state"}, build.string());
    ASSERT_TRUE(t.wait_text("cmd:", 10000)) << t.screen_text();
    t.send("Q\r");
    EXPECT_EQ(t.wait_exit(), 1);
    EXPECT_FALSE(fs::exists(dir + "/user-state/zuvcfg"));
    std::error_code ec;
    fs::directory_iterator backups(build / "state/zuvcfg/backups", ec), end;
    ASSERT_FALSE(ec) << ec.message();
    ASSERT_NE(backups, end);
    EXPECT_EQ(backups->path().filename().string().rfind("NOCALL-", 0), 0u) << backups->path();
    fs::remove_all(dir);
}

}  // namespace
}  // namespace e2e
