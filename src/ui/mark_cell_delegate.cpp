#include "ui/mark_cell_delegate.h"

#include "notebatch/marking.h"
#include "ui/check_mark_images.h"
#include "ui/dataset_table_model.h"

#include <QPainter>

#include <algorithm>

namespace nb::ui {

namespace {

// Where the ticked picture would go without one.
constexpr QSize kLockSize(13, 13);

// A padlock filling `area`: its body in the lower part, the shackle above.
void paintLock(QPainter& painter, const QRectF& area)
{
    const qreal w = area.width();
    const qreal h = area.height();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(MarkCellDelegate::kLockColour, std::max<qreal>(1.0, w / 7)));
    painter.setBrush(Qt::NoBrush);
    painter.drawArc(QRectF(area.left() + w * 0.27, area.top() + h * 0.05, w * 0.46, h * 0.7), 0, 180 * 16);
    painter.setPen(Qt::NoPen);
    painter.setBrush(MarkCellDelegate::kLockColour);
    painter.drawRect(QRectF(area.left() + w * 0.12, area.top() + h * 0.42, w * 0.76, h * 0.58));
}

} // namespace

MarkCellDelegate::MarkCellDelegate(const CheckMarkImages& images, QObject* parent)
    : QStyledItemDelegate(parent), images_(images)
{
}

QPoint MarkCellDelegate::markOrigin(const QRect& cell, const QSize& tickedSize)
{
    const int dx = (cell.width() - tickedSize.width()) / 2;
    const int dy = (cell.height() - tickedSize.height()) / 2;
    return {cell.left() + dx, cell.top() + dy};
}

void MarkCellDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QStyledItemDelegate::paint(painter, option, index);
    const QImage& background = images_.image(CheckMarkImages::Background);
    const QImage& ticked = images_.image(CheckMarkImages::Ticked);
    const QImage& unticked = images_.image(CheckMarkImages::Unticked);
    // Not clipped: a picture wider than its cell shows beyond the cell's edge.
    painter->save();
    if (!background.isNull())
        painter->drawImage(option.rect, background);
    if (index.data(DataSetTableModel::RowLockedRole).toBool()) {
        // Covers the mark's text where there is no background picture.
        if (background.isNull())
            painter->fillRect(option.rect, option.palette.base());
        const QSize size = ticked.isNull() ? kLockSize : ticked.size();
        paintLock(*painter, QRectF(markOrigin(option.rect, size), size));
    } else {
        const bool isTicked = showsAsTicked(index.data(Qt::DisplayRole).toString().toStdString());
        const QImage& mark = isTicked ? ticked : unticked;
        if (!mark.isNull())
            painter->drawImage(markOrigin(option.rect, ticked.size()), mark);
    }
    painter->restore();
}

} // namespace nb::ui
