#include "net/wire/JsonWriter.h"

#include <boost/json/serialize.hpp>
#include <charconv>
#include <cmath>

namespace wire {

void JsonWriter::Int(int64_t value) {
    char buf[24];
    const auto r = std::to_chars(buf, buf + sizeof buf, value);
    m_out.append(buf, r.ptr);
}

// Readers take "-0" for the integer 0 and lose the sign, so negative zero keeps its fraction.
void JsonWriter::Double(double value) {
    if (!std::isfinite(value)) return Null();
    if (value == 0 && std::signbit(value)) return Raw("-0.0");
    char buf[32];
    const auto r = std::to_chars(buf, buf + sizeof buf, value);
    m_out.append(buf, r.ptr);
}

void JsonWriter::Float(float value) {
    if (!std::isfinite(value)) return Null();
    if (value == 0 && std::signbit(value)) return Raw("-0.0");
    char buf[32];
    const auto r = std::to_chars(buf, buf + sizeof buf, value);
    m_out.append(buf, r.ptr);
}

void JsonWriter::String(std::string_view value) {
    // Most texts need no escape; those that do go to Boost.JSON, which knows the rules.
    for (unsigned char c : value) {
        if (c < 0x20 || c == '"' || c == '\\') {
            m_out += boost::json::serialize(boost::json::string_view(value.data(), value.size()));
            return;
        }
    }
    m_out += '"';
    m_out += value;
    m_out += '"';
}

}  // namespace wire
