#pragma once

#include "platform/forms/forms.h"

#include <cstdint>

namespace veltro {

// "Speciify The Range Of Linked ID For Manual Review": the linkage IDs a review of a large report takes.
// It writes the review's firstID, lastID and numPairs; its close box acts as Cancel.
class DlgRange : public forms::Form {
public:
    DlgRange();

    void Form_Load() override;
    void Form_QueryUnload(int& Cancel, int UnloadMode) override;
    void OKButton_Click();
    void CancelButton_Click();

    forms::Label Label1{*this, QStringLiteral("Label1")};
    forms::Label Label2{*this, QStringLiteral("Label2")};
    forms::TextBox Text1{*this, QStringLiteral("Text1")};
    forms::Label Label3{*this, QStringLiteral("Label3")};
    forms::TextBox Text2{*this, QStringLiteral("Text2")};
    forms::CommandButton OKButton{*this, QStringLiteral("OKButton")};
    forms::CommandButton CancelButton{*this, QStringLiteral("CancelButton")};

private:
    std::int32_t total_ = 0; // the report's pairs when the dialog opened
    bool done_ = false;
};

// A notice without a title bar, shown while the review is prepared; it closes after 5 seconds, on a click
// or on a key, whichever comes first. Each show starts a fresh 5 seconds.
class dlgalert : public forms::Form {
public:
    dlgalert();

    void Form_Load() override;
    void Form_Click() override { close(); }
    void Form_KeyDown(int& KeyCode, int Shift) override;
    void Timer1_Timer() { close(); }

    forms::Frame Frame1{*this, QStringLiteral("Frame1")};
    forms::Label Label1{Frame1, QStringLiteral("Label1")};
    forms::Timer Timer1{*this, QStringLiteral("Timer1")};

private:
    void close();
};

} // namespace veltro
