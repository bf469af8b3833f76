// SPDX-License-Identifier: MIT
// The program's only dialogs: the "Really Close??" question and the error box.
#pragma once

#include "base/platform_services.h"

namespace sorvane {

// The boxes' title, by which a test finds them.
inline constexpr const wchar_t* kMessageBoxTitle = L"Sorvane";

class Win32MessageBox final : public IMessageBox {
public:
    bool askWarningYesNo(const std::string& text) override;
    void showError(const std::string& text) override;
};

}  // namespace sorvane
