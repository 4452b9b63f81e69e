#include "ui/statement_file_dialog.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QStandardPaths>

namespace nb::ui {

namespace {

// Qt's file dialog, which opens the file whose name or path was typed, and
// goes into a folder typed, whatever its own name completion and the folder
// it shows make of the text by then.
class TypedPathFileDialog : public QFileDialog {
public:
    using QFileDialog::QFileDialog;

    const QString& chosen() const { return chosen_; }

    void accept() override
    {
        if (QLineEdit* name = findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))) {
            const QString typed = name->text().trimmed();
            if (!typed.isEmpty()) {
                const QFileInfo target(QDir(directory()).absoluteFilePath(QDir::fromNativeSeparators(typed)));
                if (target.isFile()) {
                    chosen_ = target.absoluteFilePath();
                    QDialog::accept();
                    return;
                }
                if (target.isDir()) {
                    setDirectory(target.absoluteFilePath());
                    name->clear();
                    return;
                }
            }
        }
        // A pick in the list with nothing typed, or a name that is not there:
        // Qt's own way, with its "not found" message.
        QFileDialog::accept();
        if (result() == QDialog::Accepted && !selectedFiles().isEmpty())
            chosen_ = selectedFiles().first();
    }

private:
    QString chosen_;
};

QString startFolder(const std::string& lastFolder)
{
    const QString last = QString::fromStdString(lastFolder);
    if (!last.isEmpty() && QDir(last).exists())
        return last;
    const QString downloads = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
    if (!downloads.isEmpty() && QDir(downloads).exists())
        return downloads;
    return QDir::homePath();
}

} // namespace

std::optional<std::string> chooseStatementFile(QWidget* parent, const std::string& folder)
{
    TypedPathFileDialog dialog(parent, QStringLiteral("選擇銀行入帳檔"), startFolder(folder),
                               QStringLiteral("銀行入帳檔 (*.xml *.csv *.txt *.XML *.CSV *.TXT);;所有檔案 (*)"));
    dialog.setObjectName(QStringLiteral("StatementFileDialog"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    if (dialog.exec() != QDialog::Accepted || dialog.chosen().isEmpty())
        return std::nullopt;
    return dialog.chosen().toStdString();
}

} // namespace nb::ui
