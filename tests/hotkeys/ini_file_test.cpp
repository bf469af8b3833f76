// SPDX-License-Identifier: MIT
// The settings file's own code: reading what people and other programs write, and writing
// it back whole.
#include <fstream>
#include <sstream>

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

TEST(IniFileTest, AFileThatCannotBeReadOrWrittenIsReportedNotFatal) {
    TempFolder folder;
    const auto path = folder.path() / "s.INI";
    std::filesystem::create_directories(path);  // a folder in the file's place
    IniFile ini(path.string());
    EXPECT_EQ(ini.ReadInteger("HotKey", "Key0", 1), 1);
    ini.WriteInteger("HotKey", "Key0", 2);
    const IniWriteResult written = ini.UpdateFile();
    EXPECT_FALSE(written);
    // The system's words, for the user; whatever they are, there are some.
    EXPECT_FALSE(written.reason.empty());
    EXPECT_NE(written.reason.back(), '.');
    EXPECT_TRUE(std::filesystem::is_directory(path));
    EXPECT_FALSE(std::filesystem::exists(path.string() + ".new"));

    // The change is kept for another try, which works once the way is clear.
    std::filesystem::remove(path);
    EXPECT_TRUE(ini.UpdateFile());
    EXPECT_EQ(IniFile(path.string()).ReadInteger("HotKey", "Key0", 1), 2);
}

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
