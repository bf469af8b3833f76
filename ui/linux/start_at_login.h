// SPDX-License-Identifier: MIT
// "Start at login" in the tray menu: a checkable item between "Setting" and "Exit" that turns
// the user's autostart entry on and off. It works through sorvane-autostart, the command
// installed beside the program, so that the menu and the command are one implementation
// and always agree; the item shows that command's answer each time the menu opens, since the
// user may have changed it elsewhere. A copy with no sorvane-autostart beside it (run from a
// build folder) has no such item.
#pragma once

#include <QAction>
#include <QMenu>
#include <QString>

namespace sorvane {

class StartAtLoginItem final {
public:
    // Adds the item to `menu` before `before`, when `command` is an executable file.
    StartAtLoginItem(QMenu& menu, QAction* before, const QString& command);
    StartAtLoginItem(const StartAtLoginItem&) = delete;
    StartAtLoginItem& operator=(const StartAtLoginItem&) = delete;

    // Null when there is no item.
    QAction* action() const { return action_; }

private:
    // Runs the command with one argument; its standard output, or nothing when it failed.
    QString run(const QString& argument, bool* ok) const;
    void showState();

    QString command_;
    QAction* action_ = nullptr;
};

}  // namespace sorvane
