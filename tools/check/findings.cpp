/*
 * Names each finding kind for the output and collects a check's findings and information in a
 * report. It also sorts both lists into an order that depends only on their contents.
 */
#include "check/findings.h"

#include <algorithm>
#include <array>
#include <tuple>

namespace nb::check {

namespace {

// Indexed by the enum's value, so these names must stay in the same order as FindingKind.
constexpr std::array<std::string_view, 23> kNames = {
    "note-on-two-documents",
    "line-note-missing",
    "line-note-other-account",
    "line-note-wrong-type",
    "line-note-due-after",
    "line-amounts",
    "header-totals",
    "header-without-lines",
    "lines-without-header",
    "voucher-unbalanced",
    "voucher-header",
    "voucher-credits",
    "voucher-debit-account",
    "voucher-date",
    "voucher-document-gone",
    "voucher-twice",
    "voucher-without-lines",
    "voucher-owed",
    "voucher-removed",
    "voucher-stale",
    "counter-behind",
    "voucher-of-deleted-document",
    "no-voucher-due-table",
};
// Stops the build when a kind is added or removed without its name, though it checks only the
// count, not the order.
static_assert(kNames.size() == static_cast<std::size_t>(FindingKind::NoVoucherDueTable) + 1);

void sortFindings(std::vector<Finding>& findings)
{
    std::sort(findings.begin(), findings.end(), [](const Finding& a, const Finding& b) {
        // Ties on kind and subject fall to the text, so two lists holding the same findings sort
        // the same way whatever order they were added in.
        return std::tie(a.kind, a.subject, a.text) < std::tie(b.kind, b.subject, b.text);
    });
}

} // namespace

std::string_view kindName(FindingKind kind)
{
    return kNames[static_cast<std::size_t>(kind)];
}

void CheckReport::add(FindingKind kind, std::string subject, std::string text)
{
    findings.push_back({kind, std::move(subject), std::move(text)});
}

void CheckReport::inform(FindingKind kind, std::string subject, std::string text)
{
    information.push_back({kind, std::move(subject), std::move(text)});
}

void CheckReport::sort()
{
    sortFindings(findings);
    sortFindings(information);
}

} // namespace nb::check
