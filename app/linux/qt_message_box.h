// SPDX-License-Identifier: MIT
// The program's two dialogs: the close question and the error box.
#pragma once

#include <string>

#include "base/platform_services.h"

namespace sorvane {

// Modal, parentless (the main window is hidden), titled "Sorvane". Call on the UI thread.
class QtMessageBox : public IMessageBox {
public:
    // A warning with Yes and No, Yes the default. Closing the box any other way is No.
    bool askWarningYesNo(const std::string& text) override;
    // A critical box with an OK button.
    void showError(const std::string& text) override;
};

}  // namespace sorvane
