// SPDX-License-Identifier: MIT
#include "app/linux/qt_message_box.h"

#include <QMessageBox>
#include <QString>

namespace sorvane {
namespace {

// Puts the program's question and its errors in Qt boxes, each blocking its caller until the box
// is closed.
QString title() {
    return QStringLiteral("Sorvane");
}

}  // namespace

bool QtMessageBox::askWarningYesNo(const std::string& text) {
    const auto answer = QMessageBox::warning(nullptr, title(), QString::fromStdString(text),
                                             QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes);
    // Qt treats the only No button as the escape button, so Escape gives false.
    return answer == QMessageBox::Yes;
}

void QtMessageBox::showError(const std::string& text) {
    QMessageBox::critical(nullptr, title(), QString::fromStdString(text));
}

}  // namespace sorvane
