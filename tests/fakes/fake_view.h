// SPDX-License-Identifier: MIT
// A view that keeps the controls' states in memory, for tests of the form without a display.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "ui/view.h"

namespace sorvane::test {

class FakeView : public IView {
public:
    FakeView() {
        texts_[Control::HIDStart] = "Start";
        texts_[Control::Edit2] = "03";
        for (Control c : {Control::Edit3, Control::Edit4, Control::Edit5, Control::Edit6}) {
            texts_[c] = "0";
        }
    }

    std::string text(Control c) const override {
        auto it = texts_.find(c);
        return it == texts_.end() ? std::string() : it->second;
    }
    void setText(Control c, const std::string& t) override { texts_[c] = t; }

    int itemIndex(Control c) const override {
        auto it = indices_.find(c);
        return it == indices_.end() ? -1 : it->second;
    }
    // Like a drop-down list of "0" to "9": anything else selects nothing.
    void setItemIndex(Control c, int index) override {
        indices_[c] = index >= 0 && index <= 9 ? index : -1;
    }
    // The user picks an item: the selection changes, then the form's change handler runs.
    void pick(Control c, int index) { indices_[c] = index; }

    bool enabled(Control c) const override {
        auto it = enabled_.find(c);
        return it == enabled_.end() ? true : it->second;
    }
    void setEnabled(Control c, bool e) override { enabled_[c] = e; }

    void showMainWindow() override { shown = true; }
    void hideMainWindow() override { shown = false; }

    void clearLog() override {
        log.clear();
        ++logClears;
    }
    void appendLog(const std::string& entry) override { log.push_back(entry); }

    void setTrayImage(TrayImage image) override {
        trayImage = image;
        trayHistory.push_back(image);
    }
    void setTrayToolTip(const std::string& text) override { trayToolTip = text; }
    void quitApplication() override { ++quits; }

    // Everything logged since the last clear, as one text with the entries one after another.
    std::string logText() const {
        std::string all;
        for (const std::string& e : log) {
            all += e;
            all += '|';
        }
        return all;
    }

    bool shown = false;
    std::vector<std::string> log;
    int logClears = 0;
    int trayImage = -1;
    std::vector<int> trayHistory;
    std::string trayToolTip;
    int quits = 0;

private:
    std::map<Control, std::string> texts_;
    std::map<Control, int> indices_;
    std::map<Control, bool> enabled_;
};

}  // namespace sorvane::test
