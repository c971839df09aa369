/*
 * Turns single JSON values into C++ values and back, leniently where the wire rules allow it: the
 * non-template half of the Read and Write templates. Each reader asks the JsonReader for the type
 * of the coming value, picks the matching getter and converts, so a number may arrive as text or a
 * text as a number. A false return means failure, and mismatches found here go through r.Fail with
 * a message. The readers keep no state of their own; the one thing shared is the writing buffer,
 * which each thread has for itself.
 */
#include "net/wire/Json.h"

#include <cctype>

namespace wire::detail {

namespace {

// Returns a view into the same characters, so the text must outlive the result. The casts to
// unsigned char matter: isspace is undefined for negative char values, which UTF-8 bytes can be.
std::string_view Trim(std::string_view s) {
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
    return s;
}

std::string Quote(std::string_view text) {
    std::string quoted(1, '"');
    quoted.append(text);
    quoted += '"';
    return quoted;
}

// Succeeds only when the whole trimmed text is a number: "1.5x" stops at the x and fails. The plus
// sign is dropped by hand because from_chars does not take one.
bool ParseReal(std::string_view text, double& value) {
    text = Trim(text);
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    const auto r = std::from_chars(text.data(), text.data() + text.size(), value);
    return !text.empty() && r.ec == std::errc() && r.ptr == text.data() + text.size();
}

}  // namespace

bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

// Serialize clears this buffer, fills it and returns a copy, so the reference must not be held
// across another Serialize on the same thread.
std::string& WritingBuffer() {
    thread_local std::string t_buffer;
    return t_buffer;
}

// An unspecified time goes out without "Z", since its offset from universal time is unknown.
// Others are converted first: a local 14:00 at two hours ahead of universal time is written as
// 12:00 with "Z".
void WriteDateTime(JsonWriter& w, const engine::DateTime& value) {
    const engine::CultureInfo& invariant = engine::CultureInfo::InvariantCulture();
    if (value.Kind() == engine::DateTimeKind::Unspecified) return w.String(value.ToString("s", invariant));
    w.String(value.ToUniversalTime().ToString("s", invariant) + "Z");
}

bool ReadBool(JsonReader& r, bool& value) {
    JsonReader::Type type;
    if (!r.GetType(type)) return false;
    switch (type) {
        case JsonReader::Type::Bool:
            return r.GetBool(value);
        case JsonReader::Type::Number: {
            JsonReader::Number n;
            if (!r.GetNumber(n)) return false;
            value = n.real != 0;
            return true;
        }
        case JsonReader::Type::String: {
            std::string text;
            if (!r.GetString(text)) return false;
            const std::string_view t = Trim(text);
            if (EqualsIgnoreCase(t, "true"))
                value = true;
            else if (EqualsIgnoreCase(t, "false"))
                value = false;
            else
                return r.Fail(Quote(text) + " is not a bool");
            return true;
        }
        default:
            return r.Fail("expected a bool");
    }
}

// Takes a number or a numeric text and holds it to min..max, which the caller sets from its target
// type. The value may already be overwritten when the range check fails, so use it only after
// true.
bool ReadInteger(JsonReader& r, int64_t& value, int64_t min, int64_t max) {
    JsonReader::Type type;
    if (!r.GetType(type)) return false;
    if (type == JsonReader::Type::Number) {
        JsonReader::Number n;
        if (!r.GetNumber(n)) return false;
        // A real is accepted when it has no fraction. The 9.2e18 bound stays just inside the
        // int64_t limit of about 9.223e18, because casting a larger double would be undefined.
        if (n.isInteger)
            value = n.integer;
        else if (std::trunc(n.real) == n.real && n.real >= -9.2e18 && n.real <= 9.2e18)
            value = static_cast<int64_t>(n.real);
        else
            return r.Fail("expected an integer");
    } else if (type == JsonReader::Type::String) {
        std::string text;
        if (!r.GetString(text)) return false;
        const std::string_view t = Trim(text);
        // The text must be a plain integer to its end: " 42 " gives 42, while "42.0" and "+42"
        // fail.
        const auto res = std::from_chars(t.data(), t.data() + t.size(), value);
        if (t.empty() || res.ec != std::errc() || res.ptr != t.data() + t.size())
            return r.Fail(Quote(text) + " is not an integer");
    } else {
        return r.Fail("expected an integer");
    }
    if (value < min || value > max) return r.Fail(std::to_string(value) + " is out of range");
    return true;
}

bool ReadReal(JsonReader& r, double& value) {
    JsonReader::Type type;
    if (!r.GetType(type)) return false;
    switch (type) {
        case JsonReader::Type::Number: {
            JsonReader::Number n;
            if (!r.GetNumber(n)) return false;
            value = n.real;
            return true;
        }
        case JsonReader::Type::Null:
            // What a non-finite value is written as.
            r.IsNull();
            value = std::numeric_limits<double>::quiet_NaN();
            return true;
        case JsonReader::Type::String: {
            std::string text;
            if (!r.GetString(text)) return false;
            if (!ParseReal(text, value)) return r.Fail(Quote(text) + " is not a number");
            return true;
        }
        default:
            return r.Fail("expected a number");
    }
}

// On null, value is left as it was and only isNull is set; Read for a plain string then clears it.
bool ReadText(JsonReader& r, std::string& value, bool& isNull) {
    JsonReader::Type type;
    if (!r.GetType(type)) return false;
    isNull = false;
    switch (type) {
        case JsonReader::Type::String:
            return r.GetString(value);
        case JsonReader::Type::Null:
            isNull = true;
            return r.IsNull() || r.Fail("invalid JSON: bad null");
        case JsonReader::Type::Number:
            return r.GetNumberText(value);
        case JsonReader::Type::Bool: {
            bool b = false;
            if (!r.GetBool(b)) return false;
            value = b ? "True" : "False";
            return true;
        }
        default:
            return r.Fail("expected a text");
    }
}

bool ReadDateTime(JsonReader& r, engine::DateTime& value) {
    std::string text;
    JsonReader::Type type;
    if (!r.GetType(type)) return false;
    if (type != JsonReader::Type::String) return r.Fail("expected a date-time text");
    if (!r.GetString(text)) return false;
    const std::optional<engine::DateTime> parsed = engine::DateTime::TryParse(text);
    if (!parsed) return r.Fail(Quote(text) + " is not a date-time");
    value = *parsed;
    return true;
}

bool ReadEnumToken(JsonReader& r, std::string& name, int64_t& number, bool& isNumber) {
    JsonReader::Type type;
    if (!r.GetType(type)) return false;
    if (type == JsonReader::Type::String) {
        isNumber = false;
        if (!r.GetString(name)) return false;
        // Trim returns a view into name itself, so a separate string is built before name is
        // replaced.
        name = std::string(Trim(name));
        return true;
    }
    if (type == JsonReader::Type::Number) {
        isNumber = true;
        // Numbers are limited to 32 bits here, but need not match a declared member. A number
        // inside quotes, such as "2", takes the text branch instead and is resolved by ParseEnum.
        return ReadInteger(r, number, std::numeric_limits<int32_t>::min(),
                           std::numeric_limits<int32_t>::max());
    }
    return r.Fail("expected an enumeration name or number");
}

}  // namespace wire::detail
