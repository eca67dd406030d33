// --apply against several zuvsim instances at once: what each unit is written, what is left
// alone, and that nothing at all is sent when a line is bad.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <future>
#include <memory>

#include "tests/e2e/harness.h"
#include "tests/e2e/run_capture.h"
#include "tests/e2e/sim_process.h"

namespace e2e {
namespace {

using Sims = std::vector<std::unique_ptr<SimProcess>>;

// Starts one simulated device per inner list, so `{{}, {}}` is two devices with no extra
// arguments. Unit i keeps index i in the result, which the tests use to tell the units apart, and
// each device belongs to the returned vector.
Sims start(const std::vector<std::vector<std::string>>& args) {
    Sims sims;
    for (const auto& a : args) sims.push_back(std::make_unique<SimProcess>(a));
    return sims;
}

// Builds the command line without running it, so that a test can also start it on a Terminal. The
// ports follow the order of sims, and whatever is in more comes last, after the file and every
// --port.
std::vector<std::string> apply_args(const Sims& sims, const std::string& file,
                                    const std::vector<std::string>& more = {}) {
    std::vector<std::string> argv = {zuvcfg_path(), "--apply", file};
    for (const auto& s : sims) {
        argv.push_back("--port");
        argv.push_back(s->link());
    }
    argv.insert(argv.end(), more.begin(), more.end());
    return argv;
}

// Blocks until the program has ended, so what a test then reads from the devices comes after the
// whole run.
Captured apply_to(const Sims& sims, const std::string& file,
                  const std::vector<std::string>& more = {}) {
    return run_capture(apply_args(sims, file, more), {"LC_ALL=C.UTF-8"});
}

std::string write_file(const std::string& text) {
    // The fixed name matters: BadLineSendsNothingToAnyDevice expects fleet.cfg in the message
    // about a bad line.
    std::string path = temp_dir() + "/fleet.cfg";
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before a program is given its path.
    std::ofstream(path) << text;
    return path;
}

std::size_t count(const SimProcess& sim, const std::string& name) {
    // One copy of the log is taken first, so that begin and end belong to the same container.
    auto rx = sim.received();
    return static_cast<std::size_t>(
        std::count_if(rx.begin(), rx.end(), [&](const LogLine& l) { return l.name == name; }));
}

// B 30 has to stand beside the BT line: with B 0 a beacon text is refused, as the last case of
// BadLineSendsNothingToAnyDevice shows.
const std::string kFile = "MODE ZUV\nMYC N0ABC\nB 30\nBT hello\n";
// The newline is part of the match, so a longer text that merely starts with hello does not pass.
const std::string kHello = "beacon 68656C6C6F\n";  // "hello"

TEST(Fleet, ThreeUnitsWrittenAndConfirmedThenLeftAlone) {
    Sims sims = start({{}, {}, {}});
    std::string file = write_file(kFile);
    // Taken once the devices have been started, so the limit below covers the run of the program
    // alone.
    long start = now_ms();
    // The --set line overrides the file's MYC N0ABC, which is why SSID 7 is looked for in each
    // EEPROM.
    Captured first = apply_to(sims, file, {"--set", "MYC N0ABC-7"});
    ASSERT_EQ(first.status, 0) << first.out << first.err;
    // all at once: a write takes about 2.2 s, one after another would take three times that
    EXPECT_LT(now_ms() - start, 4000);
    for (const auto& s : sims) {
        EXPECT_NE(first.out.find(s->link() + ": done, written and confirmed\n"), std::string::npos)
            << first.out;
        std::string ee = s->eeprom_text();
        EXPECT_NE(ee.find("4E304142432007"), std::string::npos) << ee;  // "N0ABC " SSID 7
        EXPECT_NE(ee.find(kHello), std::string::npos) << ee;
    }
    EXPECT_NE(first.out.find("3 units: 3 written and confirmed, 0 up to date, 0 failed\n"),
              std::string::npos)
        << first.out;

    Captured again = apply_to(sims, file, {"--set", "MYC N0ABC-7"});
    ASSERT_EQ(again.status, 0) << again.out << again.err;
    for (const auto& s : sims) {
        EXPECT_NE(again.out.find(s->link() + ": done, up to date\n"), std::string::npos)
            << again.out;
        // The log covers both runs, so a count of 1 is the first run's write and shows that the
        // second added none.
        EXPECT_EQ(count(*s, "image message"), 1u) << "an up-to-date unit is not written again";
        EXPECT_EQ(count(*s, "beacon text message"), 1u);
    }
    EXPECT_NE(again.out.find("3 units: 0 written and confirmed, 3 up to date, 0 failed\n"),
              std::string::npos);
}

// The clone of a fleet: one run per unit, each with its own SSID, all at the same time.
TEST(Fleet, EachUnitItsOwnSsid) {
    Sims sims = start({{}, {}});
    std::string file = write_file(kFile);
    std::vector<std::future<Captured>> runs;
    for (std::size_t i = 0; i < sims.size(); ++i) {
        std::vector<std::string> argv = {zuvcfg_path(),
                                         "--apply",
                                         file,
                                         "--port",
                                         sims[i]->link(),
                                         "--set",
                                         "MYC N0ABC-" + std::to_string(i + 1)};
        // The async policy gives each run its own thread; the default policy may put a run off
        // until get(), and the runs would then go one after another. argv is captured by value
        // because it ends with this pass of the loop.
        runs.push_back(std::async(std::launch::async, [argv] { return run_capture(argv); }));
    }
    for (std::size_t i = 0; i < sims.size(); ++i) {
        Captured r = runs[i].get();
        EXPECT_EQ(r.status, 0) << r.out << r.err;
        std::string ee = sims[i]->eeprom_text();
        // The last hex digit is the SSID: i = 0 gives 4E304142432001, the call N0ABC padded with a
        // space to six characters, then 01.
        EXPECT_NE(ee.find("4E30414243200" + std::to_string(i + 1)), std::string::npos) << ee;
    }
}

TEST(Fleet, UnitOfTheOtherTypeFailsTheOthersGoOn) {
    // The JEX unit stands in the middle, so that a unit before it and one after it both have to
    // succeed.
    Sims sims = start({{}, std::vector<std::string>{"--type", "jex"}, {}});
    Captured r = apply_to(sims, write_file(kFile));
    // A unit that fails gives status 1; a bad line, which stops the run before any unit, gives 2.
    EXPECT_EQ(r.status, 1) << r.out << r.err;
    EXPECT_NE(r.out.find(sims[1]->link() + ": FAILED: the device is a JEX encoder, "),
              std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("is for a ZUV module; nothing written"), std::string::npos) << r.out;
    EXPECT_EQ(count(*sims[1], "image message"), 0u);
    EXPECT_EQ(count(*sims[1], "beacon text message"), 0u);
    for (std::size_t i : {0u, 2u}) {
        EXPECT_NE(r.out.find(sims[i]->link() + ": done, written and confirmed\n"),
                  std::string::npos);
        EXPECT_NE(sims[i]->eeprom_text().find(kHello), std::string::npos);
    }
    EXPECT_NE(r.out.find("3 units: 2 written and confirmed, 0 up to date, 1 failed\n"),
              std::string::npos);
}

TEST(Fleet, BadLineSendsNothingToAnyDevice) {
    Sims sims = start({{}, {}});
    std::string file = write_file(kFile);
    // In the first case a good --set line comes before the bad one and still nothing is written.
    // In the last, B 0 replaces the file's B 30, so two lines that are well formed alone clash,
    // and the error names the second.
    struct Case {
        std::vector<std::string> more;
        std::string err;
    } cases[] = {
        {{"--set", "MYC N0ABC-7", "--set", "B 300"},
         "--set:2: \"B 300\": the console would clamp, cut or refuse this"},
        {{"--set", "PERM"}, "--set:1: \"PERM\": PERM is a module or console command"},
        {{"--set", "B 0", "--set", "BT x"}, "--set:2: \"BT x\": the beacon interval (B)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.err);
        Captured r = apply_to(sims, file, c.more);
        EXPECT_EQ(r.status, 2);
        EXPECT_NE(r.err.find(c.err), std::string::npos) << r.err;
        EXPECT_EQ(r.out, "");
    }
    Captured bad_file = apply_to(sims, write_file("MODE ZUV\nMYC N0ABC\nB 30\nGPS\n"));
    EXPECT_EQ(bad_file.status, 2);
    EXPECT_NE(bad_file.err.find("fleet.cfg:4: \"GPS\""), std::string::npos) << bad_file.err;
    // Checked after all four runs, and for frames of any kind: not even a read request may go out
    // before every line has been accepted.
    for (const auto& s : sims) EXPECT_EQ(s->received().size(), 0u) << s->link();
}

TEST(Fleet, ResetOnceAfterTheWrite) {
    Sims sims = start({{}});
    Captured r = apply_to(sims, write_file(kFile), {"--reset"});
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    ASSERT_TRUE(sims[0]->wait_frames(1));
    auto rx = sims[0]->received();
    EXPECT_EQ(count(*sims[0], "reset message"), 1u);
    // The reset has to be the last frame, since the image and the beacon text must be sent before
    // it.
    EXPECT_EQ(rx.back().name, "reset message");
    EXPECT_EQ(count(*sims[0], "image message"), 1u);
}

// On a terminal each unit keeps one line, redrawn as it goes on (a long one too); the summary
// follows.
TEST(Fleet, LiveLinesOnATerminal) {
    Sims sims = start({{}, std::vector<std::string>{"--type", "jex"}});
    // narrow enough that the failure's reason is wider than a row
    Terminal t(apply_args(sims, write_file(kFile)), {"LC_ALL=C.UTF-8"}, 25, 70);
    EXPECT_EQ(t.wait_exit(10000), 1);
    // Takes in what the program wrote just before it ended, so that the screen below is the final
    // one.
    t.settle();
    std::string screen = t.screen_text();
    std::string first = sims[0]->link() + ": done, written and confirmed";
    std::string second = sims[1]->link() + ": FAILED";
    EXPECT_NE(screen.find(first), std::string::npos) << screen;
    // The first and the last match are the same place, so redrawing left no second copy of the
    // line.
    EXPECT_EQ(screen.find(first), screen.rfind(first)) << screen;
    EXPECT_NE(screen.find(second), std::string::npos) << screen;
    EXPECT_EQ(screen.find(sims[0]->link() + ": reading"), std::string::npos) << screen;
    // The screen holds only what was left at the end, while output() keeps everything written, so
    // steps since drawn over are looked for there. Their order is not checked.
    for (const char* step : {"reading", "writing image", "writing beacon text", "confirming"})
        EXPECT_NE(t.output().find(sims[0]->link() + ": " + std::string(step)), std::string::npos)
            << step;
    EXPECT_NE(screen.find("2 units: 1 written and confirmed, 0 up to date, 1 failed"),
              std::string::npos)
        << screen;
}

}  // namespace
}  // namespace e2e
