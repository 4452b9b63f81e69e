#include "ui/bound_controls.h"

#include "data/dataset/dataset.h"
#include "forms/controls.h"
#include "forms/handler_guard.h"

#include <QCheckBox>

namespace nb::ui {

namespace {

QString fieldText(const DataSource& source, const std::string& fieldName)
{
    const DataSet* ds = source.dataSet();
    if (!ds || !ds->active() || ds->isEmpty())
        return {};
    const Field* field = ds->findField(fieldName);
    return field ? QString::fromStdString(field->asString()) : QString();
}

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
    const QString text = fieldText(source_, fieldName_);
    if (text == toPlainText())
        return;
    showing_ = true;
    setPlainText(text);
    showing_ = false;
}

void BoundMemo::userEdited()
{
    if (showing_)
        return;
    const bool written = runGuarded(ui_, [this] {
        Field* target = field();
        if (!target)
            throw SilentAbort();
        if (source_.state() == DataSetState::Browse && !(beginEdit_ && beginEdit_()))
            throw SilentAbort();
        target->setAsString(toPlainText().toStdString());
    });
    // A refused or failed write leaves the field as it was: show it again.
    if (!written)
        refresh();
}

TextControlLink::TextControlLink(TextControl& control, QLineEdit* edit)
    : QObject(edit), control_(control), edit_(edit)
{
    edit_->setObjectName(QString::fromStdString(control_.name()));
    control_.onChanged = [this] { show(); };
    connect(edit_, &QLineEdit::textEdited, this, &TextControlLink::userEdited);
    show();
}

TextControlLink::~TextControlLink() { control_.onChanged = nullptr; }

QString TextControlLink::widgetText() const
{
    if (edit_->inputMask().isEmpty())
        return edit_->text();
    QString text = edit_->displayText();
    return text.replace(u'_', u' ');
}

void TextControlLink::show()
{
    edit_->setEnabled(control_.enabled());
    const QString text = QString::fromStdString(control_.text());
    if (widgetText() != text)
        edit_->setText(text);
}

void TextControlLink::userEdited() { control_.setText(widgetText().toStdString()); }

CheckControlLink::CheckControlLink(CheckControl& control, QCheckBox* box) : QObject(box), control_(control), box_(box)
{
    box_->setObjectName(QString::fromStdString(control_.name()));
    control_.onChanged = [this] { show(); };
    connect(box_, &QCheckBox::toggled, this, [this](bool checked) { control_.setChecked(checked); });
    show();
}

CheckControlLink::~CheckControlLink() { control_.onChanged = nullptr; }

void CheckControlLink::show()
{
    box_->setEnabled(control_.enabled());
    box_->setChecked(control_.checked());
}

} // namespace nb::ui
