#pragma once
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "net/wire/Result.h"

namespace wire {

class JsonReader;

// A field that holds any JSON value (an envelope's Data). A value read from JSON keeps the parsed
// document it came from, so reading it into the consumer's record type later (Deserialize) walks
// what is already parsed instead of parsing the text again; a value built in code (ToJsonValue)
// holds its compact text. Either way Json() gives the same compact text. Default is null.
// Copies share the parsed document, which is never changed.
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
    friend class JsonReader;

    std::string m_json;
    std::shared_ptr<const void> m_document;
    alignas(std::max_align_t) unsigned char m_element[16] = {};
};

}  // namespace wire
