#pragma once
#include <string>
#include <string_view>
#include <vector>

// Comma-separated values as spreadsheets read them (RFC 4180): a line of fields ending in CR LF,
// a field in double quotes when it holds a comma, a quote or a line break, its quotes doubled.
// A field that a spreadsheet would take for a formula (one starting with =, +, - or @, other
// than a plain number or a lone "-") is written with a leading apostrophe, so that a name from
// the service can never run as one.
//
//     std::string csv = Csv::Line({"Date", "Jan"}) + Csv::Line({"01", "45"});
class Csv {
public:
    static std::string Field(std::string_view text);
    static std::string Line(const std::vector<std::string>& fields);
};
