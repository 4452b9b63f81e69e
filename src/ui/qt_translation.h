#pragma once

#include <QPointer>

class QTranslator;

namespace nb::ui {

// Qt's own texts (the file dialogs, the buttons of message boxes, the menu
// of a text field) in Traditional Chinese, for as long as this lives, from
// the qtbase_zh_TW catalogue of Qt's translations folder (Debian's
// qt6-translations-l10n). Where the catalogue is missing they stay English.
// Installs nothing when the application has it already, so that a program
// and the module it loads may both ask; needs a running application.
class QtChineseTexts {
public:
    QtChineseTexts();
    ~QtChineseTexts();
    QtChineseTexts(const QtChineseTexts&) = delete;
    QtChineseTexts& operator=(const QtChineseTexts&) = delete;

    // Whether Qt's texts read Chinese now, by this or by an earlier one.
    static bool active();

private:
    QPointer<QTranslator> installed_;
};

} // namespace nb::ui
