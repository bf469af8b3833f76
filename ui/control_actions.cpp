// SPDX-License-Identifier: MIT
#include "ui/control_actions.h"

#include "ui/window_layout.h"

namespace sorvane {

// Picks the form's handler for a control in two steps: digit boxes are recognised by their kind in
// the layout table, buttons by name in the switch. The result tells the caller whether a handler
// ran.
bool forwardUserAction(IViewEvents& form, Control control) {
    const ControlPlace* place = placeOf(control);
    // The lookup may yield null, in which case the switch still decides.
    if (place && place->kind == ControlKind::DigitBox) {
        // The shared handler can tell the boxes apart only by this argument.
        form.PC1HotKeyBoxChange(control);
        return true;
    }
    switch (control) {
        case Control::Button_KVM:
            form.Button_KVMClick();
            return true;
        case Control::Button_OTP:
            form.Button_OTPClick();
            return true;
        case Control::Button_All:
            form.Button_AllClick();
            return true;
        case Control::Button3:
            form.Button3Click();
            return true;
        case Control::Button4:
            form.Button4Click();
            return true;
        case Control::SettingExit:
            form.SettingExitClick();
            return true;
        case Control::HIDStart:
            form.HIDStartClick();
            return true;
        case Control::HIDWrite:
            form.HIDWriteClick();
            return true;
        case Control::HIDEcho:
            form.HIDEchoClick();
            return true;
        default:
            return false;
    }
}

}  // namespace sorvane
