/*
 * Builds the widgets of the note batch form inside a work area. The area holds a fixed-height
 * header panel, a stretching grid panel, and a fixed-height bottom panel; the bottom panel is
 * split into a fixed-width notes part and a stretching totals part. Widgets sit at absolute
 * positions within their panels. Header edits bind to `DataSource1` and are shaded. Each build
 * step stores pointers in `NoteBatchControls` that later steps use: the menu button needs
 * `actChangeHistory`, and the tab chain needs every widget. The steps must therefore run in the
 * order `buildNoteBatchLayout` calls them.
 */
#include "ui/note_batch_layout.h"

#include "notebatch/note_batch_form.h"
#include "ui/bound_controls.h"
#include "ui/dataset_table_model.h"
#include "ui/dataset_grid.h"
#include "ui/lookup_combo.h"

#include <QAction>
#include <QCheckBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace nb::ui {

namespace {

// Shared by the edits, the lookup combos and the check box.
constexpr int kEditHeight = 21;
// Line height of the suite's original 8-point font; labels of a taller font
// are lifted by half the difference so that they stay level with their edits.
constexpr int kOriginalLabelHeight = 13;

const QColor kReadOnlyColour(217, 217, 255);
const QColor kDepartmentNameColour(182, 207, 190);

QFrame* panel(const char* name, QWidget* parent)
{
    auto* frame = new QFrame(parent);
    frame->setObjectName(QString::fromLatin1(name));
    frame->setFrameStyle(QFrame::NoFrame);
    return frame;
}

// `adjustSize` runs first so that the height reflects the font. A label 17 pixels high is lifted
// by (17 - 13) / 2 = 2 pixels; one 13 high stays at `top`.
QLabel* label(QWidget* parent, const char* caption, int left, int top)
{
    auto* text = new QLabel(QString::fromUtf8(caption), parent);
    text->adjustSize();
    text->move(left, top - (text->height() - kOriginalLabelHeight) / 2);
    return text;
}

// Only the Base role changes, which colours the area where an edit draws its text.
void fill(QWidget* widget, const QColor& colour)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Base, colour);
    widget->setPalette(palette);
}

// With click focus only, these edits are not reached by Tab, even though they appear in the tab
// chain.
BoundLineEdit* boundEdit(QWidget* parent, DataSource& source, const char* name, const char* field, int left, int top,
                         int width)
{
    auto* edit = new BoundLineEdit(source, field, parent);
    edit->setObjectName(QString::fromLatin1(name));
    edit->setGeometry(left, top, width, kEditHeight);
    edit->setFocusPolicy(Qt::ClickFocus);
    fill(edit, kReadOnlyColour);
    return edit;
}

// Ties a form `TextControl` to a plain `QLineEdit`; the height defaults to that of the other
// edits.
QLineEdit* textEdit(QWidget* parent, TextControl& control, int left, int top, int width, int height = kEditHeight)
{
    auto* edit = new QLineEdit(parent);
    new TextControlLink(control, edit);
    edit->setGeometry(left, top, width, height);
    return edit;
}

// A 16-pixel calendar icon: a white sheet, a red band across the top, and three rows of four
// dashes for the days.
QIcon calendarGlyph()
{
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setPen(QColor(60, 60, 60));
    painter.setBrush(Qt::white);
    painter.drawRect(1, 2, 13, 12);
    painter.fillRect(2, 3, 12, 3, QColor(200, 40, 40));
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 4; ++column)
            painter.fillRect(3 + column * 3, 7 + row * 2, 2, 1, QColor(60, 60, 60));
    return QIcon(pixmap);
}

// The text goes beside the icon only when a caption is given. No focus, so a click leaves the
// focus in the edit being worked on.
QToolButton* flatButton(QWidget* parent, const char* name, const QString& caption, const QIcon& icon, int left,
                        int top, int width, int height)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setText(caption);
    button->setIcon(icon);
    button->setToolButtonStyle(caption.isEmpty() ? Qt::ToolButtonIconOnly : Qt::ToolButtonTextBesideIcon);
    button->setAutoRaise(true);
    button->setFocusPolicy(Qt::NoFocus);
    button->setGeometry(left, top, width, height);
    return button;
}

std::vector<LookupColumn> bankAccountColumns()
{
    // Each pair gives a field name and its width in characters; the field name also serves as the
    // column title.
    static const std::pair<const char*, int> columns[] = {
        {"ACNT_ID", 20},    {"BANK_ID", 10},  {"BANK_NAME", 50}, {"ACNT_NO", 20},   {"ACCU_CLASS", 20},
        {"CON_PHONE", 20},  {"CON_PEOPLE", 20}, {"BILL_RPT", 100}, {"INI_DATE", 10}, {"TRNDATE", 10},
        {"MONEY_CLASS", 5}, {"BEFORE_AMT", 10}, {"SAFE_AMT", 10}, {"NOW_AMT", 10},   {"BANKSUB", 20},
        {"BROWSUB", 20},    {"NOTE", 200},
    };
    std::vector<LookupColumn> result;
    for (const auto& [name, width] : columns)
        result.push_back({name, width, QString::fromLatin1(name)});
    return result;
}

void buildHeader(NoteBatchControls& c, NoteBatchForm& form, UserInterface& ui)
{
    QWidget* p = c.bsSkinPanel6;
    DataSource& header = form.DataSource1;
    // Shared by both lookup combos. It captures `form` by reference, so the form must outlive
    // these widgets.
    auto beginEdit = [&form] { return form.beginHeaderEdit(); };

    label(p, "兌現日期", 16, 8);
    c.MaskEdit1 = textEdit(p, form.MaskEdit1, 78, 4, 98);
    // The mask shows the workstation's date separator, so that what the
    // clerk types reads as a date there.
    const QString separator = QStringLiteral("\\") + QChar::fromLatin1(form.environment().dateSettings.dateSeparator);
    c.MaskEdit1->setInputMask(QStringLiteral("0000") + separator + QStringLiteral("99") + separator
                              + QStringLiteral("99;_"));
    c.MaskEdit1->setMaxLength(10);
    c.SpeedButton3 = flatButton(p, "SpeedButton3", {}, calendarGlyph(), 177, 5, 23, 22);

    label(p, "兌現單號", 224, 8);
    c.DBEdit1 = boundEdit(p, header, "DBEdit1", "MASTERBILLID", 284, 4, 121);
    label(p, "製         單", 416, 8);
    c.DBEdit2 = boundEdit(p, header, "DBEdit2", "EMPLOYEE_ID", 476, 4, 121);

    label(p, "兌現帳戶", 16, 32);
    // Writes the chosen row's `ACNT_ID` into the header's `ACNT_ID`.
    c.wwDBLookupCombo1 = new LookupCombo(
        {header, "ACNT_ID", form.bankAccountSource, "ACNT_ID", bankAccountColumns(),
         [&form] { form.wwDBLookupCombo1BeforeDropDown(); }, beginEdit},
        ui, p);
    c.wwDBLookupCombo1->setObjectName(QStringLiteral("wwDBLookupCombo1"));
    c.wwDBLookupCombo1->setGeometry(79, 28, 121, kEditHeight);
    label(p, "兌現帳號", 224, 32);
    c.DBEdit3 = boundEdit(p, header, "DBEdit3", "ACNT_NO", 284, 28, 121);
    label(p, "覆         核", 416, 32);
    c.DBEdit4 = boundEdit(p, header, "DBEdit4", "AGREE", 476, 28, 121);

    label(p, "銀行名稱", 16, 56);
    c.DBEdit5 = boundEdit(p, header, "DBEdit5", "BANK_NAME", 79, 52, 327);
    label(p, "會計部門", 417, 54);
    c.wwDBLookupCombo3 = new LookupCombo(
        {header, "DEP_NO", form.departmentSource, "DEP_NO",
         {{"DEP_NO", 10, QStringLiteral("部門代號")}, {"DEP_NAME", 20, QStringLiteral("部門名稱")}},
         [&form] { form.wwDBLookupCombo3BeforeDropDown(); }, beginEdit},
        ui, p);
    c.wwDBLookupCombo3->setObjectName(QStringLiteral("wwDBLookupCombo3"));
    c.wwDBLookupCombo3->setGeometry(475, 51, 121, kEditHeight);
    c.Edit1 = textEdit(p, form.Edit1, 595, 51, 137);
    fill(c.Edit1, kDepartmentNameColour);
}

void buildGrid(NoteBatchControls& c, NoteBatchForm& form, UserInterface& ui)
{
    // Columns with width 0 take their width from the field's display width.
    c.lineModel = new DataSetTableModel(form.DataSource2,
                                        {
                                            {"RECID", QStringLiteral("序"), 29},
                                            {"CHECKED", QStringLiteral("兌現"), 38},
                                            {"CHK_ID", QStringLiteral("票據編號"), 115},
                                            {"CUST_NAME", QStringLiteral("客戶名稱"), 211},
                                            {"EXPDATE", QStringLiteral("到期日期"), 0},
                                            {"ADVDATE", QStringLiteral("預兌日期"), 0},
                                            {"AMOUNT", QStringLiteral("票面金額"), 0},
                                            {"CURRAMT", QStringLiteral("本幣金額"), 0},
                                            {"REMARK", QStringLiteral("備忘錄"), 0},
                                        },
                                        c.bsSkinPanel8);
    // A note another document holds is drawn held before anyone clicks it.
    c.lineModel->setRowLock([&form](std::size_t row) { return form.heldLineNotice(row); });
    // "CHECKED" is the mark field, so Enter and Tab step from one row's mark to the next.
    c.bsSkinDBGrid1 = new DataSetGrid(*c.lineModel, ui, "CHECKED", c.bsSkinPanel8);
    c.bsSkinDBGrid1->setObjectName(QStringLiteral("bsSkinDBGrid1"));
    c.actTickFromStatement = new QAction(QStringLiteral("依銀行入帳檔勾選…"), c.bsSkinDBGrid1);
    c.actTickFromStatement->setObjectName(QStringLiteral("actTickFromStatement"));
    c.actTickFromStatement->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_I));
    c.actTickFromStatement->setShortcutContext(Qt::WindowShortcut);
    c.bsSkinDBGrid1->addAction(c.actTickFromStatement);
    c.bsSkinDBGrid1->setContextMenuPolicy(Qt::ActionsContextMenu);
    auto* layout = new QVBoxLayout(c.bsSkinPanel8);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(c.bsSkinDBGrid1);
}

void buildBottom(NoteBatchControls& c, NoteBatchForm& form, UserInterface& ui)
{
    QWidget* p = c.bsSkinPanel9;
    label(p, "備    註", 6, 4);
    // The memo is given the same edit-starting callback as the header's combos.
    c.DBMemo1 = new BoundMemo(form.DataSource1, "NOTE", ui, [&form] { return form.beginHeaderEdit(); }, p);
    c.DBMemo1->setObjectName(QStringLiteral("DBMemo1"));
    c.DBMemo1->setGeometry(45, 4, 188, 62);
    // Tab moves the focus on instead of typing a tab character into the note.
    c.DBMemo1->setTabChangesFocus(true);

    label(p, "傳票編號", 263, 11);
    c.ED_SourceID = textEdit(p, form.ED_SourceID, 324, 7, 121, 20);
    label(p, "傳票摘要", 263, 32);
    c.ED_SourceMark = textEdit(p, form.ED_SourceMark, 324, 29, 182, 20);
    c.SpeedButton8 = flatButton(p, "SpeedButton8", QStringLiteral("傳票拋轉"),
                                p->style()->standardIcon(QStyle::SP_ArrowForward), 325, 50, 89, 32);
    c.SpeedButton13 = flatButton(p, "SpeedButton13", QStringLiteral("傳票開啟"),
                                 p->style()->standardIcon(QStyle::SP_DirOpenIcon), 416, 50, 89, 32);

    c.CheckBox1 = new QCheckBox(QStringLiteral("會計系統連結"), p);
    new CheckControlLink(form.CheckBox1, c.CheckBox1);
    c.CheckBox1->setGeometry(3, 68, 118, kEditHeight);
    // Without auto-fill, the white Window colour set below would not be painted.
    c.CheckBox1->setAutoFillBackground(true);
    QPalette white = c.CheckBox1->palette();
    white.setColor(QPalette::Window, Qt::white);
    c.CheckBox1->setPalette(white);

    QWidget* totals = c.bsSkinPanel10;
    label(totals, "張數合計", 22, 8);
    c.DBEdit6 = boundEdit(totals, form.DataSource1, "DBEdit6", "TOTAL_COUNT", 93, 4, 121);
    label(totals, "票面合計", 22, 38);
    c.DBEdit7 = boundEdit(totals, form.DataSource1, "DBEdit7", "TOTAL_AMOUNT", 93, 31, 121);
    label(totals, "金額合計", 22, 64);
    c.DBEdit8 = boundEdit(totals, form.DataSource1, "DBEdit8", "TOTAL_CURRAMT", 93, 58, 121);
}

// Adds `actChangeHistory` to the popup, so it must run after that action is created.
void buildMenuButton(NoteBatchControls& c, QFrame* toolbarFrame)
{
    c.bsSkinPopupMenu3 = new QMenu(toolbarFrame);
    c.bsSkinPopupMenu3->setObjectName(QStringLiteral("bsSkinPopupMenu3"));
    c.N8 = c.bsSkinPopupMenu3->addAction(QStringLiteral("主檔查詢"));
    c.N8->setObjectName(QStringLiteral("N8"));
    c.N9 = c.bsSkinPopupMenu3->addAction(QStringLiteral("子檔查詢"));
    c.N9->setObjectName(QStringLiteral("N9"));
    c.bsSkinPopupMenu3->addSeparator();
    c.bsSkinPopupMenu3->addAction(c.actChangeHistory);

    c.bsSkinMenuSpeedButton2 = new QToolButton(toolbarFrame);
    c.bsSkinMenuSpeedButton2->setObjectName(QStringLiteral("bsSkinMenuSpeedButton2"));
    c.bsSkinMenuSpeedButton2->setGeometry(452, 0, 46, 25);
    c.bsSkinMenuSpeedButton2->setIcon(toolbarFrame->style()->standardIcon(QStyle::SP_FileDialogContentsView));
    c.bsSkinMenuSpeedButton2->setAutoRaise(true);
    c.bsSkinMenuSpeedButton2->setFocusPolicy(Qt::NoFocus);
    c.bsSkinMenuSpeedButton2->setPopupMode(QToolButton::InstantPopup);
    c.bsSkinMenuSpeedButton2->setMenu(c.bsSkinPopupMenu3);
    // It lies over the upper part of the search button.
    c.bsSkinMenuSpeedButton2->raise();
}

void setTabOrder(const NoteBatchControls& c)
{
    // Tab visits these widgets in this order; each consecutive pair is linked below.
    QWidget* chain[] = {c.MaskEdit1, c.DBEdit1,   c.DBEdit2,      c.wwDBLookupCombo1, c.DBEdit3,     c.DBEdit4,
                        c.DBEdit5,   c.wwDBLookupCombo3, c.Edit1, c.bsSkinDBGrid1,    c.DBMemo1,     c.ED_SourceID,
                        c.ED_SourceMark, c.CheckBox1, c.DBEdit6,  c.DBEdit7,          c.DBEdit8};
    for (std::size_t i = 1; i < std::size(chain); ++i)
        QWidget::setTabOrder(chain[i - 1], chain[i]);
}

} // namespace

NoteBatchControls buildNoteBatchLayout(NoteBatchForm& form, UserInterface& ui, QFrame* workArea,
                                       QFrame* toolbarFrame)
{
    NoteBatchControls c;
    c.bsSkinPanel6 = panel("bsSkinPanel6", workArea);
    c.bsSkinPanel6->setFixedHeight(88);
    c.bsSkinPanel8 = panel("bsSkinPanel8", workArea);
    c.bsSkinPanel7 = panel("bsSkinPanel7", workArea);
    c.bsSkinPanel7->setFixedHeight(92);
    c.bsSkinPanel9 = panel("bsSkinPanel9", c.bsSkinPanel7);
    c.bsSkinPanel9->setFixedWidth(512);
    c.bsSkinPanel10 = panel("bsSkinPanel10", c.bsSkinPanel7);

    auto* bottom = new QHBoxLayout(c.bsSkinPanel7);
    bottom->setContentsMargins(0, 0, 0, 0);
    bottom->setSpacing(0);
    bottom->addWidget(c.bsSkinPanel9);
    bottom->addWidget(c.bsSkinPanel10, 1);

    auto* content = new QVBoxLayout(workArea);
    // The margins equal the frame's width, so the panels sit inside the work area's frame.
    content->setContentsMargins(workArea->frameWidth(), workArea->frameWidth(), workArea->frameWidth(),
                                workArea->frameWidth());
    content->setSpacing(0);
    content->addWidget(c.bsSkinPanel6);
    content->addWidget(c.bsSkinPanel8, 1);
    content->addWidget(c.bsSkinPanel7);

    // One action for the header area's menu and the toolbar's.
    c.actChangeHistory = new QAction(QStringLiteral("變更紀錄"), c.bsSkinPanel6);
    c.actChangeHistory->setObjectName(QStringLiteral("actChangeHistory"));
    c.actChangeHistory->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_H));
    c.actChangeHistory->setShortcutContext(Qt::WindowShortcut);
    // Right-clicking the header panel lists the action; Ctrl+H reaches it anywhere in the window.
    c.bsSkinPanel6->addAction(c.actChangeHistory);
    c.bsSkinPanel6->setContextMenuPolicy(Qt::ActionsContextMenu);

    // The header, grid and bottom must exist before the tab chain is set, and `actChangeHistory`
    // before the menu button.
    buildHeader(c, form, ui);
    buildGrid(c, form, ui);
    buildBottom(c, form, ui);
    buildMenuButton(c, toolbarFrame);
    setTabOrder(c);
    return c;
}

} // namespace nb::ui
