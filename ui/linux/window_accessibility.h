// SPDX-License-Identifier: MIT
// What assistive technology (a screen reader, over AT-SPI) is shown of the main window: the
// window as a window, and only the controls that are on screen. The hidden controls and the
// hidden diagnostic panel keep working for the form, but a reader must neither list them nor
// hear from them: without this the tree held the hidden PC 3 and PC 4 buttons, two nameless
// digit boxes and the panel's fields, and the hidden log announced every search tick.
#pragma once

class QWidget;

namespace sorvane {

// Makes `window` and its digit boxes present themselves that way; called before its controls
// are made. Installed once per process.
void presentOnlyShownControls(QWidget* window);

}  // namespace sorvane
