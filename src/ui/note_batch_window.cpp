#include "ui/note_batch_window.h"

#include "notebatch/note_batch_form.h"
#include "ui/bound_controls.h"
#include "ui/dataset_grid.h"
#include "ui/lookup_combo.h"
#include "ui/mark_cell_delegate.h"

#include <QAction>
#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QToolButton>

namespace nb::ui {

namespace {

// The rules compare key codes as the suite's platform numbers them.
int virtualKeyOf(const QKeyEvent& key)
{
    switch (key.key()) {
    case Qt::Key_Space: return 32;
    case Qt::Key_Return:
    case Qt::Key_Enter: return 13;
    case Qt::Key_Escape: return 27;
    case Qt::Key_Tab:
    case Qt::Key_Backtab: return 9;
    case Qt::Key_Backspace: return 8;
    case Qt::Key_Delete: return 46;
    case Qt::Key_Up: return 38;
    case Qt::Key_Down: return 40;
    default:
        if ((key.key() >= Qt::Key_0 && key.key() <= Qt::Key_9) || (key.key() >= Qt::Key_A && key.key() <= Qt::Key_Z))
            return key.key();
        return 0;
    }
}

bool leavesForAnotherControl(const QFocusEvent& focus)
{
    switch (focus.reason()) {
    case Qt::TabFocusReason:
    case Qt::BacktabFocusReason:
    case Qt::MouseFocusReason:
    case Qt::ShortcutFocusReason:
    case Qt::PopupFocusReason:
    case Qt::OtherFocusReason: return true;
    default: return false; // the window deactivated: the control keeps its focus within it
    }
}

// Swallows the rest of a click whose press took the focus from a field that
// then took it back: the clicked control must not act (open its list, tick
// a mark) as if the clerk had left the field.
class RefusedClick : public QObject {
public:
    explicit RefusedClick(QWidget& window)
        : QObject(&window), window_(window), releaseToo_(QGuiApplication::mouseButtons() != Qt::NoButton)
    {
        qApp->installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        const auto type = event->type();
        if (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonDblClick
            && type != QEvent::MouseButtonRelease)
            return false;
        const auto* widget = qobject_cast<const QWidget*>(watched);
        if (!widget || !window_.isAncestorOf(widget))
            return false;
        if (type != QEvent::MouseButtonRelease && pressSeen_) {
            // The release went elsewhere (to a box shown meanwhile): this
            // is a new click.
            finish();
            return false;
        }
        pressSeen_ = true;
        if (type == QEvent::MouseButtonRelease || !releaseToo_)
            finish();
        return true;
    }

private:
    void finish()
    {
        qApp->removeEventFilter(this);
        deleteLater();
    }

    const QWidget& window_;
    // A button still down (no box came between) will send its release here.
    bool releaseToo_;
    bool pressSeen_ = false;
};

} // namespace

NoteBatchWindow::NoteBatchWindow(NoteBatchForm& form, const CheckMarkImages& images, QWidget* parent)
    : BaseDataWindow(form, parent)
    , form_(form)
    , images_(images)
    , controls_(buildNoteBatchLayout(form, form.ui(), workArea(), toolbarFrame()))
{
    connectHandlers();
}

void NoteBatchWindow::connectHandlers()
{
    const NoteBatchControls& c = controls_;
    QWidget* const movingFocus[] = {c.MaskEdit1, c.DBEdit1, c.DBEdit2, c.wwDBLookupCombo1,
                                    c.DBEdit3,   c.DBEdit4, c.DBEdit5};
    for (QWidget* control : movingFocus)
        control->installEventFilter(this);

    DataSetGrid* grid = c.bsSkinDBGrid1;
    if (grid->markColumn() >= 0)
        grid->setItemDelegateForColumn(grid->markColumn(), new MarkCellDelegate(images_, grid));
    grid->installEventFilter(this);
    connect(grid, &QAbstractItemView::clicked, this, [this](const QModelIndex& index) {
        const std::string field = gridColumnField(index.column());
        guarded([&] { form_.bsSkinDBGrid1CellClick(field); });
    });

    connect(c.SpeedButton3, &QToolButton::clicked, this, [this] { guarded([this] { form_.SpeedButton3Click(); }); });
    connect(c.SpeedButton8, &QToolButton::clicked, this, [this] { guarded([this] { form_.SpeedButton8Click(); }); });
    connect(c.SpeedButton13, &QToolButton::clicked, this, [this] { guarded([this] { form_.SpeedButton13Click(); }); });
    connect(c.N8, &QAction::triggered, this, [this] { guarded([this] { form_.N8Click(); }); });
    connect(c.N9, &QAction::triggered, this, [this] { guarded([this] { form_.N9Click(); }); });
    connect(c.actChangeHistory, &QAction::triggered, this, [this] { guarded([this] { form_.showChangeHistory(); }); });

    connect(c.actTickFromStatement, &QAction::triggered, this,
            [this] { guarded([this] { form_.actTickFromStatementExecute(); }); });
    auto offerTicking = [this] { controls_.actTickFromStatement->setEnabled(form_.actTickFromStatementEnabled()); };
    tickFromStatementFollowsData_ = form_.DataSource1.onChange(offerTicking);
    offerTicking();
}

void NoteBatchWindow::functionKeyDone(std::string_view actionName)
{
    if (actionName != "ActionSearch")
        return;
    QToolButton* button = controls_.bsSkinMenuSpeedButton2;
    controls_.bsSkinPopupMenu3->popup(button->mapToGlobal(QPoint(0, button->height())));
}

std::string NoteBatchWindow::gridColumnField(int column) const
{
    const DataSetTableModel& model = controls_.bsSkinDBGrid1->gridModel();
    return column >= 0 && column < model.columnCount() ? model.column(column).fieldName : std::string();
}

void NoteBatchWindow::moveFocusFor(const QKeyEvent& key)
{
    switch (key.key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter: focusNextPrevChild(true); break;
    case Qt::Key_Escape: focusNextPrevChild(false); break;
    default: break;
    }
}

bool NoteBatchWindow::eventFilter(QObject* watched, QEvent* event)
{
    DataSetGrid* grid = controls_.bsSkinDBGrid1;
    if (watched == grid && event->type() == QEvent::KeyPress) {
        const int key = virtualKeyOf(static_cast<const QKeyEvent&>(*event));
        const std::string field = gridColumnField(grid->currentIndex().column());
        guarded([&] { form_.bsSkinDBGrid1KeyDown(key, field); });
    } else if (event->type() == QEvent::KeyPress) {
        moveFocusFor(static_cast<const QKeyEvent&>(*event));
    } else if (watched == controls_.MaskEdit1 && event->type() == QEvent::FocusIn
               && static_cast<const QFocusEvent&>(*event).reason() != Qt::MouseFocusReason) {
        // Entered from the keyboard, the date is selected whole, so that
        // typing replaces it (a masked edit would otherwise sit at its end).
        QMetaObject::invokeMethod(controls_.MaskEdit1, &QLineEdit::selectAll, Qt::QueuedConnection);
    } else if (watched == controls_.MaskEdit1 && event->type() == QEvent::FocusOut
               && leavesForAnotherControl(static_cast<const QFocusEvent&>(*event))) {
        leaveDateField(static_cast<const QFocusEvent&>(*event).reason());
    }
    return BaseDataWindow::eventFilter(watched, event);
}

bool NoteBatchWindow::ownsWidget(const QWidget* widget) const
{
    if (!widget)
        return false;
    const QWidget* top = widget->window();
    // A drop-down list or menu is a window of its own, opened by one of ours.
    if (top->windowType() == Qt::Popup && top->parentWidget())
        top = top->parentWidget()->window();
    return top == this;
}

void NoteBatchWindow::leaveDateField(Qt::FocusReason reason)
{
    // The focus has already moved on when the date field hears of it; the
    // exit runs now, before the control that took the focus acts (the
    // account list's candidates are read for the date typed).
    QWidget* taker = QApplication::focusWidget();
    if (leavingDateField_ || !isVisible() || taker == controls_.MaskEdit1 || !ownsWidget(taker))
        return;
    const bool takenByAList = taker->window() != this;
    leavingDateField_ = true;
    guarded([this] { form_.MaskEdit1Exit(); });
    leavingDateField_ = false;
    // Within the window, its own focus tells: a box shown by the exit may
    // not yet have handed the activation back.
    const QWidget* now = takenByAList ? QApplication::focusWidget() : focusWidget();
    if (now != controls_.MaskEdit1)
        return;
    activateWindow();
    // Sent back to the date: the click that left it does nothing, and no
    // list stays open over it.
    if (reason == Qt::MouseFocusReason)
        new RefusedClick(*this); // owned by the window, gone once the click is over
    if (QWidget* popup = QApplication::activePopupWidget(); popup && ownsWidget(popup))
        popup->close();
}

void NoteBatchWindow::keyPressEvent(QKeyEvent* event)
{
    // The form handles the keys itself only when no control has the focus;
    // keys a control passed on are not handled twice.
    if (!focusWidget() || focusWidget() == this)
        moveFocusFor(*event);
    BaseDataWindow::keyPressEvent(event);
}

} // namespace nb::ui
