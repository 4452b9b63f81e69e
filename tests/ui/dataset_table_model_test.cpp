/*
 * Tests DataSetTableModel, which presents a DataSet through a DataSource as a Qt table. Columns
 * are either a fixed list of field, title and width, or built from the set's visible fields. Rows
 * are read without moving the cursor, cursor moves and edits arrive as signals, and moveToRow
 * drives the cursor through the set's navigation. The last test covers packet loading, where
 * fetchMore appends rows and reports failures once to a UI.
 */
#include "ui/dataset_table_model.h"

#include "common/scripted_ui.h"
#include "data/dataset/dataset.h"
#include "data/dataset/fake_provider.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace nb;
using nb::ui::DataSetTableModel;

namespace {

// There are four fields: ID labelled at construction, NAME with no label, AMOUNT labelled through
// displayLabel, and SECRET hidden. Each record appended below fills only the first three.
std::vector<FieldDef> lineFields()
{
    FieldDef amount{"AMOUNT", FieldType::Float};
    amount.displayLabel = "金額";
    FieldDef hidden{"SECRET", FieldType::Text, 5};
    hidden.visible = false;
    return {FieldDef{"ID", FieldType::Text, 10, "編號"}, FieldDef{"NAME", FieldType::Text, 20}, amount, hidden};
}

class DataSetTableModelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        lines.createDataSet();
        for (const char* id : {"L1", "L2", "L3"})
            lines.appendRecord({std::string(id), std::string("name ") + id, 100.5});
        lines.first();
    }

    QString text(int row, int column) const { return model.index(row, column).data().toString(); }

    // Declared before source, model and tester, which each depend on the member above them.
    DataSet lines{"CDS_Lines", lineFields()};
    DataSource source{&lines};
    // With fixed columns, column 0 is NAME and column 1 is AMOUNT, titled from this list rather
    // than from the fields' labels.
    DataSetTableModel model{source, {{"NAME", QStringLiteral("名稱"), 50}, {"AMOUNT", QStringLiteral("金額"), 0}}};
    // Checks the model's Qt invariants throughout and stops the test at the first breach.
    QAbstractItemModelTester tester{&model, QAbstractItemModelTester::FailureReportingMode::Fatal};
};

// The vertical header marks the current row with ▶ and leaves other browsed rows empty. The float
// AMOUNT aligns right and text aligns left.
TEST_F(DataSetTableModelTest, ShowsEveryRowWithoutMovingTheCursor)
{
    ASSERT_EQ(model.rowCount(), 3);
    ASSERT_EQ(model.columnCount(), 2);
    EXPECT_EQ(model.headerData(0, Qt::Horizontal).toString(), QStringLiteral("名稱"));
    EXPECT_EQ(text(2, 0), QStringLiteral("name L3"));
    EXPECT_EQ(text(1, 1), QStringLiteral("100.5"));
    EXPECT_EQ(model.index(0, 1).data(Qt::TextAlignmentRole).toInt(), int(Qt::AlignRight | Qt::AlignVCenter));
    EXPECT_EQ(model.index(0, 0).data(Qt::TextAlignmentRole).toInt(), int(Qt::AlignLeft | Qt::AlignVCenter));
    EXPECT_FALSE(model.index(0, 0).flags() & Qt::ItemIsEditable);
    EXPECT_EQ(lines.recNo(), 1) << "reading rows must not move the cursor";
    EXPECT_EQ(model.headerData(0, Qt::Vertical).toString(), QStringLiteral("▶"));
    EXPECT_EQ(model.headerData(1, Qt::Vertical).toString(), QString());
}

TEST_F(DataSetTableModelTest, FollowsTheCursorAndEditing)
{
    // current records the row number of each cursor move, and changed records the cells repainted
    // by edits.
    QSignalSpy current(&model, &DataSetTableModel::currentRowChanged);
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);

    lines.next();
    ASSERT_EQ(current.count(), 1);
    EXPECT_EQ(current.takeFirst().at(0).toInt(), 1);

    lines.edit();
    EXPECT_EQ(model.headerData(1, Qt::Vertical).toString(), QStringLiteral("I"));
    changed.clear();
    lines.fieldByName("NAME").setAsString("renamed");
    ASSERT_FALSE(changed.isEmpty());
    EXPECT_EQ(changed.last().at(0).value<QModelIndex>().row(), 1);
    EXPECT_EQ(text(1, 0), QStringLiteral("renamed")) << "the row being edited reads from its edit buffer";
    lines.post();

    // Inserting at row 1 adds a fourth row marked *, and the current row stays 1; cancel takes it
    // out again.
    lines.insert();
    EXPECT_EQ(model.rowCount(), 4);
    EXPECT_EQ(model.currentRow(), 1);
    EXPECT_EQ(model.headerData(1, Qt::Vertical).toString(), QStringLiteral("*"));
    lines.cancel();
    EXPECT_EQ(model.rowCount(), 3);
    EXPECT_EQ(text(1, 0), QStringLiteral("renamed"));

    lines.close();
    EXPECT_EQ(model.rowCount(), 0);
    EXPECT_EQ(model.currentRow(), -1);
}

// moveToRow goes through the set's navigation, so afterScroll runs once. Moving to the current
// row, or to row 7 of 3, fires nothing.
TEST_F(DataSetTableModelTest, MovingToARowMovesTheCursorThroughItsEvents)
{
    int scrolls = 0;
    lines.afterScroll = [&](DataSet&) { ++scrolls; };
    model.moveToRow(2);
    EXPECT_EQ(lines.fieldByName("ID").asString(), "L3");
    EXPECT_EQ(scrolls, 1);
    model.moveToRow(2);
    model.moveToRow(7);
    EXPECT_EQ(scrolls, 1) << "the current row and rows beyond the set move nothing";
}

// Without a column list, the model makes one column per visible field, titled with the field's
// label or else its name. It rebuilds when the source switches sets.
TEST_F(DataSetTableModelTest, AutomaticColumnsFollowTheDatasetShownAndItsLabels)
{
    DataSetTableModel automatic(source);
    QAbstractItemModelTester automaticTester(&automatic, QAbstractItemModelTester::FailureReportingMode::Fatal);
    ASSERT_EQ(automatic.columnCount(), 3) << "hidden fields get no column";
    EXPECT_EQ(automatic.headerData(0, Qt::Horizontal).toString(), QStringLiteral("編號"));
    EXPECT_EQ(automatic.headerData(1, Qt::Horizontal).toString(), QStringLiteral("NAME"));

    QSignalSpy titles(&automatic, &QAbstractItemModel::headerDataChanged);
    lines.fieldByName("NAME").setDisplayLabel("客戶");
    // Label changes show only once refreshTitles is called, which emits headerDataChanged.
    automatic.refreshTitles();
    EXPECT_FALSE(titles.isEmpty());
    EXPECT_EQ(automatic.headerData(1, Qt::Horizontal).toString(), QStringLiteral("客戶"));

    DataSet other{"CDS_Other", {FieldDef{"CODE", FieldType::Text, 4}}};
    other.createDataSet();
    other.appendRecord({std::string("X")});
    source.setDataSet(&other);
    ASSERT_EQ(automatic.columnCount(), 1);
    EXPECT_EQ(automatic.index(0, 0).data().toString(), QStringLiteral("X"));
    // The fixed model keeps NAME and AMOUNT, which CDS_Other lacks, so its one row holds invalid
    // data.
    EXPECT_EQ(model.rowCount(), 1) << "fixed columns stay, empty where the set has no such field";
    EXPECT_FALSE(model.index(0, 0).data().isValid());
    // Detached before other, a local of this test, is destroyed while the fixture's source still
    // lives.
    source.setDataSet(nullptr);
}

} // namespace

// A set loaded in packets shows only what has been fetched. fetchMore appends the next packet as
// inserted rows without resetting the view or moving the cursor, and a failed fetch is reported
// once.
TEST(DataSetTableModelPackets, AViewAtTheEndFetchesTheNextPacketAsInsertedRows)
{
    test::FakeProvider provider;
    provider.columnNames = {"ID", "NAME"};
    for (int i = 10; i < 30; ++i)
        provider.rows.push_back({"L" + std::to_string(i), std::string("name")});
    DataSet lines("CDS_Lines", lineFields());
    lines.setProvider(&provider);
    // The last value is the packet size: each fetchMore below adds exactly two rows.
    lines.setPackets({"LINES", "ID", 2});
    lines.open();
    DataSource source(&lines);
    DataSetTableModel model(source);
    // The tester asks for more, as a view does.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    test::ScriptedUi ui;
    model.reportErrorsTo(ui);
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    QSignalSpy reset(&model, &QAbstractItemModel::modelReset);

    const int shown = model.rowCount();
    // The tester has already fetched some packets; fewer than 16 of the 20 rows leaves more to
    // fetch.
    ASSERT_LT(shown, 16);
    ASSERT_TRUE(model.canFetchMore({}));
    model.fetchMore({});
    EXPECT_EQ(model.rowCount(), shown + 2);
    // Rows start at L10, so row shown+1 holds L(11+shown); for example, shown 4 gives row 5
    // holding L15.
    EXPECT_EQ(model.index(shown + 1, 0).data().toString(), QString::fromStdString("L" + std::to_string(11 + shown)));
    EXPECT_EQ(inserted.count(), 1);
    EXPECT_EQ(reset.count(), 0) << "the view keeps its place";
    EXPECT_EQ(lines.recNo(), 1);

    provider.failWindows = true;
    // The failure reaches ui once, and canFetchMore then turns false so a view does not retry and
    // show the error again.
    model.fetchMore({});
    EXPECT_EQ(ui.log, (std::vector<std::string>{"error: the database is not reachable"}));
    EXPECT_FALSE(model.canFetchMore({})) << "asked again, the view would show the error again";
    provider.failWindows = false;
    // After the cursor moves, more is offered again, and the loop reads the rest of the 20 rows
    // with no new error logged.
    lines.next();
    while (model.canFetchMore({}))
        model.fetchMore({});
    EXPECT_EQ(model.rowCount(), 20) << "once the rows change, more is offered again";
    EXPECT_EQ(ui.log.size(), 1u);
}
