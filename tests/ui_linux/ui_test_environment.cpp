// SPDX-License-Identifier: MIT
#include "ui_test_environment.h"

#include <sys/stat.h>
#include <unistd.h>

#include <QApplication>
#include <string>

namespace sorvane::test {

// Sets environment variables that must be in place before Qt starts, and an application flag once
// the QApplication exists; the user id in the folder name keeps different users' runs apart.
void prepareQtEnvironment() {
    const std::string runtime = "/tmp/sorvane-ui-tests-" + std::to_string(::getuid());
    ::mkdir(runtime.c_str(), 0700);
    qputenv("XDG_RUNTIME_DIR", QByteArray::fromStdString(runtime));
    qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/sorvane-no-session-bus");
}

void configureApplication() {
    QApplication::setQuitOnLastWindowClosed(false);
}

}  // namespace sorvane::test
