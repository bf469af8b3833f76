// SPDX-License-Identifier: MIT
// The one place that defines the annotation service's identifiers.
#include <initguid.h>
// initguid.h first: it makes the identifiers below definitions, not declarations.
#include "ui/windows/accessible_names.h"

#include <oleacc.h>

namespace sorvane {

AccessibleNames::AccessibleNames() {
    // The window's thread is a single-threaded apartment, as the annotation service expects;
    // if the program already set up COM on it, this only counts one more use.
    const HRESULT started = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    comStarted_ = SUCCEEDED(started);
    // The service is registered with the system, which loads it from its own folder.
    if (FAILED(CoCreateInstance(CLSID_AccPropServices, nullptr, CLSCTX_INPROC_SERVER,
                                IID_IAccPropServices, reinterpret_cast<void**>(&services_)))) {
        services_ = nullptr;
    }
}

AccessibleNames::~AccessibleNames() {
    clear();
    if (services_) {
        services_->Release();
    }
    if (comStarted_) {
        CoUninitialize();
    }
}

bool AccessibleNames::name(HWND control, const wchar_t* name) {
    if (!services_ || !control) {
        return false;
    }
    if (FAILED(services_->SetHwndPropStr(control, static_cast<DWORD>(OBJID_CLIENT), CHILDID_SELF,
                                         PROPID_ACC_NAME, name))) {
        return false;
    }
    named_.push_back(control);
    return true;
}

void AccessibleNames::clear() {
    if (!services_) {
        return;
    }
    MSAAPROPID property = PROPID_ACC_NAME;
    for (HWND control : named_) {
        services_->ClearHwndProps(control, static_cast<DWORD>(OBJID_CLIENT), CHILDID_SELF,
                                  &property, 1);
    }
    named_.clear();
}

}  // namespace sorvane
