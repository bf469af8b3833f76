// SPDX-License-Identifier: MIT
// The settings file's own code: reading what people and other programs write, and writing
// it back whole.
#include <algorithm>
#include <fstream>
#include <sstream>
#include <vector>

#ifndef _WIN32
#include <sys/stat.h>
#endif

#include "fakes/temp_folder.h"
#include "hotkeys/ini_file.h"

namespace sorvane::test {
namespace {

std::string readAll(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream content;
    content << in.rdbuf();
    return content.str();
}

TEST(IniFileTest, ReadsIntegersAndFallsBackOnAnythingElse) {
    TempFolder folder;
    const auto path = folder.path() / "s.INI";
    std::ofstream(path, std::ios::binary)
        << "\xEF\xBB\xBF[HotKey]\nA=5\nB = -3 \nC=5 5\nD=\nE=99999999999\nF\n=7\n[Next]\nG=1\n";
    IniFile ini(path.string());
    EXPECT_EQ(ini.ReadInteger("HotKey", "A", 1), 5);
    EXPECT_EQ(ini.ReadInteger("HotKey", "B", 1), -3);
    EXPECT_EQ(ini.ReadInteger("HotKey", "C", 1), 1);
    EXPECT_EQ(ini.ReadInteger("HotKey", "D", 1), 1);
    EXPECT_EQ(ini.ReadInteger("HotKey", "E", 1), 1);
    EXPECT_EQ(ini.ReadInteger("HotKey", "F", 1), 1);
    EXPECT_EQ(ini.ReadInteger("HotKey", "G", 1), 1) << "a key of another section";
    EXPECT_EQ(ini.ReadInteger("Next", "G", 0), 1);
}

TEST(IniFileTest, ANewFileGetsThePlainLayoutAndNoTemporaryIsLeft) {
    TempFolder folder;
    const auto path = folder.path() / "sub" / "s.INI";
    {
        IniFile ini(path.string());
        ini.WriteInteger("HotKey", "Key0", 2);
        ini.WriteInteger("HotKey", "Key1", -1);
        ini.WriteInteger("HotKey", "Key0", 3);
        ASSERT_TRUE(ini.UpdateFile());
    }
#ifdef _WIN32
    EXPECT_EQ(readAll(path), "[HotKey]\r\nKey0=3\r\nKey1=-1\r\n");
#else
    EXPECT_EQ(readAll(path), "[HotKey]\nKey0=3\nKey1=-1\n");
#endif
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(path.parent_path()),
                            std::filesystem::directory_iterator()),
              1);
}

TEST(IniFileTest, AKeyIsAddedAtTheEndOfItsSection) {
    TempFolder folder;
    const auto path = folder.path() / "s.INI";
    std::ofstream(path, std::ios::binary) << "[HotKey]\nKey0=1\n\n[Other]\nx=1\n";
    {
        IniFile ini(path.string());
        ini.WriteInteger("HotKey", "Key2", 9);
        ASSERT_TRUE(ini.UpdateFile());
    }
    EXPECT_EQ(readAll(path), "[HotKey]\nKey0=1\nKey2=9\n\n[Other]\nx=1\n");
}

TEST(IniFileTest, AByteOrderMarkIsWrittenBackAndTheFileReadsTheSameAgain) {
    TempFolder folder;
    const auto path = folder.path() / "s.INI";
    // The second mark belongs to the first line, which is therefore no section header.
    std::ofstream(path, std::ios::binary) << "\xEF\xBB\xBF\xEF\xBB\xBF[HotKey]\r\nKey1=4\r\n";
    {
        IniFile ini(path.string());
        EXPECT_EQ(ini.ReadInteger("HotKey", "Key1", 1), 1);
        ini.WriteInteger("HotKey", "Key1", 2);
        ASSERT_TRUE(ini.UpdateFile());
    }
    EXPECT_EQ(readAll(path),
              "\xEF\xBB\xBF\xEF\xBB\xBF[HotKey]\r\nKey1=4\r\n[HotKey]\r\nKey1=2\r\n");
    EXPECT_EQ(IniFile(path.string()).ReadInteger("HotKey", "Key1", 1), 2);
}

// A file edited by hand, or written by the system's own INI functions, keeps its line ends
// on every platform.
TEST(IniFileTest, AFileKeepsItsLineEnds) {
    struct Case {
        const char* before;
        const char* after;
    };
    const Case cases[] = {
        {"[HotKey]\r\nKey0=1\r\n", "[HotKey]\r\nKey0=1\r\nKey1=2\r\n"},
        {"[HotKey]\nKey0=1\n", "[HotKey]\nKey0=1\nKey1=2\n"},
    };
    for (const Case& c : cases) {
        TempFolder folder;
        const auto path = folder.path() / "s.INI";
        std::ofstream(path, std::ios::binary) << c.before;
        {
            IniFile ini(path.string());
            ini.WriteInteger("HotKey", "Key1", 2);
            ASSERT_TRUE(ini.UpdateFile());
        }
        EXPECT_EQ(readAll(path), c.after);
    }
}

TEST(IniFileTest, AFileThatCannotBeWrittenIsReportedNotFatal) {
    TempFolder folder;
    // A plain file where the settings file's folder should be.
    const auto blocker = folder.path() / "sorvane";
    std::ofstream(blocker) << "mine";
    const auto path = blocker / "s.INI";
    IniFile ini(path.string());
    EXPECT_EQ(ini.ReadInteger("HotKey", "Key0", 1), 1);
    ini.WriteInteger("HotKey", "Key0", 2);
    const IniWriteResult written = ini.UpdateFile();
    EXPECT_FALSE(written);
    // The system's words, for the user; whatever they are, there are some.
    EXPECT_FALSE(written.reason.empty());
    EXPECT_NE(written.reason.back(), '.');
    EXPECT_EQ(readAll(blocker), "mine");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path()),
                            std::filesystem::directory_iterator()),
              1);

    // The change is kept for another try, which works once the way is clear.
    std::filesystem::remove(blocker);
    EXPECT_TRUE(ini.UpdateFile());
    EXPECT_EQ(IniFile(path.string()).ReadInteger("HotKey", "Key0", 1), 2);
}

// What the folder holds besides the settings file, name by name.
std::vector<std::string> namesIn(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

// In a folder that others may write to, another user can put anything at the names a save
// could use; none of it may be written through, replaced or left in the settings file's place.
TEST(IniFileTest, ASaveWritesThroughNothingPlantedBesideTheFile) {
    namespace fs = std::filesystem;
    struct Case {
        const char* name;
        bool link;  // a link to the victim's file, or a plain file of the other user's
    };
    const Case cases[] = {
#ifndef _WIN32
        {"a link at the old temporary name", true},
#endif
        {"a file at the old temporary name", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        const auto path = folder.path() / "sorvane.INI";
        const auto victim = folder.path() / "victim.txt";
        const auto planted = folder.path() / "sorvane.INI.new";
        std::ofstream(path, std::ios::binary) << "[HotKey]\nKey0=1\n";
        std::ofstream(victim, std::ios::binary) << "precious\n";
        if (c.link) {
            fs::create_symlink(victim, planted);
        } else {
            std::ofstream(planted, std::ios::binary) << "planted\n";
        }
        {
            IniFile ini(path.string());
            ini.WriteInteger("HotKey", "Key0", 4);
            ASSERT_TRUE(ini.UpdateFile());
        }
        EXPECT_EQ(readAll(victim), "precious\n");
        EXPECT_EQ(fs::is_symlink(planted), c.link);
        if (!c.link) {
            EXPECT_EQ(readAll(planted), "planted\n");
        }
        EXPECT_FALSE(fs::is_symlink(path));
        EXPECT_EQ(readAll(path), "[HotKey]\nKey0=4\n");
        EXPECT_EQ(namesIn(folder.path()),
                  (std::vector<std::string>{"sorvane.INI", "sorvane.INI.new", "victim.txt"}));
    }
}

TEST(IniFileTest, AReadOnlyFileIsNotRewritten) {
    namespace fs = std::filesystem;
    TempFolder folder;
    const auto path = folder.path() / "s.INI";
    std::ofstream(path, std::ios::binary) << "[HotKey]\nKey0=1\n";
    fs::permissions(path, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    IniFile ini(path.string());
    ini.WriteInteger("HotKey", "Key0", 2);
    const IniWriteResult written = ini.UpdateFile();
    EXPECT_FALSE(written);
    EXPECT_EQ(written.reason, "the file is read-only");
    EXPECT_EQ(readAll(path), "[HotKey]\nKey0=1\n");
    EXPECT_EQ(namesIn(folder.path()), std::vector<std::string>{"s.INI"});
    fs::permissions(path, fs::perms::owner_write, fs::perm_options::add);
}

// Something there that cannot be read holds what this code does not know: it is kept.
TEST(IniFileTest, WhatCannotBeReadIsNeverWrittenOver) {
    namespace fs = std::filesystem;
    struct Case {
        const char* name;
        void (*make)(const fs::path&);
        const char* reason;
    };
    const Case cases[] = {
        {"a folder", [](const fs::path& path) { fs::create_directories(path / "inside"); },
         "it is not a regular file"},
        {"a file larger than any settings file",
         [](const fs::path& path) {
             std::ofstream(path, std::ios::binary) << "[HotKey]\nKey0=5\n"
                                                   << std::string(std::size_t{1024} * 1024, ';');
         },
         "it is larger than a settings file can be"},
        {"UTF-16 that is cut in a character",
         [](const fs::path& path) {
             std::ofstream(path, std::ios::binary) << std::string("\xFF\xFE[\0H\0", 6) << "x";
         },
         "it is not valid UTF-16 text"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        const auto path = folder.path() / "s.INI";
        c.make(path);
        const auto size = fs::is_regular_file(path) ? fs::file_size(path) : 0;
        IniFile ini(path.string());
        EXPECT_EQ(ini.ReadFailure(), c.reason);
        EXPECT_EQ(ini.ReadInteger("HotKey", "Key0", 1), 1);
        ini.WriteInteger("HotKey", "Key0", 2);
        EXPECT_FALSE(ini.UpdateFile());
        EXPECT_EQ(fs::is_regular_file(path) ? fs::file_size(path) : 0, size);
        EXPECT_EQ(namesIn(folder.path()), std::vector<std::string>{"s.INI"});
    }
    EXPECT_EQ(IniFile("no-such-folder/s.INI").ReadFailure(), "") << "a missing file is no failure";
}

// A file that a Windows editor saved as "Unicode" reads as its text and stays UTF-16.
TEST(IniFileTest, AUtf16FileIsReadAndWrittenBackInUtf16) {
    const auto utf16 = [](const std::string& ascii, bool bigEndian) {
        std::string out = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
        for (const char c : ascii) {
            out += bigEndian ? std::string{'\0', c} : std::string{c, '\0'};
        }
        return out;
    };
    for (const bool bigEndian : {false, true}) {
        SCOPED_TRACE(bigEndian ? "big-endian" : "little-endian");
        TempFolder folder;
        const auto path = folder.path() / "s.INI";
        // An accented letter and one outside the basic plane survive the round trip.
        std::string before = utf16("; Ren\xE9\r\n[HotKey]\r\nKey0=4\r\n", bigEndian);
        before +=
            bigEndian ? std::string("\xD8\x3D\xDE\x00", 4) : std::string("\x3D\xD8\x00\xDE", 4);
        before += utf16("\r\n", bigEndian).substr(2);
        std::ofstream(path, std::ios::binary) << before;
        {
            IniFile ini(path.string());
            EXPECT_EQ(ini.ReadInteger("HotKey", "Key0", 1), 4);
            ini.WriteInteger("HotKey", "Key1", 7);
            ASSERT_TRUE(ini.UpdateFile());
        }
        EXPECT_EQ(readAll(path), before + utf16("Key1=7\r\n", bigEndian).substr(2));
        EXPECT_EQ(IniFile(path.string()).ReadInteger("HotKey", "Key1", 1), 7);
    }
}

#ifndef _WIN32
// A settings file kept as a link (to a dotfiles folder) stays a link; the file it points to
// takes the change and keeps its permission bits, whatever the umask.
TEST(IniFileTest, ASaveKeepsTheLinkAndTheModeOfTheFile) {
    namespace fs = std::filesystem;
    TempFolder folder;
    const auto dotfiles = folder.path() / "dotfiles";
    const auto config = folder.path() / "config";
    fs::create_directories(dotfiles);
    fs::create_directories(config);
    const auto target = dotfiles / "sorvane.INI";
    const auto path = config / "sorvane.INI";
    std::ofstream(target, std::ios::binary) << "[HotKey]\nKey0=1\n";
    fs::permissions(target, fs::perms::owner_read | fs::perms::owner_write);
    fs::create_symlink("../dotfiles/sorvane.INI", path);
    {
        IniFile ini(path.string());
        ini.WriteInteger("HotKey", "Key0", 6);
        ASSERT_TRUE(ini.UpdateFile());
    }
    EXPECT_TRUE(fs::is_symlink(path));
    EXPECT_EQ(fs::read_symlink(path), "../dotfiles/sorvane.INI");
    EXPECT_EQ(readAll(target), "[HotKey]\nKey0=6\n");
    EXPECT_EQ(fs::status(target).permissions(), fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(namesIn(dotfiles), std::vector<std::string>{"sorvane.INI"});
    EXPECT_EQ(namesIn(config), std::vector<std::string>{"sorvane.INI"});
}

// A FIFO at the settings path would hang a reader that opened it: it is never opened.
TEST(IniFileTest, AFifoIsNeitherOpenedNorReplaced) {
    TempFolder folder;
    const auto path = folder.path() / "s.INI";
    ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
    IniFile ini(path.string());
    EXPECT_EQ(ini.ReadFailure(), "it is not a regular file");
    ini.WriteInteger("HotKey", "Key0", 2);
    EXPECT_FALSE(ini.UpdateFile());
    EXPECT_TRUE(std::filesystem::is_fifo(path));
}
#endif

// Nothing is written unless asked: a file only read, or changed and dropped, stays as it was.
TEST(IniFileTest, OnlyUpdateFileWrites) {
    TempFolder folder;
    const auto path = folder.path() / "s.INI";
    {
        IniFile ini(path.string());
        ini.WriteInteger("HotKey", "Key0", 2);
        EXPECT_TRUE(IniFile(path.string()).UpdateFile()) << "nothing changed, nothing to do";
    }
    EXPECT_FALSE(std::filesystem::exists(path));
}

}  // namespace
}  // namespace sorvane::test
