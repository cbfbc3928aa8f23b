#pragma once

namespace veltro::forms {
class ComboBox;
}

namespace veltro {

// The width in twips that a drop-down list needs to show its longest entry whole beside its arrow, in the
// list's own font.
double DropListWidth(const forms::ComboBox& list);

} // namespace veltro
