/*
 * Builds the modal data-entry dialog around a BaseDataForm and keeps it in step with the form
 * through subscriptions: the toolbar buttons follow DataSource1, the state line follows the status
 * panel's text, and a Qt timer follows Timer1's enabled flag. Button clicks and function keys are
 * passed to the form by name, each inside guarded, so a failing handler is reported rather than
 * escaping into Qt. Closing goes through requestClose, which queues the form's close handler for
 * later, while a QuitWatcher ends the run on an application quit without calling that handler.
 * runModal resets the close flags before each run.
 */
#include "ui/base_data_window.h"

#include "forms/toolbar.h"
#include "ui/window_font.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace nb::ui {

namespace {

// The client size that buildFrame gives the window; the layouts then share it out among the top
// band, the strips, the work area and the state line.
constexpr int kClientWidth = 792;
constexpr int kClientHeight = 487;
constexpr int kTopBandHeight = 53;
constexpr int kStripWidth = 11;
constexpr int kStateLineHeight = 21;
// Each toolbar button is placed 1 pixel below its frame's top, so 1 + 45 fits inside the 47-pixel
// toolbar frame.
constexpr int kButtonHeight = 45;
// How long the state line says what an action did.
constexpr int kAnnouncementMilliseconds = 5000;

// Finds a button's standard style icon by a linear search of a fixed table; a name missing from
// the table gets the file icon, so every button still shows a picture.
QStyle::StandardPixmap pictureOf(std::string_view button)
{
    static const std::pair<std::string_view, QStyle::StandardPixmap> pictures[] = {
        {"dbSBtnNew1", QStyle::SP_FileIcon},
        {"dbSBtnDelete1", QStyle::SP_TrashIcon},
        {"dbSBtnEdit", QStyle::SP_FileDialogDetailedView},
        {"dbSBtnSave", QStyle::SP_DialogSaveButton},
        {"dbSBtnCancel", QStyle::SP_DialogDiscardButton},
        {"dbSBtnRefresh", QStyle::SP_BrowserReload},
        {"dbSBtnFirst", QStyle::SP_MediaSkipBackward},
        {"dbSBtnPrior", QStyle::SP_ArrowLeft},
        {"dbSBtnNext", QStyle::SP_ArrowRight},
        {"dbSBtnLast", QStyle::SP_MediaSkipForward},
        {"SpeedButton1", QStyle::SP_FileDialogContentsView},
        {"SpeedButton2", QStyle::SP_DriveFDIcon},
        {"SpeedButtonA", QStyle::SP_DialogApplyButton},
        {"SpeedButtonN", QStyle::SP_DialogCloseButton},
    };
    for (const auto& [name, picture] : pictures)
        if (name == button)
            return picture;
    return QStyle::SP_FileIcon;
}

// Every frame starts as a panel with the given shadow; callers that want no border override the
// style afterwards.
QFrame* panel(const char* name, QFrame::Shadow shadow, QWidget* parent)
{
    auto* frame = new QFrame(parent);
    frame->setObjectName(QString::fromLatin1(name));
    frame->setFrameStyle(QFrame::Panel | shadow);
    return frame;
}

// Passes the explicit size, so a string_view that is not null-terminated is read only up to its
// length.
QString qs(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

} // namespace

// Ends the modal run when the application is told to quit, before Qt would
// send the window a close request: a quit does not run the close handler.
class BaseDataWindow::QuitWatcher : public QObject {
public:
    // Filters events application-wide for as long as the watcher lives; runModal limits that to
    // one exec.
    explicit QuitWatcher(BaseDataWindow& window) : window_(window) { qApp->installEventFilter(this); }
    ~QuitWatcher() override { qApp->removeEventFilter(this); }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Only the application's own Quit while the window is shown ends the run; returning true
        // consumes that Quit event.
        if (watched == qApp && event->type() == QEvent::Quit && window_.isVisible()) {
            window_.endByQuit();
            return true;
        }
        return false;
    }

private:
    BaseDataWindow& window_;
};

// Order matters: the frame must exist before buttons go into toolbarFrame_, and stateLine_ before
// bindStateLine shows text; updateButtons needs buttons_ already filled.
BaseDataWindow::BaseDataWindow(BaseDataForm& form, QWidget* parent) : QDialog(parent), form_(form)
{
    setObjectName(QString::fromStdString(form_.componentName()));
    setWindowTitle(QString::fromStdString(form_.caption()));
    setFont(windowFont());
    // The suite's caption bar: system menu, minimise, maximise and close.
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint
                   | Qt::WindowCloseButtonHint);
    // Modal before it is first shown, so that the host's windows are
    // disabled while it runs.
    setWindowModality(Qt::ApplicationModal);
    buildFrame();
    buildToolbar();
    buildActions();
    bindStateLine();
    bindTimer();
    // Each data change of DataSource1 re-evaluates the enabled state of every button.
    buttonsFollowData_ = form_.DataSource1.onChange([this] { updateButtons(); });
    updateButtons();
}

void BaseDataWindow::buildFrame()
{
    resize(kClientWidth, kClientHeight);

    auto* topBand = panel("bsSkinPanel1", QFrame::Plain, this);
    topBand->setFrameStyle(QFrame::NoFrame);
    topBand->setFixedHeight(kTopBandHeight);
    toolbarFrame_ = panel("bsSkinPanel5", QFrame::Sunken, topBand);
    // Placed by absolute geometry, not by a layout; each button's left offset comes from its spec.
    toolbarFrame_->setGeometry(12, 4, 637, 47);

    auto* leftStrip = panel("bsSkinPanel2", QFrame::Plain, this);
    leftStrip->setFrameStyle(QFrame::NoFrame);
    leftStrip->setFixedWidth(kStripWidth);
    auto* rightStrip = panel("bsSkinPanel3", QFrame::Plain, this);
    rightStrip->setFrameStyle(QFrame::NoFrame);
    rightStrip->setFixedWidth(kStripWidth);
    workArea_ = panel("bsSkinPanel4", QFrame::Raised, this);
    workArea_->setLineWidth(1);

    auto* statusPanel = panel("bsSkinStatusPanel1", QFrame::Raised, this);
    statusPanel->setFixedHeight(kStateLineHeight);
    stateLine_ = new QLabel(statusPanel);
    stateLine_->setObjectName(QStringLiteral("bsSkinStatusPanel1Text"));
    auto* statusLayout = new QHBoxLayout(statusPanel);
    statusLayout->setContentsMargins(6, 0, 6, 0);
    statusLayout->addWidget(stateLine_);

    auto* middle = new QHBoxLayout;
    middle->setContentsMargins(0, 0, 0, 0);
    middle->setSpacing(0);
    middle->addWidget(leftStrip);
    // The work area takes all of the spare width between the two fixed strips.
    middle->addWidget(workArea_, 1);
    middle->addWidget(rightStrip);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(topBand);
    // The middle row takes all of the spare height; the top band and the state line keep their
    // fixed heights.
    layout->addLayout(middle, 1);
    layout->addWidget(statusPanel);
}

void BaseDataWindow::buildToolbar()
{
    for (const ToolButtonSpec& spec : toolbarButtons()) {
        auto* button = new QToolButton(toolbarFrame_);
        // The lambda keeps its own copy of the name, so a click does not depend on spec's storage.
        const std::string name(spec.name);
        button->setObjectName(QString::fromStdString(name));
        button->setText(qs(spec.caption));
        if (!spec.hint.empty())
            button->setToolTip(qs(spec.hint));
        button->setIcon(style()->standardIcon(pictureOf(spec.name)));
        button->setIconSize(QSize(20, 20));
        button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        button->setAutoRaise(true);
        // Clicking leaves keyboard focus on the control that had it.
        button->setFocusPolicy(Qt::NoFocus);
        button->setGeometry(spec.left, 1, spec.width, kButtonHeight);
        connect(button, &QToolButton::clicked, this, [this, name] { guarded([&] { form_.clickButton(name); }); });
        buttons_.emplace(name, button);
    }
}

void BaseDataWindow::buildActions()
{
    for (const FunctionKeyAction& spec : functionKeyActions()) {
        auto* action = new QAction(this);
        const std::string name(spec.name);
        action->setObjectName(QString::fromStdString(name));
        // Key codes 112.. are F1..; the key works from every control of the
        // window, whatever its button's enabled state.
        action->setShortcut(QKeySequence(Qt::Key_F1 + (spec.keyCode - 112)));
        action->setShortcutContext(Qt::WindowShortcut);
        connect(action, &QAction::triggered, this, [this, name] {
            // The derived window's follow-up runs only when the action completed without a refusal
            // or an error.
            if (guarded([&] { form_.executeAction(name); }))
                functionKeyDone(name);
        });
        // Added to the window so that the WindowShortcut context makes the key live anywhere in
        // it.
        addAction(action);
    }
}

void BaseDataWindow::bindStateLine()
{
    auto show = [this] { stateLine_->setText(QString::fromStdString(form_.bsSkinStatusPanel1.text())); };
    stateLineFollows_ = form_.bsSkinStatusPanel1.onChange(show);
    // Shows the panel's current text once at once; after that, only changes update it.
    show();

    announcementShown_ = new QTimer(this);
    announcementShown_->setObjectName(QStringLiteral("AnnouncementTimer"));
    announcementShown_->setSingleShot(true);
    announcementShown_->setInterval(kAnnouncementMilliseconds);
    connect(announcementShown_, &QTimer::timeout, this, [this] { form_.endAnnouncement(); });
    // Each announcement restarts the single-shot timer, so endAnnouncement comes 5 seconds after
    // the latest announcement, not the first one.
    announcementsEnd_ = form_.onAnnouncement([this] { announcementShown_->start(); });
}

void BaseDataWindow::bindTimer()
{
    timer_ = new QTimer(this);
    timer_->setObjectName(QString::fromStdString(form_.Timer1.name()));
    // The interval is read only here; follow starts and stops the timer but does not re-read it.
    timer_->setInterval(form_.Timer1.interval());
    connect(timer_, &QTimer::timeout, this, [this] { guarded([&] { form_.Timer1Timer(); }); });
    // Enabling restarts the countdown from zero, and disabling stops it.
    auto follow = [this] {
        if (form_.Timer1.enabled())
            timer_->start();
        else
            timer_->stop();
    };
    timerFollows_ = form_.Timer1.onChange(follow);
    follow();
}

QToolButton* BaseDataWindow::toolButton(std::string_view name) const
{
    // The transparent comparator lets a string_view be looked up without building a std::string.
    auto found = buttons_.find(name);
    return found == buttons_.end() ? nullptr : found->second;
}

void BaseDataWindow::updateButtons()
{
    for (auto& [name, button] : buttons_)
        button->setEnabled(form_.isButtonEnabled(name));
}

void BaseDataWindow::focusControl(const std::string& name)
{
    // findChild searches every descendant by object name; when nothing matches, focus stays where
    // it is.
    if (auto* widget = findChild<QWidget*>(QString::fromStdString(name)))
        widget->setFocus(Qt::OtherFocusReason);
}

int BaseDataWindow::runModal()
{
    // Cleared here, so a second run of the same window does not see the flags left by the first.
    finished_ = false;
    endedByQuit_ = false;
    closePending_ = false;
    {
        // The watcher is removed as soon as exec returns.
        QuitWatcher watcher(*this);
        exec();
    }
    // If neither finishCloseRequest nor endByQuit set finished_, something outside ended the loop.
    if (!finished_) {
        // The loop was left from outside (the application exiting).
        endedByQuit_ = true;
        setResult(ModalResult::Cancel);
        hide();
    }
    return result();
}

void BaseDataWindow::requestClose()
{
    // The result becomes Cancel at once; further requests made before the queued call runs are
    // merged into that one call.
    setResult(ModalResult::Cancel);
    if (closePending_)
        return;
    closePending_ = true;
    // Queued, so the form's close handler runs only after the handler that asked for the close has
    // returned.
    QMetaObject::invokeMethod(this, &BaseDataWindow::finishCloseRequest, Qt::QueuedConnection);
}

void BaseDataWindow::finishCloseRequest()
{
    closePending_ = false;
    // The run has already ended, or the window was hidden meanwhile: there is nothing to close.
    if (finished_ || !isVisible())
        return;
    // A failed or refused close handler keeps the window open with result None; the next request
    // sets Cancel again.
    if (!guarded([this] { form_.FormClose(); })) {
        setResult(ModalResult::None);
        return;
    }
    // Set before done, so any close event that arrives from here on is accepted instead of
    // starting another request.
    finished_ = true;
    done(ModalResult::Cancel);
}

void BaseDataWindow::endByQuit()
{
    finished_ = true;
    endedByQuit_ = true;
    done(ModalResult::Cancel);
}

void BaseDataWindow::closeEvent(QCloseEvent* event)
{
    // Only a run that is already ending may really close; any other close, such as the caption's
    // button, becomes a request.
    if (finished_) {
        event->accept();
        return;
    }
    event->ignore();
    requestClose();
}

void BaseDataWindow::keyPressEvent(QKeyEvent* event)
{
    // The suite's windows have no default or cancel button: Enter and Esc
    // neither click anything nor close the window.
    switch (event->key()) {
    // Swallowed here, so QDialog never turns Esc into reject or Enter into a default-button click.
    case Qt::Key_Escape:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        event->accept();
        return;
    default:
        QDialog::keyPressEvent(event);
    }
}

// Any other path to reject also goes through the deferred close request.
void BaseDataWindow::reject() { requestClose(); }

} // namespace nb::ui
