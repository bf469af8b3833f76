// SPDX-License-Identifier: MIT
#include "ui/windows/tool_tip_text.h"

#include <utility>

#include "base/windows/wide_text.h"
#include "ui/fit_lines.h"

namespace sorvane {

namespace {

// The form's long wording of a hotkey that does not work, and the short one said here.
const std::pair<std::string, std::string> kShorter[] = {
    {" (not working: keys taken)", " (in use)"},
    {" (not working: same keys as ", " (same as "},
};

}  // namespace

std::wstring windowsToolTip(const std::string& text) {
    std::string shorter = text;
    // The system's reason after "keys taken" does not fit here; the notice about the hotkey
    // gives it.
    const std::string reasonFollows = " (not working: keys taken; ";
    for (std::size_t at = shorter.find(reasonFollows); at != std::string::npos;
         at = shorter.find(reasonFollows, at + 1)) {
        const std::size_t reason = at + reasonFollows.size() - 2;
        const std::size_t close = shorter.find(')', reason);
        if (close != std::string::npos) {
            shorter.erase(reason, close - reason);
        }
    }
    for (const auto& [longWords, shortWords] : kShorter) {
        for (std::size_t at = shorter.find(longWords); at != std::string::npos;
             at = shorter.find(longWords, at + shortWords.size())) {
            shorter.replace(at, longWords.size(), shortWords);
        }
    }
    return fitLines(wideFromNarrow(shorter), kToolTipLimit);
}

}  // namespace sorvane
