// --save FILE against zuvsim on what FILE is: a kept file's mode, a link, a fifo, a device,
// and an empty path that names nothing.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <fstream>

#include "tests/e2e/harness.h"
#include "tests/e2e/run_capture.h"
#include "tests/e2e/sim_process.h"

namespace e2e {
namespace {

Captured save_to(const SimProcess& sim, const std::string& file) {
    return run_capture({zuvcfg_path(), "--com2", "/nonexistent/com2", "--no-backup", "--port",
                        sim.link(), "--save", file},
                       {"LC_ALL=C.UTF-8"});
}

std::string text_of(const std::string& path) {
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

mode_t mode_of(const std::string& path) {
    struct stat st {};
    EXPECT_EQ(lstat(path.c_str(), &st), 0) << path;
    return st.st_mode;
}

TEST(Save, AKeptFileKeepsItsModeAndALinkItsTarget) {
    SimProcess sim;
    std::string dir = temp_dir();
    std::string kept = dir + "/kept.cfg", link = dir + "/link.cfg";
    std::ofstream(kept) << "old";
    ASSERT_EQ(chmod(kept.c_str(), 0600), 0);
    ASSERT_EQ(symlink("kept.cfg", link.c_str()), 0);
    for (const std::string& file : {kept, link}) {
        SCOPED_TRACE(file);
        Captured c = save_to(sim, file);
        ASSERT_EQ(c.status, 0) << c.err;
        EXPECT_EQ(c.out, file + "\n");
        EXPECT_NE(text_of(kept).find("\nMODE ZUV\n"), std::string::npos);
        EXPECT_EQ(mode_of(kept) & 07777, 0600u) << "not widened to 0644";
        EXPECT_TRUE(S_ISLNK(mode_of(link)));
    }
}

TEST(Save, AFifoAndADeviceAreWrittenIntoNeverReplaced) {
    SimProcess sim;
    std::string dir = temp_dir();
    std::string fifo = dir + "/fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    // the reader opened first, so that the writer's open does not wait for one
    int reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    Captured c = save_to(sim, fifo);
    std::string got;
    char buf[4096];
    for (ssize_t n; (n = read(reader, buf, sizeof buf)) > 0;)
        got.append(buf, static_cast<std::size_t>(n));
    close(reader);
    EXPECT_EQ(c.status, 0) << c.err;
    EXPECT_NE(got.find("\nMODE ZUV\n"), std::string::npos) << got;
    EXPECT_TRUE(S_ISFIFO(mode_of(fifo)));

    // the system's /dev/full; as root one made here, so that no fault can touch the real one
    std::string full = "/dev/full";
    if (geteuid() == 0) {
        full = dir + "/full";
        ASSERT_EQ(mknod(full.c_str(), S_IFCHR | 0666, makedev(1, 7)), 0);
    }
    Captured f = save_to(sim, full);
    EXPECT_EQ(f.status, 2);
    EXPECT_EQ(f.err.substr(f.err.find("zuvcfg: cannot")),
              "zuvcfg: cannot write " + full + ": No space left on device\n");
    EXPECT_TRUE(S_ISCHR(mode_of(full)));
}

TEST(Save, AnEmptyPathIsAUsageErrorBeforeAnyRead) {
    SimProcess sim;
    Captured c = save_to(sim, "");
    EXPECT_EQ(c.status, 2);
    EXPECT_EQ(c.err, "zuvcfg: --save needs a path\nTry 'zuvcfg --help'.\n");
    EXPECT_TRUE(sim.received().empty()) << "nothing was sent to the device";
}

}  // namespace
}  // namespace e2e
