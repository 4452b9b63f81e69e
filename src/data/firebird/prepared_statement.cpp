/*
 * Holds one engine statement per component, with its output metadata, row decoder, cursor flag and
 * parameter names. prepare() reuses them while the text stays the same, and release() drops them
 * all before a new text is prepared.
 */
#include "data/firebird/prepared_statement.h"

#include "data/firebird/named_parameters.h"

namespace nb::fb {

void PreparedStatement::prepare(Connection& connection, Firebird::ITransaction* transaction,
                                const std::string& text, std::string_view context)
{
    if (statement_ && text == text_)
        return;
    // Everything is cleared before preparing. If the engine rejects the text, prepared() is false
    // and text_ is empty, so the next call prepares again instead of reusing the old statement.
    release();
    PositionalStatement positional = toPositional(text);
    callEngine(context, [&] {
        Status status;
        Ref<Firebird::IStatement> statement(connection.attachment()->prepare(
            &status, transaction, 0, positional.text.c_str(), connection.dialect(),
            Firebird::IStatement::PREPARE_PREFETCH_METADATA));
        Ref<Firebird::IMessageMetadata> output(statement->getOutputMetadata(&status));
        decoder_.emplace(output.get(), context);
        hasCursor_ = (statement->getFlags(&status) & Firebird::IStatement::FLAG_HAS_CURSOR) != 0;
        statement_ = std::move(statement);
        output_ = std::move(output);
    });
    parameterNames_ = std::move(positional.names);
    text_ = text;
}

void PreparedStatement::release() noexcept
{
    inputLayout_ = {};
    decoder_.reset();
    output_.reset();
    text_.clear();
    parameterNames_.clear();
    if (!statement_)
        return;
    try {
        Status status;
        statement_->free(&status);
        statement_.release();  // a successful free gives up the reference
    } catch (const Firebird::FbException&) {
        // When free fails, reset drops the reference instead, which keeps release() from throwing.
        statement_.reset();
    }
}

} // namespace nb::fb
