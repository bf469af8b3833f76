// SPDX-License-Identifier: MIT
// The character type chosen before Qt starts, judged by what the C library then makes of the
// environment, as Qt's own setlocale(LC_ALL, "") does.
#include "app/linux/utf8_locale.h"

#include <gtest/gtest.h>
#include <langinfo.h>

#include <clocale>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

// These tests set the locale's variables and the C library's locale on their own thread, around
// the call under test, as the program does before any thread starts.
// NOLINTBEGIN(concurrency-mt-unsafe)
namespace sorvane {
namespace {

const std::vector<std::string> kVariables = {
    "LC_ALL",     "LC_CTYPE",     "LANG",           "LC_COLLATE",       "LC_MONETARY",
    "LC_NUMERIC", "LC_TIME",      "LC_MESSAGES",    "LC_PAPER",         "LC_NAME",
    "LC_ADDRESS", "LC_TELEPHONE", "LC_MEASUREMENT", "LC_IDENTIFICATION"};

using Environment = std::map<std::string, std::string>;

Environment localeVariables() {
    Environment set;
    for (const std::string& name : kVariables) {
        if (const char* value = std::getenv(name.c_str())) {
            set[name] = value;
        }
    }
    return set;
}

void setLocaleVariables(const Environment& wanted) {
    for (const std::string& name : kVariables) {
        ::unsetenv(name.c_str());
    }
    for (const auto& [name, value] : wanted) {
        ::setenv(name.c_str(), value.c_str(), 1);
    }
}

class Utf8LocaleTest : public ::testing::Test {
protected:
    void TearDown() override {
        setLocaleVariables(saved_);
        std::setlocale(LC_ALL, "C");
    }

private:
    Environment saved_ = localeVariables();
};

TEST_F(Utf8LocaleTest, ANonUtf8CharacterTypeBecomesCUtf8AndTheOtherCategoriesStay) {
    struct Case {
        const char* what;
        Environment before;
        Environment after;
    };
    const std::vector<Case> cases = {
        {"nothing set", {}, {{"LC_CTYPE", "C.UTF-8"}}},
        {"LANG=C", {{"LANG", "C"}}, {{"LANG", "C"}, {"LC_CTYPE", "C.UTF-8"}}},
        {"LC_CTYPE=POSIX", {{"LC_CTYPE", "POSIX"}}, {{"LC_CTYPE", "C.UTF-8"}}},
        {"LANG=C.UTF-8, LC_CTYPE=C",
         {{"LANG", "C.UTF-8"}, {"LC_CTYPE", "C"}},
         {{"LANG", "C.UTF-8"}, {"LC_CTYPE", "C.UTF-8"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        setLocaleVariables(c.before);
        preferUtf8CharacterType();
        EXPECT_EQ(localeVariables(), c.after);
        ASSERT_NE(std::setlocale(LC_ALL, ""), nullptr);
        EXPECT_STREQ(nl_langinfo(CODESET), "UTF-8");
    }
}

// LC_ALL would hide LC_CTYPE: it is spread over the other categories, which keep its locale,
// and what it hid stays hidden.
TEST_F(Utf8LocaleTest, LcAllIsSpreadOverTheOtherCategories) {
    setLocaleVariables({{"LC_ALL", "POSIX"}, {"LC_NUMERIC", "C.UTF-8"}, {"LANG", "C.UTF-8"}});
    preferUtf8CharacterType();
    const Environment after = localeVariables();
    EXPECT_EQ(after.count("LC_ALL"), 0U);
    EXPECT_EQ(after.at("LC_CTYPE"), "C.UTF-8");
    for (const std::string& name : kVariables) {
        if (name != "LC_ALL" && name != "LC_CTYPE" && name != "LANG") {
            EXPECT_EQ(after.at(name), "POSIX") << name;
        }
    }
    ASSERT_NE(std::setlocale(LC_ALL, ""), nullptr);
    EXPECT_STREQ(nl_langinfo(CODESET), "UTF-8");
    EXPECT_STREQ(std::setlocale(LC_NUMERIC, nullptr), "C");  // POSIX is C by its other name
    EXPECT_STREQ(std::setlocale(LC_TIME, nullptr), "C");
}

// A UTF-8 character type already, or a locale this machine does not have (which Qt reports
// itself): the environment is left as it is.
TEST_F(Utf8LocaleTest, LeavesAUtf8OrUnknownLocaleAlone) {
    for (const Environment& before : std::vector<Environment>{
             {{"LANG", "C.UTF-8"}},
             {{"LC_ALL", "C.utf8"}, {"LC_NUMERIC", "C"}},
             {{"LANG", "xx_NOWHERE"}},
         }) {
        setLocaleVariables(before);
        preferUtf8CharacterType();
        EXPECT_EQ(localeVariables(), before);
    }
}

}  // namespace
}  // namespace sorvane
// NOLINTEND(concurrency-mt-unsafe)
