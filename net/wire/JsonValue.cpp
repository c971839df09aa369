#include "net/wire/JsonValue.h"

#include <boost/json/parse.hpp>
#include <boost/json/serialize.hpp>

#include "net/wire/DomReader.h"
#include "net/wire/JsonReader.h"
#include "net/wire/JsonValueBoost.h"

namespace wire {

namespace detail {

JsonValue MakeJsonValue(ReadValue read) {
    JsonValue value;
    if (!read.json.empty()) value.m_text = std::make_shared<const JsonValue::Text>(std::move(read), false);
    return value;
}

std::string_view JsonValueText(const JsonValue& value) {
    return value.m_text ? value.m_text->read.json : std::string_view();
}

size_t JsonValueCapacity(const JsonValue& value) {
    if (!value.m_text) return 0;
    const ReadValue& read = value.m_text->read;
    return static_cast<size_t>(read.source->data() + read.source->capacity() - read.json.data());
}

void* TakeJsonValueRecord(const JsonValue& value, const void* type) {
    const JsonValue::Text* text = value.m_text.get();
    if (!text || !text->read.record || text->read.recordType != type || text->recordTaken.exchange(true))
        return nullptr;
    return text->read.record.get();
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
    if (json.empty()) return v;
    auto source = std::make_shared<const std::string>(std::move(json));
    v.m_text = std::make_shared<const Text>(detail::ReadValue{source, *source, {}, nullptr}, true);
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
    if (!m_text) return "null";
    const std::string_view json = m_text->read.json;
    return m_text->compact ? std::string(json) : detail::CompactJson(json);
}

boost::json::value ToBoost(const JsonValue& value) {
    const std::string json = value.Json();
    boost::json::error_code ec;
    boost::json::value v = boost::json::parse(boost::json::string_view(json.data(), json.size()), ec);
    return ec ? boost::json::value() : v;
}

JsonValue FromBoost(const boost::json::value& value) {
    return JsonValue::FromCompactJson(boost::json::serialize(value));
}

}  // namespace wire
