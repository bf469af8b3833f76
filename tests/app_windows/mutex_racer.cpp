// SPDX-License-Identifier: MIT
// A helper process for the named mutex tests: waits for the start signal, tries the mutex once
// as the process guard does, says it has tried, and keeps what it got until it is told to end.
//   mutex_racer NAME TAG     (TAG names the test's events: TAG-go, TAG-tried, TAG-finish)
// Exit code: 10 Acquired, 11 HeldElsewhere, 12 Unavailable, 2 when the test's events are not
// there or do not come.
#include <windows.h>

#include <string>

#include "app/windows/named_mutex.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        return 2;
    }
    const std::string name = argv[1];
    const std::string tag = argv[2];
    const HANDLE go = OpenEventA(SYNCHRONIZE, FALSE, (tag + "-go").c_str());
    const HANDLE finish = OpenEventA(SYNCHRONIZE, FALSE, (tag + "-finish").c_str());
    const HANDLE tried = OpenSemaphoreA(SEMAPHORE_MODIFY_STATE, FALSE, (tag + "-tried").c_str());
    constexpr DWORD kLimitMs = 30000;  // only bounds a hang
    if (go == nullptr || finish == nullptr || tried == nullptr ||
        WaitForSingleObject(go, kLimitMs) != WAIT_OBJECT_0) {
        return 2;
    }
    HANDLE mutex = nullptr;
    const sorvane::LockResult result = sorvane::openOrCreateNamedMutex(name, true, mutex);
    ReleaseSemaphore(tried, 1, nullptr);
    WaitForSingleObject(finish, kLimitMs);
    switch (result) {
        case sorvane::LockResult::Acquired:
            return 10;
        case sorvane::LockResult::HeldElsewhere:
            return 11;
        case sorvane::LockResult::Unavailable:
            return 12;
    }
    return 2;
}
