#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace wire {

// Appends compact JSON tokens to a text; the generic code of Json.h places the commas.
class JsonWriter {
public:
    explicit JsonWriter(std::string& out) : m_out(out) {}

    void Null() { m_out += "null"; }
    void Bool(bool value) { m_out += value ? "true" : "false"; }
    void Int(int64_t value);
    // Shortest text that reads back to the same value, with a dot; NaN and infinities as null.
    void Double(double value);
    void Float(float value);
    void String(std::string_view value);
    // A member name known to need no escaping (a field name), with its colon.
    void Name(std::string_view name) {
        m_out += '"';
        m_out += name;
        m_out += "\":";
    }
    void Raw(std::string_view json) { m_out += json; }
    void Put(char c) { m_out += c; }

private:
    std::string& m_out;
};

}  // namespace wire
