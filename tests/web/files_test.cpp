// Files in the browser: a save is a download of exactly the text, named as the file; new
// files and folders live in the page's own file system.
#include "platform/files.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "platform/clock.h"
#include "tests/web/js.h"

namespace platform {
namespace {

using web_test::js;
using web_test::js_int;

// Checks calls made from C++ by their effect on the page: a save through the download list that
// zuvWeb keeps, a new file by reading its raw bytes back. The page object and its file system
// outlive a single test, so the tests here empty the download list before use and put back the
// download function and exit flag after.
std::string read_all(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST(WebFiles, ASaveIsADownloadOfTheTextNamedAsTheFile) {
    js("zuvWeb.downloads = []");
    std::string text = "MODE ZUV\nBT \xC3\xA9t\xC3\xA9\r\n";
    std::string why;
    ASSERT_TRUE(save_file("/some/folder/N0ABC-20261226-034100Z.cfg", text, &why)) << why;
    EXPECT_EQ(js("zuvWeb.downloads.length"), "1");
    EXPECT_EQ(js("zuvWeb.downloads[0].name"), "N0ABC-20261226-034100Z.cfg");
    // Bytes are compared, not text: each é must stay the UTF-8 pair 195,169, the lone 10 must gain
    // no 13, and the closing 13,10 must stay a pair.
    EXPECT_EQ(js("Array.from(zuvWeb.downloads[0].bytes).join(',')"),
              "77,79,68,69,32,90,85,86,10,66,84,32,195,169,116,195,169,13,10");
}

TEST(WebFiles, ADownloadTheBrowserRefusesFails) {
    // The real function is kept aside and put back at the end; the checks between are EXPECTs, so
    // a failed one still reaches that line.
    js("zuvWeb.downloadShown = zuvWeb.download; zuvWeb.download = function () {"
       " throw new Error('blocked'); }");
    std::string why;
    EXPECT_FALSE(save_file("x.cfg", "text", &why));
    EXPECT_EQ(why, "cannot write x.cfg: the browser took no download");
    js("zuvWeb.download = zuvWeb.downloadShown");
}

TEST(WebFiles, NewFilesNeverTakeTheNameOfOneThere) {
    std::string why;
    ASSERT_TRUE(own_folder("/tmp/backups", &why)) << why;
    EXPECT_EQ(create_new_file("/tmp/backups", "a.cfg", "one", Readers::kOwner, &why),
              "/tmp/backups/a.cfg");
    // The folder's closing slash must not be doubled, and the number goes before the extension.
    EXPECT_EQ(create_new_file("/tmp/backups/", "a.cfg", "two", Readers::kOwner, &why),
              "/tmp/backups/a-2.cfg");
    EXPECT_EQ(read_all("/tmp/backups/a.cfg"), "one");
    EXPECT_EQ(read_all("/tmp/backups/a-2.cfg"), "two");
    EXPECT_EQ(create_new_file("/tmp/none", "a.cfg", "x", Readers::kUmask, &why), "");
    EXPECT_EQ(why, "cannot write /tmp/none/a.cfg: No such file or directory");
}

TEST(WebFiles, AFolderOfOurOwnIsNoFile) {
    std::ofstream("/tmp/plain") << "x";
    std::string why;
    EXPECT_FALSE(own_folder("/tmp/plain", &why));
    EXPECT_EQ(why, "/tmp/plain is not a folder");
    EXPECT_TRUE(own_folder("/tmp/plain-folder", &why)) << why;
    // The second call finds the folder already there, which counts as success.
    EXPECT_TRUE(own_folder("/tmp/plain-folder", &why)) << why;
}

TEST(WebClock, ASleepEndsAtItsDeadlineAndAnExitRequestEndsOneEarly) {
    long long start = monotonic_us();
    EXPECT_TRUE(sleep_until_us(start + 50000));
    long long took = monotonic_us() - start;
    EXPECT_GE(took, 50000);
    EXPECT_LT(took, 70000);
    web_test::js_later(20, "zuvWeb.requestExit()");
    start = monotonic_us();
    EXPECT_FALSE(sleep_until_us(start + 1000000));
    // Asked to end at 20 ms of a 1 s sleep, so 200 ms tells an early end from a full one.
    EXPECT_LT(monotonic_us() - start, 200000);
    // Once: the next sleep runs its time.
    start = monotonic_us();
    EXPECT_TRUE(sleep_until_us(start + 30000));
    EXPECT_GE(monotonic_us() - start, 30000);
    // Clears the flag so that no later test starts with an exit asked for.
    js("zuvWeb.exitRequested = false");
    SteadyClock clock;
    long t0 = clock.now_ms();
    clock.delay_ms(40);
    EXPECT_GE(clock.now_ms() - t0, 40);
}

}  // namespace
}  // namespace platform
