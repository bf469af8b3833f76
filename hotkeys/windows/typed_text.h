// SPDX-License-Identifier: MIT
// What a key typed, from ToUnicodeEx's answer: the characters it wrote (`result` of them in
// `buffer`), or a dead key (a negative result, its accent in `buffer[0]`), or nothing. Control
// characters (Ctrl+letter gives some) are not typing.
#pragma once

#include <string>

namespace sorvane {

std::wstring typedText(int result, const wchar_t* buffer);

}  // namespace sorvane
