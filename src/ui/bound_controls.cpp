/*
 * Binds Qt edit widgets to the data layer and to the form's logic controls, both ways where the
 * widget is editable. BoundLineEdit and BoundMemo subscribe to a DataSource's data and state
 * changes and show their field's text again; BoundMemo also writes typed text straight into the
 * field inside runGuarded, and uses its showing_ and writing_ flags to break the loop between its
 * own setPlainText and the field's change notices. TextControlLink and CheckControlLink mirror a
 * TextControl or a CheckControl; TextControlLink also converts between a masked edit's text and
 * the model's text, where the blanks of optional digits lead.
 */
#include "ui/bound_controls.h"

#include "data/dataset/dataset.h"
#include "forms/controls.h"
#include "forms/handler_guard.h"

#include <QCheckBox>

namespace nb::ui {

namespace {

// How a text control that is alerting looks.
const QColor kAlertText(176, 0, 0);
const QColor kAlertBase(255, 236, 170);

// Gives empty text when there is no dataset, when it is inactive or empty, or when it has no such
// field.
QString fieldText(const DataSource& source, const std::string& fieldName)
{
    const DataSet* ds = source.dataSet();
    if (!ds || !ds->active() || ds->isEmpty())
        return {};
    const Field* field = ds->findField(fieldName);
    return field ? QString::fromStdString(field->asString()) : QString();
}

// The mask's character for each position of a masked edit's text.
QString maskPositions(const QLineEdit& edit)
{
    // Only the part before the first ';' is the mask itself; the part after it names the blank
    // character.
    const QString mask = edit.inputMask().section(QLatin1Char(';'), 0, 0);
    QString kinds;
    for (qsizetype i = 0; i < mask.size(); ++i) {
        const QChar c = mask.at(i);
        // An escaped character is a literal that fills one position, so it is recorded as a space
        // and the escaped character is skipped.
        if (c == QLatin1Char('\\')) {
            kinds += QLatin1Char(' ');
            ++i;
        } else if (!QStringLiteral("<>!{}[]").contains(c)) {
            kinds += c;
        }
    }
    return kinds;
}

// Moves the blanks of each run of optional digits to its front or its end.
QString justifyOptionalDigits(QString text, const QString& kinds, bool blanksFirst)
{
    // Worked example: with kinds "99/99" and text "5 /7 ", blanksFirst gives " 5/ 7", and its
    // opposite gives "5 /7 ".
    for (qsizetype start = 0; start < kinds.size() && start < text.size();) {
        if (kinds.at(start) != QLatin1Char('9')) {
            ++start;
            continue;
        }
        qsizetype end = start;
        while (end < kinds.size() && end < text.size() && kinds.at(end) == QLatin1Char('9'))
            ++end;
        const qsizetype width = end - start;
        const QString digits = text.mid(start, width).remove(QLatin1Char(' '));
        text.replace(start, width,
                     blanksFirst ? digits.rightJustified(width, QLatin1Char(' '))
                                 : digits.leftJustified(width, QLatin1Char(' ')));
        start = end;
    }
    return text;
}

// The text of a masked edit as the suite reads it: blanks as spaces, and
// the unfilled positions of each run of optional digits before its digits
// ("2024/ 5/ 7"), where Qt fills such a run from the left.
QString maskedText(const QLineEdit& edit)
{
    // The blank character, where the mask names one, is read as a space.
    const QString blank = edit.inputMask().section(QLatin1Char(';'), 1, 1);
    QString text = edit.displayText();
    if (!blank.isEmpty())
        text.replace(blank.at(0), QLatin1Char(' '));
    return justifyOptionalDigits(text, maskPositions(edit), true);
}

// The same text as a masked edit takes it.
QString maskInput(const QLineEdit& edit, const QString& text)
{
    return justifyOptionalDigits(text, maskPositions(edit), false);
}

// A null field means the whole record changed, so every bound control shows its field again.
bool affects(const Field* changed, const std::string& fieldName)
{
    return !changed || changed->name() == fieldName;
}

} // namespace

BoundLineEdit::BoundLineEdit(DataSource& source, std::string fieldName, QWidget* parent)
    : QLineEdit(parent), source_(source), fieldName_(std::move(fieldName))
{
    setReadOnly(true);
    dataChange_ = source_.onDataChange([this](Field* changed) {
        if (affects(changed, fieldName_))
            refresh();
    });
    stateChange_ = source_.onStateChange([this] { refresh(); });
    refresh();
}

void BoundLineEdit::refresh()
{
    const QString text = fieldText(source_, fieldName_);
    // Only a real change resets the text; the cursor goes to 0 so that the start of a long value
    // is shown.
    if (text != this->text()) {
        setText(text);
        setCursorPosition(0);
    }
}

BoundMemo::BoundMemo(DataSource& source, std::string fieldName, UserInterface& ui, std::function<bool()> beginEdit,
                     QWidget* parent)
    : QPlainTextEdit(parent)
    , source_(source)
    , fieldName_(std::move(fieldName))
    , ui_(ui)
    , beginEdit_(std::move(beginEdit))
{
    dataChange_ = source_.onDataChange([this](Field* changed) {
        if (affects(changed, fieldName_))
            refresh();
    });
    stateChange_ = source_.onStateChange([this] { refresh(); });
    connect(this, &QPlainTextEdit::textChanged, this, &BoundMemo::userEdited);
    refresh();
}

Field* BoundMemo::field() const
{
    DataSet* ds = source_.dataSet();
    return ds && ds->active() ? ds->findField(fieldName_) : nullptr;
}

void BoundMemo::refresh()
{
    // While the user's text is being written, the memo already shows it.
    if (writing_)
        return;
    // Comparing first avoids a setPlainText that would reset the cursor and the undo history for
    // no change.
    const QString text = fieldText(source_, fieldName_);
    if (text == toPlainText())
        return;
    // Marks the change as the program's own, so userEdited does not write it back into the field.
    showing_ = true;
    setPlainText(text);
    showing_ = false;
}

void BoundMemo::userEdited()
{
    if (showing_)
        return;
    const std::string typed = toPlainText().toStdString();
    // The field's change notices during the write reach refresh, which returns early instead of
    // replacing the text being typed.
    writing_ = true;
    const bool written = runGuarded(ui_, [&] {
        Field* target = field();
        // Without an active dataset or the field, the typing is refused quietly.
        if (!target)
            throw SilentAbort();
        // While browsing, a missing beginEdit or one that returns false refuses the typing
        // quietly.
        if (source_.state() == DataSetState::Browse && !(beginEdit_ && beginEdit_()))
            throw SilentAbort();
        target->setAsString(typed);
    });
    writing_ = false;
    // A refused or failed write leaves the field as it was: show it again.
    if (!written)
        refresh();
}

TextControlLink::TextControlLink(TextControl& control, QLineEdit* edit)
    : QObject(edit), control_(control), edit_(edit), calmPalette_(edit->palette())
{
    edit_->setObjectName(QString::fromStdString(control_.name()));
    controlChange_ = control_.onChange([this] { show(); });
    connect(edit_, &QLineEdit::textEdited, this, &TextControlLink::userEdited);
    show();
}

QString TextControlLink::widgetText() const
{
    return edit_->inputMask().isEmpty() ? edit_->text() : maskedText(*edit_);
}

void TextControlLink::show()
{
    edit_->setEnabled(control_.enabled());
    // The palette is rebuilt only when the alert state flips, always from the calm palette, so the
    // alert colours are removed cleanly.
    if (control_.alerting() != alerting_) {
        alerting_ = control_.alerting();
        QPalette palette = calmPalette_;
        if (alerting_) {
            palette.setColor(QPalette::Text, kAlertText);
            palette.setColor(QPalette::Base, kAlertBase);
        }
        edit_->setPalette(palette);
    }
    const QString text = QString::fromStdString(control_.text());
    // Comparing first keeps setText from moving the cursor when the model only echoes what the
    // user typed.
    if (widgetText() != text)
        edit_->setText(edit_->inputMask().isEmpty() ? text : maskInput(*edit_, text));
}

// textEdited fires only on the user's edits, not on setText in show, so this does not loop.
void TextControlLink::userEdited() { control_.setText(widgetText().toStdString()); }

CheckControlLink::CheckControlLink(CheckControl& control, QCheckBox* box) : QObject(box), control_(control), box_(box)
{
    box_->setObjectName(QString::fromStdString(control_.name()));
    controlChange_ = control_.onChange([this] { show(); });
    connect(box_, &QCheckBox::toggled, this, [this](bool checked) { control_.setChecked(checked); });
    show();
}

void CheckControlLink::show()
{
    box_->setEnabled(control_.enabled());
    box_->setChecked(control_.checked());
}

} // namespace nb::ui
