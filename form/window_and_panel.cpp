// SPDX-License-Identifier: MIT
// The main window's own handlers: the switch buttons, the tray icon and its menu, and the
// diagnostic panel.
#include "base/decimal_integer.h"
#include "form/main.h"

namespace sorvane {

// The gate is DeviceReady, not the handle: ReportReceived sets it once a report starting with
// REPORT_ID arrives, so a link that is open but silent still ends in the notice below.
void TUSBHIDForm::SwitchIfReady(std::uint8_t target, SwitchSource source) {
    if (DeviceReady != kNoDevice) {
        OutReport = switchReport(target);
        // SendReport stands first so that the report goes out even without hooks; the hook runs
        // only after a successful write.
        if (SendReport() && hooks_) {
            hooks_->switched(target, source);
        }
        return;
    }
    // A click that does nothing would leave the user guessing: say why, once until the
    // switch is connected again, not at every click.
    if (!offLineClickTold_) {
        offLineClickTold_ = true;
        s_.notices.notice(switchStatus_ == SwitchStatus::NotPermitted
                              ? "Sorvane: nothing was switched: the switch is at " +
                                    devicePathShown_ +
                                    ", but this user may not open it. Install Sorvane's udev "
                                    "rule, then unplug the switch and plug it in again."
                              : std::string("Sorvane: nothing was switched: no switch is "
                                            "connected. Plug it in; Sorvane finds it within "
                                            "two seconds."));
    }
}

void TUSBHIDForm::Button_KVMClick() {
    SwitchIfReady(kTargetKvm, SwitchSource::Button);
}
void TUSBHIDForm::Button_OTPClick() {
    SwitchIfReady(kTargetAudio, SwitchSource::Button);
}
void TUSBHIDForm::Button_AllClick() {
    SwitchIfReady(kTargetAll, SwitchSource::Button);
}
void TUSBHIDForm::Button3Click() {
    SwitchIfReady(kTargetPc3, SwitchSource::Button);
}
void TUSBHIDForm::Button4Click() {
    SwitchIfReady(kTargetPc4, SwitchSource::Button);
}
void TUSBHIDForm::TrayIcon1Click() {
    SwitchIfReady(kTargetAll, SwitchSource::Tray);
}

void TUSBHIDForm::Setting1Click() {
    s_.view.showMainWindow();
}
void TUSBHIDForm::SettingExitClick() {
    s_.view.hideMainWindow();
}

// The button's caption is the toggle's state. FormCreate calls this to begin the first search, so
// the caption must read exactly "Start" by then; any other text takes the stop branch.
void TUSBHIDForm::HIDStartClick() {
    if (s_.view.text(Control::HIDStart) == "Start") {
        StartSearch();
        s_.view.setText(Control::HIDStart, "Stop");
    } else {
        StopSearch();
        // ReportReceived enables it again when a report starting with REPORT_ID arrives.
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
        // A bad field ends the click before anything is written or logged, though earlier fields
        // are already in OutReport: a bad third field leaves bytes 0 and 1 changed. The other
        // senders refill the whole buffer first.
        if (!parseDecimalInteger(text, values[i])) {
            s_.messageBox.showError("'" + text + "' is not a valid integer value");
            return;
        }
        // Only the low byte is sent: 300 (0x12C) goes out as 0x2C, and -1 as 0xFF.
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

// DeviceReady is not asked here, so an echo can go out on an open link whose switch has not
// reported yet.
void TUSBHIDForm::HIDEchoClick() {
    SendEchoRequest();
}

}  // namespace sorvane
