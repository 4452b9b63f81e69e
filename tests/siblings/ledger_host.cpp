// Stands in for the host program around LedgerSheet.so: loads it by its
// full path from this program's own folder, calls ShowForm3, and prints
// what each modal window it opened showed before closing that window.
//   nb_ledger_host app     a widget application exists before the call
//   nb_ledger_host noapp   none exists; the library has to make its own
#include "platform/host_dir.h"
#include "platform/plugin_library.h"

#include <QApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>

#include <cstdint>
#include <cstdio>
#include <string>

namespace {

void say(const QString& line)
{
    std::printf("%s\n", line.toUtf8().constData());
    std::fflush(stdout);
}

void describeAndClose(QWidget* window)
{
    if (auto* box = qobject_cast<QMessageBox*>(window)) {
        say(QStringLiteral("message: ") + box->text());
        box->button(QMessageBox::Ok) ? box->button(QMessageBox::Ok)->click() : box->reject();
        return;
    }
    say(QStringLiteral("window: ") + window->windowTitle());
    for (const QLineEdit* field : window->findChildren<QLineEdit*>()) {
        if (field->objectName().startsWith(QStringLiteral("ED_")))
            say(field->objectName() + QStringLiteral("=") + field->text());
    }
    if (const auto* lines = window->findChild<QTableWidget*>(QStringLiteral("VoucherLines"))) {
        say(QStringLiteral("lines: ") + QString::number(lines->rowCount()));
        for (int row = 0; row < lines->rowCount(); ++row)
            say(QStringLiteral("line: ") + lines->item(row, 1)->text() + QStringLiteral("|")
                + lines->item(row, 2)->text() + QStringLiteral("|") + lines->item(row, 3)->text());
    }
    if (auto* dialog = qobject_cast<QDialog*>(window))
        dialog->reject();
    else
        window->close();
}

void startClosingModalWindows()
{
    auto* timer = new QTimer(QCoreApplication::instance());
    QObject::connect(timer, &QTimer::timeout, [] {
        if (QWidget* window = QApplication::activeModalWidget())
            describeAndClose(window);
    });
    timer->start(50);
}

// Runs while the library's own application is being made: the closer is
// posted to run in the first event loop, the viewer's.
void onApplicationCreated()
{
    QMetaObject::invokeMethod(QCoreApplication::instance(), &startClosingModalWindows, Qt::QueuedConnection);
}

} // namespace

int main(int argc, char** argv)
{
    const std::string mode = argc > 1 ? argv[1] : "";
    nb::PluginLibrary library(nb::HostDir() + "LedgerSheet.so");
    const auto showForm3 = reinterpret_cast<std::int32_t (*)()>(library.resolve("ShowForm3"));
    if (!showForm3) {
        say(QStringLiteral("no ShowForm3"));
        return 2;
    }

    std::int32_t result = 0;
    if (mode == "app") {
        QApplication application(argc, argv);
        startClosingModalWindows();
        QTimer::singleShot(0, &application, [&] {
            result = showForm3();
            QCoreApplication::quit();
        });
        application.exec();
        say(QStringLiteral("returned: ") + QString::number(result));
        say(QStringLiteral("application kept: ") + (QCoreApplication::instance() == &application ? "yes" : "no"));
    } else {
        qAddPreRoutine(onApplicationCreated);
        result = showForm3();
        say(QStringLiteral("returned: ") + QString::number(result));
        say(QStringLiteral("application left behind: ") + (QCoreApplication::instance() ? "yes" : "no"));
    }
    return 0;
}
