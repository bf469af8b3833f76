// SPDX-License-Identifier: MIT
#include "app/guarded_run.h"

#include <exception>

namespace sorvane {

// Turns an exception escaping run into a message and a failure status; one thrown by showError
// itself is not caught here.
int runGuarded(const std::function<void()>& run,
               const std::function<void(const std::string&)>& showError) {
    try {
        run();
        return 0;
    } catch (const std::exception& error) {
        showError(error.what());
    } catch (...) {
        showError("An unexpected error ended Sorvane.");
    }
    return kExitFailure;
}

}  // namespace sorvane
