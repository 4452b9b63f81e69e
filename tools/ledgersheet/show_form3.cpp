// LedgerSheet.so: the suite's voucher viewer. The cashing window writes the
// voucher number to public.ini beside the host program and calls ShowForm3,
// which shows that voucher modally and returns when its window closes.
#include "data/firebird/connection.h"
#include "platform/display.h"
#include "data/firebird/database_error.h"
#include "ledgersheet/voucher_sheet.h"
#include "ledgersheet/voucher_window.h"
#include "platform/host_dir.h"
#include "ui/qt_translation.h"

#include <QApplication>
#include <QMessageBox>
#include <QThread>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>

namespace {

using nb::ledger::kViewerTitle;

// -1 when the voucher was shown, 0 otherwise; the caller ignores it.
std::int32_t showVoucher()
{
    const nb::ui::QtChineseTexts chineseButtons;
    QWidget* owner = QApplication::activeWindow();
    const QString title = QString::fromUtf8(kViewerTitle);
    const std::string number = nb::ledger::voucherNumberToShow(nb::HostDir());
    std::optional<nb::ledger::VoucherSheet> sheet;
    if (!number.empty()) {
        try {
            nb::fb::Connection connection("Lodmar");
            sheet = nb::ledger::readVoucherSheet(connection, number);
        } catch (const nb::fb::DatabaseError& error) {
            QMessageBox::critical(owner, title, QStringLiteral("讀取傳票失敗：\n") + QString::fromUtf8(error.what()));
            return 0;
        }
    }
    if (!sheet) {
        // Without a number the document has no voucher yet: the clerk is
        // told how to make one rather than what is missing.
        const QString text = number.empty()
                                 ? QStringLiteral("這張兌現單還沒有傳票。\n要產生傳票，請勾選「會計系統連結」，"
                                                  "再按「傳票拋轉」。")
                                 : QStringLiteral("找不到傳票資料：傳票編號 ") + QString::fromStdString(number);
        QMessageBox::information(owner, title, text);
        return 0;
    }
    nb::ledger::VoucherWindow window(*sheet, owner);
    window.exec();
    return -1;
}

std::int32_t showForm3()
{
    if (QCoreApplication* existing = QCoreApplication::instance()) {
        // Widgets need a widget application, on its own thread.
        if (!qobject_cast<QApplication*>(existing) || QThread::currentThread() != existing->thread()) {
            std::fputs("LedgerSheet: the calling program runs no widget application on this thread\n", stderr);
            return 0;
        }
        return showVoucher();
    }
    if (!nb::displayAvailable()) {
        std::fputs("LedgerSheet: no display to show the voucher on\n", stderr);
        return 0;
    }
    // A program without Qt of its own: an application for this call only.
    // QApplication keeps references to these for its whole life.
    static int argc = 1;
    static char programName[] = "LedgerSheet";
    static char* argv[] = {programName, nullptr};
    QApplication application(argc, argv);
    return showVoucher();
}

} // namespace

extern "C" __attribute__((visibility("default"))) std::int32_t ShowForm3()
{
    // Nothing may cross into the caller, which knows no C++ exceptions.
    try {
        return showForm3();
    } catch (const std::exception& error) {
        std::fprintf(stderr, "LedgerSheet: %s\n", error.what());
    } catch (...) {
        std::fputs("LedgerSheet: unexpected failure\n", stderr);
    }
    return 0;
}
