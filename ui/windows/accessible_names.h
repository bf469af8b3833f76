// SPDX-License-Identifier: MIT
// Names that Windows' screen readers read for controls whose neighbouring label does not say
// what they do. A closed drop-down list takes its name from the label before it, which for the
// digit boxes is " ctrl + alt +" three times over; the system's annotation service (Dynamic
// Annotation, IAccPropServices) gives each box its own name, and the box still reports its
// digit as its value.
#pragma once

#include <windows.h>

#include <vector>

struct IAccPropServices;

namespace sorvane {

class AccessibleNames {
public:
    AccessibleNames();
    ~AccessibleNames();
    AccessibleNames(const AccessibleNames&) = delete;
    AccessibleNames& operator=(const AccessibleNames&) = delete;

    // Gives the control this name; false when the system offers no annotation service (the
    // control then keeps the name the system gives it).
    bool name(HWND control, const wchar_t* name);
    // Takes the names back, before the controls are destroyed.
    void clear();

private:
    IAccPropServices* services_ = nullptr;
    bool comStarted_ = false;
    std::vector<HWND> named_;
};

}  // namespace sorvane
