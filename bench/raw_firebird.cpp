/*
 * Drives libfbclient's object interface directly and holds one attachment for the object's whole
 * life. Every call goes through one ThrowStatusWrapper, so any failing call throws FbException.
 * fetchAll, insertRows and execute each start their own transaction, do their work and commit it
 * before returning. Only execute turns a failure into std::runtime_error with readable text, and
 * the destructor detaches.
 */
#include "raw_firebird.h"

#include <cstring>
#include <stdexcept>
#include <vector>

namespace nb::bench {

using namespace Firebird;

// These members are declared in this same order, so status_ is built around a status that is
// already set.
RawFirebird::RawFirebird(const std::string& database, const std::string& user, const std::string& password)
    : master_(fb_get_master_interface()), statusBase_(master_->getStatus()), status_(statusBase_)
{
    IXpbBuilder* dpb = master_->getUtilInterface()->getXpbBuilder(&status_, IXpbBuilder::DPB, nullptr, 0);
    dpb->insertString(&status_, isc_dpb_user_name, user.c_str());
    // An empty password adds no password item to the connection parameters.
    if (!password.empty())
        dpb->insertString(&status_, isc_dpb_password, password.c_str());
    dpb->insertString(&status_, isc_dpb_lc_ctype, "UTF8");
    IProvider* provider = master_->getDispatcher();
    attachment_ = provider->attachDatabase(&status_, database.c_str(), dpb->getBufferLength(&status_),
                                           dpb->getBuffer(&status_));
    // The provider and the parameter builder are only needed to attach, so they are let go right
    // after.
    provider->release();
    dpb->dispose();
}

RawFirebird::~RawFirebird()
{
    // A failed detach would throw through status_, and a destructor must not let that out.
    try {
        if (attachment_)
            attachment_->detach(&status_);
    } catch (...) {
    }
    status_.dispose();
}

std::size_t RawFirebird::fetchAll(const std::string& select)
{
    // A read-only, read-committed transaction that waits on locks, used for nothing but the fetch.
    static const unsigned char tpb[] = {isc_tpb_version3, isc_tpb_read_committed, isc_tpb_rec_version,
                                        isc_tpb_wait, isc_tpb_read};
    ITransaction* tra = attachment_->startTransaction(&status_, sizeof tpb, tpb);
    IStatement* stmt = attachment_->prepare(&status_, tra, 0, select.c_str(), SQL_DIALECT_V6,
                                            IStatement::PREPARE_PREFETCH_METADATA);
    IMessageMetadata* meta = stmt->getOutputMetadata(&status_);
    const unsigned columns = meta->getCount(&status_);
    // Column offsets are looked up once here rather than on every row.
    std::vector<unsigned> offsets(columns);
    std::vector<unsigned> nullOffsets(columns);
    for (unsigned i = 0; i < columns; ++i) {
        offsets[i] = meta->getOffset(&status_, i);
        nullOffsets[i] = meta->getNullOffset(&status_, i);
    }
    std::vector<unsigned char> buffer(meta->getMessageLength(&status_));
    IResultSet* cursor = stmt->openCursor(&status_, tra, nullptr, nullptr, meta, 0);
    std::size_t rows = 0;
    // The volatile sum forces a real read of each column's first byte and of its null flag, so the
    // fetch cannot be optimised into doing nothing.
    volatile std::size_t touched = 0;
    // The loop stops on the first result other than RESULT_OK, which is the end of the cursor.
    while (cursor->fetchNext(&status_, buffer.data()) == IStatus::RESULT_OK) {
        for (unsigned i = 0; i < columns; ++i)
            touched = touched + buffer[offsets[i]] + buffer[nullOffsets[i]];
        ++rows;
    }
    cursor->close(&status_);
    meta->release();
    stmt->free(&status_);
    tra->commit(&status_);
    return rows;
}

void RawFirebird::insertRows(const std::string& insert, std::size_t rows, std::size_t columns,
                             const std::string& (*valueAt)(std::size_t, std::size_t))
{
    // A zero-length parameter buffer starts a transaction with the server's default settings.
    ITransaction* tra = attachment_->startTransaction(&status_, 0, nullptr);
    IStatement* stmt = attachment_->prepare(&status_, tra, 0, insert.c_str(), SQL_DIALECT_V6,
                                            IStatement::PREPARE_PREFETCH_METADATA);
    // The input message is described here, not taken from the statement. Each parameter is a
    // nullable VARYING of 400 bytes.
    IMetadataBuilder* builder = master_->getMetadataBuilder(&status_, static_cast<unsigned>(columns));
    for (unsigned i = 0; i < columns; ++i) {
        builder->setType(&status_, i, SQL_VARYING + 1);
        builder->setLength(&status_, i, 400);
        builder->setCharSet(&status_, i, 4); // UTF8
    }
    IMessageMetadata* meta = builder->getMetadata(&status_);
    builder->release();
    // One message buffer is reused for every row.
    std::vector<unsigned char> buffer(meta->getMessageLength(&status_));
    for (std::size_t row = 0; row < rows; ++row) {
        for (unsigned i = 0; i < columns; ++i) {
            const std::string& value = valueAt(row, i);
            unsigned char* field = buffer.data() + meta->getOffset(&status_, i);
            // Writes a VARYING as a two-byte length followed by the bytes: "RAWBENCH" becomes
            // length 8, then 8 characters.
            const auto length = static_cast<unsigned short>(value.size());
            std::memcpy(field, &length, sizeof length);
            std::memcpy(field + sizeof length, value.data(), value.size());
            // A null flag of 0 marks each parameter as present.
            short notNull = 0;
            std::memcpy(buffer.data() + meta->getNullOffset(&status_, i), &notNull, sizeof notNull);
        }
        // One execute per row, with all rows committed together below.
        stmt->execute(&status_, tra, meta, buffer.data(), nullptr, nullptr);
    }
    meta->release();
    stmt->free(&status_);
    tra->commit(&status_);
}

void RawFirebird::execute(const std::string& statement)
{
    try {
        ITransaction* tra = attachment_->startTransaction(&status_, 0, nullptr);
        attachment_->execute(&status_, tra, 0, statement.c_str(), SQL_DIALECT_V6, nullptr, nullptr, nullptr, nullptr);
        tra->commit(&status_);
    } catch (const FbException& failure) {
        // formatStatus cuts the message down to fit this buffer.
        char text[1024];
        master_->getUtilInterface()->formatStatus(text, sizeof text, failure.getStatus());
        throw std::runtime_error(text + std::string(" in: ") + statement.substr(0, 200));
    }
}

} // namespace nb::bench
