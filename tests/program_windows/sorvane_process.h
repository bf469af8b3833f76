// SPDX-License-Identifier: MIT
// A copy of sorvane.exe started by a test in a folder of its own, and what the test reads
// of it from outside: its windows, its log, its question box, its exit.
#pragma once

#include <windows.h>

#include <string>

namespace sorvane::test {

// The program under test, as given on the command line (a Linux path under Wine is taken as
// the same file on drive Z:).
std::wstring programPath();

// Handles messages sent to this thread's windows while it waits.
void pumpFor(DWORD ms);

class SorvaneProcess {
public:
    // A fresh folder with a copy of the program; `ini` is written beside it when not empty.
    explicit SorvaneProcess(const std::string& ini = "");
    ~SorvaneProcess();  // ends a copy still running, removes the folder
    SorvaneProcess(const SorvaneProcess&) = delete;
    SorvaneProcess& operator=(const SorvaneProcess&) = delete;

    void start();
    bool running() const;
    // The exit code, or -1 when it did not end within the time.
    long waitForExit(DWORD ms = 10000);

    // Started and through start-up: its main window exists and the search runs.
    bool waitUntilReady(DWORD ms = 10000);
    HWND mainWindow() const;
    HWND applicationWindow() const;
    HWND control(int id) const;  // by its command id, inside the diagnostic group too
    std::wstring log() const;
    bool waitForLog(const std::wstring& part, DWORD ms);

    std::string iniPath() const;
    HANDLE process() const { return process_.hProcess; }
    const std::wstring& folder() const { return folder_; }
    const std::wstring& exe() const { return exe_; }

private:
    std::wstring folder_;
    std::wstring exe_;
    PROCESS_INFORMATION process_{};
};

// What a command line of the program (`switch`, `--help`...) printed and returned, as a
// script that redirects its output sees it.
struct CommandOutput {
    long exitCode = -1;  // -1: it did not end within the time
    std::string out;
    std::string err;
};
// `exe` is the program under test unless another copy is given.
CommandOutput runProgram(const std::wstring& arguments, DWORD ms = 10000,
                         const std::wstring& exe = programPath());

// The "Really Close??" box on screen, or null after `ms`.
HWND waitForQuestion(DWORD ms = 5000);
std::wstring questionText(HWND box);
void answerQuestion(HWND box, int button);  // IDYES or IDNO

}  // namespace sorvane::test
