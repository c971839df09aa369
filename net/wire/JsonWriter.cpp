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

namespace {

// The shortest form that reads back as the same number. Readers take a form without fraction
// or exponent for an integer: "-0" would lose its sign, and one that fits neither 64 signed nor
// 64 unsigned bits is refused, so those are written with an exponent.
template <class T>
void WriteReal(std::string& out, T value) {
    if (value == 0 && std::signbit(value)) {
        out += "-0.0";
        return;
    }
    char buf[48];
    auto r = std::to_chars(buf, buf + sizeof buf, value);
    if ((value >= 0x1p64 || value < -0x1p63) &&
        std::string_view(buf, r.ptr).find_first_of(".e") == std::string_view::npos)
        r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific);
    out.append(buf, r.ptr);
}

}  // namespace

void JsonWriter::Double(double value) {
    if (!std::isfinite(value)) return Null();
    WriteReal(m_out, value);
}

void JsonWriter::Float(float value) {
    if (!std::isfinite(value)) return Null();
    WriteReal(m_out, value);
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
