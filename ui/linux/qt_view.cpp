// SPDX-License-Identifier: MIT
#include "ui/linux/qt_view.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QStyleHints>
#include <QTextCursor>

#include <algorithm>

#include "ui/click_gate.h"
#include "ui/control_actions.h"
#include "ui/linux/digit_box.h"
#include "ui/linux/main_window.h"
#include "ui/linux/start_at_login.h"
#include "ui/linux/tray_icon.h"
#include "ui/window_layout.h"

namespace sorvane {

namespace {

QString fromNarrow(const std::string& text) {
    // A byte that is not UTF-8 becomes a replacement character; the rest of the text stays.
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace

QtView::QtView()
    : tray_(std::make_unique<QtTrayIcon>()),
      startAtLogin_(std::make_unique<StartAtLoginItem>(
          tray_->menu(), &tray_->exitItem(),
          QCoreApplication::applicationDirPath() + QStringLiteral("/sorvane-autostart"))) {
    connectTray();
}

QtView::~QtView() = default;

void QtView::attachEvents(IViewEvents& form) {
    form_ = &form;
}

QtMainWindow& QtView::window() {
    if (!window_) {
        window_ = std::make_unique<QtMainWindow>();
        connectWindow();
        applyPendingValues();
    }
    return *window_;
}

void QtView::applyPendingValues() {
    for (const auto& [control, value] : pendingTexts_) {
        setText(control, value);
    }
    for (const auto& [control, index] : pendingIndices_) {
        setItemIndex(control, index);
    }
    for (const auto& [control, on] : pendingEnabled_) {
        setEnabled(control, on);
    }
    pendingTexts_.clear();
    pendingIndices_.clear();
    pendingEnabled_.clear();
    const std::deque<std::string> entries = std::move(log_);
    log_.clear();
    for (const std::string& entry : entries) {
        appendLog(entry);
    }
}

void QtView::connectTray() {
    QObject* context = &tray_->icon();
    // A double click switches once, as on Windows. Over XEmbed it comes as a click and a
    // double click (which is not a click); a StatusNotifierItem host may ask for two
    // activations instead, the second of which the gate drops.
    auto gate = std::make_shared<ClickGate>(
        static_cast<std::uint32_t>(QGuiApplication::styleHints()->mouseDoubleClickInterval()));
    auto clock = std::make_shared<QElapsedTimer>();
    clock->start();
    QObject::connect(&tray_->icon(), &QSystemTrayIcon::activated, context,
                     [this, gate, clock](QSystemTrayIcon::ActivationReason reason) {
                         if (form_ && reason == QSystemTrayIcon::Trigger &&
                             gate->accept(static_cast<std::uint32_t>(clock->elapsed()))) {
                             form_->TrayIcon1Click();
                         }
                     });
    QObject::connect(&tray_->settingItem(), &QAction::triggered, context, [this] {
        if (form_) {
            form_->Setting1Click();
        }
    });
    QObject::connect(&tray_->exitItem(), &QAction::triggered, context, [this] {
        if (form_) {
            form_->exit1Click();
        }
    });
}

void QtView::connectWindow() {
    QWidget* context = window_.get();
    for (const ControlPlace& place : mainWindowLayout()) {
        if (!place.control) {
            continue;
        }
        const Control control = *place.control;
        const auto forward = [this, control] {
            if (form_) {
                forwardUserAction(*form_, control);
            }
        };
        if (place.kind == ControlKind::Button) {
            QObject::connect(static_cast<QAbstractButton*>(window_->control(control)),
                             &QAbstractButton::clicked, context, forward);
        } else if (place.kind == ControlKind::DigitBox) {
            // Only the user's choice runs the change handler, never a selection the form makes
            // itself, and a digit stepped through on the way is not a choice.
            static_cast<QtDigitBox*>(window_->control(control))->setChosenHandler(forward);
        }
    }

    window_->setCloseRequestHandler([this] { return form_ && form_->WMClose(); });
    // Escape does what the window's Exit button does, which takes the focus from a box first
    // when it is clicked.
    window_->setEscapeHandler([this] {
        settleDigitBoxes();
        if (form_) {
            forwardUserAction(*form_, Control::SettingExit);
        }
    });
}

std::string QtView::text(Control control) const {
    if (!window_) {
        if (const auto pending = pendingTexts_.find(control); pending != pendingTexts_.end()) {
            return pending->second;
        }
        // Before the window is made, a control holds the text it starts with.
        if (const ControlPlace* place = placeOf(control); place && place->caption) {
            return place->caption;
        }
    }
    QWidget* widget = const_cast<QtView*>(this)->window().control(control);
    QString value;
    if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
        value = button->text();
    } else if (auto* field = qobject_cast<QLineEdit*>(widget)) {
        value = field->text();
    } else if (auto* box = qobject_cast<QComboBox*>(widget)) {
        value = box->currentText();
    } else if (auto* group = qobject_cast<QGroupBox*>(widget)) {
        value = group->title();
    }
    return value.toStdString();
}

void QtView::setText(Control control, const std::string& text) {
    if (!window_) {
        pendingTexts_[control] = text;
        return;
    }
    QWidget* widget = window_->control(control);
    const QString value = fromNarrow(text);
    if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
        button->setText(value);
    } else if (auto* field = qobject_cast<QLineEdit*>(widget)) {
        field->setText(value);
    } else if (auto* box = dynamic_cast<QtDigitBox*>(widget)) {
        // A drop-down list can only show one of its items: pick the one with this text.
        box->showDigit(box->findText(value));
    } else if (auto* group = qobject_cast<QGroupBox*>(widget)) {
        group->setTitle(value);
    }
}

int QtView::itemIndex(Control control) const {
    if (!window_) {
        // The digit boxes start without a selection.
        const auto pending = pendingIndices_.find(control);
        return pending == pendingIndices_.end() ? -1 : pending->second;
    }
    auto* box = qobject_cast<QComboBox*>(window_->control(control));
    return box ? box->currentIndex() : -1;
}

void QtView::setItemIndex(Control control, int index) {
    if (!window_) {
        // As a drop-down list of "0" to "9" takes it: anything else selects nothing.
        pendingIndices_[control] = index >= 0 && index <= 9 ? index : -1;
        return;
    }
    if (auto* box = dynamic_cast<QtDigitBox*>(window_->control(control))) {
        box->showDigit(index);
    }
}

bool QtView::enabled(Control control) const {
    if (!window_) {
        // Every control starts enabled.
        const auto pending = pendingEnabled_.find(control);
        return pending == pendingEnabled_.end() || pending->second;
    }
    return window_->control(control)->isEnabled();
}

void QtView::setEnabled(Control control, bool enabled) {
    if (!window_) {
        pendingEnabled_[control] = enabled;
        return;
    }
    window_->control(control)->setEnabled(enabled);
}

void QtView::showMainWindow() {
    window().showCentred();
}

void QtView::settleDigitBoxes() {
    for (const Control box :
         {Control::KVMHotKeyBox, Control::PC1HotKeyBox, Control::PC2HotKeyBox}) {
        static_cast<QtDigitBox*>(window_->control(box))->settle();
    }
}

void QtView::hideMainWindow() {
    if (window_) {
        // A digit stepped to and not yet taken is taken now, as when the focus leaves its box:
        // the window may go before the focus has moved.
        settleDigitBoxes();
        window_->hide();
    }
}

void QtView::clearLog() {
    log_.clear();
    if (window_) {
        window_->memo()->clear();
    }
}

void QtView::appendLog(const std::string& entry) {
    log_.push_back(entry);
    // The oldest entry goes, and with it its lines in the memo (one more than its line feeds).
    int droppedLines = 0;
    if (log_.size() > kMaxLogEntries) {
        droppedLines =
            1 + static_cast<int>(std::count(log_.front().begin(), log_.front().end(), '\n'));
        log_.pop_front();
    }
    if (!window_) {
        return;  // the memo is filled from log_ when the window is made
    }
    // One line per entry, an empty entry included (appendPlainText would drop a first empty one),
    // and a line feed inside an entry starts a further line.
    QPlainTextEdit* memo = window_->memo();
    QScrollBar* bar = memo->verticalScrollBar();
    const bool followingTheEnd = bar->value() == bar->maximum();
    QTextCursor cursor(memo->document());
    cursor.movePosition(QTextCursor::End);
    if (log_.size() > 1) {
        cursor.insertBlock();
    }
    cursor.insertText(fromNarrow(entry));
    if (droppedLines > 0) {
        QTextCursor oldest(memo->document());
        oldest.movePosition(QTextCursor::Start);
        oldest.movePosition(QTextCursor::NextBlock, QTextCursor::KeepAnchor, droppedLines);
        oldest.removeSelectedText();
    }
    if (followingTheEnd) {
        bar->setValue(bar->maximum());
    }
}

void QtView::setTrayImage(TrayImage image) {
    tray_->setImage(image);
}

void QtView::setTrayToolTip(const std::string& text) {
    const QString toolTip = QString::fromUtf8(text.c_str(), static_cast<qsizetype>(text.size()));
    // Setting the same text again would still talk to the tray host.
    if (tray_->icon().toolTip() != toolTip) {
        tray_->icon().setToolTip(toolTip);
    }
}

int QtView::trayImage() const {
    return tray_->image();
}

QSystemTrayIcon& QtView::trayIcon() {
    return tray_->icon();
}

QMenu& QtView::trayMenu() {
    return tray_->menu();
}

void QtView::quitApplication() {
    quitRequested_ = true;
    // Queued, so that it also ends a loop that has not started yet and never cuts short the
    // handler that asked for it. exit() ends the loop directly, without asking the windows
    // to close first.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [] { QCoreApplication::exit(0); }, Qt::QueuedConnection);
}

}  // namespace sorvane
