// The files the program writes: a new file never takes the place of another, --save writes
// where the operator means it and only there, and the backups folder is the user's own.
#include "platform/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <set>
#include <thread>
#include <vector>

namespace {

std::string temp_folder() {
    std::string t = "/tmp/zuv-files-XXXXXX";
    // mkdtemp() writes the real name over the six X's, so it needs the string's own buffer.
    EXPECT_NE(mkdtemp(t.data()), nullptr);
    return t;
}

std::string read_text(const std::string& path) {
    // A file that cannot be opened reads as "", which fails a comparison with any text that is not
    // empty.
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

std::vector<std::string> names_in(const std::string& folder) {
    std::vector<std::string> out;
    if (DIR* d = opendir(folder.c_str())) {
        while (dirent* e = readdir(d))
            if (e->d_name[0] != '.') out.emplace_back(e->d_name);
        closedir(d);
    }
    // readdir() gives names in no set order; sorted, they can be compared with a literal list.
    std::sort(out.begin(), out.end());
    return out;
}

// Uses lstat(), so a link is reported as a link and not as its target. The result holds the type
// bits beside the permissions, which is why callers mask it or pass it to S_ISLNK and the like.
mode_t mode_of(const std::string& path) {
    struct stat st {};
    EXPECT_EQ(lstat(path.c_str(), &st), 0) << path;
    return st.st_mode;
}

// The umask of a test, given back after it.
struct Umask {
    mode_t old;
    // umask() sets the new mask and returns the old one in a single call. The mask belongs to the
    // whole process, so no other thread should be making files while one of these lives.
    explicit Umask(mode_t m) : old(umask(m)) {}
    ~Umask() { umask(old); }
};

TEST(CreateNewFile, NeverTakesThePlaceOfAFileAndNumbersTheNext) {
    std::string dir = temp_folder();
    std::ofstream(dir + "/N0ABC-20261223-100100Z.cfg") << "someone's";
    std::string why;
    // The plain name is taken, so the first call must get -2 and the second, which finds that one
    // too, -3. Each file holds its own expected name, so a write into the wrong file shows.
    for (const char* expected : {"N0ABC-20261223-100100Z-2.cfg", "N0ABC-20261223-100100Z-3.cfg"}) {
        SCOPED_TRACE(expected);
        std::string path = platform::create_new_file(dir, "N0ABC-20261223-100100Z.cfg", expected,
                                                     platform::Readers::kOwner, &why);
        EXPECT_EQ(path, dir + "/" + expected) << why;
        EXPECT_EQ(read_text(path), expected);
        EXPECT_EQ(mode_of(path) & 0777, 0600u) << "a backup is its owner's alone";
    }
    EXPECT_EQ(read_text(dir + "/N0ABC-20261223-100100Z.cfg"), "someone's");
    EXPECT_EQ(names_in(dir).size(), 3u) << "no temporary left";
    EXPECT_EQ(platform::create_new_file(dir + "/", "x.cfg", "", platform::Readers::kOwner, &why),
              dir + "/x.cfg")
        << "no second separator after a folder that ends in one";
}

TEST(CreateNewFile, ManyAtOnceEachGetAFileOfItsOwn) {
    std::string dir = temp_folder();
    constexpr int kWriters = 16;
    // Sized before the threads start: each thread writes its own element only, so no lock is
    // needed and nothing is reallocated under them.
    std::vector<std::string> paths(kWriters), whys(kWriters);
    std::vector<std::thread> threads;
    for (int i = 0; i < kWriters; ++i)
        threads.emplace_back([&, i] {
            paths[i] = platform::create_new_file(dir, "NOCALL-20261223-100100Z.cfg",
                                                 "unit " + std::to_string(i) + "\n",
                                                 platform::Readers::kOwner, &whys[i]);
        });
    // The results may be read only after every writer has been joined.
    for (std::thread& t : threads) t.join();
    std::set<std::string> distinct(paths.begin(), paths.end());
    EXPECT_EQ(distinct.size(), static_cast<std::size_t>(kWriters));
    // Text is checked as well as names: a single failed call returns "" and would still count as
    // one distinct path.
    for (int i = 0; i < kWriters; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(read_text(paths[i]), "unit " + std::to_string(i) + "\n") << whys[i];
    }
    EXPECT_EQ(names_in(dir).size(), static_cast<std::size_t>(kWriters));
}

TEST(CreateNewFile, ASavedFileFollowsTheUmaskAndAFailureSaysWhy) {
    std::string dir = temp_folder();
    std::string why;
    {
        // A file asked for with 0666 under this mask gets 0666 & ~027 = 0640.
        Umask u(027);
        std::string path =
            platform::create_new_file(dir, "a.cfg", "x", platform::Readers::kUmask, &why);
        EXPECT_EQ(mode_of(path) & 0777, 0640u) << why;
    }
    EXPECT_EQ(
        platform::create_new_file(dir + "/none", "a.cfg", "x", platform::Readers::kUmask, &why),
        "");
    EXPECT_EQ(why, "cannot write " + dir + "/none/a.cfg: No such file or directory");
}

// --save FILE on what FILE is now.
TEST(SaveFile, ARegularFileIsReplacedWithItsOwnMode) {
    std::string dir = temp_folder();
    std::string why;
    // Under the common umask of 022 a new file would get 0644, which is none of these, so a mode
    // that was not carried over shows.
    for (mode_t mode : {0600, 0640, 0604}) {
        SCOPED_TRACE(mode);
        std::string path = dir + "/kept.cfg";
        std::ofstream(path) << "old, and longer than the new";
        // chmod() sets the mode exactly; the umask, which cuts the mode of a file being made, has
        // no part in it.
        ASSERT_EQ(chmod(path.c_str(), mode), 0);
        ASSERT_TRUE(platform::save_file(path, "new\n", &why)) << why;
        EXPECT_EQ(read_text(path), "new\n");
        EXPECT_EQ(mode_of(path) & 07777, mode);
    }
    Umask u(077);
    ASSERT_TRUE(platform::save_file(dir + "/fresh.cfg", "new\n", &why)) << why;
    EXPECT_EQ(mode_of(dir + "/fresh.cfg") & 0777, 0600u) << "a new file follows the umask";
    EXPECT_EQ(names_in(dir), (std::vector<std::string>{"fresh.cfg", "kept.cfg"}));
}

TEST(SaveFile, ALinkIsFollowedAndItsTargetReplacedInItsOwnFolder) {
    std::string here = temp_folder(), there = temp_folder();
    std::string why;
    std::ofstream(there + "/real.cfg") << "old";
    ASSERT_EQ(symlink((there + "/real.cfg").c_str(), (here + "/link.cfg").c_str()), 0);
    // substr(5) drops "/tmp/", leaving "../zuv-files-.../later.cfg". A relative link is resolved
    // from the folder it lies in, so this leads from one temporary folder into its neighbour.
    ASSERT_EQ(
        symlink(("../" + there.substr(5) + "/later.cfg").c_str(), (here + "/dangling.cfg").c_str()),
        0)
        << "a relative link to a file not made yet";
    for (const char* link : {"/link.cfg", "/dangling.cfg"}) {
        SCOPED_TRACE(link);
        ASSERT_TRUE(platform::save_file(here + link, "new\n", &why)) << why;
        EXPECT_TRUE(S_ISLNK(mode_of(here + link))) << "still a link";
        EXPECT_EQ(read_text(here + link), "new\n");
    }
    // later.cfg has to appear beside real.cfg, where the dangling link points, and neither folder
    // may gain another file.
    EXPECT_EQ(names_in(there), (std::vector<std::string>{"later.cfg", "real.cfg"}));
    EXPECT_EQ(names_in(here), (std::vector<std::string>{"dangling.cfg", "link.cfg"}));
}

// All that a fifo holds once its writer is gone; its reader opened before the writer came.
std::string drain(int fd) {
    std::string out;
    char buf[4096];
    // read() returns 0 once the fifo is empty and has no writer. If a writer still held it open,
    // the non-blocking descriptor would give an error instead, which ends the loop too.
    for (ssize_t n; (n = read(fd, buf, sizeof buf)) > 0;)
        out.append(buf, static_cast<std::size_t>(n));
    close(fd);
    return out;
}

// A fifo is written into as > writes into it: the reader gets the text, the fifo stays one.
TEST(SaveFile, AFifoIsWrittenIntoNotReplaced) {
    std::string fifo = temp_folder() + "/fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    // Without O_NONBLOCK this open would wait for a writer, and the writer is this same thread
    // further down. The few bytes saved fit in the fifo's buffer, so they can be read afterwards.
    int reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    std::string why;
    EXPECT_TRUE(platform::save_file(fifo, "MODE ZUV\n", &why)) << why;
    EXPECT_EQ(drain(reader), "MODE ZUV\n");
    EXPECT_TRUE(S_ISFIFO(mode_of(fifo)));
}

// Devices and sockets: written into where they take it, refused with the reason where not;
// never turned into a regular file.
TEST(SaveFile, ADeviceOrSocketIsWrittenIntoOrRefusedWithTheReason) {
    std::string dir = temp_folder();
    std::string null = dir + "/null", full = dir + "/full", sock = dir + "/sock";
    // Making device nodes takes root. Any other user tests against the system's nodes, and dir
    // then holds the socket alone.
    bool root = geteuid() == 0;
    if (root) {  // the system's own /dev/null and /dev/full, made where a fault harms nothing
        ASSERT_EQ(mknod(null.c_str(), S_IFCHR | 0666, makedev(1, 3)), 0);
        ASSERT_EQ(mknod(full.c_str(), S_IFCHR | 0666, makedev(1, 7)), 0);
    } else {
        null = "/dev/null";
        full = "/dev/full";
    }
    int s = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::snprintf(addr.sun_path, sizeof addr.sun_path, "%s", sock.c_str());
    // bind() makes the socket's file. Opening such a file fails with ENXIO, whose text is the
    // reason expected below.
    ASSERT_EQ(bind(s, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    struct Case {
        std::string path;
        bool ok;
        std::string why;
        bool (*still)(mode_t);
    };
    const Case cases[] = {
        {null, true, "", [](mode_t m) { return S_ISCHR(m); }},
        {full, false, "cannot write " + full + ": No space left on device",
         [](mode_t m) { return S_ISCHR(m); }},
        {sock, false, "cannot write " + sock + ": No such device or address",
         [](mode_t m) { return S_ISSOCK(m); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        std::string why;
        EXPECT_EQ(platform::save_file(c.path, "MODE ZUV\n", &why), c.ok);
        // On success the expected reason is "", so this also checks that save_file() leaves why
        // untouched.
        EXPECT_EQ(why, c.why);
        EXPECT_TRUE(c.still(mode_of(c.path)));
    }
    close(s);
    if (root) {
        EXPECT_EQ(names_in(dir), (std::vector<std::string>{"full", "null", "sock"}));
    }
}

// The backups folder: ours, for the owner alone, or no folder for backups at all.
TEST(OwnFolder, MadeOrMadePrivateWhereItIsOursRefusedWhereItIsNot) {
    std::string dir = temp_folder();
    std::ofstream(dir + "/file") << "x";
    ASSERT_EQ(chmod((dir + "/file").c_str(), 0644), 0);
    ASSERT_EQ(mkdir((dir + "/open").c_str(), 0755), 0);
    ASSERT_EQ(mkdir((dir + "/shared").c_str(), 0700), 0);
    // mkdir() cuts its mode by the umask: 0770 under 022 would become 0750 and lose the group's
    // write bit that this case is about. chmod() puts it back.
    ASSERT_EQ(chmod((dir + "/shared").c_str(), 0770), 0);
    ASSERT_EQ(mkdir((dir + "/theirs").c_str(), 0700), 0);
    ASSERT_EQ(symlink((dir + "/open").c_str(), (dir + "/to-folder").c_str()), 0);
    ASSERT_EQ(symlink((dir + "/file").c_str(), (dir + "/to-file").c_str()), 0);
    bool root = geteuid() == 0;
    // Only root can give a folder away. For anyone else "theirs" stays the user's own at 0700, and
    // its case expects success.
    if (root) {
        ASSERT_EQ(chown((dir + "/theirs").c_str(), 65534, 65534), 0);
    }
    struct Case {
        const char* name;
        std::string why;  // "" for a folder now ours alone
    };
    // "open" has already been made private when "to-folder", which leads to it, has its turn, so
    // that refusal can only be about the link itself.
    const Case cases[] = {
        {"new", ""},
        {"open", ""},  // ours at 0755: made 0700
        {"shared", dir + "/shared can be written by its group or others"},
        {"to-folder", dir + "/to-folder is a symbolic link"},
        {"to-file", dir + "/to-file is a symbolic link"},
        {"file", dir + "/file is not a folder"},
        {"theirs", root ? dir + "/theirs belongs to another user" : ""},
        {"file/below", "cannot make " + dir + "/file/below: Not a directory"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string path = dir + "/" + c.name, why;
        EXPECT_EQ(platform::own_folder(path, &why), c.why.empty());
        EXPECT_EQ(why, c.why);
        if (c.why.empty()) {
            // Compared under 07777, so a set-id or sticky bit left on the folder fails as well.
            EXPECT_EQ(mode_of(path) & 07777, 0700u);
        }
    }
    EXPECT_EQ(mode_of(dir + "/file") & 0777, 0644u) << "a link's target is left alone";
    // A refused folder keeps its mode: own_folder() must not tighten it to 0700 and then report
    // it.
    EXPECT_EQ(mode_of(dir + "/shared") & 0777, 0770u);
}

}  // namespace
