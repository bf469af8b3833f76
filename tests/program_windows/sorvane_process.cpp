// SPDX-License-Identifier: MIT
#include "sorvane_process.h"

#include <cstdio>
#include <stdexcept>
#include <thread>

#include "tests/support/win32_message_pump.h"

namespace sorvane::test {

namespace {

// Starts copies of the program under test and watches them from outside through process handles,
// pipes and window messages. runProgram does a whole command-line run in one call: it starts the
// process, drains both outputs on threads, waits, then collects code and text. SorvaneProcess
// keeps a copy in its own folder: the constructor prepares files, start() fills process_, and the
// window lookups match on its process id. The waiting calls poll and pump messages between polls.
constexpr int kGroupBoxId = 115;

// Each byte becomes one wide character. The cast through unsigned char stops sign extension: byte
// 0xE9 gives 0x00E9, not 0xFFE9.
std::wstring widen(const std::string& text) {
    std::wstring wide(text.size(), L'\0');
    for (std::size_t i = 0; i < text.size(); ++i) {
        wide[i] = static_cast<unsigned char>(text[i]);
    }
    return wide;
}

// Keeps the low byte of each character, so it reverses widen only for characters up to 0xFF.
std::string narrow(const std::wstring& text) {
    std::string narrow(text.size(), '\0');
    for (std::size_t i = 0; i < text.size(); ++i) {
        narrow[i] = static_cast<char>(text[i]);
    }
    return narrow;
}

std::wstring textOf(HWND window) {
    // WM_GETTEXT also reads another process's control.
    const LRESULT length = SendMessageW(window, WM_GETTEXTLENGTH, 0, 0);
    // WM_GETTEXT counts the terminator in the buffer size but not in its result: "Stop" has length
    // 4, needs 5, and is cut back to 4.
    std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
    const LRESULT copied =
        SendMessageW(window, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()));
    text.resize(static_cast<std::size_t>(copied));
    return text;
}

}  // namespace

// Takes the first argument, or gives an empty path without one. "/home/t/s.exe" becomes
// "Z:\home\t\s.exe"; the drive is added before the slashes are turned, because the test looks for
// a leading '/'.
std::wstring programPath() {
    int argc = 0;
    LPWSTR* argv = CommandLineToArgvW(GetCommandLineW(), &argc);
    std::wstring path = argc > 1 ? argv[1] : L"";
    LocalFree(argv);
    if (!path.empty() && path[0] == L'/') {
        path = L"Z:" + path;
    }
    for (wchar_t& c : path) {
        if (c == L'/') {
            c = L'\\';
        }
    }
    return path;
}

namespace {

// Reads a pipe to its end on a thread of its own, so that neither pipe can fill and stall
// the program while the other is read.
class PipeReader {
public:
    PipeReader() {
        SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
        // Both ends are created inheritable, then the read end is withdrawn, so the child gets
        // only write ends.
        if (!CreatePipe(&read_, &write_, &inherit, 0) ||
            !SetHandleInformation(read_, HANDLE_FLAG_INHERIT, 0)) {
            throw std::runtime_error("cannot make a pipe");
        }
    }
    ~PipeReader() {
        // The order matters: the reader sees the end of the pipe only once the write end is
        // closed, and the read handle must outlive the thread.
        closeWriteEnd();
        if (thread_.joinable()) {
            thread_.join();
        }
        CloseHandle(read_);
    }
    HANDLE writeEnd() const { return write_; }
    // After the child has its copy of the write end.
    void start() {
        // While this process holds a write handle, ReadFile would never report the end and the
        // join in text() would hang.
        closeWriteEnd();
        thread_ = std::thread([this] {
            char buffer[512];
            DWORD got = 0;
            while (ReadFile(read_, buffer, sizeof buffer, &got, nullptr) && got > 0) {
                text_.append(buffer, got);
            }
        });
    }
    std::string text() {
        // The thread appends to text_ without a lock, so the join must come before the read.
        if (thread_.joinable()) {
            thread_.join();
        }
        return text_;
    }

private:
    void closeWriteEnd() {
        if (write_ != nullptr) {
            CloseHandle(write_);
            write_ = nullptr;
        }
    }
    HANDLE read_ = nullptr;
    HANDLE write_ = nullptr;
    std::thread thread_;
    std::string text_;
};

}  // namespace

CommandOutput runProgram(const std::wstring& arguments, DWORD ms, const std::wstring& exe) {
    PipeReader out;
    PipeReader err;
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = nullptr;
    startup.hStdOutput = out.writeEnd();
    startup.hStdError = err.writeEnd();
    // The quotes keep a path with spaces together as the first argument. CreateProcessW may modify
    // the command line, hence the writable string.
    std::wstring commandLine = L"\"" + exe + L"\" " + arguments;
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(exe.c_str(), commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr,
                        nullptr, &startup, &process)) {
        throw std::runtime_error("cannot start the program under test");
    }
    CloseHandle(process.hThread);
    out.start();
    err.start();
    CommandOutput result;
    DWORD code = 0;
    if (WaitForSingleObject(process.hProcess, ms) == WAIT_OBJECT_0 &&
        GetExitCodeProcess(process.hProcess, &code)) {
        result.exitCode = static_cast<long>(code);
    } else {
        // The 99 is not reported: exitCode stays -1. Ending the process closes its write ends,
        // which lets the readers finish.
        TerminateProcess(process.hProcess, 99);
        WaitForSingleObject(process.hProcess, 5000);
    }
    CloseHandle(process.hProcess);
    result.out = out.text();
    result.err = err.text();
    return result;
}

void pumpFor(DWORD ms) {
    pumpMessagesFor(ms);
}

SorvaneProcess::SorvaneProcess(const std::string& ini) {
    static int made = 0;
    wchar_t temp[MAX_PATH] = {};
    GetTempPathW(MAX_PATH, temp);
    // Process id and counter keep folders apart, between test processes and within one:
    // "sorvane-test-1234-1", then "-2".
    folder_ = std::wstring(temp) + L"sorvane-test-" + std::to_wstring(GetCurrentProcessId()) +
              L"-" + std::to_wstring(++made);
    CreateDirectoryW(folder_.c_str(), nullptr);
    exe_ = folder_ + L"\\sorvane.exe";
    if (!CopyFileW(programPath().c_str(), exe_.c_str(), FALSE)) {
        throw std::runtime_error("cannot copy the program under test");
    }
    if (!ini.empty()) {
        FILE* file = _wfopen(widen(iniPath()).c_str(), L"wb");
        std::fwrite(ini.data(), 1, ini.size(), file);
        std::fclose(file);
    }
}

// The process must be gone first, since Windows does not delete a running executable, and the
// folder must be empty before it can be removed.
SorvaneProcess::~SorvaneProcess() {
    if (process_.hProcess) {
        if (running()) {
            TerminateProcess(process_.hProcess, 99);
            WaitForSingleObject(process_.hProcess, 5000);
        }
        CloseHandle(process_.hProcess);
        CloseHandle(process_.hThread);
    }
    DeleteFileW(exe_.c_str());
    DeleteFileW(widen(iniPath()).c_str());
    RemoveDirectoryW(folder_.c_str());
}

std::string SorvaneProcess::iniPath() const {
    return narrow(folder_) + "\\sorvane.INI";
}

void SorvaneProcess::start() {
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    std::wstring commandLine = L"\"" + exe_ + L"\"";
    if (!CreateProcessW(exe_.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                        folder_.c_str(), &startup, &process_)) {
        throw std::runtime_error("cannot start the program under test");
    }
}

bool SorvaneProcess::running() const {
    // A zero timeout only polls. Before start() the handle is null and the answer is false.
    return process_.hProcess && WaitForSingleObject(process_.hProcess, 0) == WAIT_TIMEOUT;
}

long SorvaneProcess::waitForExit(DWORD ms) {
    const DWORD start = GetTickCount();
    // Unsigned subtraction keeps the elapsed time right even when the tick count wraps to zero.
    while (running() && GetTickCount() - start < ms) {
        pumpFor(20);
    }
    DWORD code = 0;
    if (running() || !GetExitCodeProcess(process_.hProcess, &code)) {
        return -1;
    }
    return static_cast<long>(code);
}

HWND SorvaneProcess::mainWindow() const {
    // The window of this copy's process, not another's.
    HWND found = nullptr;
    // Passing the last window found continues the search after it; null starts at the top.
    while ((found = FindWindowExW(nullptr, found, L"TUSBHIDForm", L"Sorvane")) != nullptr) {
        DWORD owner = 0;
        GetWindowThreadProcessId(found, &owner);
        if (owner == process_.dwProcessId) {
            return found;
        }
    }
    return nullptr;
}

HWND SorvaneProcess::applicationWindow() const {
    HWND found = nullptr;
    while ((found = FindWindowExW(nullptr, found, L"TApplication", nullptr)) != nullptr) {
        DWORD owner = 0;
        GetWindowThreadProcessId(found, &owner);
        if (owner == process_.dwProcessId) {
            return found;
        }
    }
    return nullptr;
}

HWND SorvaneProcess::control(int id) const {
    HWND main = mainWindow();
    // GetDlgItem sees direct children only, so controls inside the group box need a second lookup.
    if (HWND direct = GetDlgItem(main, id)) {
        return direct;
    }
    return GetDlgItem(GetDlgItem(main, kGroupBoxId), id);
}

bool SorvaneProcess::waitUntilReady(DWORD ms) {
    constexpr int kHidStartId = 117;
    const DWORD start = GetTickCount();
    while (GetTickCount() - start < ms && running()) {
        // The button's caption "Stop" is the sign that the search runs. A program that ends early
        // stops the wait.
        if (HWND button = control(kHidStartId); button && textOf(button) == L"Stop") {
            return true;
        }
        pumpFor(20);
    }
    return false;
}

std::wstring SorvaneProcess::log() const {
    constexpr int kMemoId = 118;
    HWND memo = control(kMemoId);
    return memo ? textOf(memo) : L"";
}

bool SorvaneProcess::waitForLog(const std::wstring& part, DWORD ms) {
    const DWORD start = GetTickCount();
    while (GetTickCount() - start < ms) {
        if (log().find(part) != std::wstring::npos) {
            return true;
        }
        pumpFor(20);
    }
    return false;
}

HWND waitForQuestion(DWORD ms) {
    const DWORD start = GetTickCount();
    while (GetTickCount() - start < ms) {
        // The system dialog class and the title identify the box; its process is not compared.
        if (HWND box = FindWindowW(L"#32770", L"Sorvane"); box && IsWindowVisible(box)) {
            return box;
        }
        pumpFor(20);
    }
    return nullptr;
}

std::wstring questionText(HWND box) {
    std::wstring all;
    // Joins the texts of the static children in z-order, with no separator.
    for (HWND child = GetWindow(box, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        wchar_t name[32] = {};
        GetClassNameW(child, name, 32);
        if (std::wstring(name) == L"Static") {
            all += textOf(child);
        }
    }
    return all;
}

void answerQuestion(HWND box, int button) {
    // Posted rather than sent, so it returns before the box has handled the click; callers must
    // wait for the effect.
    PostMessageW(box, WM_COMMAND, MAKEWPARAM(button, BN_CLICKED), 0);
}

}  // namespace sorvane::test
