#include "net/wire/JsonValue.h"

#include <simdjson.h>
#include <boost/json/parse.hpp>
#include <boost/json/serialize.hpp>

#include "net/wire/JsonReader.h"
#include "net/wire/JsonValueBoost.h"
#include "net/wire/JsonWriter.h"

namespace wire {

namespace dom = simdjson::dom;

namespace {

// The same compact form as Serialize gives, so that parsed and built values compare equal.
void WriteElement(JsonWriter& w, const dom::element& e) {
    switch (e.type()) {
        case dom::element_type::ARRAY: {
            w.Put('[');
            bool first = true;
            for (const dom::element item : dom::array(e)) {
                if (!first) w.Put(',');
                first = false;
                WriteElement(w, item);
            }
            w.Put(']');
            break;
        }
        case dom::element_type::OBJECT: {
            w.Put('{');
            bool first = true;
            for (const dom::key_value_pair field : dom::object(e)) {
                if (!first) w.Put(',');
                first = false;
                w.String(field.key);
                w.Put(':');
                WriteElement(w, field.value);
            }
            w.Put('}');
            break;
        }
        case dom::element_type::INT64:
            w.Int(int64_t(e));
            break;
        case dom::element_type::UINT64:
            w.Raw(std::to_string(uint64_t(e)));
            break;
        case dom::element_type::DOUBLE:
            w.Double(double(e));
            break;
        case dom::element_type::STRING:
            w.String(std::string_view(e));
            break;
        case dom::element_type::BOOL:
            w.Bool(bool(e));
            break;
        case dom::element_type::NULL_VALUE:
            w.Null();
            break;
    }
}

const dom::element* ElementOf(const std::shared_ptr<const void>& document, const unsigned char* bytes) {
    return document ? reinterpret_cast<const dom::element*>(bytes) : nullptr;
}

char FirstChar(const std::string& json) {
    return json.empty() ? 'n' : json.front();
}

}  // namespace

Result<JsonValue> JsonValue::Parse(std::string_view json) {
    JsonValue value;
    std::string error;
    if (!detail::ParseAndRead(
            json, json.size(), [&](JsonReader& r) { return r.GetValue(value); }, error))
        return Result<JsonValue>::Fail(error);
    return value;
}

JsonValue JsonValue::FromCompactJson(std::string json) {
    JsonValue v;
    v.m_json = std::move(json);
    return v;
}

bool JsonValue::IsNull() const {
    const dom::element* e = ElementOf(m_document, m_element);
    return e ? e->is_null() : FirstChar(m_json) == 'n';
}

bool JsonValue::IsObject() const {
    const dom::element* e = ElementOf(m_document, m_element);
    return e ? e->is_object() : FirstChar(m_json) == '{';
}

bool JsonValue::IsArray() const {
    const dom::element* e = ElementOf(m_document, m_element);
    return e ? e->is_array() : FirstChar(m_json) == '[';
}

bool JsonValue::IsString() const {
    const dom::element* e = ElementOf(m_document, m_element);
    return e ? e->is_string() : FirstChar(m_json) == '"';
}

std::string JsonValue::Json() const {
    const dom::element* e = ElementOf(m_document, m_element);
    if (!e) return m_json.empty() ? "null" : m_json;
    std::string json;
    JsonWriter w(json);
    WriteElement(w, *e);
    return json;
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
