// SPDX-License-Identifier: MIT
// A UTF-8 character type for the program, chosen before Qt starts.
#pragma once

namespace sorvane {

// Qt needs the C library's character type to be UTF-8. Where the environment gives another
// one (a bare "C" locale, as systemd services and some autostart set-ups start programs with),
// Qt 6.8 and later switch to a UTF-8 one by themselves, but print a warning of four lines at
// every start. This makes the same switch beforehand, in the environment that Qt reads the
// locale from, so that Qt finds a UTF-8 character type and says nothing. Only the character
// type changes: numbers, dates, sorting and messages keep the locale the environment gives.
// Nothing changes where the character type is UTF-8 already, or where no UTF-8 locale exists
// (then Qt's own warning is the right word). Call it before any thread starts: it changes the
// environment.
void preferUtf8CharacterType();

}  // namespace sorvane
