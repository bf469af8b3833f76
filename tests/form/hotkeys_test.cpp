// SPDX-License-Identifier: MIT
// The three hotkeys: what start-up registers from the settings file, how a pick in a digit
// box keeps the digits apart, and what a press sends.
#include <chrono>

#include "form_fixture.h"
#include "hotkeys/hotkey_bindings.h"

namespace sorvane::test {
namespace {

// A file the program makes gets the system's own line ends.
#ifdef _WIN32
#define kNewFileLineEnd "\r\n"
#else
// A macro rather than a constant, so that the compiler can join it with the string literals around
// it in the expected files.
#define kNewFileLineEnd "\n"
#endif

class HotkeysTest : public FormTest {
protected:
    std::vector<int> boxes() {
        return {view.itemIndex(Control::KVMHotKeyBox), view.itemIndex(Control::PC1HotKeyBox),
                view.itemIndex(Control::PC2HotKeyBox)};
    }
    // The key each hotkey holds now; 0 where its registration failed.
    std::vector<unsigned> keys3() {
        return {hotkeys.keyOf(HOTKEY_KVM), hotkeys.keyOf(HOTKEY_AUDIO), hotkeys.keyOf(HOTKEY_ALL)};
    }
    void pick(Control box, int index) {
        view.pick(box, index);
        form().PC1HotKeyBoxChange(box);
    }
};

TEST_F(HotkeysTest, StartUpRegistersWhatTheSettingsFileHolds) {
    struct Case {
        const char* name;
        const char* file;  // null: no file
        std::vector<unsigned> keys;
        std::vector<int> boxes;
    };
    // The key is the value plus 0x30: 1 gives 0x31, 17 gives 0x41 and -1 gives 0x2F. A box can
    // show only 0 to 9, so other values leave it at -1 while the key may still be registered. With
    // Key1=1 alone, Key0 reads as 1 and takes 0x31 first, so the second hotkey gets nothing though
    // its box shows 1.
    const Case cases[] = {
        {"no file: each its own digit, Ctrl+Alt+1, 2 and 3",
         nullptr,
         {0x31, 0x32, 0x33},
         {1, 2, 3}},
        {"a missing key reads as its own digit, a present one unchanged",
         "[HotKey]\nKey1=1\n",
         {0x31, 0, 0x33},
         {1, 1, 3}},
        {"1 2 3", "[HotKey]\nKey0=1\nKey1=2\nKey2=3\n", {0x31, 0x32, 0x33}, {1, 2, 3}},
        {"CRLF, blanks, other case, other sections",
         "[Other]\r\nKey0=7\r\n[hotkey]\r\n key0 = 4 \r\nKEY1=5\r\nKey2=6\r\n",
         {0x34, 0x35, 0x36},
         {4, 5, 6}},
        {"17 is Ctrl+Alt+A with no selection",
         "[HotKey]\nKey0=17\nKey1=2\nKey2=3\n",
         {0x41, 0x32, 0x33},
         {-1, 2, 3}},
        {"garbage and empty values read as the key's own digit",
         "[HotKey]\nKey0=abc\nKey1=\nKey2=2x\n",
         {0x31, 0x32, 0x33},
         {1, 2, 3}},
        {"negative values",
         "[HotKey]\nKey0=-1\nKey1=-2\nKey2=-999999\n",
         {0x2F, 0x2E, 0},
         {-1, -1, -1}},
        {"a value too large for any key",
         "[HotKey]\nKey0=2147483647\nKey1=2\nKey2=3\n",
         {0, 0x32, 0x33},
         {-1, 2, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(settingsPath);
        if (c.file != nullptr) {
            writeSettings(c.file);
        }
        // Frees the keys of the case before, which would otherwise still be held and make this
        // case's registrations fail.
        hotkeys.registered.clear();
        form().LoadAndRegisterHotkeys();
        EXPECT_EQ(keys3(), c.keys);
        EXPECT_EQ(boxes(), c.boxes);
    }
    // The ids and their order.
    EXPECT_EQ(hotkeys.calls.front(), "register 4097 3 49");
}

// The box that already showed the picked digit gets the old digit of the box that was changed.
// With 1, 2, 3 and a pick of 2 in the first box, the second takes 1, and the result is 2, 1, 3.
TEST_F(HotkeysTest, PickingADigitSwapsItWithTheBoxThatShowedIt) {
    struct Case {
        const char* name;
        const char* file;
        Control box;
        int digit;
        std::vector<int> boxes;
        std::vector<unsigned> keys;
        const char* stored;
    };
    const char* k123 = "[HotKey]\nKey0=1\nKey1=2\nKey2=3\n";
    // A pick stores and registers what all three boxes show, not just the changed one. So a Key0
    // of 17, which no box can show, becomes -1 in the file, and its key goes from 0x41 to 0x2F. A
    // pick in a hidden box changes no digit but still runs the whole round.
    const Case cases[] = {
        {"KVM takes 2 from Audio",
         k123,
         Control::KVMHotKeyBox,
         2,
         {2, 1, 3},
         {0x32, 0x31, 0x33},
         "[HotKey]\nKey0=2\nKey1=1\nKey2=3\n"},
        {"Audio takes 3 from All",
         k123,
         Control::PC1HotKeyBox,
         3,
         {1, 3, 2},
         {0x31, 0x33, 0x32},
         "[HotKey]\nKey0=1\nKey1=3\nKey2=2\n"},
        {"All takes 1 from KVM",
         k123,
         Control::PC2HotKeyBox,
         1,
         {3, 2, 1},
         {0x33, 0x32, 0x31},
         "[HotKey]\nKey0=3\nKey1=2\nKey2=1\n"},
        {"no file: 2 in KVM swaps with Audio's own 2",
         nullptr,
         Control::KVMHotKeyBox,
         2,
         {2, 1, 3},
         {0x32, 0x31, 0x33},
         "[HotKey]" kNewFileLineEnd "Key0=2" kNewFileLineEnd "Key1=1" kNewFileLineEnd
         "Key2=3" kNewFileLineEnd},
        {"no file: 1 in All swaps with KVM's own 1",
         nullptr,
         Control::PC2HotKeyBox,
         1,
         {3, 2, 1},
         {0x33, 0x32, 0x31},
         "[HotKey]" kNewFileLineEnd "Key0=3" kNewFileLineEnd "Key1=2" kNewFileLineEnd
         "Key2=1" kNewFileLineEnd},
        {"a box without selection is stored as -1",
         "[HotKey]\nKey0=17\nKey1=2\nKey2=3\n",
         Control::PC1HotKeyBox,
         5,
         {-1, 5, 3},
         {0x2F, 0x35, 0x33},
         "[HotKey]\nKey0=-1\nKey1=5\nKey2=3\n"},
        {"the hidden boxes swap nothing",
         k123,
         Control::PC3HotKeyBox,
         2,
         {1, 2, 3},
         {0x31, 0x32, 0x33},
         "[HotKey]\nKey0=1\nKey1=2\nKey2=3\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(settingsPath);
        if (c.file != nullptr) {
            writeSettings(c.file);
        }
        hotkeys.registered.clear();
        form().LoadAndRegisterHotkeys();
        // Drops the calls made while loading, so that the six counted below are those of the pick.
        hotkeys.calls.clear();
        pick(c.box, c.digit);
        EXPECT_EQ(boxes(), c.boxes);
        EXPECT_EQ(keys3(), c.keys);
        EXPECT_EQ(readSettings(), c.stored);
        // All three are let go before any is taken again.
        ASSERT_EQ(hotkeys.calls.size(), 6u);
        // Letting go first is what makes a swap possible: if the first hotkey asked for 2 while
        // the second still held it, the registration would fail.
        EXPECT_EQ(hotkeys.calls[0], "unregister 4097");
        EXPECT_EQ(hotkeys.calls[2], "unregister 4099");
        EXPECT_EQ(hotkeys.calls[3].rfind("register 4097", 0), 0u);
    }
}

TEST_F(HotkeysTest, AChangeKeepsTheRestOfTheFile) {
    // A comment, a blank line, a second section and CRLF ends, all of which must come through. The
    // pick of 2 swaps, so two of the values change.
    writeSettings("; mine\r\n[HotKey]\r\nKey0=1\r\nKey1=2\r\nKey2=3\r\n\r\n[Other]\r\nx=y\r\n");
    form().LoadAndRegisterHotkeys();
    pick(Control::KVMHotKeyBox, 2);
    EXPECT_EQ(readSettings(),
              "; mine\r\n[HotKey]\r\nKey0=2\r\nKey1=1\r\nKey2=3\r\n\r\n[Other]\r\nx=y\r\n");
}

TEST_F(HotkeysTest, AnUnwritableFileLosesTheChangeButTheHotkeysStillChange) {
    namespace fs = std::filesystem;
    // A read-only file is the user's "leave it alone", which holds for root too.
    const std::string before = "[HotKey]\nKey0=1\n";
    writeSettings(before);
    fs::permissions(settingsPath, fs::perms::owner_read | fs::perms::group_read);
    form().LoadAndRegisterHotkeys();
    pick(Control::KVMHotKeyBox, 4);
    EXPECT_EQ(readSettings(), before);
    EXPECT_EQ(keys3(), (std::vector<unsigned>{0x34, 0x32, 0x33}));
    // The user hears of it, with the file and the reason.
    ASSERT_EQ(notices.notices.size(), 1U);
    EXPECT_EQ(notices.notices[0], "Sorvane cannot save its settings to " + settingsPath +
                                      ": the file is read-only. The hotkeys picked work until "
                                      "Sorvane ends.");

    // Once: the next pick fails the same way and says nothing more.
    pick(Control::PC1HotKeyBox, 5);
    EXPECT_EQ(notices.notices.size(), 1U);

    // A write that works ends the failure; a later one that fails again is told again.
    fs::permissions(settingsPath, fs::perms::owner_write, fs::perm_options::add);
    pick(Control::PC2HotKeyBox, 6);
    EXPECT_EQ(readSettings(), "[HotKey]\nKey0=4\nKey1=5\nKey2=6\n");
    EXPECT_EQ(notices.notices.size(), 1U);
    fs::permissions(settingsPath, fs::perms::owner_write, fs::perm_options::remove);
    pick(Control::KVMHotKeyBox, 7);
    ASSERT_EQ(notices.notices.size(), 2U);
    EXPECT_EQ(notices.notices[1].rfind("Sorvane cannot save its settings to ", 0), 0U)
        << notices.notices[1];
    fs::permissions(settingsPath, fs::perms::owner_write, fs::perm_options::add);
}

// Something at the settings path that cannot be read is kept as it is: the defaults hold for
// this run, nothing is written over it, and the user is told once.
TEST_F(HotkeysTest, ASettingsFileThatCannotBeReadIsLeftAsItIs) {
    // A folder in the file's place cannot be read as a file, by root either.
    std::filesystem::create_directories(settingsPath);
    form().LoadAndRegisterHotkeys();
    EXPECT_EQ(keys3(), (std::vector<unsigned>{0x31, 0x32, 0x33}));
    ASSERT_EQ(notices.notices.size(), 1U);
    EXPECT_EQ(notices.notices[0], "Sorvane cannot read its settings file " + settingsPath +
                                      ": it is not a regular file. It uses Ctrl+Alt+1, 2 and 3 "
                                      "and leaves the file as it is.");
    pick(Control::KVMHotKeyBox, 4);
    pick(Control::PC1HotKeyBox, 5);
    EXPECT_EQ(keys3(), (std::vector<unsigned>{0x34, 0x35, 0x33}));
    EXPECT_TRUE(std::filesystem::is_directory(settingsPath));
    EXPECT_TRUE(std::filesystem::is_empty(settingsPath));
    EXPECT_EQ(notices.notices.size(), 1U) << notices.notices.back();
}

TEST_F(HotkeysTest, TheTrayTellsWhichHotkeysWorkAndATakenOneIsReportedOnce) {
    // Two different failures at once: the third hotkey has the same digit as the first, and the
    // second one's keys are held by another program.
    writeSettings("[HotKey]\nKey0=1\nKey1=2\nKey2=1\n");
    hotkeys.takenElsewhere.insert({kModControl | kModAlt, '2'});
    form().LoadAndRegisterHotkeys();
    EXPECT_EQ(
        view.trayToolTip,
        "Sorvane: no switch found\n"
        "Ctrl+Alt+1: KVM switch\n"
        "Ctrl+Alt+2: audio switch (not working: keys taken; another program holds these keys)\n"
        "Ctrl+Alt+1: all switch (not working: same keys as KVM switch)");
    // Only the keys held elsewhere get a notice. The clash between two of Sorvane's own hotkeys is
    // told in the tooltip alone.
    ASSERT_EQ(notices.notices.size(), 1U);
    EXPECT_NE(notices.notices[0].find("Ctrl+Alt+2 (audio switch)"), std::string::npos)
        << notices.notices[0];
    // The system's reason follows the advice.
    EXPECT_NE(notices.notices[0].find("(tray menu, Setting). The system says: another program "
                                      "holds these keys."),
              std::string::npos)
        << notices.notices[0];

    // Registering again (any pick does) does not repeat the notice for the same keys.
    pick(Control::PC2HotKeyBox, 3);
    // The pick registered all three again and the second failed as before, but its keys have been
    // reported already.
    EXPECT_EQ(notices.notices.size(), 1U);
    EXPECT_EQ(
        view.trayToolTip,
        "Sorvane: no switch found\n"
        "Ctrl+Alt+1: KVM switch\n"
        "Ctrl+Alt+2: audio switch (not working: keys taken; another program holds these keys)\n"
        "Ctrl+Alt+3: all switch");

    // Another taken combination is reported in its turn; a free digit works again.
    hotkeys.takenElsewhere.insert({kModControl | kModAlt, '5'});
    // No box shows 5, so nothing is swapped, and the first hotkey moves to keys that are taken.
    pick(Control::KVMHotKeyBox, 5);
    ASSERT_EQ(notices.notices.size(), 2U);
    EXPECT_NE(notices.notices[1].find("Ctrl+Alt+5 (KVM switch)"), std::string::npos);
    pick(Control::PC1HotKeyBox, 4);
    EXPECT_EQ(view.trayToolTip,
              "Sorvane: no switch found\n"
              "Ctrl+Alt+5: KVM switch (not working: keys taken; another program holds these keys)\n"
              "Ctrl+Alt+4: audio switch\n"
              "Ctrl+Alt+3: all switch");
}

// On a Nordic layout AltGr (Ctrl+Alt) with 2 types @: the hotkey would take it from every
// program. It still works, and the user is told where they look, once per key and character;
// a change of layout is looked at again.
TEST_F(HotkeysTest, AHotkeyThatAlsoTypesACharacterIsPointedOut) {
    writeSettings("[HotKey]\nKey0=1\nKey1=2\nKey2=3\n");
    // The fake's answer to which text a key with these modifiers types. Keys without an entry type
    // nothing.
    hotkeys.typedWith[{kModControl | kModAlt, '2'}] = "@";
    form().LoadAndRegisterHotkeys();
    // Unlike a combination held by another program, this one is registered; the tooltip and the
    // notice only warn.
    EXPECT_EQ(hotkeys.keyOf(HOTKEY_AUDIO), static_cast<unsigned>('2'));
    EXPECT_EQ(view.trayToolTip,
              "Sorvane: no switch found\n"
              "Ctrl+Alt+1: KVM switch\n"
              "Ctrl+Alt+2: audio switch (also types @)\n"
              "Ctrl+Alt+3: all switch");
    ASSERT_EQ(notices.notices.size(), 1U);
    EXPECT_EQ(notices.notices[0],
              "Sorvane: Ctrl+Alt+2 also types @ on this keyboard: pick another digit (tray "
              "menu, Setting).");
    pick(Control::PC1HotKeyBox, 2);  // registered again: no second balloon
    EXPECT_EQ(notices.notices.size(), 1U);

    // A French layout: 2 types nothing with AltGr, 3 types #.
    hotkeys.typedWith = {{{kModControl | kModAlt, '3'}, "#"}};
    form().KeyboardLayoutChanged();
    EXPECT_EQ(view.trayToolTip,
              "Sorvane: no switch found\n"
              "Ctrl+Alt+1: KVM switch\n"
              "Ctrl+Alt+2: audio switch\n"
              "Ctrl+Alt+3: all switch (also types #)");
    // One more for the new key and character. The digits themselves have not changed, so it is the
    // look at the new layout that brings it.
    ASSERT_EQ(notices.notices.size(), 2U);
    EXPECT_NE(notices.notices[1].find("Ctrl+Alt+3 also types #"), std::string::npos);
}

TEST_F(HotkeysTest, APressReleasesItsKeysWaitsThenSends) {
    struct Case {
        int id;
        std::uint8_t target;
        std::vector<unsigned> released;
    };
    const Case cases[] = {
        {HOTKEY_KVM, 0x02, {0x31, 0x11, 0x12}},
        {HOTKEY_AUDIO, 0x01, {0x32, 0x11, 0x12}},
        {HOTKEY_ALL, 0x04, {0x2F, 0x11, 0x12}},  // its box has no selection
        {12345, 0x00, {0x11, 0x12}},
    };
    writeSettings("[HotKey]\nKey0=1\nKey1=2\nKey2=42\n");
    connect();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        keys.releases.clear();
        hid.writes.clear();
        sleeper.clear();
        // The wait comes after the releases and before the report.
        std::size_t releasesBeforeWait = 0;
        std::size_t writesBeforeWait = 1;
        sleeper.onSleep = [&](std::chrono::milliseconds) {
            releasesBeforeWait = keys.releases.size();
            writesBeforeWait = hid.writes.size();
        };
        form().WMHotKey(c.id);
        EXPECT_EQ(sleeper.sleeps(), std::vector{std::chrono::milliseconds(500)});
        EXPECT_EQ(releasesBeforeWait, 1u);
        EXPECT_EQ(writesBeforeWait, 0u);
        // All at once, so that the releases are waited for once.
        EXPECT_EQ(keys.releases, std::vector<std::vector<unsigned>>{c.released});
        EXPECT_EQ(hid.writes, std::vector<Bytes>{Bytes({0x03, 0x5c, c.target, 0x00, 0x00})});
    }
}

TEST_F(HotkeysTest, APressWithNoSwitchOnlyLogs) {
    // There is no settings file, so the first hotkey has its own digit 1, the 0x31 released below.
    form().FormCreate();
    view.log.clear();
    form().WMHotKey(HOTKEY_KVM);
    EXPECT_EQ(keys.releases, (std::vector<std::vector<unsigned>>{{0x31, 0x11, 0x12}}));
    // The press goes through its releases and its log entry as if a switch were there; only the
    // write is left out.
    EXPECT_TRUE(hid.writes.empty());
    EXPECT_EQ(view.log, std::vector<std::string>{"\twrite :\t 0x03 0x5c 0x02 0x00 0x00 "});
}

}  // namespace
}  // namespace sorvane::test
