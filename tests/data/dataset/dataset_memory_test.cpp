#include "data/dataset/dataset.h"
#include "data/notebatch_fields.h"

#include <gtest/gtest.h>

#include <malloc.h>
#include <unistd.h>

#include <fstream>
#include <string>

namespace nb::test {
namespace {

// Streams synthetic document headers without holding them, so that only
// the dataset's own memory shows in the heap.
class HeaderGenerator : public Provider {
public:
    explicit HeaderGenerator(std::size_t rows) : rows_(rows) {}

    void fetch(const std::string&, RowSink& sink) override
    {
        std::vector<std::string> names;
        for (const FieldDef& def : headerFields())
            names.push_back(def.name);
        sink.columns(names);

        const std::string ascii(200, 'x');
        std::string chinese;
        for (int i = 0; i < 20; ++i)
            chinese += "銀行";
        for (std::size_t row = 0; row < rows_; ++row) {
            sink.beginRow();
            for (std::size_t column = 0; column < names.size(); ++column) {
                if (column >= 8 && column <= 10) {
                    sink.setFloat(column, static_cast<double>(row) * 1.25);
                    continue;
                }
                // Mostly 10 to 20 characters; every twentieth memo is full.
                std::size_t length = 10 + (row * 7 + column * 13) % 11;
                if (column == 11 && row % 20 == 0)
                    length = 200;
                if (column == 5)
                    sink.setText(column, std::string_view(chinese).substr(0, 3 * 8));
                else
                    sink.setText(column, std::string_view(ascii).substr(0, length));
            }
            sink.endRow();
        }
    }

private:
    std::size_t rows_;
};

// Resident memory of the process. The heap counters of mallinfo2 would miss
// the row chunks, which are mapped directly at huge-page alignment.
std::size_t residentBytes()
{
    std::ifstream statm("/proc/self/statm");
    std::size_t sizePages = 0;
    std::size_t residentPages = 0;
    statm >> sizePages >> residentPages;
    return residentPages * static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
}

TEST(DataSetMemory, HundredThousandHeadersStayUnder512BytesPerRow)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the sanitizer's shadow memory swamps the measurement";
#endif
    constexpr std::size_t rows = 100'000;
    HeaderGenerator generator(rows);
    DataSet ds("CDS_NoteBatchMaster", headerFields());
    ds.setProvider(&generator);

    malloc_trim(0);
    const std::size_t before = residentBytes();
    ds.open();
    const std::size_t after = residentBytes();

    ASSERT_EQ(ds.recordCount(), rows);
    const double perRow = static_cast<double>(after - before) / rows;
    RecordProperty("bytes_per_row", std::to_string(perRow));
    EXPECT_LT(perRow, 512.0);

    // Spot check that what was packed reads back.
    EXPECT_EQ(ds.textAt(0, 11).size(), 200u);
    EXPECT_EQ(ds.textAt(1, 5), "銀行銀行銀行銀行");
    EXPECT_EQ(ds.valueAt(rows - 1, 9), Value(static_cast<double>(rows - 1) * 1.25));
}

} // namespace
} // namespace nb::test
