#pragma once

#include "platform/forms/controls.h"
#include "platform/forms/form.h"
#include "upgrade/check/transfer.h"

namespace qvupgrade {

// The download window: a status line while the package comes, and the transfer that fetches it.
class frmUpgrade : public veltro::forms::Form {
public:
    frmUpgrade();

    void Form_Load() override;
    void Inet1_StateChanged(int State);

    veltro::forms::Label lblMessage{*this, QStringLiteral("lblMessage")};
    InternetTransfer Inet1;
};

// What the transfer's state change does, with or without a window: an error is logged with its text.
void TransferStateChanged(int State, const InternetTransfer& transfer);

} // namespace qvupgrade
