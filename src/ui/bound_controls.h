#pragma once

#include "data/dataset/data_source.h"

#include <QLineEdit>
#include <QPalette>
#include <QObject>
#include <QPlainTextEdit>

#include <functional>
#include <string>

class QCheckBox;

namespace nb {
class CheckControl;
class Field;
class TextControl;
class UserInterface;
} // namespace nb

namespace nb::ui {

// Shows one field of a data source's current record, read-only.
class BoundLineEdit : public QLineEdit {
    Q_OBJECT
public:
    BoundLineEdit(DataSource& source, std::string fieldName, QWidget* parent = nullptr);
    const std::string& fieldName() const { return fieldName_; }

private:
    void refresh();

    DataSource& source_;
    std::string fieldName_;
    Subscription dataChange_;
    Subscription stateChange_;
};

// A memo on one field of the header. What the user types goes into the
// field at once; while the record is browsed, typing first asks `beginEdit`
// (the edit right), and a refusal puts the field's text back.
class BoundMemo : public QPlainTextEdit {
    Q_OBJECT
public:
    BoundMemo(DataSource& source, std::string fieldName, UserInterface& ui, std::function<bool()> beginEdit,
              QWidget* parent = nullptr);

private:
    void refresh();
    void userEdited();
    Field* field() const;

    DataSource& source_;
    std::string fieldName_;
    UserInterface& ui_;
    std::function<bool()> beginEdit_;
    bool showing_ = false;
    bool writing_ = false;
    Subscription dataChange_;
    Subscription stateChange_;
};

// Keeps a text control of the logic and its line edit in step both ways.
// A masked edit's blanks are spaces in the model, unfilled optional digits
// leading, as the suite reads them.
class TextControlLink : public QObject {
    Q_OBJECT
public:
    TextControlLink(TextControl& control, QLineEdit* edit);

private:
    QString widgetText() const;
    void show();
    void userEdited();

    TextControl& control_;
    QLineEdit* edit_;
    // The edit's colours when it is not alerting.
    QPalette calmPalette_;
    bool alerting_ = false;
    Subscription controlChange_;
};

// Keeps a check control of the logic and its check box in step both ways.
class CheckControlLink : public QObject {
    Q_OBJECT
public:
    CheckControlLink(CheckControl& control, QCheckBox* box);

private:
    void show();

    CheckControl& control_;
    QCheckBox* box_;
    Subscription controlChange_;
};

} // namespace nb::ui
