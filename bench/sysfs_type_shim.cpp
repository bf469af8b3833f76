// SPDX-License-Identifier: MIT
#include "bench/sysfs_type_shim.h"

#include <dlfcn.h>
#include <sys/statfs.h>

#include <atomic>
#include <stdexcept>

namespace sorvane::bench {
namespace {

// Interposes the C library's statfs calls so that one chosen file system type is reported as
// sysfs. reportAsSysfs records the fixture's type in an atomic, and both wrappers pass each real
// result through the same rewrite step, which reads it.
constexpr long kSysfsMagic = 0x62656572;
std::atomic<long> fixtureType{0};

// Zero means no type is recorded yet, so answers pass unchanged. Failed calls are left alone too.
void rewrite(int result, struct statfs64* info) {
    const long type = fixtureType.load(std::memory_order_relaxed);
    if (result == 0 && type != 0 && info->f_type == type) {
        info->f_type = kSysfsMagic;
    }
}

}  // namespace

void reportAsSysfs(const std::filesystem::path& fixtureRoot) {
    struct statfs64 info = {};
    if (::statfs64(fixtureRoot.c_str(), &info) != 0) {
        throw std::runtime_error("statfs of the fixture failed");
    }
    fixtureType.store(static_cast<long>(info.f_type));
}

}  // namespace sorvane::bench

// These replace the C library's for libudev, which the executable exports them to (-rdynamic).
extern "C" int fstatfs64(int fd, struct statfs64* info) {
    using Real = int (*)(int, struct statfs64*);
    // RTLD_NEXT looks past this definition to the next one; a plain call by name would recurse.
    // The static keeps the lookup to once.
    static const auto real = reinterpret_cast<Real>(::dlsym(RTLD_NEXT, "fstatfs64"));
    const int result = real(fd, info);
    sorvane::bench::rewrite(result, info);
    return result;
}

extern "C" int statfs64(const char* path, struct statfs64* info) {
    using Real = int (*)(const char*, struct statfs64*);
    static const auto real = reinterpret_cast<Real>(::dlsym(RTLD_NEXT, "statfs64"));
    const int result = real(path, info);
    sorvane::bench::rewrite(result, info);
    return result;
}
