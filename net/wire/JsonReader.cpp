/*
 * Builds the report of a failed read and runs a read in up to two stages. The error path grows
 * from its innermost step outwards as the calls unwind. A failed single pass leads to a reset and
 * a second read.
 */
#include "net/wire/JsonReader.h"

#include "net/wire/DomReader.h"
#include "net/wire/JsonValue.h"
#include "net/wire/PassReader.h"

namespace wire {

bool JsonReader::Fail(std::string message) {
    if (m_error.message.empty()) m_error.message = std::move(message);
    return false;
}

bool JsonReader::FailedWithin(std::string_view member) {
    std::string& path = m_error.path;
    std::string step(member);
    // An index step joins on without a dot: "Items" put before "[3].Id" gives "Items[3].Id".
    if (!path.empty() && path.front() != '[') step += '.';
    path.insert(0, step);
    return false;
}

bool JsonReader::FailedAt(size_t index) {
    std::string& path = m_error.path;
    std::string step(1, '[');
    step += std::to_string(index);
    step += path.empty() || path.front() == '[' ? "]" : "].";
    path.insert(0, step);
    return false;
}

namespace detail {

bool ReadJson(std::string_view json, size_t capacity, FunctionRef<bool(JsonReader&)> read,
              FunctionRef<void()> reset, std::string& error, const ValueReading& values,
              const std::shared_ptr<const std::string>& source) {
    if (ReadInOnePass(json, capacity, read, values, source)) return true;
    // The failed pass may have filled part of the target already.
    reset();
    return ReadFromDocument(json, capacity, read, error);
}

bool ReadJson(const JsonValue& value, FunctionRef<bool(JsonReader&)> read, FunctionRef<void()> reset,
              std::string& error) {
    const std::string_view json = JsonValueText(value);
    // A null value may have no text at all, but the readers need some.
    return ReadJson(json.empty() ? std::string_view("null") : json, JsonValueCapacity(value), read, reset,
                    error);
}

}  // namespace detail
}  // namespace wire
