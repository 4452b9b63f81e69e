#include "ui/statement_file_dialog.h"

#include <QDir>
#include <QFileDialog>

namespace nb::ui {

std::optional<std::string> chooseStatementFile(QWidget* parent, const std::string& folder)
{
    QString start = QString::fromStdString(folder);
    if (start.isEmpty() || !QDir(start).exists())
        start = QDir::homePath();
    QFileDialog dialog(parent, QStringLiteral("選擇銀行入帳檔"), start,
                       QStringLiteral("銀行入帳檔 (*.xml *.csv *.txt *.XML *.CSV *.TXT);;所有檔案 (*)"));
    dialog.setObjectName(QStringLiteral("StatementFileDialog"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return dialog.selectedFiles().first().toStdString();
}

} // namespace nb::ui
