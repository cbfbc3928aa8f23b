#pragma once

#include "platform/forms/forms.h"

#include <cstdint>

namespace veltro {

// The progress dialog of a linkage or deduplication run: one instance for the process. The engine's
// callback sink (Class1) writes its labels, bar, cancel button, Tag and runStatus while a run is inside the
// engine.
class dlgProgress : public forms::Form {
public:
    dlgProgress();

    // The outcome of the run: -1 while it runs (and after a failure), -2 no pair reached the cutoff or the
    // run was cancelled, 0 finished.
    std::int16_t runStatus = 0;
    // The last failure code the engine sent (-1, 1, 2, 201, 202), 0 while none came; the exit status of an
    // unattended run is decided by it.
    std::int32_t engineFailure = 0;

    forms::Label Label1{*this, QStringLiteral("Label1")};
    forms::Label Label2{*this, QStringLiteral("Label2")};
    forms::Label Label3{*this, QStringLiteral("Label3")};
    forms::Label Lblpreread{*this, QStringLiteral("Lblpreread")};
    forms::Label lblreaddata{*this, QStringLiteral("lblreaddata")};
    forms::Label lblcompscore{*this, QStringLiteral("lblcompscore")};
    forms::Label lblreport{*this, QStringLiteral("lblreport")};
    forms::Label lblMsg{*this, QStringLiteral("lblMsg")};
    forms::Label lblcount{*this, QStringLiteral("lblcount")};
    forms::ProgressBar ProgressBar1{*this, QStringLiteral("ProgressBar1")};
    forms::CommandButton cmdcancel{*this, QStringLiteral("cmdcancel")};
    forms::CommandButton cmdclose{*this, QStringLiteral("cmdclose")};

    void Form_Load() override;
};

} // namespace veltro
