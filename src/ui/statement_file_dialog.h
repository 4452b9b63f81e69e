#pragma once

#include <optional>
#include <string>

class QWidget;

namespace nb::ui {

// Qt's own file dialog (not the desktop's, so that it looks and behaves the
// same everywhere, offscreen included), object name "StatementFileDialog",
// for the bank's statement file; opens in `folder` and gives the file
// chosen, or nothing when the clerk cancels.
std::optional<std::string> chooseStatementFile(QWidget* parent, const std::string& folder);

} // namespace nb::ui
