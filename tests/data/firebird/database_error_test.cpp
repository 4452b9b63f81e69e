/*
 * Checks how an engine status vector becomes a DatabaseErrorKind and a lead text for a clerk.
 * statusVector builds a vector in the engine's layout from a list of gds codes and an optional
 * system error number. Both parameterised suites feed that vector to classifyEngineError, and
 * ClerkLeads then passes the resulting kind to clerkLeadOf.
 */
#include "data/firebird/database_error.h"
#include "data/firebird/fb_client.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <vector>

namespace nb::fb {
namespace {

struct KindCase {
    std::vector<std::intptr_t> codes;  // gds codes, in order
    const char* sqlState;
    DatabaseErrorKind kind;
    std::intptr_t systemError = 0;  // the system's error number after them
};

// Each code becomes an isc_arg_gds pair followed by a number argument, then comes an isc_arg_unix
// pair and finally isc_arg_end. For example, codes {A, B} with ENOSPC give
// gds,A,number,7,gds,B,number,7,unix,ENOSPC,end.
std::vector<std::intptr_t> statusVector(const std::vector<std::intptr_t>& codes, std::intptr_t systemError)
{
    std::vector<std::intptr_t> vector;
    for (std::intptr_t code : codes) {
        vector.push_back(isc_arg_gds);
        vector.push_back(code);
        // A message argument between codes, as the engine writes them.
        vector.push_back(isc_arg_number);
        vector.push_back(7);
    }
    // Zero means no system error, so no unix entry is added.
    if (systemError) {
        vector.push_back(isc_arg_unix);
        vector.push_back(systemError);
    }
    vector.push_back(isc_arg_end);
    return vector;
}

class ErrorKinds : public testing::TestWithParam<KindCase> {};

// The kind follows either any listed code or the SQLSTATE. isc_random alone gives UpdateConflict
// with 40001 and Other with 42000, and a unique-key code stays UniqueViolation even when an
// unrelated code follows it.
TEST_P(ErrorKinds, FollowAnyCodeOfTheStatus)
{
    const std::vector<std::intptr_t> vector = statusVector(GetParam().codes, GetParam().systemError);
    EXPECT_EQ(classifyEngineError(vector.data(), GetParam().sqlState), GetParam().kind);
}

INSTANTIATE_TEST_SUITE_P(
    Codes, ErrorKinds,
    testing::Values(
        KindCase{{isc_deadlock, isc_update_conflict}, "40001", DatabaseErrorKind::UpdateConflict},
        KindCase{{isc_lock_conflict}, "", DatabaseErrorKind::UpdateConflict},
        KindCase{{isc_random}, "40001", DatabaseErrorKind::UpdateConflict},
        KindCase{{isc_unique_key_violation, isc_random}, "23000", DatabaseErrorKind::UniqueViolation},
        KindCase{{isc_foreign_key}, "23000", DatabaseErrorKind::ForeignKeyViolation},
        KindCase{{isc_network_error}, "08006", DatabaseErrorKind::ConnectionLost},
        // A page write that found no room: the engine's class 08 is no lost connection.
        KindCase{{isc_io_error, isc_io_write_err}, "08001", DatabaseErrorKind::DiskFull, ENOSPC},
        KindCase{{isc_io_error, isc_io_write_err}, "08001", DatabaseErrorKind::DiskFull, EDQUOT},
        KindCase{{isc_io_error, isc_io_write_err}, "08001", DatabaseErrorKind::Other, EACCES},
        KindCase{{isc_login_error}, "28000", DatabaseErrorKind::ConnectionLost},
        KindCase{{isc_random}, "42000", DatabaseErrorKind::Other}));

struct LeadCase {
    std::vector<std::intptr_t> codes;
    std::intptr_t systemError;
    const char* lead;
};

class ClerkLeads : public testing::TestWithParam<LeadCase> {};

// The clerk's words before the engine's, for the failures a clerk can act on.
TEST_P(ClerkLeads, SayWhatFailedAndWhatToDo)
{
    const std::vector<std::intptr_t> vector = statusVector(GetParam().codes, GetParam().systemError);
    // The kind is classified with an empty SQLSTATE, so the lead rests on the codes and the system
    // error alone. An unrelated code gives an empty lead.
    EXPECT_EQ(clerkLeadOf(vector.data(), classifyEngineError(vector.data(), "")), GetParam().lead);
}

INSTANTIATE_TEST_SUITE_P(
    Codes, ClerkLeads,
    testing::Values(LeadCase{{isc_login_error}, 0, kServerUnreachableText},
                    LeadCase{{isc_network_error}, 0, kConnectionLostText},
                    LeadCase{{isc_shutdown}, 0, kConnectionLostText},
                    LeadCase{{isc_io_error, isc_io_write_err}, ENOSPC, kDiskFullText},
                    LeadCase{{isc_random}, 0, ""}));

} // namespace
} // namespace nb::fb
