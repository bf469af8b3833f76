// SPDX-License-Identifier: MIT
// The form's life and its log.
#include "form/main.h"

#include "ui/log_format.h"

namespace sorvane {

TUSBHIDForm::TUSBHIDForm(FormServices services) : s_(std::move(services)) {
    s_.FingHIDTimer.setIntervalMs(kSearchIntervalMs);
    s_.hotkeys.onNoteChange([this] { ShowHotkeyStatus(); });
    if (s_.hookLauncher != nullptr) {
        hooks_ = std::make_unique<UserHooks>(*s_.hookLauncher, &s_.notices, s_.settingsPath);
    }
}

TUSBHIDForm::~TUSBHIDForm() {
    s_.hotkeys.onNoteChange({});
    // The handles would end with the process; closing them here also ends a read that the
    // reader may still be waiting in, so that the reader can finish before the form goes.
    s_.handover.shutDown();
    if (ReadThread) {
        ReadThread->Terminate();
    }
    CloseHandles();
    ReadThread.reset();
}

void TUSBHIDForm::Log(const char* format, ...) {
    std::va_list args;
    va_start(args, format);
    std::string entry = formatV(format, args);
    va_end(args);
    s_.view.appendLog(entry);
}

void TUSBHIDForm::FormatLogText(const char* format, ...) {
    std::va_list args;
    va_start(args, format);
    LogText = formatV(format, args);
    va_end(args);
}

void TUSBHIDForm::LogThroughLogText(const char* format, ...) {
    std::va_list args;
    va_start(args, format);
    LogText = formatV(format, args);
    va_end(args);
    LogLogText();
}

void TUSBHIDForm::LogLogText() {
    s_.view.appendLog(LogText);
}

}  // namespace sorvane
