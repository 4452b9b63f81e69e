#pragma once

#include <optional>
#include <string>

class QWidget;

namespace nb::ui {

// Qt's own file dialog (not the desktop's, so that it looks and behaves the
// same everywhere, offscreen included), object name "StatementFileDialog",
// for the bank's statement file; opens in `folder` (the last one a file was
// taken from), else in the user's download folder, else at home, and gives
// the file chosen, or nothing when the clerk cancels. A name or a path typed
// opens that file, a folder typed goes there, whatever the folder shown.
std::optional<std::string> chooseStatementFile(QWidget* parent, const std::string& folder);

} // namespace nb::ui
