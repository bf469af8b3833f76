// SPDX-License-Identifier: MIT
// Sending the 5-byte output reports to the switch.
#include "form/main.h"

namespace sorvane {

// The report is logged whether or not it went out: with no open handle the write is skipped and
// false is returned, so only the return value, not the log entry, tells that it was written.
bool TUSBHIDForm::SendReport() {
    bool written = false;
    if (WriteHandle != kInvalidHidHandle) {
        written = s_.hid.write(WriteHandle, OutReport.data(), OutReport.size(), BytesWritten);
    }
    Log(kWriteLogFormat, OutReport[0], OutReport[1], OutReport[2], OutReport[3], OutReport[4]);
    return written;
}

void TUSBHIDForm::SendSwitchCommand(std::uint8_t target) {
    OutReport = switchReport(target);
    SendReport();
}

void TUSBHIDForm::SendEchoRequest() {
    OutReport = {REPORT_ID, CMD_ECHO, 0, 0, 0};
    SendReport();
}

}  // namespace sorvane
