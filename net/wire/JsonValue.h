#pragma once
#include <atomic>
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "net/wire/Result.h"

namespace wire {

class JsonValue;
class JsonWriter;

namespace detail {

// What a reader keeps of a JsonValue it read: its text, found in `source` (the whole text that was
// read, when the reading may keep it, else a copy), and the record read along with it, named by
// its type's key.
struct ReadValue {
    std::shared_ptr<const std::string> source;
    std::string_view json;  // within *source, without surrounding white space
    std::shared_ptr<void> record;
    const void* recordType = nullptr;
};
JsonValue MakeJsonValue(ReadValue read);
std::string_view JsonValueText(const JsonValue& value);  // empty for null
// How many bytes can be read from the start of the text: what its padding is.
size_t JsonValueCapacity(const JsonValue& value);
// The record read along with the value, if it is of that type and nobody took it yet.
void* TakeJsonValueRecord(const JsonValue& value, const void* type);
// Json(), written out without a copy where the text is compact already.
void WriteJsonValue(JsonWriter& w, const JsonValue& value);

}  // namespace detail

// A field that holds any JSON value (an envelope's Data), kept as its text for the consumer to
// read into its own record type later (Deserialize). A value read from JSON keeps the text it
// was read from, already checked; a value built in code (ToJsonValue) holds its compact text.
// Either way Json() gives the same compact text. Default is null. The text is never changed;
// copies of a value that was read share it.
//
// A value read together with the record it holds (ReadValuesAs in Json.h) also keeps that record,
// and the first Deserialize of that type among the value and its copies takes it instead of
// reading the text; any later one reads the text, with the same result.
class JsonValue {
public:
    JsonValue() = default;

    // Checks that the text is one JSON value.
    static Result<JsonValue> Parse(std::string_view json);
    // For text that is known to be compact JSON already, such as Serialize's output.
    static JsonValue FromCompactJson(std::string json);

    bool IsNull() const;
    bool IsObject() const;
    bool IsArray() const;
    bool IsString() const;
    // The compact JSON text; "null" for null.
    std::string Json() const;

    bool operator==(const JsonValue& o) const { return Json() == o.Json(); }

private:
    friend JsonValue detail::MakeJsonValue(detail::ReadValue read);
    friend std::string_view detail::JsonValueText(const JsonValue& value);
    friend size_t detail::JsonValueCapacity(const JsonValue& value);
    friend void* detail::TakeJsonValueRecord(const JsonValue& value, const void* type);
    friend void detail::WriteJsonValue(JsonWriter& w, const JsonValue& value);

    struct Read {
        explicit Read(detail::ReadValue value) : value(std::move(value)) {}

        detail::ReadValue value;  // value.json is never empty
        mutable std::atomic<bool> recordTaken{false};
    };
    std::string_view Text() const { return m_read ? m_read->value.json : std::string_view(m_json); }
    char First() const {
        const std::string_view text = Text();
        return text.empty() ? 'n' : text.front();
    }

    std::string m_json;                  // of a value built in code: compact already
    std::shared_ptr<const Read> m_read;  // of a value read from JSON
};

}  // namespace wire
