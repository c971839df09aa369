#include "net/wire/PassReader.h"

#include <simdjson.h>

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <optional>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "net/wire/FieldSearch.h"
#include "net/wire/JsonValue.h"
#include "net/wire/ParserLease.h"

namespace wire::detail {

namespace od = simdjson::ondemand;
static_assert(kJsonPadding >= simdjson::SIMDJSON_PADDING);

namespace {

// Deeper values than this are left to the document, which takes them up to its own limit.
constexpr int kDeepestChecked = 64;
// The most elements an array is guessed to have from the size of its first one.
constexpr size_t kLargestGuess = 4096;

bool IsSpace(char c) {
    return c == ' ' || c == '\n' || c == '\r' || c == '\t';
}

bool StartsNumber(char c) {
    return c == '-' || (c >= '0' && c <= '9');
}

// What one pass shares between its readers.
struct Pass {
    const char* end;          // of the text
    const char* firstEscape;  // the first backslash in the text, or its end: texts before need no unescaping
    ValueReading values;      // what JsonValues are also read as
    const std::shared_ptr<const std::string>* source;  // what holds the text, if it may be kept
    bool broken = false;  // the parser refused something: nothing read after that counts
};

// How long the text that starts at p is up to its closing quote; npos when an escape comes
// first. The parser has checked that every text closes, and the input has its padding, so reading
// whole blocks past the quote stays inside it.
size_t PlainTextLength(const char* p) {
#if defined(__SSE2__)
    const __m128i quote = _mm_set1_epi8('"');
    const __m128i backslash = _mm_set1_epi8('\\');
    for (size_t done = 0;; done += 16) {
        const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + done));
        const auto quotes = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(block, quote)));
        const auto escapes = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(block, backslash)));
        if (escapes & (quotes ^ (quotes - 1))) return std::string_view::npos;  // one at or before the quote
        if (quotes) return done + static_cast<size_t>(__builtin_ctz(quotes));
    }
#else
    for (size_t i = 0;; ++i) {
        if (p[i] == '\\') return std::string_view::npos;
        if (p[i] == '"') return i;
    }
#endif
}

const char* Start(od::value& value) {
    return value.raw_json_token().data();
}

// A text value, from its token (its quote up to the next token). One that ends before the first
// backslash of the input is taken where it lies: the parser has checked its characters already,
// and it ends at the last quote of its token. One with escapes is unescaped, which checks them.
[[gnu::always_inline]] inline bool ReadText(od::value& value, std::string_view token, const Pass& pass,
                                            std::string_view& text) {
    const char* start = token.data() + 1;
    const char* end = token.data() + token.size();
    if (end <= pass.firstEscape) {
        while (IsSpace(end[-1])) --end;
        --end;
    } else {
        const size_t length = PlainTextLength(start);
        if (length == std::string_view::npos) return !value.get_string().get(text);
        end = start + length;
    }
    od::raw_json_string raw;
    if (value.get_raw_json_string().get(raw)) return false;
    text = std::string_view(start, static_cast<size_t>(end - start));
    return true;
}

bool IsNullLiteral(od::value& value) {
    bool null = false;
    return !value.is_null().get(null) && null;
}

// A number as the document reads it: an integer that fits 64 signed bits, else one that fits 64
// unsigned bits, else (with a fraction or an exponent) a floating value; any other is refused.
// A floating value of more significant digits than 64 bits hold is left to the document: in the
// simdjson 3.0 this builds against, On-Demand's slower path for those misreads some
// (0.0100000000000000000000 as 1.59e-09), and so does its reading that classifies numbers, which
// is therefore not used.
struct Numeral {
    od::number_type type;
    int64_t integer = 0;
    uint64_t unsignedInteger = 0;
    double real = 0;
};

bool ReadNumber(od::value& value, Numeral& number) {
    const std::string_view token = value.raw_json_token();
    bool floating = false;
    size_t digits = 0;  // of the significand, leading zeros too
    for (const char c : token) {
        if (c == 'e' || c == 'E') {
            floating = true;
            break;
        }
        if (IsSpace(c)) break;
        if (c == '.')
            floating = true;
        else if (c >= '0' && c <= '9')
            ++digits;
    }
    if (floating) {
        number.type = od::number_type::floating_point_number;
        return digits <= 19 && !value.get_double().get(number.real);
    }
    number.type = od::number_type::signed_integer;
    if (!value.get_int64().get(number.integer)) return true;
    number.type = od::number_type::unsigned_integer;
    return token[0] != '-' && !value.get_uint64().get(number.unsignedInteger);
}

JsonReader::Number ToNumber(const Numeral& number) {
    JsonReader::Number out;
    switch (number.type) {
        case od::number_type::signed_integer:
            out.isInteger = true;
            out.integer = number.integer;
            out.real = static_cast<double>(number.integer);
            break;
        case od::number_type::unsigned_integer:
            out.real = static_cast<double>(number.unsignedInteger);
            break;
        default:
            out.real = number.real;
            break;
    }
    return out;
}

// A member name with escapes is checked by unescaping it; one without needs no check.
bool CheckName(od::field& member, const Pass& pass, std::string_view& unescaped) {
    if (Start(member.value()) <= pass.firstEscape) return true;
    const char* name = reinterpret_cast<const char*>(member.key().raw());
    return PlainTextLength(name) != std::string_view::npos || !member.unescaped_key().get(unescaped);
}

// Goes through a value that no record field takes, checking it as the document would.
bool Check(od::value& value, const Pass& pass, int depth) {
    switch (*Start(value)) {
        case '{': {
            od::object object;
            if (depth == kDeepestChecked || value.get_object().get(object)) return false;
            for (auto item : object) {
                if (item.error()) return false;
                od::field& member = item.value_unsafe();
                std::string_view name;
                if (!CheckName(member, pass, name) || !Check(member.value(), pass, depth + 1)) return false;
            }
            return true;
        }
        case '[': {
            od::array array;
            if (depth == kDeepestChecked || value.get_array().get(array)) return false;
            for (auto item : array)
                if (item.error() || !Check(item.value_unsafe(), pass, depth + 1)) return false;
            return true;
        }
        case '"': {
            std::string_view text;
            return ReadText(value, value.raw_json_token(), pass, text);
        }
        case 't':
        case 'f': {
            bool b;
            return !value.get_bool().get(b);
        }
        case 'n':
            return IsNullLiteral(value);
        default: {
            Numeral number;
            return ReadNumber(value, number);
        }
    }
}

enum class Direct { Read, Other, Failed };

// The common field kinds straight from the text. Other when the value is of another type, which is
// then left unread for the field's own read to convert or refuse.
Direct ReadDirect(FieldKind kind, od::value& value, const Pass& pass, void* field) {
    const std::string_view token = value.raw_json_token();
    const char c = token[0];
    switch (kind) {
        case FieldKind::OptionalText: {
            auto& text = *static_cast<std::optional<std::string>*>(field);
            if (c == 'n') {
                if (!IsNullLiteral(value)) return Direct::Failed;
                text.reset();
                return Direct::Read;
            }
            std::string_view s;
            if (c != '"') return Direct::Other;
            if (!ReadText(value, token, pass, s)) return Direct::Failed;
            if (text)
                text->assign(s.data(), s.size());
            else
                text.emplace(s);
            return Direct::Read;
        }
        case FieldKind::Text: {
            std::string_view s;
            if (c != '"') return Direct::Other;
            if (!ReadText(value, token, pass, s)) return Direct::Failed;
            static_cast<std::string*>(field)->assign(s.data(), s.size());
            return Direct::Read;
        }
        case FieldKind::Bool:
            if (c != 't' && c != 'f') return Direct::Other;
            return value.get_bool().get(*static_cast<bool*>(field)) ? Direct::Failed : Direct::Read;
        case FieldKind::Int32:
        case FieldKind::Int64: {
            // A failed attempt leaves the number unread: a fraction or one past 64 bits is the
            // field's own read to convert or refuse. One read but out of range is refused anyway.
            int64_t v;
            if (!StartsNumber(c) || value.get_int64().get(v)) return Direct::Other;
            if (kind == FieldKind::Int64) {
                *static_cast<int64_t*>(field) = v;
                return Direct::Read;
            }
            if (v < INT32_MIN || v > INT32_MAX) return Direct::Failed;
            *static_cast<int32_t*>(field) = static_cast<int32_t>(v);
            return Direct::Read;
        }
        case FieldKind::Double:
        case FieldKind::Float: {
            Numeral number;
            if (!StartsNumber(c)) return Direct::Other;
            if (!ReadNumber(value, number)) return Direct::Failed;
            const double real = ToNumber(number).real;
            if (kind == FieldKind::Double)
                *static_cast<double*>(field) = real;
            else
                *static_cast<float*>(field) = static_cast<float>(real);
            return Direct::Read;
        }
        case FieldKind::Other:
            return Direct::Other;
    }
    return Direct::Other;
}

// One value of the text, read when the record asks for it.
class PassReader final : public JsonReader {
public:
    PassReader(od::value& value, Pass& pass, Error& error)
        : JsonReader(error), m_value(value), m_pass(pass) {}

    bool GetType(Type& type) override {
        switch (*Start(m_value)) {
            case '{':
                type = Type::Object;
                break;
            case '[':
                type = Type::Array;
                break;
            case '"':
                type = Type::String;
                break;
            case 't':
            case 'f':
                type = Type::Bool;
                break;
            case 'n':
                type = Type::Null;
                break;
            default:
                type = Type::Number;
                break;
        }
        return true;
    }

    bool IsNull() override {
        if (*Start(m_value) != 'n') return false;
        return IsNullLiteral(m_value) || Broken();
    }

    bool GetBool(bool& value) override { return !m_value.get_bool().get(value) || Broken(); }

    bool GetNumber(JsonReader::Number& value) override {
        Numeral number;
        if (!ReadNumber(m_value, number)) return Broken();
        value = ToNumber(number);
        return true;
    }

    bool GetString(std::string& value) override {
        std::string_view s;
        const std::string_view token = m_value.raw_json_token();
        if (token[0] != '"' || !ReadText(m_value, token, m_pass, s)) return Broken();
        value.assign(s.data(), s.size());
        return true;
    }

    bool GetStringOrNull(std::string& value, bool& isNull, bool& otherType) override {
        isNull = otherType = false;
        const char c = *Start(m_value);
        if (c == 'n') return isNull = IsNull();
        if (c != '"') {
            otherType = true;
            return false;
        }
        std::string_view s;
        if (!ReadText(m_value, m_value.raw_json_token(), m_pass, s)) return Broken();
        value.assign(s.data(), s.size());
        return true;
    }

    bool GetNumberText(std::string& value) override {
        Numeral number;
        if (!ReadNumber(m_value, number)) return Broken();
        char buf[32];
        std::to_chars_result r{};
        switch (number.type) {
            case od::number_type::signed_integer:
                r = std::to_chars(buf, buf + sizeof buf, number.integer);
                break;
            case od::number_type::unsigned_integer:
                r = std::to_chars(buf, buf + sizeof buf, number.unsignedInteger);
                break;
            default:
                r = std::to_chars(buf, buf + sizeof buf, number.real);
                break;
        }
        value.assign(buf, r.ptr);
        return true;
    }

    bool ForEachMember(FunctionRef<bool(std::string_view, JsonReader&)> visit) override {
        od::object object;
        if (m_value.get_object().get(object)) return Broken();
        for (auto item : object) {
            std::string_view name;
            if (item.error()) return Broken();
            od::field& member = item.value_unsafe();
            if (member.unescaped_key().get(name)) return Broken();
            PassReader value(member.value(), m_pass, m_error);
            if (!visit(name, value)) return false;
        }
        return !m_pass.broken;
    }

    bool ForEachElement(FunctionRef<bool(JsonReader&, size_t)> visit) override {
        od::array array;
        if (m_value.get_array().get(array)) return Broken();
        size_t index = 0, expected = 0;
        const char* first = nullptr;
        for (auto item : array) {
            if (item.error()) return Broken();
            od::value& element = item.value_unsafe();
            const char* start = Start(element);
            if (index == 0)
                first = start;
            else if (index == 1)
                expected = Guess(first, start);
            PassReader reader(element, m_pass, m_error);
            if (!visit(reader, expected)) return false;
            ++index;
        }
        return !m_pass.broken;
    }

    bool GetValue(JsonValue& value) override {
        const std::string_view token = m_value.raw_json_token();
        std::shared_ptr<void> record;
        if (m_pass.values.read) {
            // Values inside the record are only kept as text.
            const ValueReading values = std::exchange(m_pass.values, {});
            PassReader reader(m_value, m_pass, m_error);
            const bool read = values.read(reader, record);
            m_pass.values = values;
            if (!read) return Broken();
        } else if (!Check(m_value, m_pass, 0)) {
            return Broken();
        }
        // A scalar is its one token (up to the next); an object or an array ends where the token
        // after it starts, or with the text.
        const char* start = token.data();
        const char* stop = start + token.size();
        if (*start == '{' || *start == '[') {
            const char* next = nullptr;
            stop = m_value.current_location().get(next) ? m_pass.end : next;
        }
        while (stop > start && IsSpace(stop[-1])) --stop;
        ReadValue read{nullptr, {}, std::move(record), m_pass.values.type};
        if (m_pass.source) {
            read.source = *m_pass.source;
            read.json = std::string_view(start, static_cast<size_t>(stop - start));
        } else {
            auto copy = std::make_shared<std::string>();
            copy->reserve(static_cast<size_t>(stop - start) + kJsonPadding);
            copy->assign(start, stop);
            read.json = *copy;
            read.source = std::move(copy);
        }
        value = MakeJsonValue(std::move(read));
        return true;
    }

    bool ReadRecord(const FieldInfo* fields, size_t count, void* record, std::string_view) override {
        od::object object;
        if (*Start(m_value) != '{' || m_value.get_object().get(object)) return Broken();
        size_t next = 0;
        for (auto item : object) {
            if (item.error()) return Broken();
            od::field& member = item.value_unsafe();
            const char* key = reinterpret_cast<const char*>(member.key().raw());
            // Field names are shorter than the padding, so reading one's length past a member name
            // stays inside the input.
            size_t index = FindField(fields, count, next, [key](std::string_view name) {
                return key[name.size()] == '"' && SameBytes(name.data(), key, name.size());
            });
            if (index == count) {
                std::string_view name;
                if (!CheckName(member, m_pass, name)) return Broken();
                // A name written with escapes is matched by what it says.
                if (!name.empty())
                    index = FindField(fields, count, next, [&](std::string_view n) { return n == name; });
                if (index == count) {
                    if (!Check(member.value(), m_pass, 0)) return Broken();
                    continue;
                }
            }
            next = index + 1 == count ? 0 : index + 1;
            const FieldInfo& field = fields[index];
            void* target = static_cast<char*>(record) + field.offset;
            switch (ReadDirect(field.kind, member.value(), m_pass, target)) {
                case Direct::Read:
                    continue;
                case Direct::Failed:
                    return Broken();
                case Direct::Other:
                    break;
            }
            PassReader value(member.value(), m_pass, m_error);
            if (!field.read(value, target)) return false;
        }
        return !m_pass.broken;
    }

private:
    bool Broken() {
        m_pass.broken = true;
        return false;
    }

    // How many elements an array whose first two start at first and second would have if it went
    // on like that to the end of the text: for the long lists of records a reply is made of, just
    // enough room, without counting them first.
    size_t Guess(const char* first, const char* second) const {
        const auto step = static_cast<size_t>(second - first);
        const auto rest = static_cast<size_t>(m_pass.end - second);
        return std::min(kLargestGuess, 1 + (rest + step - 1) / step);
    }

    od::value& m_value;
    Pass& m_pass;
};

}  // namespace

bool ReadInOnePass(std::string_view json, size_t capacity, FunctionRef<bool(JsonReader&)> read,
                   const ValueReading& values, const std::shared_ptr<const std::string>& source) {
    // Only objects and arrays: a scalar alone is no value of this parser's, and rare.
    const auto first = std::find_if_not(json.begin(), json.end(), IsSpace);
    if (first == json.end() || (*first != '{' && *first != '[')) return false;

    ParserLease<od::parser> lease(json, capacity);
    const char* text = lease.text();
    od::document document;
    od::value root;
    if (lease.parser().iterate(text, json.size(), lease.capacity()).get(document) ||
        document.get_value().get(root))
        return false;
    const auto* escape = static_cast<const char*>(std::memchr(text, '\\', json.size()));
    Pass pass{text + json.size(), escape ? escape : text + json.size(), values,
              source && lease.inPlace() ? &source : nullptr};
    JsonReader::Error error;
    PassReader reader(root, pass, error);
    if (!read(reader) || pass.broken) return false;
    const char* rest = nullptr;
    return document.current_location().get(rest) == simdjson::OUT_OF_BOUNDS;
}

}  // namespace wire::detail
