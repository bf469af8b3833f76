// SPDX-License-Identifier: MIT
#include "ui/windows/tool_tip_text.h"

#include <utility>

#include "base/windows/wide_text.h"
#include "ui/fit_lines.h"

namespace sorvane::win32 {

namespace {

// The form's long wording of a hotkey that does not work, and the short one said here.
const std::pair<std::string, std::string> kShorter[] = {
    {" (not working: keys taken)", " (in use)"},
    {" (not working: same keys as ", " (same as "},
};

}  // namespace

std::wstring windowsToolTip(const std::string& text) {
    std::string shorter = text;
    for (const auto& [longWords, shortWords] : kShorter) {
        for (std::size_t at = shorter.find(longWords); at != std::string::npos;
             at = shorter.find(longWords, at + shortWords.size())) {
            shorter.replace(at, longWords.size(), shortWords);
        }
    }
    return fitLines(wideFromNarrow(shorter), kToolTipLimit);
}

}  // namespace sorvane::win32
