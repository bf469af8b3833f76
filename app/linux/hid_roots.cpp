#include "app/linux/hid_roots.h"

#include <cstdlib>

namespace sorvane {
namespace {

std::filesystem::path FromEnvironment(const char* name, const char* otherwise) {
    const char* value = std::getenv(name);
    return value != nullptr && *value != '\0' ? value : otherwise;
}

}  // namespace

HidRoots LinuxHidRoots() {
    return {FromEnvironment("SORVANE_TEST_SYS_ROOT", "/sys"),
            FromEnvironment("SORVANE_TEST_DEV_ROOT", "/dev")};
}

}  // namespace sorvane
