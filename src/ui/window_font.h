#pragma once

#include <QFont>

namespace nb::ui {

// The windows' font: a family with Traditional Chinese glyphs where one is
// installed, at a size every caption of the fixed layouts fits in.
QFont windowFont();

} // namespace nb::ui
