#pragma once

#include "frontend/core/dialogs.h"

#include <gtest/gtest.h>

#include <deque>
#include <vector>

namespace veltro::test_support {

// A Dialogs that records every message box and answers from a queue. A message box with no queued answer
// fails the test. Installed for its lifetime, in place of the one before it.
class RecordingDialogs : public Dialogs {
public:
    struct Call {
        QString text;
        MsgBoxButtons buttons;
        MsgBoxIcon icon;
        QString title;
    };

    RecordingDialogs() : previous_(SetDialogs(this)) {}
    ~RecordingDialogs() override {
        SetDialogs(previous_);
        EXPECT_TRUE(answers_.empty()) << answers_.size() << " expected message box(es) not shown";
    }
    RecordingDialogs(const RecordingDialogs&) = delete;
    RecordingDialogs& operator=(const RecordingDialogs&) = delete;

    // Queues the answer to the next message box.
    void Expect(MsgBoxResult answer = MsgBoxResult::OK) { answers_.push_back(answer); }

    MsgBoxResult MsgBox(const QString& text, MsgBoxButtons buttons, MsgBoxIcon icon,
                        const QString& title) override {
        calls.push_back({text, buttons, icon, title});
        if (answers_.empty()) {
            ADD_FAILURE() << "unexpected message box: " << text.toStdString();
            return MsgBoxResult::OK;
        }
        MsgBoxResult answer = answers_.front();
        answers_.pop_front();
        return answer;
    }

    std::vector<Call> calls;

private:
    Dialogs* previous_;
    std::deque<MsgBoxResult> answers_;
};

} // namespace veltro::test_support
