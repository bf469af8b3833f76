// SPDX-License-Identifier: MIT
// Search cost: one tick of the form's device search (list the present HID interfaces, build
// their paths, match the switch) over the real hidraw layer, against hidapi's
// hid_enumerate(0, 0) over the same devices, in alternating rounds of the same run.
//
//   bench_search                    the machine's own /sys (the USB lab's real kernel)
//   bench_search --fixture 100      a fixture tree of 100 HID interfaces mounted on /sys in a
//                                   private mount namespace (needs root); libudev is told
//                                   that the tree's file system is sysfs (sysfs_type_shim.h)
//   --rounds N                      rounds of each (default 7); the medians are printed
//
// The form is given a HID layer that refuses to open the switch, so that every tick is the
// same full scan, found switch included, and never turns into a connection.
#include <hidapi/hidapi.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "bench/fixture_sysfs.h"
#include "bench/stats.h"
#include "bench/sysfs_type_shim.h"
#include "device/linux/hidraw_access.h"
#include "device_linux/sysfs_fixture.h"
#include "fakes/fake_services.h"
#include "form/main.h"

namespace sorvane::bench {
namespace {

// The real layer, except that opening a device fails at once.
class ScanOnlyHid final : public IHidAccess {
public:
    explicit ScanOnlyHid(IHidAccess& real) : real_(real) {}
    HidGuid hidGuid() override { return real_.hidGuid(); }
    std::unique_ptr<IHidDeviceSet> presentInterfaces() override {
        return real_.presentInterfaces();
    }
    HidHandle open(const std::string&) override { return kInvalidHidHandle; }
    void close(HidHandle) override {}
    bool attributes(HidHandle, HidAttributes&) override { return false; }
    bool manufacturerString(HidHandle, std::u16string&) override { return false; }
    bool productString(HidHandle, std::u16string&) override { return false; }
    bool write(HidHandle, const std::uint8_t*, std::size_t, std::uint32_t&) override {
        return false;
    }
    bool read(HidHandle, std::uint8_t*, std::size_t, std::uint32_t&) override { return false; }

private:
    IHidAccess& real_;
};

// Keeps the log as the real view does, and nothing else.
class LogOnlyView final : public IView {
public:
    std::string text(Control) const override { return {}; }
    void setText(Control, const std::string&) override {}
    int itemIndex(Control) const override { return -1; }
    void setItemIndex(Control, int) override {}
    bool enabled(Control) const override { return true; }
    void setEnabled(Control, bool) override {}
    void showMainWindow() override {}
    void hideMainWindow() override {}
    void clearLog() override { log.clear(); }
    void appendLog(const std::string& entry) override { log.push_back(entry); }
    void setTrayImage(TrayImage) override {}
    void setTrayToolTip(const std::string&) override {}
    void quitApplication() override {}
    std::vector<std::string> log;
};

// 100 interfaces: 50 USB devices of two interfaces each, a boot keyboard and a vendor
// interface with two top-level collections, none of them the switch.
void populate(test::SysfsFixture& tree, unsigned interfaces) {
    for (unsigned i = 0; i < interfaces / 2; ++i) {
        test::UsbHidInterface keyboard;
        keyboard.vendorId = static_cast<std::uint16_t>(0x1000 + i);
        keyboard.productId = static_cast<std::uint16_t>(0x2000 + i);
        keyboard.usbDevice = "1-" + std::to_string(i + 1);
        keyboard.interfaceCount = 2;
        keyboard.interfaceNumber = 0;
        keyboard.descriptor = test::switchKeyboardDescriptor();
        tree.addUsbHid(2 * i, keyboard);
        test::UsbHidInterface vendor = keyboard;
        vendor.interfaceNumber = 1;
        vendor.descriptor = test::switchControlDescriptor();
        tree.addUsbHid(2 * i + 1, vendor);
    }
}

struct Cost {
    double cpuUs = 0;   // this thread's CPU time (user and system)
    double wallUs = 0;  // elapsed, including any wait for a busy CPU
};

// Runs `work` repeatedly for at least `budgetUs` of CPU time; gives the cost of one run.
template <typename Work>
Cost timeOne(Work&& work, double budgetUs) {
    work();  // warm
    int runs = 0;
    const double cpuStart = threadCpuUs();
    const double wallStart = nowUs();
    double cpu = 0;
    do {
        work();
        ++runs;
        cpu = threadCpuUs() - cpuStart;
    } while (cpu < budgetUs || runs < 5);
    return {cpu / runs, (nowUs() - wallStart) / runs};
}

int run(int argc, char** argv) {
    unsigned fixtureInterfaces = 0;
    int rounds = 7;
    double budgetUs = 300000;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--fixture") == 0) {
            fixtureInterfaces = static_cast<unsigned>(std::atoi(argv[i + 1]));
        } else if (std::strcmp(argv[i], "--rounds") == 0) {
            rounds = std::atoi(argv[i + 1]);
        } else if (std::strcmp(argv[i], "--budget-ms") == 0) {
            budgetUs = 1000.0 * std::atof(argv[i + 1]);
        }
    }

    std::unique_ptr<test::SysfsFixture> tree;
    if (fixtureInterfaces > 0) {
        tree = std::make_unique<test::SysfsFixture>();
        populate(*tree, fixtureInterfaces);
        addUdevShape(tree->sysRoot());
        if (const char* dump = std::getenv("SORVANE_BENCH_DUMP_SYS")) {
            // For looking at the tree with other tools (udevadm) under unshare -m.
            std::filesystem::copy(tree->sysRoot(), dump,
                                  std::filesystem::copy_options::recursive |
                                      std::filesystem::copy_options::copy_symlinks);
        }
        mountOverSys(tree->sysRoot());
        reportAsSysfs(tree->sysRoot());
    }

    HidrawAccess realHid("/sys", "/dev");
    ScanOnlyHid hid(realHid);
    LogOnlyView view;
    test::FakeTimer timer;
    test::FakeUiHandover handover;
    test::FakeMessageBox messageBox;
    test::FakeHotkeys hotkeys;
    test::FakeKeys keys;
    test::FakeLocks locks;
    test::FakeNotices notices;
    TUSBHIDForm form(FormServices{view, timer, handover, messageBox, hid, hotkeys, keys, locks,
                                  notices, "/nonexistent/sorvane-bench.INI"});
    form.FormCreate();

    if (hid_init() != 0) {
        std::fprintf(stderr, "hid_init failed\n");
        return 1;
    }

    // Both must see the same devices, or the comparison means nothing.
    form.FingHIDTimerTimer();
    std::size_t ours = 0;
    for (const std::string& entry : view.log) {
        ours += entry == "FIND USB:\n" ? 1 : 0;
    }
    std::size_t theirs = 0;
    hid_device_info* list = hid_enumerate(0, 0);
    for (const hid_device_info* d = list; d; d = d->next) {
        ++theirs;
    }
    hid_free_enumeration(list);
    std::printf("interfaces listed: search tick %zu, hid_enumerate %zu\n", ours, theirs);
    if (ours != theirs || ours == 0) {
        std::fprintf(stderr, "the two do not list the same interfaces\n");
        return 1;
    }

    std::vector<double> tickCpu, tickWall, enumCpu, enumWall, ratioCpu, ratioWall;
    for (int r = 0; r < rounds; ++r) {
        const Cost a = timeOne([&] { form.FingHIDTimerTimer(); }, budgetUs);
        const Cost b = timeOne([] { hid_free_enumeration(hid_enumerate(0, 0)); }, budgetUs);
        tickCpu.push_back(a.cpuUs);
        tickWall.push_back(a.wallUs);
        enumCpu.push_back(b.cpuUs);
        enumWall.push_back(b.wallUs);
        ratioCpu.push_back(a.cpuUs / b.cpuUs);
        ratioWall.push_back(a.wallUs / b.wallUs);
    }
    hid_exit();
    std::printf("medians of %d alternating rounds   CPU time     elapsed\n", rounds);
    std::printf("search tick (FingHIDTimerTimer)  %9.1f us %9.1f us\n", median(tickCpu),
                median(tickWall));
    std::printf("hidapi hid_enumerate(0, 0)       %9.1f us %9.1f us\n", median(enumCpu),
                median(enumWall));
    std::printf("ratio (goal <= 0.5)              %9.3f    %9.3f\n", median(ratioCpu),
                median(ratioWall));
    return 0;
}

}  // namespace
}  // namespace sorvane::bench

int main(int argc, char** argv) {
    try {
        return sorvane::bench::run(argc, argv);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "bench_search: %s\n", error.what());
        return 1;
    }
}
