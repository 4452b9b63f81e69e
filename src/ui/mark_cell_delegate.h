#pragma once

#include <QColor>
#include <QStyledItemDelegate>

namespace nb::ui {

class CheckMarkImages;

// Paints the mark column: the cell as usual, then the background picture
// stretched over it and the ticked or unticked picture on top, unscaled,
// both placed by the ticked picture's size. Text other than exactly "T"
// shows unticked. Without pictures the cell keeps its text. A locked row
// (DataSetTableModel::RowLockedRole) shows a padlock in place of the mark.
class MarkCellDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    MarkCellDelegate(const CheckMarkImages& images, QObject* parent = nullptr);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    // Where the mark picture goes in a cell, offsets truncated toward zero,
    // so a cell narrower than the picture puts it left of the cell's edge.
    static QPoint markOrigin(const QRect& cell, const QSize& tickedSize);

    static inline const QColor kLockColour{96, 96, 96};

private:
    const CheckMarkImages& images_;
};

} // namespace nb::ui
