// SPDX-License-Identifier: MIT
// What the program tells about itself on the side, for the user at a terminal and for a bug
// report: plain text lines, each from an area ("device", "app", ...) and of a severity. Code
// that may not use the platform's logging (the core, the Qt-free hidraw layer) says it here,
// and the program installs a sink that hands each line to its own logging. Without a sink,
// warnings and information go to stderr and debug lines are dropped.
#pragma once

#include <string_view>

namespace sorvane {

enum class Severity { Debug, Info, Warning };

// Called from any thread, possibly from several at once.
using DiagnosticsSink = void (*)(std::string_view area, Severity severity, std::string_view text);

// One line, without its newline.
void diagnose(std::string_view area, Severity severity, std::string_view text);

// Installs the sink all later lines go to; null puts the default back. Returns the one it
// replaces (null for the default), so that a test can restore it.
DiagnosticsSink setDiagnosticsSink(DiagnosticsSink sink);

}  // namespace sorvane
