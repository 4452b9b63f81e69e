#pragma once

#include "notebatch/note_batch_form.h"

namespace nb {

// The window's data as its widgets see it: the headers on DataSource1, the
// lines on DataSource2, the bank accounts of the account drop-down.
inline DataSet& masterData(const NoteBatchForm& form) { return *form.DataSource1.dataSet(); }
inline DataSet& lineData(const NoteBatchForm& form) { return *form.DataSource2.dataSet(); }
inline DataSet& bankAccountData(const NoteBatchForm& form) { return *form.bankAccountSource.dataSet(); }

// What no widget shows, reached on purpose: the connection the window saves
// on, and the record search's result while its dialog is open.
struct NoteBatchFormInternals {
    static fb::Connection& writeConnection(NoteBatchForm& form) { return form.SQLConnection2; }
    static const DataSource& searchResult(const NoteBatchForm& form) { return form.DS_Search; }
};

} // namespace nb
