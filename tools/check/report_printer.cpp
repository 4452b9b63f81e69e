/*
 * Writes a check report as plain text or as JSON. Both formats list the findings first and the
 * information second, each in the order the report holds them. Every text that goes into JSON
 * passes through jsonString.
 */
#include "check/report_printer.h"

#include <cstdio>
#include <ostream>

namespace nb::check {

namespace {

void printLines(const std::vector<Finding>& findings, std::ostream& out)
{
    for (const Finding& finding : findings)
        out << kindName(finding.kind) << ' ' << finding.subject << ": " << finding.text << '\n';
}

void printJsonList(const std::vector<Finding>& findings, std::ostream& out)
{
    out << '[';
    // The separator starts as a newline and becomes ",\n" after the first item. Each item
    // therefore gets its own line with no trailing comma, and an empty list prints as "[]".
    const char* separator = "\n";
    for (const Finding& finding : findings) {
        out << separator << "  {\"kind\": " << jsonString(kindName(finding.kind))
            << ", \"subject\": " << jsonString(finding.subject) << ", \"text\": " << jsonString(finding.text) << '}';
        separator = ",\n";
    }
    out << (findings.empty() ? "]" : "\n]");
}

} // namespace

std::string jsonString(std::string_view text)
{
    std::string json = "\"";
    for (const char c : text) {
        switch (c) {
        case '"': json += "\\\""; break;
        case '\\': json += "\\\\"; break;
        case '\n': json += "\\n"; break;
        case '\t': json += "\\t"; break;
        default:
            if (static_cast<unsigned char>(c) < 0x20) {
                char escaped[8];
                std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned>(c));
                json += escaped;
            } else {
                json += c;
            }
        }
    }
    return json + '"';
}

void printText(const CheckReport& report, std::ostream& out)
{
    out << "Books of " << report.database << ", read in one snapshot:\n";
    printLines(report.findings, out);
    if (!report.information.empty()) {
        out << "Information, not counted as findings:\n";
        printLines(report.information, out);
    }
    // Information never counts: with no findings, the books are said to agree even when
    // information rows were printed. One finding prints "1 finding." and three print "3 findings."
    if (report.findings.empty())
        out << "The books agree: no findings.\n";
    else
        out << report.findings.size() << (report.findings.size() == 1 ? " finding.\n" : " findings.\n");
}

void printJson(const CheckReport& report, std::ostream& out)
{
    out << "{\"database\": " << jsonString(report.database)
        << ",\n\"agree\": " << (report.findings.empty() ? "true" : "false") << ",\n\"findings\": ";
    printJsonList(report.findings, out);
    out << ",\n\"information\": ";
    printJsonList(report.information, out);
    out << "}\n";
}

void printJsonError(std::string_view reason, std::ostream& out)
{
    out << "{\"error\": " << jsonString(reason) << "}\n";
}

} // namespace nb::check
