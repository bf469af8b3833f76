// SPDX-License-Identifier: MIT
#include "ui/linux/start_at_login.h"

#include <QFileInfo>
#include <QLoggingCategory>
#include <QProcess>

namespace sorvane {

namespace {

// The command only copies or removes one small file: it answers at once, and a command that
// hangs must not hold the menu for long.
constexpr int kCommandTimeoutMs = 3000;

}  // namespace

StartAtLoginItem::StartAtLoginItem(QMenu& menu, QAction* before, const QString& command)
    : command_(command) {
    const QFileInfo file(command);
    if (!file.isFile() || !file.isExecutable()) {
        return;
    }
    action_ = new QAction(QStringLiteral("Start at login"), &menu);
    action_->setObjectName(QStringLiteral("StartAtLogin1"));
    action_->setCheckable(true);
    menu.insertAction(before, action_);
    QObject::connect(&menu, &QMenu::aboutToShow, action_, [this] { showState(); });
    QObject::connect(action_, &QAction::triggered, action_, [this](bool checked) {
        bool ok = false;
        run(checked ? QStringLiteral("on") : QStringLiteral("off"), &ok);
        // What the command did, not what was asked for: a failed "on" leaves it unticked.
        showState();
    });
    showState();
}

QString StartAtLoginItem::run(const QString& argument, bool* ok) const {
    QProcess process;
    process.setProgram(command_);
    process.setArguments({argument});
    process.setStandardInputFile(QProcess::nullDevice());
    process.start();
    *ok = process.waitForFinished(kCommandTimeoutMs) &&
          process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    if (!*ok) {
        process.kill();
        process.waitForFinished(kCommandTimeoutMs);
        qWarning("Sorvane: %s %s failed: %s", qPrintable(command_), qPrintable(argument),
                 qPrintable(QString::fromLocal8Bit(process.readAllStandardError()).trimmed()));
        return {};
    }
    return QString::fromLocal8Bit(process.readAllStandardOutput());
}

void StartAtLoginItem::showState() {
    bool ok = false;
    const QString state = run(QStringLiteral("status"), &ok);
    action_->setChecked(ok && state.startsWith(QStringLiteral("on:")));
}

}  // namespace sorvane
