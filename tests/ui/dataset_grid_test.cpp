/*
 * Tests that DataSetGrid keeps its current cell and the dataset cursor in step both ways, stays on
 * the cursor when a move is refused, and sends Enter to the mark column of the next line. The
 * fixture shows three lines, L1 to L3, through a model with ID and CHECKED columns, and names
 * CHECKED as the grid's mark field.
 */
#include "ui/dataset_grid.h"

#include "common/scripted_ui.h"
#include "data/dataset/dataset.h"
#include "platform/silent_abort.h"
#include "ui/qt_user_interface.h"

#include <QTest>

#include <gtest/gtest.h>

using namespace nb;
using nb::ui::DataSetGrid;
using nb::ui::DataSetTableModel;

namespace {

class DataSetGridTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        lines.createDataSet();
        for (const char* id : {"L1", "L2", "L3"})
            lines.appendRecord({std::string(id), std::string("F")});
        lines.first();
        // The grid is shown at a fixed size so visualRect yields real on-screen cell centres for
        // the mouse clicks.
        grid.resize(400, 200);
        grid.show();
    }

    std::string currentId() const { return lines.fieldByName("ID").asString(); }
    QPoint cellCentre(int row, int column) const { return grid.visualRect(model.index(row, column)).center(); }

    // Declared before source, model and grid, each of which is built from the member above it in
    // declaration order.
    DataSet lines{"CDS_Lines", {FieldDef{"ID", FieldType::Text, 10}, FieldDef{"CHECKED", FieldType::Text, 5}}};
    DataSource source{&lines};
    DataSetTableModel model{source, {{"ID", QStringLiteral("序"), 60}, {"CHECKED", QStringLiteral("兌現"), 40}}};
    test::ScriptedWindowUi ui;
    DataSetGrid grid{model, ui, "CHECKED"};
};

TEST_F(DataSetGridTest, CurrentCellAndCursorFollowEachOther)
{
    EXPECT_EQ(grid.currentIndex().row(), 0);
    lines.last();
    EXPECT_EQ(grid.currentIndex().row(), 2);

    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, cellCentre(1, 0));
    EXPECT_EQ(currentId(), "L2");
    EXPECT_EQ(grid.currentIndex(), model.index(1, 0));
}

// beforePost shows a message and throws SilentAbort, so the post forced by the click's move fails.
// The cursor stays on L1, QTRY_COMPARE waits for the grid to return to row 0, and only the one
// message is logged.
TEST_F(DataSetGridTest, ARefusedMoveLeavesTheGridOnTheCursor)
{
    lines.beforePost = [this](DataSet&) {
        ui.showMessage("no");
        throw SilentAbort();
    };
    lines.edit();
    lines.fieldByName("CHECKED").setAsString("T");

    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, cellCentre(2, 0));
    EXPECT_EQ(currentId(), "L1");
    QTRY_COMPARE(grid.currentIndex().row(), 0);
    EXPECT_EQ(ui.log, std::vector<std::string>{"message: no"});
}

// From row 1, Enter lands on column 1 (CHECKED) of row 2; on the last row a second Enter stays on
// that cell.
TEST_F(DataSetGridTest, EnterGoesToTheMarkOfTheNextLineAndStaysOnTheLast)
{
    grid.setFocus();
    model.moveToRow(1);
    grid.setCurrentIndex(model.index(1, 0));
    QTest::keyClick(&grid, Qt::Key_Return);
    EXPECT_EQ(grid.currentIndex(), model.index(2, 1));
    EXPECT_EQ(currentId(), "L3");

    QTest::keyClick(&grid, Qt::Key_Return);
    EXPECT_EQ(grid.currentIndex(), model.index(2, 1));
    EXPECT_EQ(currentId(), "L3");
}

} // namespace
