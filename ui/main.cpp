// The main window's own handlers: the switch buttons, the tray icon, the menu, the
// diagnostic panel, and the log.
#include "ui/main.h"

#include "app/decimal_integer.h"
#include "device/read_hid_thread.h"
#include "ui/log_format.h"

namespace sorvane {

TUSBHIDForm::TUSBHIDForm(FormServices services) : s_(std::move(services)) {
    s_.FingHIDTimer.setIntervalMs(kSearchIntervalMs);
}

TUSBHIDForm::~TUSBHIDForm() {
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
    std::string entry = FormatV(format, args);
    va_end(args);
    s_.view.appendLog(entry);
}

void TUSBHIDForm::FormatLogText(const char* format, ...) {
    std::va_list args;
    va_start(args, format);
    LogText = FormatV(format, args);
    va_end(args);
}

void TUSBHIDForm::LogThroughLogText(const char* format, ...) {
    std::va_list args;
    va_start(args, format);
    LogText = FormatV(format, args);
    va_end(args);
    LogLogText();
}

void TUSBHIDForm::LogLogText() {
    s_.view.appendLog(LogText);
}

void TUSBHIDForm::SwitchIfReady(std::uint8_t target) {
    if (DeviceReady != kNoDevice) {
        SendSwitchCommand(target);
    }
}

void TUSBHIDForm::Button_KVMClick() {
    SwitchIfReady(kTargetKvm);
}
void TUSBHIDForm::Button_OTPClick() {
    SwitchIfReady(kTargetAudio);
}
void TUSBHIDForm::Button_AllClick() {
    SwitchIfReady(kTargetAll);
}
void TUSBHIDForm::Button3Click() {
    SwitchIfReady(kTargetPc3);
}
void TUSBHIDForm::Button4Click() {
    SwitchIfReady(kTargetPc4);
}
void TUSBHIDForm::TrayIcon1Click() {
    SwitchIfReady(kTargetAll);
}

void TUSBHIDForm::Setting1Click() {
    s_.view.showMainWindow();
}
void TUSBHIDForm::SettingExitClick() {
    s_.view.hideMainWindow();
}

void TUSBHIDForm::HIDStartClick() {
    if (s_.view.text(Control::HIDStart) == "Start") {
        StartSearch();
        s_.view.setText(Control::HIDStart, "Stop");
    } else {
        StopSearch();
        s_.view.setEnabled(Control::HIDWrite, false);
        s_.view.setText(Control::HIDStart, "Start");
    }
}

void TUSBHIDForm::HIDWriteClick() {
    static constexpr Control kFields[kOutReportLength] = {
        Control::Edit2, Control::Edit3, Control::Edit4, Control::Edit5, Control::Edit6};
    int values[kOutReportLength] = {};
    for (std::size_t i = 0; i < kOutReportLength; ++i) {
        const std::string text = s_.view.text(kFields[i]);
        if (!ParseDecimalInteger(text, values[i])) {
            s_.messageBox.showError("'" + text + "' is not a valid integer value");
            return;
        }
        OutReport[i] = static_cast<std::uint8_t>(values[i] & 0xFF);
    }
    if (WriteHandle != kInvalidHidHandle) {
        s_.hid.write(WriteHandle, OutReport.data(), OutReport.size(), BytesWritten);
    }
    // The integers are logged as read, so a value above 255 shows more than two digits.
    Log(kWriteLogFormat, static_cast<unsigned>(values[0]), static_cast<unsigned>(values[1]),
        static_cast<unsigned>(values[2]), static_cast<unsigned>(values[3]),
        static_cast<unsigned>(values[4]));
}

void TUSBHIDForm::HIDEchoClick() {
    SendEchoRequest();
}

}  // namespace sorvane
