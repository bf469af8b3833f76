// SPDX-License-Identifier: MIT
// The keys service's session rules over a fake logind on a private bus, and its socket with
// real connections: when the service switches, and from whom it takes a session's hotkeys.
#include <gtest/gtest.h>

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "fake_logind.h"
#include "fakes/temp_folder.h"
#include "keys/linux/logind_rules.h"
#include "private_bus.h"

namespace sorvane {
namespace {

using namespace std::chrono_literals;

// Runs the service's side (its bus and its socket) until `done`, or a few seconds.
bool pump(LogindRules& rules, const std::function<bool()>& done,
          std::chrono::milliseconds limit = 5s) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
        if (done()) {
            return true;
        }
        std::vector<ISessionRules::Watch> watches = rules.watches();
        std::vector<pollfd> fds;
        for (const auto& watch : watches) {
            fds.push_back({watch.fd, watch.events, 0});
        }
        if (poll(fds.data(), fds.size(), 20) > 0) {
            for (std::size_t i = 0; i < fds.size(); ++i) {
                if (fds[i].revents != 0) {
                    watches[i].onReady();
                }
            }
        }
    }
    return done();
}

// A session's Sorvane on the service's socket.
class Client {
public:
    explicit Client(const std::string& path) {
        fd_ = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::snprintf(address.sun_path, sizeof address.sun_path, "%s", path.c_str());
        connected_ = connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    }
    ~Client() { close(fd_); }
    bool connected() const { return connected_; }
    void send(const std::string& bytes) { (void)!::write(fd_, bytes.data(), bytes.size()); }
    void shutDown() { shutdown(fd_, SHUT_WR); }
    // The service's answer so far, once `rules` has been pumped.
    std::string answer(LogindRules& rules) {
        std::string text;
        pump(rules, [&] {
            char buffer[256];
            const ssize_t n = recv(fd_, buffer, sizeof buffer, MSG_DONTWAIT);
            if (n > 0) {
                text.append(buffer, static_cast<std::size_t>(n));
            }
            return n == 0 || text.find('\n') != std::string::npos;
        });
        return text;
    }

private:
    int fd_ = -1;
    bool connected_ = false;
};

class LogindRulesTest : public testing::Test {
protected:
    void SetUp() override {
        if (!test::dbusDaemonInstalled()) {
            GTEST_SKIP() << "dbus-daemon is not installed";
        }
        bus_ = std::make_unique<test::PrivateBus>();
        setenv("DBUS_SYSTEM_BUS_ADDRESS", bus_->address().c_str(), 1);
        logind_ = std::make_unique<test::FakeLogind>(bus_->address());
        ASSERT_TRUE(logind_->ready());
        socket_ = (folder_.path() / "socket").string();
        settings_ = (folder_.path() / "sorvane.INI").string();
    }
    void TearDown() override { unsetenv("DBUS_SYSTEM_BUS_ADDRESS"); }

    std::unique_ptr<LogindRules> makeRules() {
        return std::make_unique<LogindRules>(settings_, socket_);
    }
    // Whether the service sends each of the three hotkeys.
    static std::string sends(LogindRules& rules) {
        std::string text;
        for (std::size_t i = 0; i < kHotkeyCount; ++i) {
            text += rules.serviceSends(i) ? 'S' : '-';
        }
        return text;
    }

    test::TempFolder folder_;
    std::unique_ptr<test::PrivateBus> bus_;
    std::unique_ptr<test::FakeLogind> logind_;
    std::string socket_;
    std::string settings_;
    const uid_t me_ = getuid();
    const uid_t other_ = getuid() + 4242;
};

TEST_F(LogindRulesTest, EachSessionStateDecidesWhoSwitches) {
    logind_->addSession("c1", {110, "greeter", true, false});
    logind_->addSession("2", {me_, "user", false, false});
    logind_->addSession("3", {other_, "user", false, false});
    logind_->setActiveSession("c1");
    auto rules = makeRules();

    // The login screen: the service, with the machine's digits.
    ASSERT_TRUE(pump(*rules, [&] { return sends(*rules) == "SSS"; }));
    EXPECT_EQ(rules->digits(), (HotkeyDigits{1, 2, 3}));

    // The user logs in: a session without Sorvane still leaves the hotkeys to the service.
    logind_->setActiveSession("2");
    Client sorvane(socket_);
    ASSERT_TRUE(sorvane.connected());
    EXPECT_EQ(sends(*rules), "SSS");
    // Its Sorvane holds the KVM and audio hotkeys on 4 and 5; 6 is taken by another program.
    sorvane.send("hotkeys 2 456 110\n");
    EXPECT_EQ(sorvane.answer(*rules), "ok\n");
    ASSERT_TRUE(pump(*rules, [&] { return sends(*rules) == "--S"; }));
    EXPECT_EQ(rules->digits(), (HotkeyDigits{4, 5, 6}));

    // Locked: the service again, with the user's digits.
    logind_->setLocked("2", true);
    ASSERT_TRUE(pump(*rules, [&] { return sends(*rules) == "SSS"; }));
    EXPECT_EQ(rules->digits(), (HotkeyDigits{4, 5, 6}));
    logind_->setLocked("2", false);
    ASSERT_TRUE(pump(*rules, [&] { return sends(*rules) == "--S"; }));

    // A switch to another user's session: that session's rules (it has no Sorvane), and back.
    logind_->setActiveSession("3");
    ASSERT_TRUE(pump(*rules, [&] { return sends(*rules) == "SSS"; }));
    EXPECT_EQ(rules->digits(), (HotkeyDigits{1, 2, 3}));
    logind_->setActiveSession("2");
    ASSERT_TRUE(pump(*rules, [&] { return sends(*rules) == "--S"; }));

    // Its Sorvane ends: what it said goes with it.
    sorvane.shutDown();
    ASSERT_TRUE(pump(*rules, [&] { return sends(*rules) == "SSS"; }));
}

TEST_F(LogindRulesTest, OnlyTheSessionsOwnUserIsHeardAndOnlyInPlainLines) {
    logind_->addSession("3", {other_, "user", true, false});
    logind_->setActiveSession("3");
    auto rules = makeRules();
    ASSERT_TRUE(pump(*rules, [&] { return sends(*rules) == "SSS"; }));

    struct Case {
        const char* what;
        std::string bytes;
        const char* answer;
    };
    const Case cases[] = {
        {"another user's session", "hotkeys 3 123 111\n",
         "refused: that session is another user's\n"},
        {"an unknown session", "hotkeys 99 123 111\n", "refused: no such session\n"},
        {"a letter for a digit", "hotkeys 3 1x3 111\n", "refused: not understood\n"},
        {"four digits", "hotkeys 3 1234 111\n", "refused: not understood\n"},
        {"another word", "status\n", "refused: not understood\n"},
        {"too long", std::string(100, '1'), "refused: the message is too long\n"},
        {"too long, ended", "hotkeys 3 123 111 " + std::string(60, ' ') + "\n",
         "refused: the message is too long\n"},
    };
    for (const Case& c : cases) {
        Client client(socket_);
        ASSERT_TRUE(client.connected()) << c.what;
        client.send(c.bytes);
        EXPECT_EQ(client.answer(*rules), c.answer) << c.what;
        EXPECT_EQ(sends(*rules), "SSS") << c.what;
    }

    // One user's connections are few: a user cannot crowd out another's Sorvane.
    {
        std::vector<std::unique_ptr<Client>> idle;
        for (std::size_t i = 0; i < ReportSocket::kMaxConnectionsPerUser; ++i) {
            idle.push_back(std::make_unique<Client>(socket_));
        }
        pump(
            *rules, [] { return false; }, 200ms);
        Client oneTooMany(socket_);
        EXPECT_EQ(oneTooMany.answer(*rules), "refused: too many connections\n");
        idle.pop_back();
        pump(
            *rules, [] { return false; }, 200ms);
        Client again(socket_);
        again.send("hotkeys 99 123 111\n");
        EXPECT_EQ(again.answer(*rules), "refused: no such session\n") << "a slot came free";
    }

    // A line never ended, then the connection closed: nothing is taken from it.
    {
        Client partial(socket_);
        partial.send("hotkeys 3 123 111");
        partial.shutDown();
        EXPECT_EQ(partial.answer(*rules), "");
    }
    EXPECT_EQ(sends(*rules), "SSS");
}

TEST_F(LogindRulesTest, WithoutALoginManagerTheServiceActsAsForASeatWithNoSession) {
    setenv("DBUS_SYSTEM_BUS_ADDRESS", ("unix:path=" + (folder_.path() / "none").string()).c_str(),
           1);
    auto rules = makeRules();
    EXPECT_EQ(sends(*rules), "SSS");
    Client client(socket_);
    client.send("hotkeys 2 456 111\n");
    EXPECT_EQ(client.answer(*rules), "refused: no such session\n");
    EXPECT_EQ(rules->digits(), (HotkeyDigits{1, 2, 3}));
}

}  // namespace
}  // namespace sorvane
