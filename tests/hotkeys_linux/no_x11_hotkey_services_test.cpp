// SPDX-License-Identifier: MIT
// Without X11 (here Qt's offscreen platform) the program runs on with hotkeys that never
// register and releases that do nothing, and says so once.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QtGlobal>
#include <string>

#include "hotkeys/hotkey_bindings.h"
#include "hotkeys/linux/x11_hotkey_services.h"

namespace sorvane::test {
namespace {

int countOf(const std::string& text, const std::string& part) {
    int count = 0;
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
        ++count;
    }
    return count;
}

TEST(NoX11HotkeyServicesTest, StandInsRefuseEveryHotkeyAndSayWhyOnce) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    int argc = 1;
    char name[] = "hotkeys_linux";
    char* argv[] = {name, nullptr};
    QGuiApplication app(argc, argv);

    ::testing::internal::CaptureStderr();
    bool anyRegistered = false;
    {
        HotkeyServices services = makeX11HotkeyServices(app, [](int) {});
        EXPECT_EQ(services.eventFilter, nullptr);
        for (const auto& binding : kHotkeyBindings) {
            const HotkeyResult result =
                services.hotkeys->registerHotKey(binding.id, kModControl | kModAlt, 0x31);
            anyRegistered |= result.ok;
            // The form shows the reason beside the hotkey.
            EXPECT_NE(result.reason.find("X11 is needed"), std::string::npos) << result.reason;
            services.hotkeys->unregisterHotKey(binding.id);
        }
        services.keys->releaseKeys({0x31, kVkControl});
    }
    const std::string said = ::testing::internal::GetCapturedStderr();

    EXPECT_FALSE(anyRegistered);
    EXPECT_EQ(countOf(said, "global hotkeys are not available"), 1) << said;
}

}  // namespace
}  // namespace sorvane::test
