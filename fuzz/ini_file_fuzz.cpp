// SPDX-License-Identifier: MIT
// The settings file as the user or another program may have left it. Whatever it holds,
// reading the hotkeys must not fault, and storing one hotkey must read back, before and
// after the file is written and opened again, without changing the other two. A file that
// cannot be read (UTF-16 that is not valid, say) must not be written at all.
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>

#include "fuzz/fuzz_check.h"
#include "fuzz/scratch_folder.h"
#include "hotkeys/ini_file.h"

using sorvane::fuzz::require;

namespace {

constexpr int kUnset = -12345;

struct Keys {
    int key0;
    int key1;
    int key2;
};

Keys readKeys(const sorvane::IniFile& ini) {
    return {ini.ReadInteger("HotKey", "Key0", kUnset), ini.ReadInteger("HotKey", "Key1", kUnset),
            ini.ReadInteger("HotKey", "Key2", kUnset)};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string path = (sorvane::fuzz::scratchFolder() / "sorvane.INI").string();
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    // The value stored depends on the input, so that every kind of number is written.
    const int stored = size == 0 ? 0 : static_cast<int>(data[size - 1]) - 128;

    Keys before{};
    {
        sorvane::IniFile ini(path);
        if (!ini.ReadFailure().empty()) {
            ini.WriteInteger("HotKey", "Key1", stored);
            require(!ini.UpdateFile().ok, "a file that could not be read was written");
            std::ifstream in(path, std::ios::binary);
            const std::string kept((std::istreambuf_iterator<char>(in)),
                                   std::istreambuf_iterator<char>());
            require(kept == std::string(reinterpret_cast<const char*>(data), size),
                    "a file that could not be read was changed");
            return 0;
        }
        before = readKeys(ini);
        ini.WriteInteger("HotKey", "Key1", stored);
        const Keys now = readKeys(ini);
        require(now.key1 == stored, "a stored key does not read back");
        require(now.key0 == before.key0 && now.key2 == before.key2, "storing changed another key");
        require(ini.UpdateFile().ok, "the settings file could not be written");
    }
    sorvane::IniFile again(path);
    const Keys after = readKeys(again);
    require(after.key1 == stored, "a stored key does not read back from the file");
    require(after.key0 == before.key0 && after.key2 == before.key2,
            "the written file changed another key");
    return 0;
}
