#include "ui/mark_cell_delegate.h"

#include "ui/check_mark_images.h"

#include <QPainter>

namespace nb::ui {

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
    const bool isTicked = index.data(Qt::DisplayRole).toString() == QLatin1String("T");
    const QImage& mark = isTicked ? ticked : unticked;
    if (!mark.isNull())
        painter->drawImage(markOrigin(option.rect, ticked.size()), mark);
    painter->restore();
}

} // namespace nb::ui
