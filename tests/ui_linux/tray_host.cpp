// SPDX-License-Identifier: MIT
#include "tray_host.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/prctl.h>

namespace sorvane::test {

TrayHost::TrayHost() {
    trayer_.setProgram(QStringLiteral("trayer"));
    // A strip at the top right, as wide as its icons, drawn opaque so that screenshots of the
    // icon show the panel behind it.
    trayer_.setArguments({"--edge", "top", "--align", "right", "--widthtype", "request", "--height",
                          "32", "--SetDockType", "false", "--transparent", "false"});
    trayer_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    trayer_.setStandardOutputFile(QProcess::nullDevice());
    trayer_.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
    trayer_.start();
    if (!trayer_.waitForStarted(10000)) {
        ADD_FAILURE() << "trayer did not start: " << trayer_.errorString().toStdString();
    }
}

TrayHost::~TrayHost() {
    if (trayer_.state() == QProcess::NotRunning) {
        return;
    }
    trayer_.terminate();
    if (!trayer_.waitForFinished(5000)) {
        trayer_.kill();
        trayer_.waitForFinished(5000);
    }
}

}  // namespace sorvane::test
