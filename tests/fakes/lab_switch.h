// SPDX-License-Identifier: MIT
// The switch the usb lab emulates, which the fixture trees copy: what the search logs once it
// has opened it.
#pragma once

#include <string>
#include <vector>

namespace sorvane::test {

// Its identity through the write handle and then the read handle, and the echo request sent
// on every new connection.
inline std::vector<std::string> labSwitchOpenedLog() {
    return {
        "WVID\t:0X2101",
        "WPID\t:0X1407",
        "WSID\t:0X0100",
        "RVID\t:0X2101",
        "RPID\t:0X1407",
        "RSID\t:0X0100",
        "WVNA\t:USBLab",
        "WPNA\t:Emulated KVM Switch",
        "RVNA\t:USBLab",
        "RPNA\t:Emulated KVM Switch",
        "\twrite :\t 0x03 0x00 0x00 0x00 0x00 ",
    };
}

}  // namespace sorvane::test
