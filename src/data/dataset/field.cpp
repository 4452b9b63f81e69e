/*
 * Describes one field and passes every read and write of its value to the owning dataset: reads go
 * through currentValue, and every setter ends in writeValue.
 */
#include "data/dataset/field.h"

#include "data/dataset/dataset.h"

namespace nb {

Field::Field(Key, DataSet& dataSet, FieldDef def, std::size_t index)
    : dataSet_(&dataSet), def_(std::move(def)), index_(index)
{
}

const std::string& Field::displayLabel() const
{
    return def_.displayLabel.empty() ? def_.name : def_.displayLabel;
}

int Field::displayWidth() const
{
    if (def_.displayWidth > 0)
        return def_.displayWidth;
    // A text field of size 0 with no stated width gets a width of 0 here.
    return def_.type == FieldType::Text ? def_.size : 10;
}

bool Field::isNull() const
{
    return nb::isNull(value());
}

Value Field::value() const
{
    return dataSet_->currentValue(index_);
}

std::string Field::asString() const
{
    return valueToText(value());
}

double Field::asFloat() const
{
    return valueToDouble(value());
}

std::int64_t Field::asInteger() const
{
    return valueToInteger(value());
}

void Field::setValue(const Value& value)
{
    // setAsString, setAsFloat, setAsInteger and clear all end here with the raw value; converting
    // it to the field's type is left to the dataset.
    dataSet_->writeValue(*this, value);
}

void Field::setAsString(const std::string& text)
{
    setValue(text);
}

void Field::setAsFloat(double value)
{
    setValue(value);
}

void Field::setAsInteger(std::int64_t value)
{
    setValue(value);
}

void Field::clear()
{
    setValue(Value{});
}

} // namespace nb
