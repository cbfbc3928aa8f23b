#pragma once

// Bytes from a file or a stored setting as a box or a message shows them: the rule lives with the forms
// layer, whose widgets show stored bytes by it.
#include "platform/forms/stored_text.h"
