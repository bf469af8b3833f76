// SPDX-License-Identifier: MIT
// The main window: a small fixed window, hidden until the user asks for it, with the switch
// buttons and the hotkey digit boxes, plus the controls of the diagnostic panel, which exist and
// work but are never shown. It only builds and places the controls, as the core's layout table
// has them; wiring them to the form is the view's job.
#pragma once

#include <QWidget>
#include <array>
#include <cstddef>
#include <functional>

#include "ui/view.h"

class QCloseEvent;
class QKeyEvent;
class QPlainTextEdit;

namespace sorvane {

class QtMainWindow final : public QWidget {
public:
    QtMainWindow();

    // The widget behind one of the form's controls.
    QWidget* control(Control control) const;
    // Memo1, the log's text box.
    QPlainTextEdit* memo() const { return memo_; }

    // Asked when the window manager wants the window closed (Alt+F4, a close box, a pager);
    // the window stays unless it answers true. Unset, every such request is refused.
    void setCloseRequestHandler(std::function<bool()> handler);

    // Run when the user presses Escape in the window: it goes away as with its Exit button.
    void setEscapeHandler(std::function<void()> handler);

    // Shows the window, centred on the screen when it was hidden, and brings it forward.
    void showCentred();

protected:
    void closeEvent(QCloseEvent* event) override;
    // Return and Enter press the focused button, as Space does; Escape puts the window away.
    void keyPressEvent(QKeyEvent* event) override;

private:
    void setControl(Control control, QWidget* widget);

    static constexpr std::size_t kControlCount = static_cast<std::size_t>(Control::Edit6) + 1;
    std::array<QWidget*, kControlCount> controls_{};
    QPlainTextEdit* memo_ = nullptr;
    std::function<bool()> closeRequestHandler_;
    std::function<void()> escapeHandler_;
};

}  // namespace sorvane
