#pragma once

#include "data/firebird/input_message.h"

#include "data/firebird/connection.h"
#include "data/firebird/row_decoder.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace nb::fb {

// The statement a component prepared last, kept for as long as the component
// runs the same text again.
class PreparedStatement {
public:
    PreparedStatement() = default;
    ~PreparedStatement() { release(); }
    PreparedStatement(const PreparedStatement&) = delete;
    PreparedStatement& operator=(const PreparedStatement&) = delete;

    // Prepares `text` (named parameters allowed) unless it is the text
    // prepared last; errors carry `context` in front.
    void prepare(Connection& connection, Firebird::ITransaction* transaction,
                 const std::string& text, std::string_view context);
    // Gives the statement back to the engine; never throws.
    void release() noexcept;

    bool prepared() const { return statement_ != nullptr; }
    Firebird::IStatement* statement() const { return statement_.get(); }
    Firebird::IMessageMetadata* output() const { return output_.get(); }
    RowDecoder& decoder() { return *decoder_; }
    const RowDecoder& decoder() const { return *decoder_; }
    bool hasCursor() const { return hasCursor_; }
    // One name per marker of the statement, in order, as written.
    const std::vector<std::string>& parameterNames() const { return parameterNames_; }
    // The input layout of the last execution, reused while it fits.
    InputLayoutCache& inputLayout() { return inputLayout_; }

private:
    std::string text_;
    Ref<Firebird::IStatement> statement_;
    Ref<Firebird::IMessageMetadata> output_;
    std::optional<RowDecoder> decoder_;
    std::vector<std::string> parameterNames_;
    InputLayoutCache inputLayout_;
    bool hasCursor_ = false;
};

} // namespace nb::fb
