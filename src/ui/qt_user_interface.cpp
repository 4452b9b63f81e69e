/*
 * Carries out the form's dialog requests with Qt. Message boxes are built from the form's dialog
 * type and button flags, and the button pressed is mapped back to the form's ModalResult codes.
 * The date picker, search, statement match and change history each run as a modal window on the
 * stack, parented to boxParent(), and return once that window closes.
 */
#include "ui/qt_user_interface.h"

#include "notebatch/note_batch_form.h"
#include "ui/base_data_window.h"
#include "ui/change_history_window.h"
#include "ui/date_picker_dialog.h"
#include "ui/search_dialog_window.h"
#include "ui/statement_file_dialog.h"
#include "ui/statement_match_window.h"

#include <QMessageBox>

namespace nb::ui {

namespace {

QMessageBox::Icon iconOf(DialogType type)
{
    switch (type) {
    case DialogType::Warning: return QMessageBox::Warning;
    case DialogType::Error: return QMessageBox::Critical;
    case DialogType::Information: return QMessageBox::Information;
    case DialogType::Confirmation: return QMessageBox::Question;
    }
    // Reached only for a DialogType value outside the four handled cases.
    return QMessageBox::NoIcon;
}

int modalResultOf(QMessageBox::StandardButton button)
{
    switch (button) {
    case QMessageBox::Ok: return ModalResult::Ok;
    case QMessageBox::Cancel: return ModalResult::Cancel;
    case QMessageBox::Yes: return ModalResult::Yes;
    case QMessageBox::No: return ModalResult::No;
    // Any other button, or NoButton, comes back as ModalResult::None.
    default: return ModalResult::None;
    }
}

} // namespace

QString QtUserInterface::boxTitle() const
{
    // The boxes carry the title of the window they speak for.
    if (const BaseDataWindow* shown = window())
        return shown->windowTitle();
    return QString::fromUtf8(NoteBatchForm::Caption);
}

void QtUserInterface::showError(const std::string& text)
{
    QMessageBox box(QMessageBox::Critical, boxTitle(), QString::fromStdString(text), QMessageBox::Ok,
                    boxParent());
    box.exec();
}

void QtUserInterface::showMessage(const std::string& text)
{
    QMessageBox box(QMessageBox::NoIcon, boxTitle(), QString::fromStdString(text), QMessageBox::Ok);
    box.exec();
}

int QtUserInterface::messageDlg(const std::string& text, DialogType type, unsigned buttons, int /*helpContext*/)
{
    // helpContext is ignored; only the Ok, Cancel, Yes and No flags are read, and any other bits
    // are dropped.
    QMessageBox::StandardButtons standard;
    if (buttons & DialogButton::Ok)
        standard |= QMessageBox::Ok;
    if (buttons & DialogButton::Cancel)
        standard |= QMessageBox::Cancel;
    if (buttons & DialogButton::Yes)
        standard |= QMessageBox::Yes;
    if (buttons & DialogButton::No)
        standard |= QMessageBox::No;
    // With no known flag, such as buttons == 0, the box still offers OK, so it can be closed and
    // answers ModalResult::Ok.
    if (standard == QMessageBox::NoButton)
        standard = QMessageBox::Ok;

    QMessageBox box(iconOf(type), boxTitle(), QString::fromStdString(text), standard, boxParent());
    // The first button is the default, as the suite's boxes have it; closing
    // a question counts as its negative answer.
    if (standard & QMessageBox::Yes)
        box.setDefaultButton(QMessageBox::Yes);
    else if (standard & QMessageBox::Ok)
        box.setDefaultButton(QMessageBox::Ok);
    // No is preferred over Cancel for Esc: with Yes, No and Cancel offered, Esc answers No.
    if (standard & QMessageBox::No)
        box.setEscapeButton(QMessageBox::No);
    else if (standard & QMessageBox::Cancel)
        box.setEscapeButton(QMessageBox::Cancel);
    else if (standard & QMessageBox::Ok)
        box.setEscapeButton(QMessageBox::Ok);

    // exec() returns the standard button's value, including the escape button when the box is
    // closed or Esc is pressed.
    const int pressed = box.exec();
    return modalResultOf(static_cast<QMessageBox::StandardButton>(pressed));
}

void QtUserInterface::runDatePicker(DatePicker& picker)
{
    // exec() blocks until the dialog closes, so the picker only has to outlive this call.
    DatePickerDialog dialog(picker, boxParent());
    dialog.exec();
}

void QtUserInterface::runSearchDialog(SearchDialog& dialog)
{
    SearchDialogWindow window(dialog, *this, boxParent());
    window.exec();
}

std::optional<std::string> QtUserInterface::chooseStatementFile(const std::string& folder)
{
    // The ui:: qualification calls the namespace's free function, not this member.
    return ui::chooseStatementFile(boxParent(), folder);
}

void QtUserInterface::runStatementMatch(StatementReview& review)
{
    StatementMatchWindow window(review, boxParent());
    window.exec();
}

void QtUserInterface::runChangeHistory(ChangeHistory& history)
{
    ChangeHistoryWindow window(history, *this, boxParent());
    window.exec();
}

} // namespace nb::ui
