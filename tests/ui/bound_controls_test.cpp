/*
 * Tests for the links that tie a model control (TextControl, CheckControl) to a Qt widget in both
 * directions, and for data-bound widgets that read one DataSet field through a DataSource. Each
 * link is made with new and never deleted here. The second test destroys each side first in turn
 * to check that order. The bound-field tests share a two-record header set opened in SetUp, and
 * the memo test is parameterised on whether the edit callback grants editing.
 */
#include "ui/bound_controls.h"

#include "common/scripted_ui.h"
#include "data/dataset/dataset.h"
#include "forms/controls.h"
#include "ui/qt_user_interface.h"

#include <QCheckBox>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

using namespace nb;
using namespace nb::ui;

namespace {

// The mask 0000/99/99 has four required digits and two optional pairs, with _ shown for blanks.
// The model text keeps unfilled optional digits as leading spaces, while the edit shows the typed
// digits first and then _. For example, model "2023/ 1/ 9" displays as "2023/1_/9_".
TEST(TextControlLinkTest, AMaskedDateReadsWithLeadingBlanksBothWays)
{
    TextControl model("MaskEdit1");
    QLineEdit edit;
    edit.setInputMask(QStringLiteral("0000/99/99;_"));
    // Besides linking text and enabled state, the link copies the control's name to the widget's
    // objectName, as checked next.
    new TextControlLink(model, &edit);
    EXPECT_EQ(edit.objectName(), QStringLiteral("MaskEdit1"));

    // Typing from position 0 fills the mask from its first digit; the mask steps over the slashes
    // itself.
    edit.setCursorPosition(0);
    QTest::keyClicks(&edit, QStringLiteral("20240507"));
    EXPECT_EQ(model.text(), "2024/05/07");

    edit.clear();
    edit.setCursorPosition(0);
    // With only the year typed, the optional month and day each read as two blanks.
    QTest::keyClicks(&edit, QStringLiteral("2024"));
    EXPECT_EQ(model.text(), "2024/  /  ");
    QTest::keyClicks(&edit, QStringLiteral("5"));
    EXPECT_EQ(model.text(), "2024/ 5/  ") << "an unfilled optional digit reads as a leading blank";

    model.setText("2023/ 1/ 9");
    EXPECT_EQ(model.text(), "2023/ 1/ 9");
    EXPECT_EQ(edit.displayText(), QStringLiteral("2023/1_/9_"));
    // An all-blank model text puts every mask position back to _.
    model.setText("    /  /  ");
    EXPECT_EQ(edit.displayText(), QStringLiteral("____/__/__"));
    model.setEnabled(false);
    EXPECT_FALSE(edit.isEnabled());
}

// Typing in either edit reaches the model and, through it, the other edit. Either the edit or the
// control may be destroyed first.
TEST(TextControlLinkTest, TwoEditsOnOneControlBothFollowItWhicheverGoesFirst)
{
    auto model = std::make_unique<TextControl>("Edit1");
    QLineEdit kept;
    auto dropped = std::make_unique<QLineEdit>();
    new TextControlLink(*model, &kept);
    new TextControlLink(*model, dropped.get());

    QTest::keyClicks(dropped.get(), QStringLiteral("N1"));
    EXPECT_EQ(model->text(), "N1");
    EXPECT_EQ(kept.text(), QStringLiteral("N1")) << "the first edit still follows";
    model->setEnabled(false);
    EXPECT_FALSE(kept.isEnabled());
    EXPECT_FALSE(dropped->isEnabled());
    model->setEnabled(true);

    // With one edit destroyed, the other's link must still carry keys to the model and model text
    // back to the edit.
    dropped.reset();
    QTest::keyClicks(&kept, QStringLiteral("0"));
    EXPECT_EQ(model->text(), "N10");
    model->setText("N2");
    EXPECT_EQ(kept.text(), QStringLiteral("N2"));

    // The control goes first; its edit's link must not reach for it when it goes.
    model.reset();
}

TEST(CheckControlLinkTest, FollowsTheModelAndTheUser)
{
    CheckControl model("CheckBox1");
    QCheckBox box;
    new CheckControlLink(model, &box);
    model.setChecked(true);
    EXPECT_TRUE(box.isChecked());
    box.click();
    EXPECT_FALSE(model.checked());
    model.setEnabled(false);
    EXPECT_FALSE(box.isEnabled());
}

// Fixture holding a two-record set positioned on H1, where H2 has an empty NOTE. source exposes
// the set to bound widgets, and ui answers prompts by script.
class BoundFieldTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        header.createDataSet();
        header.appendRecord({std::string("H1"), std::string("first note")});
        header.appendRecord({std::string("H2"), std::string()});
        header.first();
    }

    // This member is declared before source, which takes its address; members are built in
    // declaration order.
    DataSet header{"CDS_Header", {FieldDef{"ID", FieldType::Text, 10}, FieldDef{"NOTE", FieldType::Text, 40}}};
    DataSource source{&header};
    test::ScriptedWindowUi ui;
};

// The edit shows the current record, then the edit buffer while editing, then the restored value
// after cancel, and empty text once the set is closed.
TEST_F(BoundFieldTest, AReadOnlyEditShowsItsFieldOfTheCurrentRecord)
{
    BoundLineEdit edit(source, "ID");
    EXPECT_TRUE(edit.isReadOnly());
    EXPECT_EQ(edit.text(), QStringLiteral("H1"));
    header.next();
    EXPECT_EQ(edit.text(), QStringLiteral("H2"));
    header.edit();
    header.fieldByName("ID").setAsString("H9");
    EXPECT_EQ(edit.text(), QStringLiteral("H9"));
    header.cancel();
    EXPECT_EQ(edit.text(), QStringLiteral("H2"));
    header.close();
    EXPECT_EQ(edit.text(), QString());
}

// One parameter row: whether the callback grants editing, and the dataset state and NOTE text
// expected after one key press.
struct MemoCase {
    const char* name;
    bool editGranted;
    DataSetState state;
    std::string note;
};

// Makes gtest print a case by its name rather than as raw bytes.
void PrintTo(const MemoCase& c, std::ostream* os) { *os << c.name; }

class BoundMemoTest : public BoundFieldTest, public ::testing::WithParamInterface<MemoCase> {};

// When granted, the callback itself puts the set into Edit, so "!" typed at the end gives "first
// note!". When refused, the set stays in Browse and both field and memo keep "first note".
TEST_P(BoundMemoTest, TypingWhileBrowsingAsksForTheEditFirst)
{
    int asked = 0;
    BoundMemo memo(source, "NOTE", ui, [&] {
        ++asked;
        if (GetParam().editGranted)
            header.edit();
        return GetParam().editGranted;
    });
    EXPECT_EQ(memo.toPlainText(), QStringLiteral("first note"));
    memo.moveCursor(QTextCursor::End);
    QTest::keyClicks(&memo, QStringLiteral("!"));
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(header.state(), GetParam().state);
    EXPECT_EQ(header.fieldByName("NOTE").asString(), GetParam().note);
    EXPECT_EQ(memo.toPlainText().toStdString(), GetParam().note);

    // In both cases, cancel leaves the memo showing the stored note.
    header.cancel();
    EXPECT_EQ(memo.toPlainText(), QStringLiteral("first note"));
}

// Each case's name field becomes the test-name suffix, giving .../Granted and .../Refused.
INSTANTIATE_TEST_SUITE_P(Rights, BoundMemoTest,
                         ::testing::Values(MemoCase{"Granted", true, DataSetState::Edit, "first note!"},
                                           MemoCase{"Refused", false, DataSetState::Browse, "first note"}),
                         [](const ::testing::TestParamInfo<MemoCase>& info) { return std::string(info.param.name); });

} // namespace
