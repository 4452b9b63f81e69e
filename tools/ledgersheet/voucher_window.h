#pragma once

#include "ledgersheet/voucher_sheet.h"

#include <QDialog>

namespace nb::ledger {

// The voucher viewer's window: the voucher's header fields above its lines.
class VoucherWindow : public QDialog {
    Q_OBJECT

public:
    explicit VoucherWindow(const VoucherSheet& sheet, QWidget* parent = nullptr);
};

// The window title of the viewer and of its messages.
inline constexpr const char* kViewerTitle = "傳票資料";

} // namespace nb::ledger
