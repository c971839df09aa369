#include "net/wire/JsonReader.h"

#include <simdjson.h>

#include <atomic>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <optional>
#include <vector>

namespace wire {

namespace dom = simdjson::dom;
static_assert(detail::kJsonPadding >= simdjson::SIMDJSON_PADDING);

namespace {

const dom::element& Element(const void* p) {
    return *static_cast<const dom::element*>(p);
}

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

}  // namespace

bool JsonReader::Fail(std::string message) {
    if (m_error->message.empty()) m_error->message = std::move(message);
    return false;
}

bool JsonReader::FailedWithin(std::string_view member) {
    std::string& path = m_error->path;
    std::string step(member);
    if (!path.empty() && path.front() != '[') step += '.';
    path.insert(0, step);
    return false;
}

bool JsonReader::FailedAt(size_t index) {
    std::string& path = m_error->path;
    std::string step(1, '[');
    step += std::to_string(index);
    step += path.empty() || path.front() == '[' ? "]" : "].";
    path.insert(0, step);
    return false;
}

bool JsonReader::GetType(Type& type) {
    switch (Element(m_element).type()) {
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

bool JsonReader::IsNull() {
    return Element(m_element).is_null();
}

bool JsonReader::GetBool(bool& value) {
    if (Element(m_element).get_bool().get(value)) return Fail(TypeMismatch(Element(m_element)));
    return true;
}

bool JsonReader::GetNumber(Number& value) {
    const dom::element& e = Element(m_element);
    switch (e.type()) {
        case dom::element_type::INT64:
            value.isInteger = true;
            value.integer = int64_t(e);
            value.real = static_cast<double>(value.integer);
            return true;
        case dom::element_type::UINT64:
            value.isInteger = false;
            value.real = static_cast<double>(uint64_t(e));
            return true;
        case dom::element_type::DOUBLE:
            value.isInteger = false;
            value.real = double(e);
            return true;
        default:
            return Fail(TypeMismatch(e));
    }
}

bool JsonReader::GetString(std::string& value) {
    std::string_view s;
    if (Element(m_element).get_string().get(s)) return Fail(TypeMismatch(Element(m_element)));
    value.assign(s.data(), s.size());
    return true;
}

bool JsonReader::GetStringOrNull(std::string& value, bool& isNull, bool& otherType) {
    const dom::element& e = Element(m_element);
    isNull = otherType = false;
    std::string_view s;
    if (!e.get_string().get(s)) {
        value.assign(s.data(), s.size());
        return true;
    }
    isNull = e.is_null();
    otherType = !isNull;
    return isNull;
}

bool JsonReader::GetNumberText(std::string& value) {
    const dom::element& e = Element(m_element);
    char buf[32];
    std::to_chars_result r{};
    switch (e.type()) {
        case dom::element_type::INT64:
            r = std::to_chars(buf, buf + sizeof buf, int64_t(e));
            break;
        case dom::element_type::UINT64:
            r = std::to_chars(buf, buf + sizeof buf, uint64_t(e));
            break;
        case dom::element_type::DOUBLE:
            r = std::to_chars(buf, buf + sizeof buf, double(e));
            break;
        default:
            return Fail(TypeMismatch(e));
    }
    value.assign(buf, r.ptr);
    return true;
}

size_t JsonReader::ElementCount() {
    dom::array array;
    return Element(m_element).get_array().get(array) ? 0 : array.size();
}

bool JsonReader::ForEachMember(FunctionRef<bool(std::string_view, JsonReader&)> visit) {
    dom::object object;
    if (Element(m_element).get_object().get(object)) return Fail(TypeMismatch(Element(m_element)));
    for (const dom::key_value_pair field : object) {
        JsonReader member(&field.value, m_document, m_error);
        if (!visit(field.key, member)) return false;
    }
    return true;
}

bool JsonReader::ForEachElement(FunctionRef<bool(JsonReader&)> visit) {
    dom::array array;
    if (Element(m_element).get_array().get(array)) return Fail(TypeMismatch(Element(m_element)));
    for (const dom::element item : array) {
        JsonReader element(&item, m_document, m_error);
        if (!visit(element)) return false;
    }
    return true;
}

namespace {

template <class Word>
Word Load(const char* p) {
    Word w;
    std::memcpy(&w, p, sizeof w);
    return w;
}

// Member names are short: comparing them in whole words, the last one overlapping, beats a call
// to memcmp for every member of every record.
bool SameName(std::string_view a, std::string_view b) {
    const size_t n = a.size();
    if (n != b.size()) return false;
    const char* p = a.data();
    const char* q = b.data();
    if (n >= 8) {
        for (size_t i = 0; i + 8 < n; i += 8)
            if (Load<uint64_t>(p + i) != Load<uint64_t>(q + i)) return false;
        return Load<uint64_t>(p + n - 8) == Load<uint64_t>(q + n - 8);
    }
    if (n >= 4)
        return Load<uint32_t>(p) == Load<uint32_t>(q) &&
               Load<uint32_t>(p + n - 4) == Load<uint32_t>(q + n - 4);
    for (size_t i = 0; i < n; ++i)
        if (p[i] != q[i]) return false;
    return true;
}

// The common field kinds, straight from the parsed value; false when the value is of another
// type, which the field's own read then converts or refuses.
bool ReadDirect(detail::FieldKind kind, const dom::element& e, void* field) {
    using detail::FieldKind;
    switch (kind) {
        case FieldKind::OptionalText: {
            auto& text = *static_cast<std::optional<std::string>*>(field);
            std::string_view s;
            if (!e.get_string().get(s)) {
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
            return !e.get_bool().get(*static_cast<bool*>(field));
        case FieldKind::Int32: {
            int64_t v;
            if (e.get_int64().get(v) || v < INT32_MIN || v > INT32_MAX) return false;
            *static_cast<int32_t*>(field) = static_cast<int32_t>(v);
            return true;
        }
        case FieldKind::Int64:
            return !e.get_int64().get(*static_cast<int64_t*>(field));
        case FieldKind::Double:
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

}  // namespace

bool JsonReader::ReadRecord(const detail::FieldInfo* fields, size_t count, void* record,
                            std::string_view recordName) {
    dom::object object;
    if (Element(m_element).get_object().get(object)) {
        if (Element(m_element).is_null())
            return Fail("null where " + std::string(recordName) + " was expected");
        return Fail(TypeMismatch(Element(m_element)));
    }
    // Members mostly come in field order, so the search starts after the last match.
    size_t next = 0;
    for (const dom::key_value_pair member : object) {
        size_t index = count;
        for (size_t k = 0; k < count; ++k) {
            const size_t i = next + k < count ? next + k : next + k - count;
            if (SameName(fields[i].name, member.key)) {
                index = i;
                break;
            }
        }
        if (index == count) continue;
        next = index + 1 == count ? 0 : index + 1;
        const detail::FieldInfo& field = fields[index];
        void* target = static_cast<char*>(record) + field.offset;
        if (ReadDirect(field.kind, member.value, target)) continue;
        JsonReader value(&member.value, m_document, m_error);
        if (!field.read(value, target)) return value.FailedWithin(field.name);
    }
    return true;
}

bool JsonReader::GetValue(JsonValue& value) {
    static_assert(sizeof(dom::element) <= sizeof(value.m_element) &&
                  std::is_trivially_copyable_v<dom::element>);
    value.m_json.clear();
    value.m_document = *m_document;
    std::memcpy(value.m_element, m_element, sizeof(dom::element));
    return true;
}

namespace detail {

namespace {

// Documents are reused while nothing holds on to them; one that a JsonValue still refers to
// stays as it is until the last such value is gone.
constexpr size_t kPooledDocuments = 4;
constexpr size_t kLargestPooledText = 1 << 20;

struct ParseSlot {
    dom::parser parser;
    std::string buffer;
    std::vector<std::shared_ptr<dom::document>> pool;
    bool busy = false;

    std::shared_ptr<dom::document> Document(size_t textSize) {
        if (textSize <= kLargestPooledText)
            for (const auto& doc : pool)
                if (doc.use_count() == 1) {
                    // Pairs with the release of the last other owner, which may have been on
                    // another thread, before the document is written again.
                    std::atomic_thread_fence(std::memory_order_acquire);
                    return doc;
                }
        auto doc = std::make_shared<dom::document>();
        if (textSize <= kLargestPooledText && pool.size() < kPooledDocuments) pool.push_back(doc);
        return doc;
    }
};

bool ReadRoot(std::string_view json, size_t capacity, FunctionRef<bool(JsonReader&)> read,
              JsonReader::Error& error) {
    thread_local ParseSlot t_slot;
    std::optional<ParseSlot> local;
    // A read that parses again from inside a callback, or a very large text, gets a parser of its own.
    ParseSlot& slot = t_slot.busy || json.size() > kLargestPooledText ? local.emplace() : t_slot;
    slot.busy = true;
    struct Release {
        ParseSlot& s;
        ~Release() { s.busy = false; }
    } release{slot};

    const char* text = json.data();
    if (capacity < json.size() + kJsonPadding) {
        slot.buffer.reserve(json.size() + kJsonPadding);
        slot.buffer.assign(json);
        text = slot.buffer.data();
    }
    std::shared_ptr<dom::document> doc = slot.Document(json.size());
    dom::element root;
    if (auto e = slot.parser.parse_into_document(*doc, text, json.size(), false).get(root))
        return error.message = Describe(e), false;
    const std::shared_ptr<const void> owner = doc;
    JsonReader reader(&root, &owner, &error);
    return read(reader);
}

}  // namespace

static std::string Message(const JsonReader::Error& failure) {
    std::string message = failure.message.empty() ? "invalid JSON" : failure.message;
    if (!failure.path.empty()) message += " (at '" + failure.path + "')";
    return message;
}

bool ParseAndRead(std::string_view json, size_t capacity, FunctionRef<bool(JsonReader&)> read,
                  std::string& error) {
    JsonReader::Error failure;
    if (ReadRoot(json, capacity, read, failure)) return true;
    error = Message(failure);
    return false;
}

}  // namespace detail

bool JsonReader::ReadValue(const JsonValue& value, FunctionRef<bool(JsonReader&)> read, std::string& error) {
    if (!value.m_document) return detail::ParseAndRead(value.Json(), 0, read, error);
    Error failure;
    JsonReader reader(value.m_element, &value.m_document, &failure);
    if (read(reader)) return true;
    error = detail::Message(failure);
    return false;
}

}  // namespace wire
