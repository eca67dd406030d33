// save_file on Windows: the file whole or as it was, under its UTF-8 name, and nothing
// left beside it.
#include "platform/files.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

std::wstring wide(const std::string& s) {
    int n = MultiByteToWideChar(CP_UTF8, 0, s.c_str(), -1, nullptr, 0);
    std::wstring w(static_cast<std::size_t>(n), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, s.c_str(), -1, w.data(), n);
    w.resize(static_cast<std::size_t>(n - 1));
    return w;
}

// A fresh folder under the temporary folder, removed with what is in it.
struct Folder {
    std::string path;
    Folder() {
        char base[MAX_PATH];
        GetTempPathA(MAX_PATH, base);
        path = std::string(base) + "zuv-files-" + std::to_string(GetCurrentProcessId()) + "-" +
               std::to_string(GetTickCount64());
        CreateDirectoryA(path.c_str(), nullptr);
    }
    ~Folder() {
        for (const auto& name : names()) DeleteFileW((wide(path) + L"\\" + name).c_str());
        RemoveDirectoryA(path.c_str());
    }
    std::vector<std::wstring> names() const {
        std::vector<std::wstring> out;
        WIN32_FIND_DATAW found{};
        HANDLE h = FindFirstFileW((wide(path) + L"\\*").c_str(), &found);
        if (h == INVALID_HANDLE_VALUE) return out;
        do {
            std::wstring name = found.cFileName;
            if (name != L"." && name != L"..") out.push_back(name);
        } while (FindNextFileW(h, &found));
        FindClose(h);
        return out;
    }
};

std::string read_all(const std::wstring& path) {
    HANDLE h = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                           OPEN_EXISTING, 0, nullptr);
    if (h == INVALID_HANDLE_VALUE) return "<missing>";
    std::string out;
    char buf[4096];
    DWORD n = 0;
    while (ReadFile(h, buf, sizeof buf, &n, nullptr) && n > 0) out.append(buf, n);
    CloseHandle(h);
    return out;
}

TEST(WindowsFiles, ReplacesWholeUnderItsUtf8Name) {
    Folder dir;
    std::string path = dir.path + "\\Z\xC3\xBCrich-\xE2\x82\xAC.cfg";  // "Zürich-€.cfg"
    std::string why;
    ASSERT_TRUE(platform::save_file(path, "MYC N0ABC\r\n", &why)) << why;
    EXPECT_EQ(read_all(wide(path)), "MYC N0ABC\r\n");
    std::string big(100000, 'x');
    ASSERT_TRUE(platform::save_file(path, big, &why)) << why;
    EXPECT_TRUE(read_all(wide(path)) == big);
    // One file, by its own name: no temporary left beside it.
    EXPECT_EQ(dir.names(), std::vector<std::wstring>{L"Z\u00FCrich-\u20AC.cfg"});
}

TEST(WindowsFiles, FailureTellsWhyAndLeavesThePathAsItWas) {
    Folder dir;
    std::string why;
    std::string missing = dir.path + "\\no-such-folder\\a.cfg";
    EXPECT_FALSE(platform::save_file(missing, "x", &why));
    EXPECT_EQ(why.rfind("cannot write " + missing + ": ", 0), 0u) << why;
    EXPECT_GT(why.size(), ("cannot write " + missing + ": ").size()) << why;
    EXPECT_NE(why.back(), '\n');

    // A file held open by another program, which lets no one delete or replace it.
    std::string held = dir.path + "\\held.cfg";
    std::string why_held;
    ASSERT_TRUE(platform::save_file(held, "old", &why_held)) << why_held;
    HANDLE h = CreateFileW(wide(held).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                           OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    EXPECT_FALSE(platform::save_file(held, "new", &why_held));
    CloseHandle(h);
    EXPECT_EQ(why_held.rfind("cannot write " + held + ": ", 0), 0u) << why_held;
    EXPECT_EQ(read_all(wide(held)), "old");
    EXPECT_EQ(dir.names(), std::vector<std::wstring>{L"held.cfg"});
}

// A backup never takes the place of a file: the name taken gets the next number.
TEST(WindowsFiles, ANewFileNeverReplacesOne) {
    Folder dir;
    std::string why;
    std::string first =
        platform::create_new_file(dir.path, "a.cfg", "one", platform::Readers::kOwner, &why);
    std::string second =
        platform::create_new_file(dir.path, "a.cfg", "two", platform::Readers::kOwner, &why);
    EXPECT_EQ(first, dir.path + "\\a.cfg") << why;
    EXPECT_EQ(second, dir.path + "\\a-2.cfg") << why;
    EXPECT_EQ(read_all(wide(first)), "one");
    EXPECT_EQ(read_all(wide(second)), "two");
    EXPECT_EQ(dir.names().size(), 2u) << "no temporary left";
}

// NUL is written into, as > writes into it; a folder where a file is, is refused.
TEST(WindowsFiles, NulIsWrittenIntoAndAFileIsNoFolder) {
    Folder dir;
    std::string why;
    EXPECT_TRUE(platform::save_file("NUL", "MODE ZUV\r\n", &why)) << why;
    std::string file = dir.path + "\\file";
    ASSERT_TRUE(platform::save_file(file, "x", &why)) << why;
    EXPECT_FALSE(platform::own_folder(file, &why));
    EXPECT_EQ(why, file + " is not a folder");
    std::string folder = dir.path + "\\backups";
    EXPECT_TRUE(platform::own_folder(folder, &why)) << why;
    EXPECT_TRUE(platform::own_folder(folder, &why)) << "an existing one: " << why;
    RemoveDirectoryA(folder.c_str());
}

}  // namespace
