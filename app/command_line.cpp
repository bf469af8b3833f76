// SPDX-License-Identifier: MIT
#include "app/command_line.h"

#include "device/reports.h"

namespace sorvane {
namespace {

// Turns the argument list into a CommandLine without printing or exiting: a mistake, too, comes
// back as a kind with its text. parseCommandLine chooses by the first argument and passes the
// whole list on to parseSwitch for switch alone, which looks its words up in the table below. Both
// build their failures with usageError. No state is kept between calls.
struct TargetName {
    const char* name;
    std::uint8_t target;
};

constexpr TargetName kTargetNames[] = {
    {"kvm", kTargetKvm}, {"audio", kTargetAudio}, {"all", kTargetAll},
    {"pc3", kTargetPc3}, {"pc4", kTargetPc4},
};

// An argument as the error message shows it: a terminal would act on control characters
// (escape sequences that recolour, move the cursor or retitle the window), so those, C1
// controls and bytes that are not UTF-8 are shown as \xNN; other text, accents included,
// as it is.
std::string shown(const std::string& argument) {
    static const char hex[] = "0123456789abcdef";
    std::string out;
    const auto escape = [&](unsigned char byte) {
        out += "\\x";
        out += hex[byte >> 4];
        out += hex[byte & 0x0F];
    };
    std::size_t i = 0;
    while (i < argument.size()) {
        const auto byte = static_cast<unsigned char>(argument[i]);
        if (byte < 0x20 || byte == 0x7F || byte == '\\') {
            escape(byte);
            ++i;
            continue;
        }
        if (byte < 0x80) {
            out += static_cast<char>(byte);
            ++i;
            continue;
        }
        // The length of a well-formed UTF-8 sequence starting here, or 0.
        std::size_t length = byte >= 0xC2 && byte <= 0xDF   ? 2
                             : byte >= 0xE0 && byte <= 0xEF ? 3
                             : byte >= 0xF0 && byte <= 0xF4 ? 4
                                                            : 0;
        for (std::size_t k = 1; k < length; ++k) {
            if (i + k >= argument.size() ||
                (static_cast<unsigned char>(argument[i + k]) & 0xC0) != 0x80) {
                length = 0;
            }
        }
        const bool c1Control =
            length == 2 && byte == 0xC2 && static_cast<unsigned char>(argument[i + 1]) < 0xA0;
        if (length == 0 || c1Control) {
            const std::size_t count = length == 0 ? 1 : length;
            for (std::size_t k = 0; k < count; ++k) {
                escape(static_cast<unsigned char>(argument[i + k]));
            }
            i += count;
            continue;
        }
        out.append(argument, i, length);
        i += length;
    }
    return out;
}

CommandLine usageError(std::string error) {
    CommandLine line;
    line.kind = CommandKind::UsageError;
    line.error = std::move(error);
    return line;
}

CommandLine parseSwitch(const std::vector<std::string>& arguments) {
    CommandLine line;
    line.kind = CommandKind::Switch;
    bool haveTarget = false;
    for (std::size_t i = 1; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        if (argument == "--now") {
            line.now = true;
            continue;
        }
        if (argument == "--help" || argument == "-h") {
            line.kind = CommandKind::Help;
            return line;
        }
        bool known = false;
        for (const TargetName& name : kTargetNames) {
            if (argument == name.name) {
                known = true;
                if (haveTarget) {
                    return usageError("switch takes one of kvm, audio, all, pc3 or pc4, not two.");
                }
                haveTarget = true;
                line.target = name.target;
            }
        }
        if (!known) {
            return usageError("switch: unknown argument \"" + shown(argument) +
                              "\"; use kvm, audio, all, pc3 or pc4.");
        }
    }
    if (!haveTarget) {
        return usageError("switch needs what to switch: kvm, audio, all, pc3 or pc4.");
    }
    return line;
}

}  // namespace

CommandLine parseCommandLine(const std::vector<std::string>& arguments) {
    if (arguments.empty()) {
        return {};
    }
    const std::string& first = arguments.front();
    // A desktop that restores a saved session starts its programs with the restart command
    // Qt gave it: `-session <id>` (Qt also takes `--session`). Sorvane keeps no state of its
    // own in the session and asks not to be restarted, but one that is restarted anyway starts
    // as usual; the single-copy guard keeps it from running twice beside autostart's.
    if (arguments.size() == 2 && (first == "-session" || first == "--session") &&
        !arguments[1].empty()) {
        return {};
    }
    if (first == "switch") {
        return parseSwitch(arguments);
    }
    if (arguments.size() == 1 && (first == "--help" || first == "-h")) {
        CommandLine line;
        line.kind = CommandKind::Help;
        return line;
    }
    if (arguments.size() == 1 && first == "--settings") {
        CommandLine line;
        line.showSettings = true;
        return line;
    }
    if (arguments.size() == 1 && first == "status") {
        CommandLine line;
        line.kind = CommandKind::Status;
        return line;
    }
    if (arguments.size() == 1 && first == "--version") {
        CommandLine line;
        line.kind = CommandKind::Version;
        return line;
    }
    return usageError("unknown argument \"" + shown(first) + "\".");
}

std::string usageText() {
    return "Usage: sorvane                      start in the notification area\n"
           "       sorvane switch kvm|audio|all|pc3|pc4 [--now]\n"
           "                                    send one command to the switch and end\n"
           "       sorvane --settings           show the settings window (starting\n"
           "                                    Sorvane when it does not run)\n"
           "       sorvane status               what works and what does not\n"
           "       sorvane --help | --version\n"
           "\n"
           "Starting Sorvane while it runs shows the running copy's settings window.\n"
           "\n"
           "switch waits half a second before it switches, so that the keys of the\n"
           "shortcut that started it are up first; --now switches at once. It works\n"
           "with or without Sorvane running in the notification area, and without a\n"
           "display, so it can be bound to a shortcut in the desktop's keyboard settings.\n"
           "kvm switches keyboard, video and mouse, audio the audio, all everything;\n"
           "pc3 and pc4 choose the third and fourth computer.\n"
           "\n"
           "Exit status: 0 sent, 1 the switch could not be reached, 2 wrong arguments;\n"
           "for status: 0 the switch can be used, 1 it cannot.\n";
}

}  // namespace sorvane
