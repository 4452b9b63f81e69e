#include "data/firebird/database_error.h"

#include "data/firebird/fb_client.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <utility>

namespace nb::fb {

namespace {

// Codes that tell the caller what to do; any of them anywhere in the status
// vector decides, since the engine often puts a generic code first.
constexpr std::array<std::pair<std::intptr_t, DatabaseErrorKind>, 15> kErrorKinds{{
    {isc_deadlock, DatabaseErrorKind::UpdateConflict},
    {isc_update_conflict, DatabaseErrorKind::UpdateConflict},
    {isc_lock_conflict, DatabaseErrorKind::UpdateConflict},
    {isc_lock_timeout, DatabaseErrorKind::UpdateConflict},
    {isc_unique_key_violation, DatabaseErrorKind::UniqueViolation},
    {isc_no_dup, DatabaseErrorKind::UniqueViolation},
    {isc_foreign_key, DatabaseErrorKind::ForeignKeyViolation},
    {isc_no_priv, DatabaseErrorKind::NotPermitted},
    {isc_login, DatabaseErrorKind::LoginRefused},
    {isc_network_error, DatabaseErrorKind::ConnectionLost},
    {isc_net_read_err, DatabaseErrorKind::ConnectionLost},
    {isc_net_write_err, DatabaseErrorKind::ConnectionLost},
    {isc_shutdown, DatabaseErrorKind::ConnectionLost},
    {isc_att_shutdown, DatabaseErrorKind::ConnectionLost},
    // A server shutting down or starting answers a login so.
    {isc_login_error, DatabaseErrorKind::ConnectionLost},
}};

DatabaseErrorKind kindOfCode(std::intptr_t code)
{
    for (const auto& [knownCode, kind] : kErrorKinds) {
        if (knownCode == code)
            return kind;
    }
    return DatabaseErrorKind::Other;
}

// Steps over the argument clusters of a status vector; only isc_arg_gds
// entries carry error codes, the others are message arguments.
template <class Visit>
void forEachErrorCode(const std::intptr_t* vector, Visit visit)
{
    while (vector && *vector != isc_arg_end) {
        const std::intptr_t argType = vector[0];
        if (argType == isc_arg_gds)
            visit(vector[1]);
        vector += (argType == isc_arg_cstring) ? 3 : 2;
    }
}

// The engine passes the system's error number of a failed read or write on
// as an isc_arg_unix entry.
bool systemSaysDiskFull(const std::intptr_t* vector)
{
    for (; vector && *vector != isc_arg_end; vector += (*vector == isc_arg_cstring) ? 3 : 2) {
        if (vector[0] == isc_arg_unix && (vector[1] == ENOSPC || vector[1] == EDQUOT))
            return true;
    }
    return false;
}

std::intptr_t firstErrorCode(const std::intptr_t* vector)
{
    std::intptr_t first = 0;
    forEachErrorCode(vector, [&](std::intptr_t code) {
        if (first == 0)
            first = code;
    });
    return first;
}

} // namespace

DatabaseError::DatabaseError(const std::string& text) : std::runtime_error(text) {}

DatabaseError::DatabaseError(const std::string& text, std::intptr_t engineCode,
                             std::string sqlState, DatabaseErrorKind kind)
    : std::runtime_error(text), engineCode_(engineCode), sqlState_(std::move(sqlState)), kind_(kind)
{
}

std::string withContext(std::string_view context, std::string_view text)
{
    std::string joined;
    if (!context.empty()) {
        joined.append(context);
        joined.append(": ");
    }
    joined.append(text);
    return joined;
}

DatabaseErrorKind classifyEngineError(const std::intptr_t* statusVector, std::string_view sqlState)
{
    if (systemSaysDiskFull(statusVector))
        return DatabaseErrorKind::DiskFull;
    DatabaseErrorKind found = DatabaseErrorKind::Other;
    forEachErrorCode(statusVector, [&](std::intptr_t code) {
        if (found == DatabaseErrorKind::Other)
            found = kindOfCode(code);
    });
    // SQLSTATE class 40 is a transaction rollback whatever code the engine chose.
    if (found == DatabaseErrorKind::Other && sqlState.substr(0, 2) == "40")
        found = DatabaseErrorKind::UpdateConflict;
    return found;
}

std::string_view clerkLeadOf(const std::intptr_t* statusVector, DatabaseErrorKind kind)
{
    switch (kind) {
    case DatabaseErrorKind::DiskFull:
        return kDiskFullText;
    case DatabaseErrorKind::ConnectionLost: {
        bool login = false;
        forEachErrorCode(statusVector, [&](std::intptr_t code) { login = login || code == isc_login_error; });
        return login ? kServerUnreachableText : kConnectionLostText;
    }
    case DatabaseErrorKind::NotPermitted:
        return kNotPermittedText;
    case DatabaseErrorKind::LoginRefused:
        return kLoginRefusedText;
    default:
        return {};
    }
}

void raiseEngineError(const Firebird::FbException& failure, std::string_view context)
{
    Firebird::IStatus* status = failure.getStatus();
    // Room for the engine's words around the longest database name.
    char formatted[8192];
    // A text that fills the buffer comes without its terminating NUL: only
    // the length returned tells where it ends.
    const unsigned length = util()->formatStatus(formatted, sizeof formatted, status);
    char sqlState[6] = {};
    fb_sqlstate(sqlState, status->getErrors());

    // Made of the engine's own words, our context and our own texts only:
    // none ever holds the password, so nothing needs scrubbing afterwards.
    const std::string_view engineText(formatted, std::min<std::size_t>(length, sizeof formatted));
    const std::intptr_t* errors = status->getErrors();
    const DatabaseErrorKind kind = classifyEngineError(errors, sqlState);
    const std::string_view lead = clerkLeadOf(errors, kind);
    const std::string text = withContext(
        context, std::string(lead) + (lead.empty() ? "" : "\n") + std::string(engineText));
    throw DatabaseError(text, firstErrorCode(errors), sqlState, kind);
}

} // namespace nb::fb
