#pragma once

#include <cstdint>

namespace nb {

class DataSet;

// A remembered record of one dataset. Stays usable while that record exists,
// whatever rows are inserted or removed around it; a reopen or refresh of the
// dataset makes it invalid. A default-constructed bookmark points nowhere.
class Bookmark {
public:
    Bookmark() = default;
    bool isNull() const { return owner_ == nullptr; }
    friend bool operator==(const Bookmark&, const Bookmark&) = default;

private:
    friend class DataSet;
    Bookmark(const DataSet* owner, std::uint32_t rowId) : owner_(owner), rowId_(rowId) {}

    const DataSet* owner_ = nullptr;
    std::uint32_t rowId_ = 0;
};

} // namespace nb
