// SPDX-License-Identifier: MIT
// Sorvane under Wine, as other programs and the user meet it.
#include <gtest/gtest.h>

#include <aclapi.h>

#include <cwchar>
#include <string>
#include <vector>

#include "sorvane_process.h"

namespace sorvane::test {
namespace {

constexpr UINT kTrayCallback = WM_APP + 1;
constexpr WPARAM kExitCommand = 201;
constexpr int kKvmBoxId = 106;
constexpr int kHidStartId = 117;
constexpr UINT kCtrlAlt = MOD_CONTROL | MOD_ALT;

// A window of this test's own to hold hotkeys with, as another program would.
class OtherProgramWindow {
public:
    OtherProgramWindow(const wchar_t* windowClass = L"SorvaneTestOther",
                       const wchar_t* title = L"other") {
        WNDCLASSW wc{};
        wc.lpfnWndProc = DefWindowProcW;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.lpszClassName = windowClass;
        RegisterClassW(&wc);
        window = CreateWindowW(windowClass, title, WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, nullptr,
                               nullptr, GetModuleHandleW(nullptr), nullptr);
    }
    ~OtherProgramWindow() {
        for (int id = 1; id <= 10; ++id) {
            UnregisterHotKey(window, id);
        }
        DestroyWindow(window);
    }
    // Whether Ctrl+Alt+digit can be had now (and lets it go again).
    bool canTake(char digit) {
        if (!RegisterHotKey(window, 10, kCtrlAlt, static_cast<UINT>(digit))) {
            return false;
        }
        UnregisterHotKey(window, 10);
        return true;
    }
    HWND window;
};

void chooseExitFromTheTrayMenu(SorvaneProcess& sorvane) {
    // The shell asks for the icon's context menu; "Exit" is its last item.
    PostMessageW(sorvane.mainWindow(), kTrayCallback, MAKEWPARAM(200, 200),
                 MAKELPARAM(WM_CONTEXTMENU, 1));
    HWND menu = nullptr;
    for (int i = 0; i < 300 && !menu; ++i) {
        menu = FindWindowW(L"#32768", nullptr);
        if (menu && !IsWindowVisible(menu)) {
            menu = nullptr;
        }
        pumpFor(10);
    }
    ASSERT_NE(menu, nullptr) << "the tray menu did not open";
    PostMessageW(menu, WM_KEYDOWN, VK_UP, 0);
    PostMessageW(menu, WM_KEYDOWN, VK_RETURN, 0);
}

TEST(Program, TwoCopiesStartedTogetherLeaveOneAndExitEndsItWithZeroFreeingItsHotkeys) {
    SorvaneProcess first;
    SorvaneProcess second;
    first.start();
    second.start();
    const HANDLE both[] = {first.process(), second.process()};
    const DWORD ended = WaitForMultipleObjects(2, both, FALSE, 15000);
    ASSERT_TRUE(ended == WAIT_OBJECT_0 || ended == WAIT_OBJECT_0 + 1) << "neither gave way";
    SorvaneProcess& gaveWay = ended == WAIT_OBJECT_0 ? first : second;
    SorvaneProcess& runs = ended == WAIT_OBJECT_0 ? second : first;
    EXPECT_EQ(gaveWay.waitForExit(), 0);
    ASSERT_TRUE(runs.waitUntilReady());
    EXPECT_TRUE(runs.running());

    // A later start shows the running copy's window (a new tray icon may be hidden in the
    // overflow, so the user starts it again) and gives way. The copy that gave way above may
    // have shown it already, if it found the running copy's window: hide it first.
    ShowWindow(runs.mainWindow(), SW_HIDE);
    for (int i = 0; i < 300 && IsWindowVisible(runs.mainWindow()); ++i) {
        pumpFor(10);
    }
    ASSERT_FALSE(IsWindowVisible(runs.mainWindow()));
    SorvaneProcess later;
    later.start();
    EXPECT_EQ(later.waitForExit(), 0);
    for (int i = 0; i < 300 && !IsWindowVisible(runs.mainWindow()); ++i) {
        pumpFor(10);
    }
    EXPECT_TRUE(IsWindowVisible(runs.mainWindow())) << "a second start showed the window";

    OtherProgramWindow other;
    // A first start, with no settings file: each hotkey has its own digit.
    for (const char digit : {'1', '2', '3'}) {
        EXPECT_FALSE(other.canTake(digit)) << "Ctrl+Alt+" << digit << " is Sorvane's while it runs";
    }
    chooseExitFromTheTrayMenu(runs);
    EXPECT_EQ(runs.waitForExit(), 0);
    EXPECT_EQ(waitForQuestion(300), nullptr) << "Exit asks nothing";
    EXPECT_TRUE(other.canTake('1'));
}

TEST(Program, AProgramRunningUnderTheTitleIsBroughtForwardAndTheNewCopyGivesWay) {
    // Another program: an application window "TApplication" / "Sorvane" and the title's
    // mutex, but not the process guard.
    OtherProgramWindow running(L"TApplication", L"Sorvane");
    HANDLE titleGuard = CreateMutexA(nullptr, FALSE, "Sorvane");
    ShowWindow(running.window, SW_SHOWMINNOACTIVE);
    ASSERT_TRUE(IsIconic(running.window));

    SorvaneProcess sorvane;
    sorvane.start();
    EXPECT_EQ(sorvane.waitForExit(), 0);
    pumpFor(200);
    EXPECT_FALSE(IsIconic(running.window)) << "the running program's window was restored";
    CloseHandle(titleGuard);
}

TEST(Program, AHotkeyTakenByAnotherProgramIsSkippedAndTheOthersAreRegistered) {
    OtherProgramWindow other;
    ASSERT_TRUE(RegisterHotKey(other.window, 1, kCtrlAlt, '2'));
    SorvaneProcess sorvane("[HotKey]\r\nKey0=1\r\nKey1=2\r\nKey2=3\r\n");
    sorvane.start();
    ASSERT_TRUE(sorvane.waitUntilReady());
    EXPECT_FALSE(other.canTake('1'));
    EXPECT_FALSE(other.canTake('3'));
    EXPECT_EQ(SendMessageW(sorvane.control(kKvmBoxId), CB_GETCURSEL, 0, 0), 1)
        << "the settings beside the program were read";

    PostMessageW(sorvane.applicationWindow(), WM_CLOSE, 0, 0);
    HWND box = waitForQuestion();
    ASSERT_NE(box, nullptr);
    answerQuestion(box, IDYES);
    EXPECT_EQ(sorvane.waitForExit(), 0);
    EXPECT_TRUE(other.canTake('1'));
    EXPECT_TRUE(other.canTake('3'));
}

TEST(Program, ATypedHotkeyIsReleasedAndSwitches) {
    SorvaneProcess sorvane;  // no settings: Ctrl+Alt+1 is the KVM hotkey
    sorvane.start();
    ASSERT_TRUE(sorvane.waitUntilReady());
    // Stop the search so that its next scan does not clear the log under the test.
    SendMessageW(sorvane.control(kHidStartId), BM_CLICK, 0, 0);

    keybd_event(VK_CONTROL, 0, 0, 0);
    keybd_event(VK_MENU, 0, 0, 0);
    keybd_event('1', 0, 0, 0);
    const bool switched = sorvane.waitForLog(L"\twrite :\t 0x03 0x5c 0x02 0x00 0x00 ", 5000);
    const bool anyDown = (GetAsyncKeyState(VK_CONTROL) & 0x8000) ||
                         (GetAsyncKeyState(VK_MENU) & 0x8000) || (GetAsyncKeyState('1') & 0x8000);
    for (BYTE key : {BYTE{'1'}, BYTE{VK_MENU}, BYTE{VK_CONTROL}}) {
        keybd_event(key, 0, KEYEVENTF_KEYUP, 0);
    }
    EXPECT_TRUE(switched) << "log: " << std::string(sorvane.log().begin(), sorvane.log().end());
    EXPECT_FALSE(anyDown) << "Sorvane released the hotkey's keys";
    chooseExitFromTheTrayMenu(sorvane);
    EXPECT_EQ(sorvane.waitForExit(), 0);
}

TEST(Program, ACloseToTheMainWindowIsAskedAboutAndNeverEndsTheProgram) {
    SorvaneProcess sorvane;
    sorvane.start();
    ASSERT_TRUE(sorvane.waitUntilReady());
    for (const int answer : {IDNO, IDYES}) {
        PostMessageW(sorvane.mainWindow(), WM_CLOSE, 0, 0);
        HWND box = waitForQuestion();
        ASSERT_NE(box, nullptr);
        EXPECT_NE(questionText(box).find(L"Really Close??"), std::wstring::npos);
        answerQuestion(box, answer);
        pumpFor(300);
        EXPECT_TRUE(sorvane.running()) << (answer == IDYES ? "Yes" : "No");
        EXPECT_NE(sorvane.mainWindow(), nullptr);
    }
    chooseExitFromTheTrayMenu(sorvane);
    EXPECT_EQ(sorvane.waitForExit(), 0);
}

TEST(Program, ACloseToTheApplicationWindowEndsTheProgramOnlyAfterYes) {
    SorvaneProcess sorvane;
    sorvane.start();
    ASSERT_TRUE(sorvane.waitUntilReady());
    PostMessageW(sorvane.applicationWindow(), WM_CLOSE, 0, 0);
    HWND box = waitForQuestion();
    ASSERT_NE(box, nullptr);
    answerQuestion(box, IDNO);
    pumpFor(300);
    EXPECT_TRUE(sorvane.running());

    PostMessageW(sorvane.applicationWindow(), WM_DESTROY, 0, 0);
    box = waitForQuestion();
    ASSERT_NE(box, nullptr);
    answerQuestion(box, IDYES);
    EXPECT_EQ(sorvane.waitForExit(), 0);
}

TEST(Program, TheSessionsEndEndsTheProgramWithoutAQuestion) {
    SorvaneProcess sorvane;
    sorvane.start();
    ASSERT_TRUE(sorvane.waitUntilReady());
    EXPECT_EQ(SendMessageW(sorvane.mainWindow(), WM_QUERYENDSESSION, 0, 0), TRUE);
    SendMessageW(sorvane.mainWindow(), WM_ENDSESSION, TRUE, 0);
    EXPECT_EQ(sorvane.waitForExit(), 0);
    EXPECT_EQ(waitForQuestion(300), nullptr);
}

TEST(Program, TheUsersDigitIsStoredBesideTheProgram) {
    SorvaneProcess sorvane;
    sorvane.start();
    ASSERT_TRUE(sorvane.waitUntilReady());
    HWND box = sorvane.control(kKvmBoxId);
    // The user steps to 7 and moves on: the box tells the window, as it would.
    SendMessageW(box, CB_SETCURSEL, 7, 0);
    for (const int notification : {CBN_SELCHANGE, CBN_KILLFOCUS}) {
        SendMessageW(sorvane.mainWindow(), WM_COMMAND, MAKEWPARAM(kKvmBoxId, notification),
                     reinterpret_cast<LPARAM>(box));
    }
    EXPECT_EQ(GetPrivateProfileIntA("HotKey", "Key0", -99, sorvane.iniPath().c_str()), 7);
    EXPECT_EQ(GetPrivateProfileIntA("HotKey", "Key1", -99, sorvane.iniPath().c_str()), 2);
    EXPECT_EQ(GetPrivateProfileIntA("HotKey", "Key2", -99, sorvane.iniPath().c_str()), 3);
    OtherProgramWindow other;
    EXPECT_FALSE(other.canTake('7'));
    chooseExitFromTheTrayMenu(sorvane);
    EXPECT_EQ(sorvane.waitForExit(), 0);
}

TEST(Program, TheSearchListsWinesOwnHidDevicesAndEndsWithNoMoreUsb) {
    SorvaneProcess sorvane;
    sorvane.start();
    ASSERT_TRUE(sorvane.waitUntilReady());
    ASSERT_TRUE(sorvane.waitForLog(L"NO MORE USB", 8000))
        << std::string(sorvane.log().begin(), sorvane.log().end());
    const std::wstring log = sorvane.log();
    EXPECT_NE(log.find(L"Find USB..."), std::wstring::npos);
    EXPECT_NE(log.find(L"FIND USB:"), std::wstring::npos);
    EXPECT_NE(log.find(L"hid#vid_845e"), std::wstring::npos);
    chooseExitFromTheTrayMenu(sorvane);
    EXPECT_EQ(sorvane.waitForExit(), 0);
}

// As a script or a desktop shortcut runs it: the text arrives on the handles the caller gave,
// the exit code says what happened, and a copy running in the tray is left alone.
TEST(Program, ACommandLineAnswersOnTheCallersHandlesBesideARunningCopy) {
    SorvaneProcess sorvane;
    sorvane.start();
    ASSERT_TRUE(sorvane.waitUntilReady());

    struct Case {
        const wchar_t* arguments;
        long exitCode;
        const char* outHas;  // empty: nothing on standard output
        const char* errHas;  // empty: nothing on standard error
    };
    const Case cases[] = {
        {L"--version", 0, "sorvane ", ""},
        {L"--help", 0, "Usage: sorvane", ""},
        {L"switch sideways", 2, "", "Usage: sorvane"},
        {L"switch kvm --now", 1, "", "sorvane: the switch is not plugged in (or not powered).\n"},
        {L"status", 1, "Switch: not found", ""},
        // Beside a running copy: it shows that copy's window (checked below) and ends.
        {L"--settings", 0, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.arguments, c.arguments + wcslen(c.arguments)));
        const CommandOutput result = runProgram(c.arguments);
        EXPECT_EQ(result.exitCode, c.exitCode);
        const auto check = [](const std::string& text, const std::string& part) {
            if (part.empty()) {
                EXPECT_EQ(text, "");
            } else {
                EXPECT_NE(text.find(part), std::string::npos) << text;
            }
        };
        check(result.out, c.outHas);
        check(result.err, c.errHas);
    }

    EXPECT_TRUE(sorvane.running());
    for (int i = 0; i < 300 && !IsWindowVisible(sorvane.mainWindow()); ++i) {
        pumpFor(10);
    }
    EXPECT_TRUE(IsWindowVisible(sorvane.mainWindow())) << "--settings showed the window";
    chooseExitFromTheTrayMenu(sorvane);
    EXPECT_EQ(sorvane.waitForExit(), 0);
}

// Gives Everyone the right to add files to `folder`, as a shared portable folder does.
void letEveryoneWrite(const std::wstring& folder) {
    BYTE sid[SECURITY_MAX_SID_SIZE];
    DWORD size = sizeof sid;
    ASSERT_TRUE(CreateWellKnownSid(WinWorldSid, nullptr, sid, &size));
    PACL old = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    ASSERT_EQ(GetNamedSecurityInfoW(folder.c_str(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION,
                                    nullptr, nullptr, &old, nullptr, &descriptor),
              ERROR_SUCCESS);
    EXPLICIT_ACCESSW access{};
    access.grfAccessPermissions = FILE_GENERIC_WRITE | FILE_ADD_FILE | FILE_DELETE_CHILD;
    access.grfAccessMode = GRANT_ACCESS;
    access.Trustee.TrusteeForm = TRUSTEE_IS_SID;
    access.Trustee.ptstrName = reinterpret_cast<LPWSTR>(sid);
    PACL changed = nullptr;
    ASSERT_EQ(SetEntriesInAclW(1, &access, old, &changed), ERROR_SUCCESS);
    std::wstring name = folder;
    ASSERT_EQ(SetNamedSecurityInfoW(name.data(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr,
                                    nullptr, changed, nullptr),
              ERROR_SUCCESS);
    LocalFree(changed);
    LocalFree(descriptor);
}

// `status` names the hooks of the copy's settings file and whether they will run: not once
// the folder lets Everyone write, as in a shared portable folder.
TEST(Program, StatusTellsWhetherTheHooksWillRun) {
    SorvaneProcess copy("[HotKey]\r\nKey0=1\r\n[Hooks]\r\nOnSwitch=echo switched\r\n");
    CommandOutput result = runProgram(L"status", 10000, copy.exe());
    EXPECT_NE(result.out.find("Hooks:\n  OnSwitch: echo switched (will run)\n  OnLine: not set\n"),
              std::string::npos)
        << result.out;
    letEveryoneWrite(copy.folder());
    result = runProgram(L"status", 10000, copy.exe());
    EXPECT_NE(result.out.find("  OnSwitch: echo switched (will not run: its folder "),
              std::string::npos)
        << result.out;
}

// Task Manager and the list of programs started at log-in show the file's description.
TEST(Program, TheFileDescriptionIsTheProgramsName) {
    const std::wstring exe = programPath();
    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeW(exe.c_str(), &ignored);
    ASSERT_GT(size, 0u);
    std::vector<char> info(size);
    ASSERT_TRUE(GetFileVersionInfoW(exe.c_str(), 0, size, info.data()));
    wchar_t* description = nullptr;
    UINT length = 0;
    ASSERT_TRUE(VerQueryValueW(info.data(), L"\\StringFileInfo\\040904B0\\FileDescription",
                               reinterpret_cast<void**>(&description), &length));
    EXPECT_EQ(std::wstring(description), L"Sorvane");
}

}  // namespace
}  // namespace sorvane::test
