#pragma once

// Everything window code is written against: forms, controls, menus, control arrays, the MDI parent, the
// services, units and colours, pictures and the shared window helpers.
#include "platform/forms/control_array.h"
#include "platform/forms/controls.h"
#include "platform/forms/flex_grid.h"
#include "platform/forms/form.h"
#include "platform/forms/mdi_form.h"
#include "platform/forms/menu.h"
#include "platform/forms/pictures.h"
#include "platform/forms/send_keys.h"
#include "platform/forms/services.h"
#include "platform/forms/units.h"
#include "platform/forms/vb_constants.h"
#include "platform/forms/window_helpers.h"
