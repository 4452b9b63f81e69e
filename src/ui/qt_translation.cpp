/*
 * Installs Qt's Traditional Chinese translator at most once per application. The translator
 * carries a fixed object name, so that a later instance, or active(), can find it among the
 * application's direct children. An instance deletes only the translator it installed itself; one
 * that found another instance's translator already in place does nothing on destruction.
 */
#include "ui/qt_translation.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

#include <memory>

namespace nb::ui {

namespace {

const QString kTranslatorName = QStringLiteral("QtTraditionalChinese");

QTranslator* installedTranslator()
{
    QCoreApplication* application = QCoreApplication::instance();
    return application ? application->findChild<QTranslator*>(kTranslatorName, Qt::FindDirectChildrenOnly) : nullptr;
}

} // namespace

QtChineseTexts::QtChineseTexts()
{
    QCoreApplication* application = QCoreApplication::instance();
    if (!application || installedTranslator())
        return;
    auto translator = std::make_unique<QTranslator>();
    translator->setObjectName(kTranslatorName);
    // If loading or installing fails, the unique_ptr deletes the translator and installed_ stays
    // null, so the destructor does nothing.
    if (!translator->load(QStringLiteral("qtbase_zh_TW"), QLibraryInfo::path(QLibraryInfo::TranslationsPath))
        || !QCoreApplication::installTranslator(translator.get()))
        return;
    // The application's child, so that it goes with an application that
    // ends first.
    translator->setParent(application);
    installed_ = translator.release();
}

QtChineseTexts::~QtChineseTexts()
{
    if (!installed_)
        return;
    QCoreApplication::removeTranslator(installed_);
    delete installed_.data();
}

bool QtChineseTexts::active() { return installedTranslator() != nullptr; }

} // namespace nb::ui
