#pragma once

// Bytes from a file or a stored setting as a box or a message shows them: the rule lives with the forms
// layer, whose widgets show stored bytes by it.
#include "platform/forms/stored_text.h"

#include <QString>

#include <string_view>

namespace veltro {

// A field name as shown, also one joined from the names of two files as "name1;name2" (the review's
// columns of a field both files supply): each part between ";" shows as DisplayText shows it alone, since
// the two files may hold their names in different encodings.
QString JoinedNameText(std::string_view name);

} // namespace veltro
