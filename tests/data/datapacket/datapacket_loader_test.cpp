/*
 * Loads data packets into a DataSet and checks what happens when a text value is longer than it
 * may be. packetWithForm writes a packet with a Form_name text field and a single row.
 * loadDataPacketInto then either fills the dataset or throws DataPacketError and leaves the
 * dataset closed. A value must fit both the packet's WIDTH and the size of the dataset's own
 * field, where either is given.
 */
#include "data/datapacket.h"
#include "data/datapacket_loader.h"
#include "data/dataset/dataset.h"
#include "platform/temp_dir.h"

#include <gtest/gtest.h>

namespace nb {
namespace {

using test::TempDir;
using test::writeFile;

// widthAttribute is pasted into the FIELD tag as it is, so an empty string leaves Form_name
// without a WIDTH; S_INSERT is always 1.
std::string packetWithForm(const std::string& widthAttribute, const std::string& formName)
{
    return R"(<DATAPACKET><METADATA><FIELDS><FIELD attrname="Form_name" fieldtype="string" )" + widthAttribute
           + R"(/><FIELD attrname="S_INSERT" fieldtype="i4"/></FIELDS></METADATA><ROWDATA>)"
           + R"(<ROW Form_name=")" + formName + R"(" S_INSERT="1"/></ROWDATA></DATAPACKET>)";
}

TEST(DataPacketLoaderTest, AValueOverItsWidthLeavesTheDatasetClosed)
{
    TempDir dir;
    // FormNoteBatchOther has 18 characters against a WIDTH of 13.
    writeFile(dir.file("Power.dat"), packetWithForm(R"(WIDTH="13")", "FormNoteBatchOther"));
    DataSet rights("CDS_Power");
    EXPECT_THROW(loadDataPacketInto(rights, dir.file("Power.dat")), DataPacketError);
    EXPECT_FALSE(rights.active());
}

TEST(DataPacketLoaderTest, ATextWithoutWidthIsKeptWhole)
{
    TempDir dir;
    // 300 characters, with no WIDTH in the packet and a dataset built from a name only, so nothing
    // limits the length.
    const std::string longName(300, 'F');
    writeFile(dir.file("Power.dat"), packetWithForm("", longName));
    DataSet rights("CDS_Power");
    loadDataPacketInto(rights, dir.file("Power.dat"));
    EXPECT_EQ(rights.fieldByName("Form_name").asString(), longName);
}

TEST(DataPacketLoaderTest, AValueLongerThanTheDatasetsOwnFieldIsRefused)
{
    TempDir dir;
    // WIDTH 40 lets the 18-character name through the packet, so only the dataset's own size of 13
    // can refuse it.
    writeFile(dir.file("Power.dat"), packetWithForm(R"(WIDTH="40")", "FormNoteBatchOther"));
    DataSet rights("CDS_Power", {FieldDef{.name = "Form_name", .type = FieldType::Text, .size = 13},
                                 FieldDef{.name = "S_INSERT", .type = FieldType::Integer}});
    try {
        loadDataPacketInto(rights, dir.file("Power.dat"));
        FAIL() << "load succeeded";
    } catch (const DataPacketError& e) {
        const std::string message = e.what();
        // The message must name the file path as well as the row, counted from 1, and the field.
        EXPECT_NE(message.find(dir.file("Power.dat")), std::string::npos) << message;
        EXPECT_NE(message.find("row 1, field Form_name"), std::string::npos) << message;
    }
    EXPECT_FALSE(rights.active());
}

} // namespace
} // namespace nb
