// The Qt view of the form: the main window, its controls and the tray icon. It draws, keeps the
// log, and forwards what the user does to the form's handlers; the form holds all state.
//
// Made before the form, given to the form, then told where the user's actions go with
// attachForm(); until then they go nowhere.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "ui/view.h"

class QMenu;
class QSystemTrayIcon;

namespace sorvane {

namespace qt {

class MainWindow;
class TrayIcon;

class QtView final : public IView {
public:
    QtView();
    ~QtView() override;
    QtView(const QtView&) = delete;
    QtView& operator=(const QtView&) = delete;

    void attachForm(IViewEvents& form);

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
    void setTrayImage(int index) override;
    void setTrayToolTip(const std::string& text) override;
    void quitApplication() override;

    // For the program and for tests.
    MainWindow& window() { return *window_; }
    QSystemTrayIcon& trayIcon();
    QMenu& trayMenu();
    int trayImage() const;
    // The log's entries, exactly as appended.
    const std::vector<std::string>& logEntries() const { return log_; }
    // Whether quitApplication() has been called.
    bool quitRequested() const { return quitRequested_; }

private:
    void connectControls();

    std::unique_ptr<MainWindow> window_;
    std::unique_ptr<TrayIcon> tray_;
    IViewEvents* form_ = nullptr;
    std::vector<std::string> log_;
    bool quitRequested_ = false;
};

}  // namespace qt
}  // namespace sorvane
