// TUSBHIDForm: the hidden main window of Sorvane and the program's logic. It holds the state
// of the device link and every handler; the platform reaches the world for it through the
// interfaces it is given, and forwards timer ticks, clicks, hotkeys and close requests to it.
#pragma once

#include <atomic>
#include <cstdarg>
#include <cstdint>
#include <memory>
#include <string>

#include "app/platform_services.h"
#include "device/hid_access.h"
#include "device/reports.h"
#include "hotkeys/hotkey_services.h"
#include "ui/view.h"

namespace sorvane {

class TReadHIDThread;

// DeviceReady values.
inline constexpr std::uint8_t kNoDevice = 0;
inline constexpr std::uint8_t kDeviceReadyValue = 1;
inline constexpr std::uint8_t ExitRequested = 0xFC;

// LinkState values.
inline constexpr std::uint8_t kLinkSearching = 0;
inline constexpr std::uint8_t kLinkPathFound = 1;
inline constexpr std::uint8_t kLinkOpen = 3;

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
    std::string settingsPath;  // the hotkey settings file
};

class TUSBHIDForm {
public:
    explicit TUSBHIDForm(FormServices services);
    ~TUSBHIDForm();
    TUSBHIDForm(const TUSBHIDForm&) = delete;
    TUSBHIDForm& operator=(const TUSBHIDForm&) = delete;

    // Start-up, in its fixed order. Afterwards terminateRequested() tells whether this copy
    // gave way to one already running.
    void FormCreate();
    bool terminateRequested() const { return terminateRequested_; }

    // Device search and connection.
    void FingHIDTimerTimer();
    void StartSearch();
    void StopSearch();

    // Reports.
    void SendReport();
    void SendSwitchCommand(std::uint8_t target);
    void SendEchoRequest();

    // The reader's notifications, run on the UI thread.
    void ReportReceived();
    void DeviceLost();

    // Main window and tray.
    void Button_KVMClick();
    void Button_OTPClick();
    void Button_AllClick();
    void Button3Click();
    void Button4Click();
    void TrayIcon1Click();
    void Setting1Click();
    void SettingExitClick();

    // Diagnostic panel.
    void HIDStartClick();
    void HIDWriteClick();
    void HIDEchoClick();

    // Hotkeys.
    void LoadAndRegisterHotkeys();
    void PC1HotKeyBoxChange(Control sender);
    void WMHotKey(int id);
    void UnregisterHotkeys();

    // Exit. WMClose returns true when the close goes ahead; AppMessageFilter returns true when
    // it discarded the message. A request that is let through ends the program only when it
    // was sent to the application; a window's own close handling decides for the window.
    void exit1Click();
    bool WMClose();
    bool AppMessageFilter(AppMessage message,
                          AppMessageTarget target = AppMessageTarget::Application);
    void FormClose();
    // The desktop session ends (log-out, shutdown, the display gone): Sorvane ends at once,
    // without a question, as after Exit.
    void EndSession();

    // State, shared with the reader where noted.
    std::uint8_t DeviceReady = kNoDevice;
    std::atomic<std::uint8_t> LinkState{kLinkSearching};  // read by the reader
    OutReportBuffer OutReport{};
    std::uint32_t BytesWritten = 0;
    HidHandle WriteHandle = kInvalidHidHandle;
    std::atomic<HidHandle> ReadHandle{kInvalidHidHandle};  // read by the reader
    std::string LogText;
    std::unique_ptr<TReadHIDThread> ReadThread;

    IHidAccess& hid() { return s_.hid; }
    IUiHandover& handover() { return s_.handover; }

private:
    // Formats one entry (printf conventions) and appends it to the log.
    void Log(const char* format, ...) __attribute__((format(printf, 2, 3)));
    // Formats into LogText without logging it.
    void FormatLogText(const char* format, ...) __attribute__((format(printf, 2, 3)));
    // Formats into LogText, then logs it.
    void LogThroughLogText(const char* format, ...) __attribute__((format(printf, 2, 3)));
    void LogLogText();
    void SwitchIfReady(std::uint8_t target);
    bool OpenSwitch(const std::string& devicePath);
    void LogIdentity();
    void CloseHandles();
    void RegisterFromBoxes();
    void CloseMainForm();

    FormServices s_;
    bool terminateRequested_ = false;
    bool closed_ = false;
    bool askingToClose_ = false;
};

}  // namespace sorvane
