#pragma once

#include "data/dataset/field.h"
#include "data/value.h"

namespace nb::detail {

// A value as a field of this definition holds it: text cut to the field's
// size (empty text is null), numbers converted from text or the other
// number type. Throws ConversionError when the value does not read as the
// field's type.
Value toFieldValue(const FieldDef& def, const Value& value);

} // namespace nb::detail
