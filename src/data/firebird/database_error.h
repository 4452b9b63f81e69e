#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

namespace nb::fb {

// What a caller may do about a failure; everything else is reported as is.
enum class DatabaseErrorKind {
    Other,
    UpdateConflict,    // deadlock, update conflict, lock conflict: retry the transaction
    UniqueViolation,   // a primary or unique key already holds the value
    ForeignKeyViolation,
    ConnectionLost,
};

// A failure of the database or of its connection settings.
class DatabaseError : public std::runtime_error {
public:
    // A failure found before the engine was asked (definition files, usage).
    explicit DatabaseError(const std::string& text);
    DatabaseError(const std::string& text, std::intptr_t engineCode, std::string sqlState,
                  DatabaseErrorKind kind);

    // The engine's first error code (ISC code); 0 when the engine was not involved.
    std::intptr_t engineCode() const noexcept { return engineCode_; }
    // Five characters, e.g. "40001"; empty when the engine was not involved.
    const std::string& sqlState() const noexcept { return sqlState_; }
    DatabaseErrorKind kind() const noexcept { return kind_; }

    bool isUpdateConflict() const noexcept { return kind_ == DatabaseErrorKind::UpdateConflict; }
    bool isUniqueViolation() const noexcept { return kind_ == DatabaseErrorKind::UniqueViolation; }

private:
    std::intptr_t engineCode_ = 0;
    std::string sqlState_;
    DatabaseErrorKind kind_ = DatabaseErrorKind::Other;
};

// "context: text", or the text alone when there is no context.
std::string withContext(std::string_view context, std::string_view text);

// The kind of an engine failure, from its error codes (ISC status vector,
// ending with isc_arg_end) and its SQLSTATE.
DatabaseErrorKind classifyEngineError(const std::intptr_t* statusVector, std::string_view sqlState);

} // namespace nb::fb
