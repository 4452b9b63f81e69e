/*
 * Builds a fixed-size dialog over a SearchDialog and routes each user event to one of its
 * handlers. Every handler call goes through handle: the controls' contents are copied into the
 * dialog's fields, the handler runs under runGuarded, and the fields are copied back into the
 * controls. The SearchDialog therefore holds the values, and the widgets only mirror them. Closing
 * goes through closeWith, which runs an optional handler and then FormClose, and finishes the
 * dialog only when FormClose succeeds. The title-bar close, reject and Esc in the field choice all
 * lead there. The record buttons' enabled state follows the search source's change notices.
 */
#include "ui/search_dialog_window.h"

#include "data/dataset/dataset.h"
#include "forms/handler_guard.h"
#include "forms/search_dialog.h"
#include "forms/toolbar.h"
#include "ui/dataset_grid.h"
#include "ui/dataset_table_model.h"
#include "ui/window_font.h"

#include <QButtonGroup>
#include <QCloseEvent>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QStyle>
#include <QToolButton>

namespace nb::ui {

namespace {

// Both the main Return key and the keypad Enter count as Enter.
bool isEnter(const QKeyEvent& key) { return key.key() == Qt::Key_Return || key.key() == Qt::Key_Enter; }

// Object names of the four record buttons. Each name is also the key findToolButton looks up for
// the button's hint, operation and enabling rule. The index must match the pictures table in
// build, which supplies caption and icon by the same position.
constexpr const char* kRecordButtons[] = {"dbSBtnFirst", "dbSBtnPrior", "dbSBtnNext", "dbSBtnLast"};

// The button is owned by parent and takes its icon from parent's style. NoFocus means a click
// leaves keyboard focus where it was.
QToolButton* commandButton(QWidget* parent, const char* name, const QString& caption, QStyle::StandardPixmap icon)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setText(caption);
    button->setIcon(parent->style()->standardIcon(icon));
    button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

} // namespace

// The logic object and the interface are held by reference, so both must outlive the window. build
// runs last, after the font and size are set.
SearchDialogWindow::SearchDialogWindow(SearchDialog& dialog, UserInterface& ui, QWidget* parent)
    : QDialog(parent), dialog_(dialog), ui_(ui)
{
    setObjectName(QStringLiteral("Frmgetdata"));
    setWindowTitle(QStringLiteral("資料查詢擷取"));
    setFont(windowFont());
    // Every child is placed with absolute geometry in build, so the window is fixed in size rather
    // than laid out.
    setFixedSize(686, 415);
    build();
}

SearchDialogWindow::~SearchDialogWindow() = default;

void SearchDialogWindow::build()
{
    auto* label = new QLabel(QStringLiteral("搜尋欄位選擇"), this);
    label->setObjectName(QStringLiteral("Label1"));
    label->setStyleSheet(QStringLiteral("color: blue"));
    label->move(10, 6);

    fieldChoice_ = new QComboBox(this);
    fieldChoice_->setObjectName(QStringLiteral("ComboBox1"));
    // Editable so a field name can be typed. NoInsert and no completer keep typed text from adding
    // items or being completed, so the item list stays exactly dialog_.ComboBox1.
    fieldChoice_->setEditable(true);
    fieldChoice_->setInsertPolicy(QComboBox::NoInsert);
    fieldChoice_->setCompleter(nullptr);
    fieldChoice_->setGeometry(10, 26, 150, 22);
    // The filter sits on the combo's line edit, which receives the key presses. This lets
    // eventFilter take Enter and Esc before the combo handles them.
    fieldChoice_->lineEdit()->installEventFilter(this);
    // A pick from the list records both its index and its text.
    connect(fieldChoice_, &QComboBox::activated, this, [this](int index) {
        dialog_.comboIndex = index;
        dialog_.comboText = fieldChoice_->itemText(index).toStdString();
    });
    // Typing records the text, plus the index of an item equal to it exactly and case-sensitively.
    // findText gives -1 when none matches, for example for a name that differs from an item only
    // in case.
    connect(fieldChoice_->lineEdit(), &QLineEdit::textEdited, this, [this](const QString& text) {
        dialog_.comboIndex = fieldChoice_->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive);
        dialog_.comboText = text.toStdString();
    });

    searchText_ = new QLineEdit(this);
    searchText_->setObjectName(QStringLiteral("Edit1"));
    searchText_->setGeometry(170, 26, 170, 22);
    searchText_->installEventFilter(this);

    auto* modes = new QGroupBox(this);
    modes->setObjectName(QStringLiteral("RadioGroup1"));
    modes->setGeometry(350, 2, 196, 48);
    // Kept only to test, on focus-out, whether the focus is still inside the match-mode box.
    matchModeGroup_ = modes;
    matchMode_ = new QButtonGroup(this);
    auto* modesLayout = new QHBoxLayout(modes);
    modesLayout->setContentsMargins(6, 2, 6, 2);
    const QString captions[] = {QStringLiteral("完全"), QStringLiteral("字首"), QStringLiteral("其中有")};
    // Button ids 0, 1 and 2 are the values stored in dialog_.RadioGroup1. checkedId gives -1 while
    // none is checked.
    for (int mode = 0; mode < 3; ++mode) {
        auto* option = new QRadioButton(captions[mode], modes);
        // Each radio button is filtered so its FocusOut reaches eventFilter.
        option->installEventFilter(this);
        matchMode_->addButton(option, mode);
        modesLayout->addWidget(option);
    }

    auto* search = commandButton(this, "SpeedButton1", QStringLiteral("開始尋找"), QStyle::SP_FileDialogContentsView);
    search->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    search->setGeometry(552, 3, 64, 50);
    connect(search, &QToolButton::clicked, this, [this] { handle(&SearchDialog::SpeedButton1Click); });
    auto* reset = commandButton(this, "SpeedButton2", QStringLiteral("條件重設"), QStyle::SP_BrowserReload);
    reset->setToolTip(QStringLiteral("重設條件"));
    reset->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    reset->setGeometry(618, 3, 64, 50);
    connect(reset, &QToolButton::clicked, this, [this] { handle(&SearchDialog::SpeedButton2Click); });

    // The source is chosen once, here. With no SearchSource, the model, grid and change
    // subscription bind to the window's own noSource_, so model_ and grid_ always exist. The
    // record buttons still re-read SearchSource on every click.
    DataSource& source = dialog_.SearchSource ? *dialog_.SearchSource : noSource_;
    model_ = new DataSetTableModel(source, this);
    grid_ = new DataSetGrid(*model_, ui_, {}, this);
    grid_->setObjectName(QStringLiteral("DBGrid1"));
    grid_->setGeometry(10, 56, 666, 308);
    showAsList(*grid_);
    grid_->installEventFilter(this);

    static const std::pair<const char*, QStyle::StandardPixmap> pictures[] = {
        {"首筆", QStyle::SP_MediaSkipBackward},
        {"前筆", QStyle::SP_ArrowLeft},
        {"次筆", QStyle::SP_ArrowRight},
        {"末筆", QStyle::SP_MediaSkipForward},
    };
    for (int i = 0; i < 4; ++i) {
        // spec is dereferenced here and in the click handler without a null check, so
        // findToolButton must know each of the four names.
        const ToolButtonSpec* spec = findToolButton(kRecordButtons[i]);
        auto* button = commandButton(this, kRecordButtons[i], QString::fromUtf8(pictures[i].first), pictures[i].second);
        button->setToolTip(QString::fromUtf8(spec->hint.data(), static_cast<qsizetype>(spec->hint.size())));
        button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        button->setAutoRaise(true);
        button->setGeometry(10 + i * 50, 368, 48, 44);
        // The click re-reads SearchSource and performs the spec's operation only on a data set
        // that exists and is active. Like every handler here, it runs under runGuarded.
        connect(button, &QToolButton::clicked, this, [this, spec] {
            runGuarded(ui_, [&] {
                DataSet* records = dialog_.SearchSource ? dialog_.SearchSource->dataSet() : nullptr;
                if (records && records->active())
                    performRecordOperation(spec->operation, *records);
            });
        });
        recordButtons_[i] = button;
    }
    // Enabling follows each change notice of the source. The direct call sets it for the state at
    // build time.
    sourceChange_ = source.onChange([this] { updateRecordButtons(); });
    updateRecordButtons();

    auto* ok = commandButton(this, "BTCMDOK", QStringLiteral("確定&Y"), QStyle::SP_DialogOkButton);
    ok->setGeometry(500, 374, 86, 34);
    // OK runs SearchDialog::accept before FormClose; Cancel runs SearchDialog::cancel.
    connect(ok, &QToolButton::clicked, this, [this] { closeWith(&SearchDialog::accept); });
    auto* cancel = commandButton(this, "BDCMDNOT", QStringLiteral("取消&C"), QStyle::SP_DialogCancelButton);
    cancel->setGeometry(590, 374, 86, 34);
    connect(cancel, &QToolButton::clicked, this, [this] { closeWith(&SearchDialog::cancel); });

    // The radio group is entered through its first button, then focus moves on to the grid.
    setTabOrder(fieldChoice_, searchText_);
    setTabOrder(searchText_, matchMode_->button(0));
    setTabOrder(matchMode_->button(0), grid_);
    // Fills the controls from the dialog's state before the window is first shown.
    showInControls();
}

// records may be null. isButtonEnabled decides each button from its spec and that pointer.
void SearchDialogWindow::updateRecordButtons()
{
    const DataSet* records = dialog_.SearchSource ? dialog_.SearchSource->dataSet() : nullptr;
    for (int i = 0; i < 4; ++i)
        recordButtons_[i]->setEnabled(isButtonEnabled(*findToolButton(kRecordButtons[i]), records));
}

// comboText is taken from the line edit, so typed text that matches no item is kept. comboIndex is
// not touched here; it stays as the last pick or edit set it.
void SearchDialogWindow::takeFromControls()
{
    dialog_.Edit1 = searchText_->text().toStdString();
    dialog_.RadioGroup1 = matchMode_->checkedId();
    dialog_.comboText = fieldChoice_->lineEdit()->text().toStdString();
}

void SearchDialogWindow::showInControls()
{
    {
        // The combo's signals are blocked while its list is rebuilt and its index and text are
        // set.
        const QSignalBlocker blocker(fieldChoice_);
        fieldChoice_->clear();
        for (const std::string& entry : dialog_.ComboBox1)
            fieldChoice_->addItem(QString::fromStdString(entry));
        // An index of -1 leaves no item current. The text is set afterwards, so dialog_.comboText
        // wins over the item's own text: index 2 with different typed text shows the typed text.
        fieldChoice_->setCurrentIndex(dialog_.comboIndex);
        fieldChoice_->lineEdit()->setText(QString::fromStdString(dialog_.comboText));
    }
    searchText_->setText(QString::fromStdString(dialog_.Edit1));
    // A RadioGroup1 outside 0 to 2 has no button, so the group is cleared instead. An exclusive
    // group does not let its checked button be unchecked, so exclusivity is switched off for that
    // one step.
    if (QAbstractButton* mode = matchMode_->button(dialog_.RadioGroup1)) {
        mode->setChecked(true);
    } else if (QAbstractButton* checked = matchMode_->checkedButton()) {
        matchMode_->setExclusive(false);
        checked->setChecked(false);
        matchMode_->setExclusive(true);
    }
    model_->refreshTitles();
    updateRecordButtons();
}

// Order matters. The handler sees the controls' current contents, and whatever it changes is shown
// afterwards even when it fails, since showInControls runs whatever runGuarded returns.
void SearchDialogWindow::handle(void (SearchDialog::*handler)())
{
    takeFromControls();
    runGuarded(ui_, [&] { (dialog_.*handler)(); });
    showInControls();
}

// Once closing_ is set, further close requests do nothing. The given handler failing does not stop
// the close; only FormClose failing does, leaving closing_ false so the close can be tried again.
// The result code is Accepted for OK, Cancel and Esc alike.
void SearchDialogWindow::closeWith(void (SearchDialog::*handler)())
{
    if (closing_)
        return;
    takeFromControls();
    if (handler)
        runGuarded(ui_, [&] { (dialog_.*handler)(); });
    // As every window of the suite: a failing close handler keeps it open.
    if (!runGuarded(ui_, [this] { dialog_.FormClose(); }))
        return;
    closing_ = true;
    done(QDialog::Accepted);
}

// activated_ limits FormActivate to the first show of this window. The queued call runs after the
// show event returns.
void SearchDialogWindow::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (activated_)
        return;
    activated_ = true;
    // Once it is on screen, so that its messages appear over it.
    QMetaObject::invokeMethod(this, [this] { handle(&SearchDialog::FormActivate); }, Qt::QueuedConnection);
}

// Once closeWith has set closing_, any later close event is accepted. Before that, the event is
// refused and closeWith decides.
void SearchDialogWindow::closeEvent(QCloseEvent* event)
{
    if (closing_) {
        event->accept();
        return;
    }
    event->ignore();
    closeWith(nullptr);
}

void SearchDialogWindow::keyPressEvent(QKeyEvent* event)
{
    // No default or cancel button: Enter and Esc act only where they are bound.
    if (isEnter(*event) || event->key() == Qt::Key_Escape) {
        // Swallowing Esc keeps QDialog from calling reject. Esc therefore closes the dialog only
        // from the field choice's line edit, through eventFilter.
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

// Routed like a title-bar close: no handler, only FormClose.
void SearchDialogWindow::reject() { closeWith(nullptr); }

// Enter means something different per control: comboEnter, editEnter, or OK from the grid.
// Returning true keeps the key from the control itself.
bool SearchDialogWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        const auto& key = static_cast<const QKeyEvent&>(*event);
        if (watched == fieldChoice_->lineEdit() && isEnter(key)) {
            handle(&SearchDialog::comboEnter);
            return true;
        }
        if (watched == fieldChoice_->lineEdit() && key.key() == Qt::Key_Escape) {
            closeWith(nullptr);
            return true;
        }
        if (watched == grid_ && isEnter(key)) {
            closeWith(&SearchDialog::accept);
            return true;
        }
        if (watched == searchText_ && isEnter(key)) {
            handle(&SearchDialog::editEnter);
            return true;
        }
    } else if (event->type() == QEvent::FocusOut && matchModeGroup_->isAncestorOf(static_cast<QWidget*>(watched))) {
        // Leaving the match mode, once the focus has settled elsewhere.
        QMetaObject::invokeMethod(
            this,
            [this] {
                // Queued so that focusWidget already shows the new focus. The handler is skipped
                // while closing, when the window is hidden, or when focus only moved to another
                // radio button of the same group.
                QWidget* now = focusWidget();
                if (!closing_ && isVisible() && !(now && matchModeGroup_->isAncestorOf(now)))
                    handle(&SearchDialog::radioGroupExit);
            },
            Qt::QueuedConnection);
    }
    // Every other event goes to QDialog's own filtering.
    return QDialog::eventFilter(watched, event);
}

} // namespace nb::ui
