// SPDX-License-Identifier: MIT
// Sorvane's link to the keys service, against the service's real socket and session rules
// over a fake logind: what the program says is what the service goes by, it is said again to
// a service that starts later or anew, and it lapses when the program goes.
#include <gtest/gtest.h>

#include <QCoreApplication>

#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <functional>

#include "app/linux/keys_service_link.h"
#include "fake_logind.h"
#include "fakes/temp_folder.h"
#include "keys/linux/logind_rules.h"
#include "private_bus.h"
#include "service_pump.h"

namespace sorvane {
namespace {

using namespace std::chrono_literals;

using test::runBoth;
using test::sends;

TEST(KeysServiceLinkTest, TheServiceGoesByWhatTheProgramSaysWhileItRuns) {
    if (!test::dbusDaemonInstalled()) {
        GTEST_SKIP() << "dbus-daemon is not installed";
    }
    test::TempFolder folder;
    const std::string runFolder = (folder.path() / "sorvane-keys").string();
    const std::string socket = runFolder + "/socket";
    test::PrivateBus bus;
    setenv("DBUS_SYSTEM_BUS_ADDRESS", bus.address().c_str(), 1);
    setenv("SORVANE_KEYS_SOCKET", socket.c_str(), 1);
    test::FakeLogind logind(bus.address());
    ASSERT_TRUE(logind.ready());
    logind.addSession("2", {getuid(), "user", false, false});
    logind.setActiveSession("2");

    // The program starts first, before the service has made its folder.
    auto link = std::make_unique<KeysServiceLink>();
    link->tell("hotkeys 2 123 110\n");
    EXPECT_FALSE(link->connected());

    mkdir(runFolder.c_str(), 0755);
    auto service = std::make_unique<LogindRules>("/nonexistent/sorvane.INI", socket);
    ASSERT_TRUE(runBoth(service.get(), [&] { return sends(*service) == "--S"; }))
        << "the program found the service's socket by itself";

    EXPECT_EQ(keysServiceState().rfind("running", 0), 0U) << "sorvane status sees it run";

    link->tell("hotkeys 2 123 000\n");
    ASSERT_TRUE(runBoth(service.get(), [&] { return sends(*service) == "SSS"; }));
    link->tell("hotkeys 2 123 011\n");
    ASSERT_TRUE(runBoth(service.get(), [&] { return sends(*service) == "S--"; }));

    // The service restarts: it is told again.
    service.reset();
    ASSERT_TRUE(runBoth(nullptr, [&] { return !link->connected(); }));
    EXPECT_NE(keysServiceState().rfind("running", 0), 0U);
    service = std::make_unique<LogindRules>("/nonexistent/sorvane.INI", socket);
    ASSERT_TRUE(runBoth(service.get(), [&] { return sends(*service) == "S--"; }));

    // The program ends: the service takes its hotkeys back.
    link.reset();
    EXPECT_TRUE(runBoth(service.get(), [&] { return sends(*service) == "SSS"; }));
    unsetenv("SORVANE_KEYS_SOCKET");
    unsetenv("DBUS_SYSTEM_BUS_ADDRESS");
}

TEST(KeysServiceLinkTest, ASocketInAFolderOthersMayWriteIsNotTheService) {
    test::TempFolder folder;
    const std::string open = (folder.path() / "open").string();
    mkdir(open.c_str(), 0777);
    chmod(open.c_str(), 0777);
    setenv("SORVANE_KEYS_SOCKET", (open + "/socket").c_str(), 1);
    setenv("DBUS_SYSTEM_BUS_ADDRESS", "unix:path=/nonexistent", 1);
    LogindRules impostor("/nonexistent/sorvane.INI", open + "/socket");
    KeysServiceLink link;
    link.tell("hotkeys 2 123 111\n");
    runBoth(
        &impostor, [] { return false; }, 500ms);
    EXPECT_FALSE(link.connected());
    unsetenv("SORVANE_KEYS_SOCKET");
    unsetenv("DBUS_SYSTEM_BUS_ADDRESS");
}

}  // namespace
}  // namespace sorvane
