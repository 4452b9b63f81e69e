#include "forms/operation_rights.h"

#include "data/datapacket_loader.h"
#include "data/value.h"

namespace nb {

OperationRights::OperationRights() : CDS_Power("CDS_Power") {}

void OperationRights::load(const std::string& path)
{
    loadDataPacketInto(CDS_Power, path);
}

int OperationRights::CheckRight(std::string_view formName, std::string_view column) const
{
    if (!CDS_Power.active())
        throw DataError(CDS_Power.name() + ": Cannot perform this operation on a closed dataset");
    const Field& nameField = CDS_Power.fieldByName("Form_name");
    for (std::size_t row = 0; row < CDS_Power.recordCount(); ++row) {
        if (CDS_Power.textAt(row, nameField.index()) != formName)
            continue;
        const Field& right = CDS_Power.fieldByName(column);
        return static_cast<int>(valueToInteger(CDS_Power.valueAt(row, right.index())));
    }
    return 0;
}

} // namespace nb
