#pragma once

#include "platform/forms/fake_services.h"
#include "platform/forms/form.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QString>
#include <QStringList>

namespace veltro::forms::testing {

// For tests that drive windows: every service is the recording fake (a dialog without a queued answer fails
// the test with its text), and every form is freed after each test.
class FormsTest : public ::testing::Test {
protected:
    void SetUp() override {
        fake.Reset();
        fake.Install();
        fake.onUnexpected = [](const QString& message) { ADD_FAILURE() << message.toStdString(); };
    }
    void TearDown() override {
        DestroyAllForms();
        QCoreApplication::processEvents();
        EXPECT_TRUE(fake.AllAnswersUsed()) << "queued answers left unused";
        fake.Uninstall();
    }
    // Runs the pending events, as the program's loop would between two user actions.
    static void settle() {
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    }

    // The texts of the message boxes shown so far.
    QStringList MessageTexts() const {
        QStringList texts;
        for (const auto& box : fake.MessageBoxes())
            texts << box.text;
        return texts;
    }

    FakeServices fake;
};

} // namespace veltro::forms::testing

// Readable QString values in GoogleTest messages.
inline void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}
