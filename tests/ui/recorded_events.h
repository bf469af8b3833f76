// SPDX-License-Identifier: MIT
// The user's actions as the view forwards them, written down in order.
#pragma once

#include <string>
#include <vector>

#include "ui/view.h"

namespace sorvane::test {

// Implements IViewEvents by appending each handler's name to one list, so a test can compare the
// whole sequence or count one name. The digit boxes' shared handler also keeps its sender in a
// second list. Nothing here empties the lists, so a test that needs a clean record makes a new
// object or clears them itself.
class RecordedEvents final : public IViewEvents {
public:
    void Button_KVMClick() override { calls.push_back("Button_KVMClick"); }
    void Button_OTPClick() override { calls.push_back("Button_OTPClick"); }
    void Button_AllClick() override { calls.push_back("Button_AllClick"); }
    void Button3Click() override { calls.push_back("Button3Click"); }
    void Button4Click() override { calls.push_back("Button4Click"); }
    void SettingExitClick() override { calls.push_back("SettingExitClick"); }
    void HIDStartClick() override { calls.push_back("HIDStartClick"); }
    void HIDWriteClick() override { calls.push_back("HIDWriteClick"); }
    void HIDEchoClick() override { calls.push_back("HIDEchoClick"); }
    void PC1HotKeyBoxChange(Control sender) override {
        calls.push_back("PC1HotKeyBoxChange");
        picks.push_back(sender);
    }
    void TrayIcon1Click() override { calls.push_back("TrayIcon1Click"); }
    void Setting1Click() override { calls.push_back("Setting1Click"); }
    void exit1Click() override { calls.push_back("exit1Click"); }
    bool WMClose() override {
        calls.push_back("WMClose");
        return false;
    }

    int count(const std::string& call) const {
        int n = 0;
        for (const std::string& c : calls) {
            n += c == call ? 1 : 0;
        }
        return n;
    }

    std::vector<std::string> calls;
    // One entry for each PC1HotKeyBoxChange: the second pick belongs to the second such call, not
    // to calls[1].
    std::vector<Control> picks;
};

}  // namespace sorvane::test
