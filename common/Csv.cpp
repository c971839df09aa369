/*
 * Builds one CSV line at a time: Line joins its fields with commas after Field has made each one
 * fit to stand alone.
 */
#include "common/Csv.h"

#include <algorithm>

namespace {

bool IsNumber(std::string_view text) {
    if (!text.empty() && (text.front() == '-' || text.front() == '+')) text.remove_prefix(1);
    return !text.empty() &&
           std::all_of(text.begin(), text.end(), [](char c) { return (c >= '0' && c <= '9') || c == '.'; });
}

// Numbers are let through first, so -12.5 stays as it is while -1+2 gets the apostrophe.
bool ReadsAsFormula(std::string_view text) {
    if (text.empty() || text == "-" || IsNumber(text)) return false;
    const char first = text.front();
    return first == '=' || first == '+' || first == '-' || first == '@' || first == '\t' || first == '\r';
}

}  // namespace

std::string Csv::Field(std::string_view text) {
    // The apostrophe goes on before the quoting, so it ends up inside the quotes: =A1,B1 becomes
    // "'=A1,B1".
    std::string field = ReadsAsFormula(text) ? "'" + std::string(text) : std::string(text);
    if (field.find_first_of(",\"\r\n") == std::string::npos) return field;
    std::string quoted = "\"";
    for (char c : field) {
        if (c == '"') quoted += '"';
        quoted += c;
    }
    return quoted + '"';
}

std::string Csv::Line(const std::vector<std::string>& fields) {
    std::string line;
    for (size_t i = 0; i < fields.size(); ++i) {
        if (i > 0) line += ',';
        line += Field(fields[i]);
    }
    return line + "\r\n";
}
