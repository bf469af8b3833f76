// SPDX-License-Identifier: MIT
// The Qt view of the form: the main window, its controls and the tray icon. It draws, keeps the
// log, and forwards what the user does to the form's handlers; the form holds all state.
//
// Made before the form, given to the form, then told where the user's actions go with
// attachEvents(); until then they go nowhere.
//
// The window and its controls are made the first time they are needed: when the user opens
// the window, or when the form reads a control whose value only the window holds. Until then
// the view keeps the few values that the form sets and reads, and the log. A Sorvane that stays
// in the tray, as it does nearly all the time, so never loads fonts or lays out the controls
// and the hidden log, which would cost memory, start-up time and work on every search tick.
#pragma once

#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "ui/view.h"

class QMenu;
class QSystemTrayIcon;

namespace sorvane {

class QtMainWindow;
class QtTrayIcon;
class StartAtLoginItem;

class QtView final : public IView {
public:
    QtView();
    ~QtView() override;
    QtView(const QtView&) = delete;
    QtView& operator=(const QtView&) = delete;

    void attachEvents(IViewEvents& form);

    std::string text(Control control) const override;
    void setText(Control control, const std::string& text) override;
    int itemIndex(Control control) const override;
    void setItemIndex(Control control, int index) override;
    bool enabled(Control control) const override;
    void setEnabled(Control control, bool enabled) override;
    void showMainWindow() override;
    void hideMainWindow() override;
    void clearLog() override;
    void appendLog(const std::string& entry) override;
    void setTrayImage(TrayImage image) override;
    void setTrayToolTip(const std::string& text) override;
    void quitApplication() override;

    // For the program and for tests. Makes the window when it does not exist yet.
    QtMainWindow& window();
    bool windowMade() const { return window_ != nullptr; }
    QSystemTrayIcon& trayIcon();
    QMenu& trayMenu();
    int trayImage() const;
    // The log's entries, exactly as appended.
    const std::deque<std::string>& logEntries() const { return log_; }
    // Whether quitApplication() has been called.
    bool quitRequested() const { return quitRequested_; }

private:
    void connectTray();
    void connectWindow();
    // The values set while the window did not exist, in the order that does not matter.
    void applyPendingValues();
    // Takes the digits stepped to in the shown boxes and not yet taken.
    void settleDigitBoxes();

    std::unique_ptr<QtMainWindow> window_;
    std::map<Control, std::string> pendingTexts_;
    std::map<Control, int> pendingIndices_;
    std::map<Control, bool> pendingEnabled_;
    std::unique_ptr<QtTrayIcon> tray_;
    std::unique_ptr<StartAtLoginItem> startAtLogin_;
    IViewEvents* form_ = nullptr;
    std::deque<std::string> log_;
    bool quitRequested_ = false;
};

}  // namespace sorvane
