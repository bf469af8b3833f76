// SPDX-License-Identifier: MIT
// The entry points' one rule for the form's lifetime: the form ends before every service it
// uses (its destructor still calls into the hotkeys, the hand-over and the device), however
// the entry point's scope is left, an error that escapes included.
//
// Declared after the last service the form uses and before anything that reaches the form
// (event sources, the socket of later starts), a FormEnd is destroyed after those and before
// the services: C++ ends objects in the reverse order of their declaration.
#pragma once

#include <functional>
#include <memory>
#include <utility>

#include "form/main.h"

namespace sorvane {

class FormEnd {
public:
    // `beforeEnd` stops whatever could still reach the form (a reader waiting for the UI
    // thread is let go) just before the form ends.
    FormEnd(std::unique_ptr<TUSBHIDForm>& form, std::function<void()> beforeEnd)
        : form_(form), beforeEnd_(std::move(beforeEnd)) {}
    ~FormEnd() {
        if (beforeEnd_) {
            beforeEnd_();
        }
        form_.reset();
    }
    FormEnd(const FormEnd&) = delete;
    FormEnd& operator=(const FormEnd&) = delete;

private:
    std::unique_ptr<TUSBHIDForm>& form_;
    std::function<void()> beforeEnd_;
};

}  // namespace sorvane
