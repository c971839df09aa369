/*
 * Parses a whole JSON text with simdjson, then either walks it through the JsonReader interface or
 * writes it back in compact form. ReadFromDocument and CompactJson both go through Parse, which
 * leases a parser and hands the root element to a callback. Elements and their strings point into
 * that parser's memory, so all reading has to finish inside the callback. DomReader wraps one
 * element and makes a child reader for a member or item; parent and child share one Error, so a
 * failure deep in the tree reaches ReadFromDocument, which turns it into the message.
 */
#include "net/wire/DomReader.h"

#include <simdjson.h>

#include <charconv>
#include <cstdint>
#include <optional>

#include "net/wire/FieldSearch.h"
#include "net/wire/JsonValue.h"
#include "net/wire/JsonWriter.h"
#include "net/wire/ParserLease.h"

namespace wire::detail {

namespace dom = simdjson::dom;
// Parse tells simdjson not to copy the text, and simdjson may then read up to SIMDJSON_PADDING
// bytes past its end. Room reserved as kJsonPadding must therefore be at least that large.
static_assert(kJsonPadding >= simdjson::SIMDJSON_PADDING);

namespace {

std::string Describe(simdjson::error_code e) {
    return std::string("invalid JSON: ") + simdjson::error_message(e);
}

std::string TypeMismatch(const dom::element& e) {
    switch (e.type()) {
        case dom::element_type::ARRAY:
            return "unexpected array";
        case dom::element_type::OBJECT:
            return "unexpected object";
        case dom::element_type::STRING:
            return "unexpected text";
        case dom::element_type::BOOL:
            return "unexpected boolean";
        case dom::element_type::NULL_VALUE:
            return "unexpected null";
        default:
            return "unexpected number";
    }
}

// The same compact form as Serialize gives, so that parsed and built values compare equal.
void WriteElement(JsonWriter& w, const dom::element& e) {
    // Recurses once per nesting level; simdjson refuses text nested beyond its depth limit, which
    // bounds the recursion.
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
        // simdjson reports this type only for integers above the int64_t range, such as
        // 9223372036854775808. Going through int64_t would turn them negative, so the digits are
        // written directly.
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

// The common field kinds, straight from the parsed value; false when the value is of another
// type, which the field's own read then converts or refuses.
bool ReadDirect(FieldKind kind, const dom::element& e, void* field) {
    // The casts below rely on kind naming the field's real C++ type; a mismatch would write
    // through the wrong pointer type.
    switch (kind) {
        case FieldKind::OptionalText: {
            auto& text = *static_cast<std::optional<std::string>*>(field);
            std::string_view s;
            // get returns an error code, and zero means success, so the negated test is the branch
            // where text was found.
            if (!e.get_string().get(s)) {
                // Assigning to a string that already exists lets it reuse its buffer.
                if (text)
                    text->assign(s.data(), s.size());
                else
                    text.emplace(s);
                return true;
            }
            if (!e.is_null()) return false;
            text.reset();
            return true;
        }
        case FieldKind::Text: {
            std::string_view s;
            if (e.get_string().get(s)) return false;
            static_cast<std::string*>(field)->assign(s.data(), s.size());
            return true;
        }
        case FieldKind::Bool:
            // The result tells whether the element was a boolean, not which boolean it was.
            return !e.get_bool().get(*static_cast<bool*>(field));
        case FieldKind::Int32: {
            int64_t v;
            // 2147483648 fits int64_t but not the field, so it returns false and is left to the
            // field's own read, as is a number written 1.0, which simdjson holds as a double.
            if (e.get_int64().get(v) || v < INT32_MIN || v > INT32_MAX) return false;
            *static_cast<int32_t*>(field) = static_cast<int32_t>(v);
            return true;
        }
        case FieldKind::Int64:
            return !e.get_int64().get(*static_cast<int64_t*>(field));
        case FieldKind::Double:
            // simdjson also converts integers here, so 3 fills the field with 3.0.
            return !e.get_double().get(*static_cast<double*>(field));
        case FieldKind::Float: {
            double v;
            if (e.get_double().get(v)) return false;
            *static_cast<float*>(field) = static_cast<float>(v);
            return true;
        }
        case FieldKind::Other:
            return false;
    }
    return false;
}

// One element of a parsed document.
class DomReader final : public JsonReader {
public:
    // The element is a small handle that is copied, while the error is held by reference and must
    // outlive the reader.
    DomReader(const dom::element& element, Error& error) : JsonReader(error), m_element(element) {}

    bool GetType(Type& type) override {
        switch (m_element.type()) {
            case dom::element_type::ARRAY:
                type = Type::Array;
                break;
            case dom::element_type::OBJECT:
                type = Type::Object;
                break;
            case dom::element_type::STRING:
                type = Type::String;
                break;
            case dom::element_type::BOOL:
                type = Type::Bool;
                break;
            case dom::element_type::NULL_VALUE:
                type = Type::Null;
                break;
            default:
                type = Type::Number;
                break;
        }
        return true;
    }

    bool IsNull() override { return m_element.is_null(); }

    bool GetBool(bool& value) override {
        if (m_element.get_bool().get(value)) return Fail(TypeMismatch(m_element));
        return true;
    }

    bool GetNumber(Number& value) override {
        switch (m_element.type()) {
            case dom::element_type::INT64:
                value.isInteger = true;
                value.integer = int64_t(m_element);
                value.real = static_cast<double>(value.integer);
                return true;
            case dom::element_type::UINT64:
                // An integer above the int64_t range arrives only as a rounded real:
                // 9223372036854775809 becomes 9223372036854775808.0. The integer member is not set
                // here, so isInteger has to be checked before using it.
                value.isInteger = false;
                value.real = static_cast<double>(uint64_t(m_element));
                return true;
            case dom::element_type::DOUBLE:
                value.isInteger = false;
                value.real = double(m_element);
                return true;
            default:
                return Fail(TypeMismatch(m_element));
        }
    }

    bool GetString(std::string& value) override {
        std::string_view s;
        if (m_element.get_string().get(s)) return Fail(TypeMismatch(m_element));
        value.assign(s.data(), s.size());
        return true;
    }

    // Another type returns false with otherType set but records no error, unlike GetString, so the
    // caller can still try a different read. On null the result is true and value keeps its old
    // content.
    bool GetStringOrNull(std::string& value, bool& isNull, bool& otherType) override {
        isNull = otherType = false;
        std::string_view s;
        if (!m_element.get_string().get(s)) {
            value.assign(s.data(), s.size());
            return true;
        }
        isNull = m_element.is_null();
        otherType = !isNull;
        return isNull;
    }

    bool GetNumberText(std::string& value) override {
        // The longest outputs fit: 20 characters for an integer and 24 for a shortest-form double
        // such as -2.2250738585072014e-308. The text is made from the parsed value, so 1.50 comes
        // back as 1.5.
        char buf[32];
        std::to_chars_result r{};
        switch (m_element.type()) {
            case dom::element_type::INT64:
                r = std::to_chars(buf, buf + sizeof buf, int64_t(m_element));
                break;
            case dom::element_type::UINT64:
                r = std::to_chars(buf, buf + sizeof buf, uint64_t(m_element));
                break;
            case dom::element_type::DOUBLE:
                r = std::to_chars(buf, buf + sizeof buf, double(m_element));
                break;
            default:
                return Fail(TypeMismatch(m_element));
        }
        value.assign(buf, r.ptr);
        return true;
    }

    bool ForEachMember(FunctionRef<bool(std::string_view, JsonReader&)> visit) override {
        dom::object object;
        if (m_element.get_object().get(object)) return Fail(TypeMismatch(m_element));
        for (const dom::key_value_pair field : object) {
            // The child reader lives for one visit only, so visit must not keep a reference to it.
            DomReader member(field.value, m_error);
            if (!visit(field.key, member)) return false;
        }
        return true;
    }

    bool ForEachElement(FunctionRef<bool(JsonReader&, size_t)> visit) override {
        dom::array array;
        if (m_element.get_array().get(array)) return Fail(TypeMismatch(m_element));
        // simdjson caps this count at 16777215; at that value the array may hold more elements.
        const size_t size = array.size();
        for (const dom::element item : array) {
            DomReader element(item, m_error);
            if (!visit(element, size)) return false;
        }
        return true;
    }

    bool GetValue(JsonValue& value) override {
        std::string json;
        JsonWriter w(json);
        WriteElement(w, m_element);
        value = JsonValue::FromCompactJson(std::move(json));
        return true;
    }

    bool ReadRecord(const FieldInfo* fields, size_t count, void* record,
                    std::string_view recordName) override {
        dom::object object;
        if (m_element.get_object().get(object)) {
            // Null gets its own message with the record's name, for example "null where Actor was
            // expected".
            if (m_element.is_null()) return Fail("null where " + std::string(recordName) + " was expected");
            return Fail(TypeMismatch(m_element));
        }
        // Holds the position after the last match, as the hint for FindField. Members that arrive
        // in declaration order thus each find their field at the hint; with five fields, a match
        // at index 4 wraps it to 0.
        size_t next = 0;
        for (const dom::key_value_pair member : object) {
            const size_t index = FindField(fields, count, next, [&](std::string_view name) {
                return name.size() == member.key.size() &&
                       SameBytes(name.data(), member.key.data(), name.size());
            });
            // A member with no matching field is skipped and leaves the hint alone. Fields the
            // text doesn't mention keep the value the record already had.
            if (index == count) continue;
            next = index + 1 == count ? 0 : index + 1;
            const FieldInfo& field = fields[index];
            void* target = static_cast<char*>(record) + field.offset;
            if (ReadDirect(field.kind, member.value, target)) continue;
            DomReader value(member.value, m_error);
            // Stops at the first refusal; fields read before it stay written in the record.
            if (!field.read(value, target)) return value.FailedWithin(field.name);
        }
        return true;
    }

private:
    const dom::element m_element;
};

// The root of the parsed text for `use`, or the parse failure.
bool Parse(std::string_view json, size_t capacity, FunctionRef<bool(const dom::element&)> use,
           std::string& error) {
    // The lease must stay alive until use returns, because root refers to the parser's memory.
    ParserLease<dom::parser> lease(json, capacity);
    dom::element root;
    // The final false forbids simdjson to make its own padded copy, so the leased text must have
    // readable padding after json.size() bytes.
    if (auto e = lease.parser().parse(lease.text(), json.size(), false).get(root)) {
        error = Describe(e);
        return false;
    }
    // When use fails, error stays empty; ReadFromDocument relies on this to tell a refused read
    // from a parse failure.
    return use(root);
}

std::string Message(const JsonReader::Error& failure) {
    // A read can return false without recording a message, so a general one stands in. With a path
    // the result looks like "unexpected text (at 'Data')".
    std::string message = failure.message.empty() ? "invalid JSON" : failure.message;
    if (!failure.path.empty()) message += " (at '" + failure.path + "')";
    return message;
}

}  // namespace

bool ReadFromDocument(std::string_view json, size_t capacity, FunctionRef<bool(JsonReader&)> read,
                      std::string& error) {
    JsonReader::Error failure;
    std::string parseError;
    const bool ok = Parse(
        json, capacity,
        [&](const dom::element& root) {
            DomReader reader(root, failure);
            return read(reader);
        },
        parseError);
    if (ok) return true;
    // Describe's text is never empty, so an empty parseError means the JSON parsed and the read
    // refused it; the details are then in failure.
    error = parseError.empty() ? Message(failure) : std::move(parseError);
    return false;
}

std::string CompactJson(std::string_view json, size_t capacity) {
    std::string compact, error;
    // The parse error is dropped: text that doesn't parse gives an empty string, which no valid
    // JSON value yields.
    Parse(
        json, capacity,
        [&](const dom::element& root) {
            JsonWriter w(compact);
            WriteElement(w, root);
            return true;
        },
        error);
    return compact;
}

}  // namespace wire::detail
