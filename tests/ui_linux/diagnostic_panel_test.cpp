// SPDX-License-Identifier: MIT
// The hidden diagnostic panel: Start/Stop, the manual five-byte Write, and the log box.
#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>
#include <QTextBlock>
#include <fstream>
#include <ostream>

#include "view_fixture.h"

namespace sorvane::test {
namespace {

using DiagnosticPanelTest = ViewTest;

// The caption names what the next click will do, so "Stop" goes with an enabled timer and "Start"
// with a disabled one. Each step checks the caption and the timer together, because either could
// change without the other.
TEST_F(DiagnosticPanelTest, StartAndStopToggleTheSearchAndTheWriteButton) {
    auto* start = widget<QAbstractButton>("HIDStart");
    auto* write = widget<QAbstractButton>("HIDWrite");
    EXPECT_EQ(start->text(), QStringLiteral("Start"));
    startUp();
    EXPECT_EQ(start->text(), QStringLiteral("Stop"));
    EXPECT_TRUE(timer.enabled());

    start->click();
    EXPECT_EQ(start->text(), QStringLiteral("Start"));
    EXPECT_FALSE(timer.enabled());
    EXPECT_FALSE(write->isEnabled());

    // This entry is added while the search is stopped, so the checks after the next click show
    // that starting empties the log. The stored entries and the memo's text are checked separately
    // because each could be cleared alone.
    view.appendLog("from before");
    start->click();
    EXPECT_EQ(start->text(), QStringLiteral("Stop"));
    EXPECT_TRUE(timer.enabled());
    EXPECT_TRUE(view.logEntries().empty());
    EXPECT_TRUE(widget<QPlainTextEdit>("Memo1")->toPlainText().isEmpty());
    EXPECT_FALSE(write->isEnabled()) << "only a report from the switch enables Write again";
}

// A switch that keeps sending fills the log for months in the tray: it keeps the newest
// entries, in the memo as in the list, and an entry of two lines goes whole.
TEST_F(DiagnosticPanelTest, TheLogKeepsTheNewestEntries) {
    auto* memo = widget<QPlainTextEdit>("Memo1");
    view.appendLog("first\nof two lines");
    for (std::size_t i = 1; i < kMaxLogEntries + 5; ++i) {
        view.appendLog("entry " + std::to_string(i));
    }
    ASSERT_EQ(view.logEntries().size(), kMaxLogEntries);
    EXPECT_EQ(view.logEntries().front(), "entry 5");
    EXPECT_EQ(view.logEntries().back(), "entry " + std::to_string(kMaxLogEntries + 4));
    EXPECT_EQ(memo->blockCount(), static_cast<int>(kMaxLogEntries));
    EXPECT_EQ(memo->document()->firstBlock().text(), QStringLiteral("entry 5"));
    EXPECT_EQ(memo->document()->lastBlock().text(),
              QString::fromStdString("entry " + std::to_string(kMaxLogEntries + 4)));
}

// The request is the report byte 0x03 followed by four zeros. The size is asserted first, so
// writes[0] is never read from an empty list.
TEST_F(DiagnosticPanelTest, GetEchoSendsTheEchoRequest) {
    startUpWithSwitch();
    widget<QAbstractButton>("HIDEcho")->click();
    ASSERT_EQ(hid.writes.size(), 1u);
    EXPECT_EQ(hid.writes[0], (Bytes{0x03, 0x00, 0x00, 0x00, 0x00}));
    // Only the last entry is compared, because starting up writes log lines of its own.
    EXPECT_EQ(view.logEntries().back(), "\twrite :\t 0x03 0x00 0x00 0x00 0x00 ");
}

// A row with an empty `sent` describes rejected input. Such a row needs a non-null `typed`,
// because the test builds a std::string from it, while a row that sends bytes needs a non-null
// `logged`.
struct WriteCase {
    const char* name;
    const char* field;  // the field typed into; null to keep the initial texts
    const char* typed;
    Bytes sent;          // empty: nothing written
    const char* logged;  // null: nothing logged
};

// The sent byte keeps only the low eight bits, while the log shows the whole number. 300 is 0x12C,
// so 0x2C is sent and 0x12c logged; -1 goes out as 0xFF and is logged as 0xffffffff. Edit4
// supplies the third byte and Edit6 the fifth.
const WriteCase kWriteCases[] = {
    {"InitialTexts",
     nullptr,
     nullptr,
     {0x03, 0x00, 0x00, 0x00, 0x00},
     "\twrite :\t 0x03 0x00 0x00 0x00 0x00 "},
    {"AboveAByte",
     "Edit4",
     "300",
     {0x03, 0x00, 0x2C, 0x00, 0x00},
     "\twrite :\t 0x03 0x00 0x12c 0x00 0x00 "},
    {"Negative",
     "Edit6",
     "-1",
     {0x03, 0x00, 0x00, 0x00, 0xFF},
     "\twrite :\t 0x03 0x00 0x00 0x00 0xffffffff "},
    {"NotANumber", "Edit3", "abc", {}, nullptr},
    {"Empty", "Edit5", "", {}, nullptr},
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// WriteCase. Without it, a parameter would be printed as a dump of its raw bytes.
void PrintTo(const WriteCase& c, std::ostream* out) {
    *out << c.name;
}

class WriteFieldsTest : public ViewTest, public ::testing::WithParamInterface<WriteCase> {};

TEST_P(WriteFieldsTest, WriteSendsTheFieldsAsBytesAndLogsThemAsTyped) {
    const WriteCase& c = GetParam();
    startUpWithSwitch();
    // Counted after start-up, so that the lines logged by then do not count as the click's.
    const std::size_t logged = view.logEntries().size();
    if (c.field) {
        auto* field = widget<QLineEdit>(c.field);
        // The initial text has to go first, or the keys would be added to it. For the "Empty" row
        // no key follows, and clearing alone makes the input.
        field->clear();
        QTest::keyClicks(field, QString::fromLatin1(c.typed));
        // Had the field refused a key, the row would go on to test a different value than it
        // names.
        ASSERT_EQ(field->text(), QString::fromLatin1(c.typed));
    }
    widget<QAbstractButton>("HIDWrite")->click();

    // One bad field stops the whole write: no bytes go out, no log line appears, and a single
    // error quotes the text as typed. For the "Empty" row the search is for two adjacent quotes.
    if (c.sent.empty()) {
        EXPECT_TRUE(hid.writes.empty());
        EXPECT_EQ(view.logEntries().size(), logged);
        ASSERT_EQ(messageBox.errors.size(), 1u);
        EXPECT_NE(messageBox.errors[0].find("'" + std::string(c.typed) + "'"), std::string::npos)
            << messageBox.errors[0];
    } else {
        ASSERT_EQ(hid.writes.size(), 1u);
        EXPECT_EQ(hid.writes[0], c.sent);
        ASSERT_EQ(view.logEntries().size(), logged + 1);
        EXPECT_EQ(view.logEntries().back(), c.logged);
        EXPECT_TRUE(messageBox.errors.empty());
    }
}

// The row names become part of the test names, so they must be unique and hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Fields, WriteFieldsTest, ::testing::ValuesIn(kWriteCases),
                         [](const auto& testInfo) { return std::string(testInfo.param.name); });

TEST_F(DiagnosticPanelTest, LogShowsOneLinePerEntryAndKeepsEachEntryExactly) {
    const std::vector<std::string> entries = {
        "",                            // an empty entry is an empty line, even as the first
        "found\n",                     // its kept line feed shows as an empty line after it
        "\tread  :\t 0x03",            //
        "HID\xE7\x9A\x84:{4d1e55b2}",  // UTF-8 text of the GUID line
        "bad \xFF byte",               // not UTF-8: the line stays, the byte is replaced
        "last",
    };
    for (const std::string& entry : entries) {
        view.appendLog(entry);
    }
    EXPECT_EQ(std::vector<std::string>(view.logEntries().begin(), view.logEntries().end()),
              entries);
    auto* memo = widget<QPlainTextEdit>("Memo1");
    EXPECT_EQ(memo->toPlainText(),
              QStringLiteral("\nfound\n\n\tread  :\t 0x03\nHID\u7684:{4d1e55b2}\n"
                             "bad \uFFFD byte\nlast"));

    view.clearLog();
    EXPECT_TRUE(view.logEntries().empty());
    EXPECT_TRUE(memo->toPlainText().isEmpty());
    view.appendLog("again");
    EXPECT_EQ(memo->toPlainText(), QStringLiteral("again"));
}

// The bytes C3 A9 are one character, U+00E9, so reading them as Latin-1 would show two characters
// in place of each.
TEST_F(DiagnosticPanelTest, ControlsReadAndWriteNarrowTextAsUtf8) {
    view.setText(Control::Edit2, "\xC3\xA9t\xC3\xA9");
    EXPECT_EQ(widget<QLineEdit>("Edit2")->text(), QStringLiteral("\u00E9t\u00E9"));
    EXPECT_EQ(view.text(Control::Edit2), "\xC3\xA9t\xC3\xA9");
    view.setText(Control::GroupBox1, "SDK 2");
    EXPECT_EQ(view.text(Control::GroupBox1), "SDK 2");
    EXPECT_EQ(view.itemIndex(Control::HIDWrite), -1) << "a button has no selection";
    view.setEnabled(Control::HIDEcho, false);
    EXPECT_FALSE(view.enabled(Control::HIDEcho));
}

// A Sorvane that stays in the tray never makes its window; whatever the form did meanwhile is
// there when the window is made.
TEST_F(DiagnosticPanelTest, TheWindowIsMadeOnlyWhenNeededAndShowsWhatHappenedBefore) {
    {
        // The file has to be complete before start-up for its keys to count; the inner block
        // closes the stream and so flushes it.
        std::ofstream settings(folder.path() / "sorvane.INI");
        settings << "[HotKey]\nKey0=3\nKey1=12\nKey2=5\n";
    }
    startUpWithSwitch();
    // The handlers are called directly because clicking needs widgets, and the window must not
    // exist yet. It also lets the write run although the Write button is disabled by then.
    form.HIDStartClick();  // Stop: Write disabled
    form.HIDWriteClick();  // the fields' starting texts: the echo request
    EXPECT_FALSE(view.windowMade());
    EXPECT_EQ(hid.writes.back(), (Bytes{3, 0, 0, 0, 0}));

    form.Setting1Click();
    ASSERT_TRUE(view.windowMade());
    EXPECT_EQ(widget<QComboBox>("KVMHotKeyBox")->currentIndex(), 3);
    // Key1=12 ends up as no selection, whereas 3 and 5 are taken as the index itself.
    EXPECT_EQ(widget<QComboBox>("PC1HotKeyBox")->currentIndex(), -1);
    EXPECT_EQ(widget<QComboBox>("PC2HotKeyBox")->currentIndex(), 5);
    EXPECT_EQ(widget<QAbstractButton>("HIDStart")->text(), QStringLiteral("Start"));
    EXPECT_FALSE(widget<QAbstractButton>("HIDWrite")->isEnabled());
    const QString memo = widget<QPlainTextEdit>("Memo1")->toPlainText();
    // The start-up line is still first and the write is last, so stopping did not clear the log
    // and making the window kept the order.
    EXPECT_TRUE(memo.startsWith(QStringLiteral("HID"))) << memo.toStdString();
    EXPECT_TRUE(memo.endsWith(QStringLiteral("\twrite :\t 0x03 0x00 0x00 0x00 0x00 ")));
}

}  // namespace
}  // namespace sorvane::test
