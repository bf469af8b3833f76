// SPDX-License-Identifier: MIT
#include "base/diagnostics.h"

#include <atomic>
#include <cstdio>

namespace sorvane {
namespace {

void toStandardError(std::string_view /*area*/, Severity severity, std::string_view text) {
    if (severity == Severity::Debug) {
        return;
    }
    // One call per line, so that lines from two threads do not run into each other.
    std::fprintf(stderr, "%.*s\n", static_cast<int>(text.size()), text.data());
}

std::atomic<DiagnosticsSink> installedSink{nullptr};

}  // namespace

void diagnose(std::string_view area, Severity severity, std::string_view text) {
    const DiagnosticsSink sink = installedSink.load();
    (sink != nullptr ? sink : toStandardError)(area, severity, text);
}

DiagnosticsSink setDiagnosticsSink(DiagnosticsSink sink) {
    return installedSink.exchange(sink);
}

}  // namespace sorvane
