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
    DiskFull,          // the database, or the engine's temporary space, cannot grow
    NotPermitted,      // the engine does not grant the user this statement's privilege
    LoginRefused,      // the user name or the password is wrong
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
    bool isDiskFull() const noexcept { return kind_ == DatabaseErrorKind::DiskFull; }
    bool isNotPermitted() const noexcept { return kind_ == DatabaseErrorKind::NotPermitted; }

private:
    std::intptr_t engineCode_ = 0;
    std::string sqlState_;
    DatabaseErrorKind kind_ = DatabaseErrorKind::Other;
};

// "context: text", or the text alone when there is no context.
std::string withContext(std::string_view context, std::string_view text);

// What the clerk reads before the engine's own words when the disk is full,
// and when the database cannot be reached.
inline constexpr const char* kDiskFullText = "磁碟已滿，資料庫無法寫入，這個動作沒有完成。請騰出磁碟空間後再試一次。";
inline constexpr const char* kNotPermittedText =
    "資料庫未授權您的帳號做這件事（權限不足），這個動作沒有完成。需要時請洽系統管理員。";
inline constexpr const char* kLoginRefusedText =
    "資料庫拒絕登入：使用者名稱或密碼不正確。請確認連線定義的使用者，以及您自己的密碼（ISC_PASSWORD）。";
inline constexpr const char* kConnectionLostText =
    "與資料庫的連線中斷或連不上（伺服器可能正在重新啟動），這個動作沒有完成。請稍後再試一次。";
// ... and when a server refuses a login while it shuts down or starts.
inline constexpr const char* kServerUnreachableText =
    "無法連線到資料庫伺服器（伺服器可能正在重新啟動），請稍後再試一次。";

// The kind of an engine failure, from its error codes and the system's
// (ISC status vector, ending with isc_arg_end) and its SQLSTATE.
DatabaseErrorKind classifyEngineError(const std::intptr_t* statusVector, std::string_view sqlState);

// What the clerk reads before the engine's words for such a failure; empty
// where the engine's words are all there is to say.
std::string_view clerkLeadOf(const std::intptr_t* statusVector, DatabaseErrorKind kind);

} // namespace nb::fb
