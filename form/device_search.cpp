// SPDX-License-Identifier: MIT
// The timer-driven search for the switch among the present HID interfaces (brought forward
// when an interface arrives), and the connection that follows a match.
#include <string_view>

#include "device/narrow_text.h"
#include "device/switch_path.h"
#include "form/main.h"

namespace sorvane {

namespace {

// Device strings are at most this many bytes of narrow text.
constexpr std::size_t kMaxDeviceStringBytes = 256;

}  // namespace

void TUSBHIDForm::StartSearch() {
    s_.FingHIDTimer.setEnabled(true);
    s_.view.clearLog();
}

void TUSBHIDForm::StopSearch() {
    s_.FingHIDTimer.setEnabled(false);
}

void TUSBHIDForm::WMDeviceChange() {
    // While the search runs, its next scan comes at once rather than at the end of the
    // interval: the same scan, on the UI thread, and one for a burst of notifications (a
    // composite device brings several interfaces at once). While the search is stopped (the
    // switch open, or Stop) nothing changes: the timer ignores the request, and the switch's
    // own removal reaches the link through the reader's failed read as before.
    s_.FingHIDTimer.tickSoon();
}

void TUSBHIDForm::FingHIDTimerTimer() {
    // A switch this user may not open keeps its badge through the search, rather than
    // flickering to plain grey and back on every tick.
    s_.view.setTrayImage(switchStatus_ == SwitchStatus::NotPermitted ? kTrayNotPermitted
                                                                     : kTrayOffLine);
    s_.view.clearLog();

    const HidGuid guid = s_.hid.hidGuid();
    Log(guidLogFormat(), guid.data1, guid.data2, guid.data3, guid.data4[0], guid.data4[1],
        guid.data4[2], guid.data4[3], guid.data4[4], guid.data4[5], guid.data4[6], guid.data4[7]);

    // The set is released when this scan ends, whichever way it ends.
    const std::unique_ptr<IHidDeviceSet> deviceInfoSet = s_.hid.presentInterfaces();
    if (!deviceInfoSet) {
        Log("NO USB SUPPLY");
        return;
    }
    Log("Find USB...");

    std::string devicePath;
    for (std::size_t i = 0;; ++i) {
        const EnumResult taken = deviceInfoSet->enumInterface(i);
        if (taken == EnumResult::NoMoreItems) {
            LogThroughLogText(i == 0 ? "SORRY NO USB\n" : "NO MORE USB\n");
            LinkState.store(kLinkSearching);
            ShowSwitchStatus(SwitchStatus::NotFound);
            return;
        }
        Log("FIND USB:\n");
        if (!deviceInfoSet->interfaceDetail(i, devicePath)) {
            FormatLogText("PATH ERROR");
        } else {
            const std::string shortened(withoutDevicePrefix(devicePath));
            FormatLogText("%s", shortened.c_str());
            if (matchesSwitch(LogText)) {
                Log("%s", DevicePathPattern);
                Log("USB HID On Line.");
                LinkState.store(kLinkPathFound);
                break;
            }
        }
        LogLogText();
        if (taken == EnumResult::OtherError) {
            break;
        }
    }

    if (LinkState.load() == kLinkPathFound && !OpenSwitch(devicePath)) {
        LinkState.store(kLinkSearching);
        devicePathShown_ = s_.hid.nodeForUser(devicePath);
        ShowSwitchStatus(s_.hid.lastOpenError() == HidOpenError::NotPermitted
                             ? SwitchStatus::NotPermitted
                             : SwitchStatus::NotFound);
    } else if (LinkState.load() != kLinkOpen) {
        ShowSwitchStatus(SwitchStatus::NotFound);
    }

    if (LinkState.load() == kLinkOpen) {
        if (ReadThread) {
            ReadThread->Start();
        }
        s_.FingHIDTimer.setEnabled(false);
        SendEchoRequest();
        s_.view.setTrayImage(kTrayOnLine);
        DeviceReady = kDeviceReadyValue;
        ShowSwitchStatus(SwitchStatus::Connected);
    }
}

void TUSBHIDForm::ShowSwitchStatus(SwitchStatus status) {
    // Told once each time the switch turns up unopenable, not at every search in between.
    if (status == SwitchStatus::NotPermitted && switchStatus_ != SwitchStatus::NotPermitted) {
        s_.notices.notice("Sorvane: the switch is at " + devicePathShown_ +
                          ", but this user may not open it. Install Sorvane's udev rule, then "
                          "unplug the switch and plug it in again.");
    }
    switchStatus_ = status;
    if (status == SwitchStatus::Connected) {
        offLineClickTold_ = false;
    } else {
        s_.view.setTrayImage(status == SwitchStatus::NotPermitted ? kTrayNotPermitted
                                                                  : kTrayOffLine);
    }
    ShowToolTip();
}

void TUSBHIDForm::ShowToolTip() {
    // The state comes first: it is what the user looks for, and a tray that shortens a long
    // tooltip cuts from the end.
    std::string toolTip = kCaption;
    switch (switchStatus_) {
        case SwitchStatus::Connected:
            toolTip += ": switch connected";
            break;
        case SwitchStatus::NotFound:
            toolTip += ": no switch found";
            break;
        case SwitchStatus::NotPermitted:
            toolTip +=
                ": switch found, but this user may not open it (install the udev rule, "
                "then plug the switch in again)";
            break;
    }
    if (!hotkeyStatus_.empty()) {
        toolTip += "\n" + hotkeyStatus_;
    }
    if (toolTip != toolTip_) {
        toolTip_ = toolTip;
        s_.view.setTrayToolTip(toolTip);
    }
}

bool TUSBHIDForm::OpenSwitch(const std::string& devicePath) {
    // A scan while the switch is already open (Stop, then Start) opens it anew. The earlier
    // handles are closed rather than left open for the rest of the process; the reader's
    // pending read on the earlier read handle then fails, and DeviceLost lets that pass,
    // since the handle is no longer the link's. The reader then moves on to the new handle.
    if (WriteHandle != kInvalidHidHandle || ReadHandle.load() != kInvalidHidHandle) {
        CloseHandles();
        // Until the reopen succeeds there is no link, so the buttons must not act as if
        // there were one.
        DeviceReady = kNoDevice;
    }

    WriteHandle = s_.hid.open(devicePath);
    const HidHandle readHandle = s_.hid.open(devicePath);
    if (WriteHandle == kInvalidHidHandle || readHandle == kInvalidHidHandle) {
        LogThroughLogText("OPEN PATH ERROR");
        if (WriteHandle != kInvalidHidHandle) {
            s_.hid.close(WriteHandle);
            WriteHandle = kInvalidHidHandle;
        }
        if (readHandle != kInvalidHidHandle) {
            s_.hid.close(readHandle);
        }
        return false;
    }
    // The reader uses the read handle only once it sees the link open, so store it first.
    ReadHandle.store(readHandle);
    hookDevice_ = s_.hid.nodeForUser(devicePath);
    LogIdentity();
    LinkState.store(kLinkOpen);
    if (ReadThread) {
        ReadThread->LinkOpened();
    }
    return true;
}

void TUSBHIDForm::LogIdentity() {
    const HidHandle readHandle = ReadHandle.load();
    // The queries are not checked: a failed one shows zeros or an empty text.
    HidAttributes w;
    HidAttributes r;
    s_.hid.attributes(WriteHandle, w);
    s_.hid.attributes(readHandle, r);
    const auto deviceString = [this](HidHandle handle, bool manufacturer) {
        std::u16string wide;
        const bool ok = manufacturer ? s_.hid.manufacturerString(handle, wide)
                                     : s_.hid.productString(handle, wide);
        return ok ? narrowFromDeviceString(wide, kMaxDeviceStringBytes) : std::string();
    };

    LogThroughLogText("WVID\t:0X%04X", w.vendorId);
    LogThroughLogText("WPID\t:0X%04X", w.productId);
    LogThroughLogText("WSID\t:0X%04X", w.versionNumber);
    LogThroughLogText("RVID\t:0X%04X", r.vendorId);
    LogThroughLogText("RPID\t:0X%04X", r.productId);
    LogThroughLogText("RSID\t:0X%04X", r.versionNumber);
    LogThroughLogText("WVNA\t:%s", deviceString(WriteHandle, true).c_str());
    LogThroughLogText("WPNA\t:%s", deviceString(WriteHandle, false).c_str());
    LogThroughLogText("RVNA\t:%s", deviceString(readHandle, true).c_str());
    LogThroughLogText("RPNA\t:%s", deviceString(readHandle, false).c_str());
}

void TUSBHIDForm::CloseHandles() {
    const HidHandle readHandle = ReadHandle.exchange(kInvalidHidHandle);
    if (readHandle != kInvalidHidHandle) {
        s_.hid.close(readHandle);
    }
    if (WriteHandle != kInvalidHidHandle) {
        s_.hid.close(WriteHandle);
        WriteHandle = kInvalidHidHandle;
    }
}

}  // namespace sorvane
