#include "ui/lookup_combo.h"

#include "data/dataset/dataset.h"
#include "forms/handler_guard.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QStylePainter>
#include <QTableView>

namespace nb::ui {

namespace {

constexpr int kMaxListWidth = 760;

std::vector<GridColumn> gridColumns(const std::vector<LookupColumn>& columns)
{
    std::vector<GridColumn> grid;
    for (const auto& column : columns)
        grid.push_back({column.fieldName, column.title, 0});
    return grid;
}

} // namespace

LookupCombo::LookupCombo(LookupComboSettings settings, UserInterface& ui, QWidget* parent)
    : QComboBox(parent)
    , settings_(std::move(settings))
    , ui_(ui)
    , list_(new DataSetTableModel(settings_.lookup, gridColumns(settings_.columns), this))
    , listView_(new QTableView(this))
{
    setEditable(false);
    // The wheel chooses nothing here, so it takes no focus either.
    setFocusPolicy(Qt::StrongFocus);
    setModel(list_);
    setView(listView_);
    listView_->setSelectionBehavior(QAbstractItemView::SelectRows);
    listView_->verticalHeader()->hide();
    listView_->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4);
    listView_->horizontalHeader()->show();
    listView_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    listView_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    applyColumnWidths();
    connect(list_, &QAbstractItemModel::modelReset, this, [this] {
        applyColumnWidths();
        refresh();
    });
    connect(this, &QComboBox::activated, this, &LookupCombo::choose);

    targetChange_ = settings_.target.onDataChange([this](Field* changed) {
        if (!changed || changed->name() == settings_.targetField)
            refresh();
    });
    targetState_ = settings_.target.onStateChange([this] { refresh(); });
    refresh();
}

QString LookupCombo::shownText() const
{
    const DataSet* ds = settings_.target.dataSet();
    if (!ds || !ds->active() || ds->isEmpty())
        return {};
    const Field* field = ds->findField(settings_.targetField);
    return field ? QString::fromStdString(field->asString()) : QString();
}

void LookupCombo::refresh()
{
    // Keep the list's highlight on the row of the shown value, so that the
    // arrow keys move from there.
    const QString text = shownText();
    const QModelIndexList hits =
        text.isEmpty() ? QModelIndexList() : list_->match(list_->index(0, 0), Qt::DisplayRole, text, 1, Qt::MatchExactly);
    showing_ = true;
    setCurrentIndex(hits.isEmpty() ? -1 : hits.first().row());
    showing_ = false;
    update();
}

void LookupCombo::applyColumnWidths()
{
    int total = 0;
    for (std::size_t c = 0; c < settings_.columns.size(); ++c) {
        const int characters = settings_.columns[c].widthInCharacters;
        const int width = fontMetrics().horizontalAdvance(QString(characters, QLatin1Char('0'))) + 6;
        listView_->setColumnWidth(static_cast<int>(c), width);
        total += width;
    }
    listView_->setMinimumWidth(std::min(total + listView_->frameWidth() * 2 + 20, kMaxListWidth));
}

void LookupCombo::showPopup()
{
    if (!runGuarded(ui_, [this] {
            if (settings_.beforeDropDown)
                settings_.beforeDropDown();
        }))
        return;
    refresh();
    applyColumnWidths();
    QComboBox::showPopup();
}

void LookupCombo::choose(int row)
{
    if (showing_)
        return;
    runGuarded(ui_, [&] {
        const DataSet* list = settings_.lookup.dataSet();
        DataSet* record = settings_.target.dataSet();
        if (!list || !list->active() || !record || row < 0 || static_cast<std::size_t>(row) >= list->recordCount())
            return;
        const std::string value = list->textAt(static_cast<std::size_t>(row), list->fieldByName(settings_.lookupField).index());
        Field& target = record->fieldByName(settings_.targetField);
        if (settings_.target.state() == DataSetState::Browse && !(settings_.beginEdit && settings_.beginEdit()))
            return;
        target.setAsString(value);
    });
    refresh();
}

void LookupCombo::wheelEvent(QWheelEvent* event)
{
    // A closed list writes only when the clerk picks from it opened.
    event->ignore();
}

void LookupCombo::keyPressEvent(QKeyEvent* event)
{
    // Arrows, paging and typed letters would step a closed list to another
    // entry and write it; the keys that open the list (F4, Alt+Down, the
    // space bar) and every other key behave as usual.
    switch (event->key()) {
    case Qt::Key_Down:
        if (event->modifiers() & Qt::AltModifier)
            break;
        [[fallthrough]];
    case Qt::Key_Up:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Home:
    case Qt::Key_End:
        event->accept();
        return;
    default:
        if (event->key() != Qt::Key_Space && !event->text().isEmpty() && event->text().at(0).isPrint()) {
            event->accept();
            return;
        }
        break;
    }
    QComboBox::keyPressEvent(event);
}

void LookupCombo::paintEvent(QPaintEvent*)
{
    // The box shows the record's value, which need not be in the list (the
    // list may not even be loaded yet).
    QStylePainter painter(this);
    QStyleOptionComboBox option;
    initStyleOption(&option);
    option.currentText = shownText();
    option.currentIcon = QIcon();
    painter.drawComplexControl(QStyle::CC_ComboBox, option);
    painter.drawControl(QStyle::CE_ComboBoxLabel, option);
}

} // namespace nb::ui
