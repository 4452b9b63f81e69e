#pragma once

#include "data/value.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace nb {

class DataSet;

enum class FieldType { Text, Float, Integer };

struct FieldDef {
    std::string name{};
    FieldType type = FieldType::Text;
    int size = 20; // text length in characters; 0: no limit
    std::string displayLabel{};
    bool required = false;
    bool calculated = false;
    bool readOnly = false;
    bool visible = true;
    int displayWidth = 0; // 0: derived from size (text) or type
};

// One column of a dataset. Owned by its dataset, which keeps its address
// stable for the dataset's lifetime. Reads and writes go to the record the
// dataset currently exposes: the cursor's row in browse state, the edit
// buffer in edit or insert state, the record being calculated during
// onCalcFields.
class Field {
public:
    // Only a dataset makes fields.
    class Key {
        friend class DataSet;
        Key() = default;
    };
    Field(Key, DataSet& dataSet, FieldDef def, std::size_t index);
    Field(const Field&) = delete;
    Field& operator=(const Field&) = delete;

    DataSet& dataSet() const { return *dataSet_; }
    std::size_t index() const { return index_; }

    const std::string& name() const { return def_.name; }
    FieldType type() const { return def_.type; }
    int size() const { return def_.size; }
    // The label, or the field name when no label is set.
    const std::string& displayLabel() const;
    void setDisplayLabel(std::string label) { def_.displayLabel = std::move(label); }
    bool required() const { return def_.required; }
    void setRequired(bool required) { def_.required = required; }
    bool calculated() const { return def_.calculated; }
    bool readOnly() const { return def_.readOnly; }
    void setReadOnly(bool readOnly) { def_.readOnly = readOnly; }
    bool visible() const { return def_.visible; }
    void setVisible(bool visible) { def_.visible = visible; }
    // Width in characters for grids: the stated one, else the text size,
    // else 10 for numbers.
    int displayWidth() const;
    const FieldDef& def() const { return def_; }

    bool isNull() const;
    Value value() const;
    // Null reads as "" / 0. Text read as a number must convert, else
    // ConversionError.
    std::string asString() const;
    double asFloat() const;
    std::int64_t asInteger() const;

    // Writing needs edit or insert state (calculated fields: only inside
    // onCalcFields). The value is converted to the field's type first, so a
    // conversion failure changes nothing; text is cut to size characters;
    // empty text stores null. Then onValidate runs and may refuse by
    // throwing, which restores the old value.
    void setValue(const Value& value);
    void setAsString(const std::string& text);
    void setAsFloat(double value);
    void setAsInteger(std::int64_t value);
    void clear();

    // Runs after a write, reading this field gives the new value.
    std::function<void(Field&)> onValidate;

private:
    DataSet* dataSet_;
    FieldDef def_;
    std::size_t index_;
};

} // namespace nb
