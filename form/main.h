// SPDX-License-Identifier: MIT
// TUSBHIDForm: the hidden main window of Sorvane and the program's logic. It holds the state
// of the device link and every handler; it reaches the world through the interfaces it is
// given, and the platform forwards timer ticks, clicks, hotkeys and close requests to it.
//
// The form and its handlers keep the names of the original design (component + event, such
// as Button_KVMClick or FingHIDTimerTimer) so that each can be traced to it.
#pragma once

#include <atomic>
#include <cstdarg>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/platform_services.h"
#include "base/sleeper.h"
#include "device/hid_access.h"
#include "device/read_hid_thread.h"
#include "device/reports.h"
#include "hotkeys/hotkey_bindings.h"
#include "hotkeys/hotkey_services.h"
#include "hotkeys/ini_file.h"
#include "hotkeys/user_hooks.h"
#include "ui/view.h"

namespace sorvane {

// DeviceReady values. Any value but kNoDevice lets the buttons and hotkeys send.
inline constexpr std::uint8_t kNoDevice = 0;          // no switch yet, or its link was lost
inline constexpr std::uint8_t kDeviceReadyValue = 1;  // the link to the switch is open
// Exit was chosen: a close of the main window now goes ahead.
inline constexpr std::uint8_t kDeviceReadyExitRequested = 0xFC;

// LinkState values: how far the device search has got.
inline constexpr std::uint8_t kLinkSearching = 0;  // looking for the switch's path
inline constexpr std::uint8_t kLinkPathFound = 1;  // the path is known, the handles not yet open
inline constexpr std::uint8_t kLinkOpen = 3;       // both handles open, the reader may read

inline constexpr int kSearchIntervalMs = 2000;
inline constexpr const char* kCaption = "Sorvane";

// Close requests that pass the application's message filter.
enum class AppMessage {
    Close,    // another program asks the application to close
    Destroy,  // another program asks the application to go away
    Other,
};

// Where a close request was sent: to the application itself (its hidden window on Windows, a
// signal on Linux), or to one of its windows, which handles it as its own close.
enum class AppMessageTarget {
    Application,
    Window,
};

struct FormServices {
    IView& view;
    ITimer& FingHIDTimer;
    IUiHandover& handover;
    IMessageBox& messageBox;
    IHidAccess& hid;
    IHotkeys& hotkeys;
    IKeyInjector& keys;
    IInstanceLock& locks;
    IUserNotices& notices;
    std::string settingsPath;  // the hotkey settings file
    // Starts the user's hooks of the settings file; without it no hook runs.
    IHookLauncher* hookLauncher = nullptr;
    // The design's fixed waits (the hotkey's settle time, the reader's watch interval).
    ISleeper& sleeper = realSleeper();
};

class TUSBHIDForm final : public IViewEvents {
public:
    explicit TUSBHIDForm(FormServices services);
    ~TUSBHIDForm();
    TUSBHIDForm(const TUSBHIDForm&) = delete;
    TUSBHIDForm& operator=(const TUSBHIDForm&) = delete;

    // Start-up, in its fixed order. Afterwards terminateRequested() tells whether this copy
    // gave way to one already running.
    void FormCreate();
    bool terminateRequested() const { return terminateRequested_; }
    // The three hotkeys and whether each works, one line each, as the tooltip shows them.
    const std::string& HotkeyStatusText() const { return hotkeyStatus_; }
    // The virtual key each hotkey asked for at its last registration, and whether it holds it.
    unsigned HotkeyVirtualKey(std::size_t binding) const { return hotkeyKeys_[binding]; }
    bool HotkeyHeld(std::size_t binding) const { return hotkeyResults_[binding].ok; }
    // Runs after every change of the hotkeys' state: a registration, or the system's later
    // answer.
    void onHotkeyStatusChange(std::function<void()> changed) {
        hotkeyStatusChanged_ = std::move(changed);
    }

    // Device search and connection.
    void FingHIDTimerTimer();
    void StartSearch();
    void StopSearch();
    // A HID interface arrived or went (the platform's device notification).
    void WMDeviceChange();

    // Reports. SendReport returns true when the report was written to the switch.
    bool SendReport();
    void SendSwitchCommand(std::uint8_t target);
    void SendEchoRequest();

    // The reader's notifications, run on the UI thread while the reader waits. `InBuffer` is
    // the report just read; `failedHandle` the handle whose read failed.
    void ReportReceived(const InReportBuffer& InBuffer);
    void DeviceLost(HidHandle failedHandle);

    // Main window and tray.
    void Button_KVMClick() override;
    void Button_OTPClick() override;
    void Button_AllClick() override;
    void Button3Click() override;
    void Button4Click() override;
    void TrayIcon1Click() override;
    void Setting1Click() override;
    void SettingExitClick() override;

    // Diagnostic panel.
    void HIDStartClick() override;
    void HIDWriteClick() override;
    void HIDEchoClick() override;

    // Hotkeys.
    void LoadAndRegisterHotkeys();
    void PC1HotKeyBoxChange(Control sender) override;
    void WMHotKey(int id);
    void UnregisterHotkeys();
    // The keyboard's layout changed: what the hotkeys also type is looked at again.
    void KeyboardLayoutChanged();

    // Exit. WMClose returns true when the close goes ahead; AppMessageFilter returns true when
    // it discarded the message. A request that is let through ends the program only when it
    // was sent to the application; a window's own close handling decides for the window.
    void exit1Click() override;
    bool WMClose() override;
    bool AppMessageFilter(AppMessage message,
                          AppMessageTarget target = AppMessageTarget::Application);
    void FormClose();
    // The desktop session ends (log-out, shutdown, the display gone): Sorvane ends at once,
    // without a question, as after Exit.
    void EndSession();

    // The form's state, open to its tests as a form's fields are. The reader reaches only
    // LinkState and ReadHandle, and only through its host interface below.
    std::uint8_t DeviceReady = kNoDevice;
    std::atomic<std::uint8_t> LinkState{kLinkSearching};
    OutReportBuffer OutReport{};
    std::uint32_t BytesWritten = 0;
    HidHandle WriteHandle = kInvalidHidHandle;
    std::atomic<HidHandle> ReadHandle{kInvalidHidHandle};
    std::string LogText;
    std::unique_ptr<TReadHIDThread> ReadThread;

private:
    // The reader's view of the form: it reads the link state and the read handle on its own
    // thread, and hands what it finds to the UI thread, waiting until the form has dealt
    // with it.
    class ReaderHost final : public IReaderHost {
    public:
        explicit ReaderHost(TUSBHIDForm& form) : form_(form) {}
        bool linkOpen() const override;
        HidHandle readHandle() const override;
        void reportRead(const InReportBuffer& report) override;
        void readFailed(HidHandle handle) override;

    private:
        TUSBHIDForm& form_;
    };

    // Formats one entry (printf conventions) and appends it to the log.
    [[gnu::format(printf, 2, 3)]] void Log(const char* format, ...);
    // Formats into LogText without logging it.
    [[gnu::format(printf, 2, 3)]] void FormatLogText(const char* format, ...);
    // Formats into LogText, then logs it.
    [[gnu::format(printf, 2, 3)]] void LogThroughLogText(const char* format, ...);
    void LogLogText();
    void SwitchIfReady(std::uint8_t target, SwitchSource source);
    bool OpenSwitch(const std::string& devicePath);
    void LogIdentity();
    void CloseHandles();
    void RegisterFromBoxes();
    void RegisterHotkeys(const unsigned (&virtualKeys)[kHotkeyCount]);
    void ShowHotkeyStatus();
    // Tells the user once when the settings file is there but could not be read; false then,
    // and the file is not to be written.
    bool ReportSettingsRead(const IniFile& settings);
    // Tells the user once when the settings file could not be written.
    void ReportSettingsWrite(const IniWriteResult& written);
    // What the user is told about the switch, in the tooltip's first line.
    enum class SwitchStatus { NotFound, Connected, NotPermitted };
    void ShowSwitchStatus(SwitchStatus status);
    void ShowToolTip();
    // Adds to the tooltip what a working hotkey also types, and says so once.
    void ShowTypingCollision(std::size_t binding, const std::string& combination,
                             std::string& toolTip);
    void CloseMainForm();

    FormServices s_;
    ReaderHost readerHost_{*this};

    // The combination each hotkey asked for at its last registration, and whether it got it.
    unsigned hotkeyKeys_[kHotkeyCount] = {};
    HotkeyResult hotkeyResults_[kHotkeyCount] = {};
    // Combinations already reported as taken, so that each is reported once.
    std::vector<unsigned> reportedTakenKeys_;
    bool settingsWriteReported_ = false;  // until a write works again
    bool settingsReadReported_ = false;
    std::string hotkeyStatus_;
    std::function<void()> hotkeyStatusChanged_;
    SwitchStatus switchStatus_ = SwitchStatus::NotFound;
    std::string devicePathShown_;  // the switch's node, for the user, once found
    std::string toolTip_;
    bool offLineClickTold_ = false;                // a click while off line was explained
    std::vector<std::string> reportedTypingKeys_;  // "<virtual key> <character>"
    bool terminateRequested_ = false;
    bool closed_ = false;
    bool askingToClose_ = false;
    std::unique_ptr<UserHooks> hooks_;  // null without a hook launcher
    bool onLine_ = false;               // the open switch has sent its first report
    std::string hookDevice_;            // the open switch's node, for the hooks
};

}  // namespace sorvane
