/*
 * Runs the picker modally through the user interface and formats its calendar date with its date
 * settings.
 */
#include "forms/date_picker.h"

#include "forms/user_interface.h"

namespace nb {

bool DatePicker::Execute(UserInterface& ui)
{
    ui.runDatePicker(*this);
    return DatePicked;
}

std::string DatePicker::GetDateText(std::string_view pattern) const
{
    return formatDate(date_, pattern, settings_);
}

} // namespace nb
