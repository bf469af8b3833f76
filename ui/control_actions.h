// SPDX-License-Identifier: MIT
// What the user does to a control of the main window, handed to the form's handler. A view
// only turns its toolkit's notification (a button's click, the user's pick in a digit box)
// into the control; which handler that control has is decided here, once for every view.
#pragma once

#include "ui/view.h"

namespace sorvane {

// Runs the form's handler for a click on a button or the user's pick in a digit box: a digit
// box goes to the one change handler all the boxes share, with the box as its sender. False,
// with nothing run, for a control that has no such handler.
bool forwardUserAction(IViewEvents& form, Control control);

}  // namespace sorvane
