// Opens the cashing window on a workstation folder, as the module would, and
// saves pictures of it for a look by eye: the window, the two combo lists,
// the search menu, the search dialog and the date picker.
// Usage: nb_window_snapshot WORKSTATION OUT_PREFIX
#include "module/note_batch_session.h"
#include "ui/lookup_combo.h"
#include "ui/note_batch_window.h"
#include "ui/qt_user_interface.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMessageBox>
#include <QTimer>
#include <QToolButton>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

// Grabs the widget's current look as a picture and writes it to `path`, with the format taken from
// the file suffix, then prints the path it saved to.
void save(QWidget* widget, const std::string& path)
{
    widget->grab().save(QString::fromStdString(path));
    std::printf("saved %s\n", path.c_str());
}

} // namespace

int main(int argc, char** argv)
{
    // Needs exactly the workstation folder and the output prefix, otherwise it exits with status
    // 2.
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s WORKSTATION OUT_PREFIX\n", argv[0]);
        return 2;
    }
    // Ends in a slash because later paths are built by appending names to this string.
    std::string dir = std::filesystem::absolute(argv[1]).string() + "/";
    const std::string out = std::filesystem::absolute(argv[2]).string();
    // FIREBIRD is pointed at the folder's own copy only when that copy has a firebird.conf.
    // Passing 0 to setenv leaves values already set in the environment.
    if (std::filesystem::exists(dir + "firebird/firebird.conf"))
        ::setenv("FIREBIRD", (dir + "firebird").c_str(), 0);
    ::setenv("NOTEBATCH_DBX_DIR", dir.c_str(), 0);
    // Relative paths used by the window then resolve inside the workstation folder.
    std::filesystem::current_path(dir);

    QApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("NoteBatch"));
    nb::ui::QtUserInterface ui;
    nb::UserContext user;
    nb::SearchState search;
    nb::SystemClock clock;

    // Shared by message boxes and window steps. A box also advances it, so it takes up the number
    // of a window step.
    int step = 0;
    QTimer driver;
    // The gap of 700 ms gives each popup time to appear before the next tick grabs it.
    driver.setInterval(700);
    QObject::connect(&driver, &QTimer::timeout, [&] {
        // Whatever is modal is handled first. A message box is saved, printed and accepted, so the
        // window can go on.
        QWidget* top = QApplication::activeModalWidget();
        if (auto* box = qobject_cast<QMessageBox*>(top)) {
            save(box, out + "-box" + std::to_string(step++) + ".png");
            std::printf("box: %s\n", box->text().toStdString().c_str());
            box->accept();
            return;
        }
        // The two dialogs are recognised by object name, saved, then closed.
        if (top && (top->objectName() == QStringLiteral("Frmgetdata")
                    || top->objectName() == QStringLiteral("FormGetDate"))) {
            save(top, out + "-" + top->objectName().toStdString() + ".png");
            top->close();
            return;
        }
        auto* window = qobject_cast<nb::ui::NoteBatchWindow*>(top);
        // Nothing to do while no window is on top.
        if (!window)
            return;
        // Opening a popup and grabbing it are spread over two ticks, so each list is drawn before
        // its picture is taken.
        switch (step++) {
        case 0: save(window, out + "-window.png"); break;
        case 1: window->controls().wwDBLookupCombo1->showPopup(); break;
        case 2:
            save(window->controls().wwDBLookupCombo1->view()->window(), out + "-accounts.png");
            window->controls().wwDBLookupCombo1->hidePopup();
            window->controls().wwDBLookupCombo3->showPopup();
            break;
        case 3:
            save(window->controls().wwDBLookupCombo3->view()->window(), out + "-departments.png");
            window->controls().wwDBLookupCombo3->hidePopup();
            window->controls().bsSkinPopupMenu3->popup(
                window->controls().bsSkinMenuSpeedButton2->mapToGlobal(QPoint(0, 25)));
            break;
        case 4:
            save(window->controls().bsSkinPopupMenu3, out + "-menu.png");
            window->controls().bsSkinPopupMenu3->hide();
            break;
        // Dialogs run their own loop: started from a queued call, so that
        // this timer goes on firing meanwhile.
        case 5: QMetaObject::invokeMethod(window->controls().N8, &QAction::trigger, Qt::QueuedConnection); break;
        case 6:
            // Editing starts first, and SpeedButton3 is then clicked through a queued call for the
            // same reason as the queued N8 step above.
            window->toolButton("dbSBtnEdit")->click();
            QMetaObject::invokeMethod(window->controls().SpeedButton3, &QToolButton::click, Qt::QueuedConnection);
            break;
        // Cancel drops the edit begun in the step before.
        case 7: window->toolButton("dbSBtnCancel")->click(); break;
        // Every later tick asks the window to close, which ends runCashingWindow below.
        default: window->requestClose(); break;
        }
    });
    driver.start();

    const nb::module::SessionEnvironment environment{ui, user, search, dir, clock};
    // Blocks in the window's own loop while the timer drives it. The result is printed, and the
    // exit status is 0 whatever it is.
    const auto result = nb::module::runCashingWindow(environment);
    std::printf("result %d\n", result.modalResult);
    return 0;
}
