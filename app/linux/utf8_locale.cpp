// SPDX-License-Identifier: MIT
#include "app/linux/utf8_locale.h"

#include <langinfo.h>
#include <strings.h>

#include <clocale>
#include <cstdlib>
#include <optional>
#include <string>

namespace sorvane {
namespace {

// The categories besides the character type, as the C library reads them from the
// environment.
constexpr const char* kOtherCategories[] = {
    "LC_COLLATE", "LC_MONETARY", "LC_NUMERIC",   "LC_TIME",        "LC_MESSAGES",       "LC_PAPER",
    "LC_NAME",    "LC_ADDRESS",  "LC_TELEPHONE", "LC_MEASUREMENT", "LC_IDENTIFICATION",
};

std::string variable(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

// The character type's locale as setlocale(LC_ALL, "") picks it: LC_ALL, then LC_CTYPE, then
// LANG, the first that is set and not empty.
std::string characterTypeAsked() {
    for (const char* name : {"LC_ALL", "LC_CTYPE", "LANG"}) {
        if (std::string value = variable(name); !value.empty()) {
            return value;
        }
    }
    return "C";
}

// Whether the locale exists with a UTF-8 character type; nullopt when it does not exist.
std::optional<bool> isUtf8(const std::string& name) {
    locale_t locale = ::newlocale(LC_CTYPE_MASK, name.c_str(), locale_t{});
    if (locale == locale_t{}) {
        return std::nullopt;
    }
    const char* codeset = ::nl_langinfo_l(CODESET, locale);
    const bool utf8 = ::strcasecmp(codeset, "UTF-8") == 0 || ::strcasecmp(codeset, "utf8") == 0;
    ::freelocale(locale);
    return utf8;
}

}  // namespace

// The environment is changed here before Qt or any thread of ours starts (main calls this
// first), so the calls that are unsafe with threads are safe here.
// NOLINTBEGIN(concurrency-mt-unsafe)
void preferUtf8CharacterType() {
    const std::string asked = characterTypeAsked();
    const std::optional<bool> utf8 = isUtf8(asked);
    if (!utf8 || *utf8) {
        return;  // UTF-8 already, or a locale that does not exist, which Qt reports itself
    }
    // The same language and country in UTF-8 ("de_DE@euro" becomes "de_DE.UTF-8"), else the
    // C library's own C.UTF-8, the same order as Qt's.
    const std::string base = asked.substr(0, asked.find_first_of(".@"));
    std::string chosen;
    for (const std::string& candidate : {base + ".UTF-8", std::string("C.UTF-8")}) {
        if (isUtf8(candidate).value_or(false)) {
            chosen = candidate;
            break;
        }
    }
    if (chosen.empty()) {
        return;
    }
    // LC_ALL would win over LC_CTYPE: it is spread over the other categories instead, so that
    // each keeps the locale it had.
    if (const std::string all = variable("LC_ALL"); !all.empty()) {
        for (const char* name : kOtherCategories) {
            ::setenv(name, all.c_str(), 1);
        }
        ::unsetenv("LC_ALL");
    }
    ::setenv("LC_CTYPE", chosen.c_str(), 1);
}
// NOLINTEND(concurrency-mt-unsafe)

}  // namespace sorvane
