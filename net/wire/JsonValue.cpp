/*
 * Keeps a JSON value as text in one of two forms: a shared piece of a text that was read, or a
 * compact string of its own. Type checks look at the first character alone, while output of a read
 * text goes through CompactJson each time. A record read along with the value is handed out once
 * among all its copies.
 */
#include "net/wire/JsonValue.h"

#include <boost/json/parse.hpp>
#include <boost/json/serialize.hpp>

#include "net/wire/DomReader.h"
#include "net/wire/JsonReader.h"
#include "net/wire/JsonValueBoost.h"
#include "net/wire/JsonWriter.h"

namespace wire {

namespace detail {

JsonValue MakeJsonValue(ReadValue read) {
    JsonValue value;
    if (!read.json.empty()) value.m_read = std::make_shared<const JsonValue::Read>(std::move(read));
    return value;
}

std::string_view JsonValueText(const JsonValue& value) {
    return value.Text();
}

size_t JsonValueCapacity(const JsonValue& value) {
    if (!value.m_read) return value.m_json.capacity();
    const ReadValue& read = value.m_read->value;
    // Counts from the value's start to the end of the buffer: at offset 40 in a capacity of 200
    // this gives 160.
    return static_cast<size_t>(read.source->data() + read.source->capacity() - read.json.data());
}

void* TakeJsonValueRecord(const JsonValue& value, const void* type) {
    const JsonValue::Read* read = value.m_read.get();
    // The exchange comes last, so asking for another type does not use the record up; when copies
    // on several threads ask, one gets it.
    if (!read || !read->value.record || read->value.recordType != type || read->recordTaken.exchange(true))
        return nullptr;
    // The shared Read still owns the record, so the caller must not delete it and has to keep the
    // value or a copy alive.
    return read->value.record.get();
}

void WriteJsonValue(JsonWriter& w, const JsonValue& value) {
    if (value.m_read)
        w.Raw(CompactJson(value.m_read->value.json, JsonValueCapacity(value)));
    else
        w.Raw(value.m_json.empty() ? std::string_view("null") : std::string_view(value.m_json));
}

}  // namespace detail

Result<JsonValue> JsonValue::Parse(std::string_view json) {
    JsonValue value;
    std::string error;
    if (!detail::ReadJson(
            json, json.size(), [&](JsonReader& r) { return r.GetValue(value); }, [&] { value = {}; }, error))
        return Result<JsonValue>::Fail(error);
    return value;
}

JsonValue JsonValue::FromCompactJson(std::string json) {
    JsonValue v;
    // The text is not checked here: with a leading space, all four type checks would return false.
    v.m_json = std::move(json);
    return v;
}

bool JsonValue::IsNull() const {
    return First() == 'n';
}

bool JsonValue::IsObject() const {
    return First() == '{';
}

bool JsonValue::IsArray() const {
    return First() == '[';
}

bool JsonValue::IsString() const {
    return First() == '"';
}

std::string JsonValue::Json() const {
    if (m_read) return detail::CompactJson(m_read->value.json, detail::JsonValueCapacity(*this));
    return m_json.empty() ? "null" : m_json;
}

boost::json::value ToBoost(const JsonValue& value) {
    const std::string json = value.Json();
    boost::json::error_code ec;
    boost::json::value v = boost::json::parse(boost::json::string_view(json.data(), json.size()), ec);
    // Text that does not parse becomes a null value, with no error reported.
    return ec ? boost::json::value() : v;
}

JsonValue FromBoost(const boost::json::value& value) {
    return JsonValue::FromCompactJson(boost::json::serialize(value));
}

}  // namespace wire
