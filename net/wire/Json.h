#pragma once
// The JSON rules of the wire, written once for every record (see Record.h for how a record
// lists its fields):
//
//     std::string text = wire::Serialize(envelope);
//     wire::Result<BaseDataModel> read = wire::Deserialize<BaseDataModel>(text);
//     wire::Result<std::vector<MarketModel>> markets =
//     wire::Deserialize<std::vector<MarketModel>>(read->Data);
//
// Writing: compact, fields in declared order under their own names, an empty optional as null,
// enumerations by member name (the number when the value has no name), doubles in their shortest
// round-trip form with a dot (NaN and infinities as null), ordered maps as objects, date-times
// in the sortable form with "Z" after universal or local values (converted to universal first).
// Reading: members matched by exact name, unknown members skipped, absent ones left at their
// defaults; enumerations from a name (any case) or a number; texts also from numbers and
// booleans; numbers also from numeric texts; null as an empty optional, list or map, and as NaN
// for floating fields. Anything else that does not fit fails with a message naming the member.
#include <charconv>
#include <cstdint>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/time/DateTime.h"
#include "net/wire/JsonReader.h"
#include "net/wire/JsonValue.h"
#include "net/wire/JsonWriter.h"
#include "net/wire/OrderedMap.h"
#include "net/wire/Record.h"
#include "net/wire/Result.h"

namespace wire {

namespace detail {

template <class T>
concept WireRecord = requires(const T* p) {
    WireFields(p);
};
template <class T>
concept WireEnum = std::is_enum_v<T> && requires(const T* p) {
    WireEnumMembers(p);
};

template <class T>
struct IsOptional : std::false_type {};
template <class T>
struct IsOptional<std::optional<T>> : std::true_type {};
template <class T>
struct IsList : std::false_type {};
template <class T, class A>
struct IsList<std::vector<T, A>> : std::true_type {};
template <class T>
struct IsMap : std::false_type {};
template <class V>
struct IsMap<OrderedMap<V>> : std::true_type {};
template <class V, class C, class A>
struct IsMap<std::map<std::string, V, C, A>> : std::true_type {};

template <class T>
std::string_view TypeName() {
    if constexpr (requires(const T* p) { WireName(p); })
        return WireName(static_cast<const T*>(nullptr));
    else if constexpr (std::is_same_v<T, bool>)
        return "bool";
    else if constexpr (std::is_integral_v<T>)
        return "integer";
    else if constexpr (std::is_floating_point_v<T>)
        return "number";
    else
        return "value";
}

// Where Serialize writes, kept for the thread so that a text is allocated once, at its size (or
// not at all when it is short), instead of grown as it is written.
std::string& WritingBuffer();
void WriteDateTime(JsonWriter& w, const engine::DateTime& value);
bool ReadBool(JsonReader& r, bool& value);
bool ReadInteger(JsonReader& r, int64_t& value, int64_t min, int64_t max);
bool ReadReal(JsonReader& r, double& value);
// Text, number or boolean; null leaves isNull set.
bool ReadText(JsonReader& r, std::string& value, bool& isNull);
bool ReadDateTime(JsonReader& r, engine::DateTime& value);
// The member name or number of an enumeration value as written on the wire, or a failure.
bool ReadEnumToken(JsonReader& r, std::string& name, int64_t& number, bool& isNumber);
bool EqualsIgnoreCase(std::string_view a, std::string_view b);

template <class M>
constexpr FieldKind KindOf() {
    if constexpr (std::is_same_v<M, std::optional<std::string>>)
        return FieldKind::OptionalText;
    else if constexpr (std::is_same_v<M, std::string>)
        return FieldKind::Text;
    else if constexpr (std::is_same_v<M, bool>)
        return FieldKind::Bool;
    else if constexpr (std::is_same_v<M, int32_t>)
        return FieldKind::Int32;
    else if constexpr (std::is_same_v<M, int64_t>)
        return FieldKind::Int64;
    else if constexpr (std::is_same_v<M, double>)
        return FieldKind::Double;
    else if constexpr (std::is_same_v<M, float>)
        return FieldKind::Float;
    else
        return FieldKind::Other;
}

template <class M>
bool ReadField(JsonReader& r, void* field);

template <class T, size_t... I>
auto MakeFieldTable(std::index_sequence<I...>) {
    constexpr auto fields = WireFields(static_cast<const T*>(nullptr));
    using std::get;
    static_assert(((get<I>(fields).name.size() < kJsonPadding) && ...),
                  "field names are shorter than the padding");
    const T sample{};
    const auto offset = [&](const auto& member) {
        return static_cast<size_t>(reinterpret_cast<const char*>(&member) -
                                   reinterpret_cast<const char*>(&sample));
    };
    return std::array<FieldInfo, sizeof...(I)>{FieldInfo{
        get<I>(fields).name, KindOf<std::remove_cvref_t<decltype(sample.*(get<I>(fields).member))>>(),
        offset(sample.*(get<I>(fields).member)),
        &ReadField<std::remove_cvref_t<decltype(sample.*(get<I>(fields).member))>>}...};
}

// The reading table of a record, made once from its declared fields.
template <class T>
const auto& FieldTable() {
    static const auto table = MakeFieldTable<T>(
        std::make_index_sequence<std::tuple_size_v<decltype(WireFields(static_cast<const T*>(nullptr)))>>());
    return table;
}

}  // namespace detail

// The member name of an enumeration value; empty when the value has none.
template <detail::WireEnum E>
constexpr std::string_view EnumName(E value) {
    for (const auto& m : WireEnumMembers(static_cast<const E*>(nullptr)))
        if (m.value == value) return m.name;
    return {};
}

// The member name, or the number when the value has no name: how a request parameter sends it.
template <detail::WireEnum E>
std::string EnumText(E value) {
    const std::string_view name = EnumName(value);
    return name.empty() ? std::to_string(static_cast<int64_t>(value)) : std::string(name);
}

// A member name (exact, then in any case) or a decimal number.
template <detail::WireEnum E>
std::optional<E> ParseEnum(std::string_view text) {
    constexpr auto members = WireEnumMembers(static_cast<const E*>(nullptr));
    for (const auto& m : members)
        if (m.name == text) return m.value;
    for (const auto& m : members)
        if (detail::EqualsIgnoreCase(m.name, text)) return m.value;
    int64_t number = 0;
    const auto r = std::from_chars(text.data(), text.data() + text.size(), number);
    if (text.empty() || r.ec != std::errc() || r.ptr != text.data() + text.size()) return std::nullopt;
    return static_cast<E>(number);
}

template <class T>
void Write(JsonWriter& w, const T& value) {
    using detail::IsList, detail::IsMap, detail::IsOptional;
    if constexpr (std::is_same_v<T, bool>) {
        w.Bool(value);
    } else if constexpr (detail::WireEnum<T>) {
        const std::string_view name = EnumName(value);
        if (name.empty())
            w.Int(static_cast<int64_t>(value));
        else
            w.String(name);
    } else if constexpr (std::is_integral_v<T>) {
        w.Int(static_cast<int64_t>(value));
    } else if constexpr (std::is_same_v<T, float>) {
        w.Float(value);
    } else if constexpr (std::is_same_v<T, double>) {
        w.Double(value);
    } else if constexpr (std::is_convertible_v<const T&, std::string_view>) {
        w.String(value);
    } else if constexpr (IsOptional<T>::value) {
        if (value)
            Write(w, *value);
        else
            w.Null();
    } else if constexpr (IsList<T>::value) {
        w.Put('[');
        bool first = true;
        for (const auto& element : value) {
            if (!first) w.Put(',');
            first = false;
            Write(w, element);
        }
        w.Put(']');
    } else if constexpr (IsMap<T>::value) {
        w.Put('{');
        bool first = true;
        for (const auto& [key, element] : value) {
            if (!first) w.Put(',');
            first = false;
            w.String(key);
            w.Put(':');
            Write(w, element);
        }
        w.Put('}');
    } else if constexpr (std::is_same_v<T, JsonValue>) {
        detail::WriteJsonValue(w, value);
    } else if constexpr (std::is_same_v<T, engine::DateTime>) {
        detail::WriteDateTime(w, value);
    } else if constexpr (detail::WireRecord<T>) {
        constexpr auto fields = WireFields(static_cast<const T*>(nullptr));
        w.Put('{');
        bool first = true;
        std::apply(
            [&](const auto&... field) {
                ((first ? void(first = false) : w.Put(','), w.Name(field.name),
                  Write(w, value.*(field.member))),
                 ...);
            },
            fields);
        w.Put('}');
    } else {
        static_assert(sizeof(T) == 0, "this type has no wire form: declare it with WIRE_RECORD or WIRE_ENUM");
    }
}

template <class T>
bool Read(JsonReader& r, T& value) {
    using detail::IsList, detail::IsMap, detail::IsOptional;
    if constexpr (std::is_same_v<T, bool>) {
        return detail::ReadBool(r, value);
    } else if constexpr (detail::WireEnum<T>) {
        std::string name;
        int64_t number = 0;
        bool isNumber = false;
        if (!detail::ReadEnumToken(r, name, number, isNumber)) return false;
        if (isNumber) {
            value = static_cast<T>(number);
            return true;
        }
        const std::optional<T> parsed = ParseEnum<T>(name);
        if (!parsed)
            return r.Fail("\"" + name + "\" is not a member of " + std::string(detail::TypeName<T>()));
        value = *parsed;
        return true;
    } else if constexpr (std::is_integral_v<T>) {
        int64_t v = 0;
        if (!detail::ReadInteger(r, v, std::numeric_limits<T>::min(), std::numeric_limits<T>::max()))
            return false;
        value = static_cast<T>(v);
        return true;
    } else if constexpr (std::is_floating_point_v<T>) {
        double v = 0;
        if (!detail::ReadReal(r, v)) return false;
        value = static_cast<T>(v);
        return true;
    } else if constexpr (std::is_same_v<T, std::string>) {
        bool isNull = false;
        if (!detail::ReadText(r, value, isNull)) return false;
        if (isNull) value.clear();
        return true;
    } else if constexpr (std::is_same_v<T, std::optional<std::string>>) {
        bool isNull = false, otherType = false;
        std::string& text = value ? *value : value.emplace();
        if (r.GetStringOrNull(text, isNull, otherType)) {
            if (isNull) value.reset();
            return true;
        }
        if (!otherType || !detail::ReadText(r, text, isNull)) return false;
        return true;
    } else if constexpr (IsOptional<T>::value) {
        if (r.IsNull()) {
            value.reset();
            return true;
        }
        value.emplace();
        return Read(r, *value);
    } else if constexpr (IsList<T>::value) {
        value.clear();
        if (r.IsNull()) return true;
        const bool read = r.ForEachElement([&](JsonReader& element, size_t expected) {
            if (expected > value.capacity()) value.reserve(expected);
            value.emplace_back();
            return Read(element, value.back()) || element.FailedAt(value.size() - 1);
        });
        // The room reserved was a guess that can be well off.
        if (value.capacity() > 2 * value.size() + 16) value.shrink_to_fit();
        return read;
    } else if constexpr (IsMap<T>::value) {
        value.clear();
        if (r.IsNull()) return true;
        return r.ForEachMember([&](std::string_view key, JsonReader& element) {
            return Read(element, value[std::string(key)]) || element.FailedWithin(key);
        });
    } else if constexpr (std::is_same_v<T, JsonValue>) {
        return r.GetValue(value);
    } else if constexpr (std::is_same_v<T, engine::DateTime>) {
        return detail::ReadDateTime(r, value);
    } else if constexpr (detail::WireRecord<T>) {
        const auto& table = detail::FieldTable<T>();
        return r.ReadRecord(table.data(), table.size(), &value, detail::TypeName<T>());
    } else {
        static_assert(sizeof(T) == 0, "this type has no wire form: declare it with WIRE_RECORD or WIRE_ENUM");
    }
}

namespace detail {

template <class M>
bool ReadField(JsonReader& r, void* field) {
    return Read(r, *static_cast<M*>(field));
}

}  // namespace detail

template <class T>
std::string Serialize(const T& value) {
    std::string& buffer = detail::WritingBuffer();
    buffer.clear();
    JsonWriter w(buffer);
    Write(w, value);
    return buffer;
}

template <class T>
JsonValue ToJsonValue(const T& value) {
    return JsonValue::FromCompactJson(Serialize(value));
}

namespace detail {

// One address per type, to name a record type at run time.
template <class T>
inline constexpr char kTypeKey = 0;

template <class T>
Result<T> DeserializeWithCapacity(std::string_view json, size_t capacity, const ValueReading& values = {},
                                  const std::shared_ptr<const std::string>& source = nullptr) {
    T value{};
    std::string error;
    if (!ReadJson(
            json, capacity, [&](JsonReader& r) { return Read(r, value); }, [&] { value = T{}; }, error,
            values, source))
        return Result<T>::Fail(std::move(error));
    return Result<T>(std::move(value));
}

}  // namespace detail

// The reading for Deserialize that also reads every JsonValue it meets (an envelope's Data) as a
// V, in the same pass: when the consumer then reads that value as a V, it gets the record at
// once. What it gets, and what any reading gives, is the same as without.
//
//     auto markets = wire::ReadValuesAs<std::vector<MarketModel>>();
//     auto envelope = wire::Deserialize<BaseDataModel>(plain, markets);
//     auto list = wire::Deserialize<std::vector<MarketModel>>(envelope->Data);  // taken, not read
template <class V>
ValueReading ReadValuesAs() {
    return {[](JsonReader& r, std::shared_ptr<void>& record) {
                auto value = std::make_shared<V>();
                if (!Read(r, *value)) return false;
                record = std::move(value);
                return true;
            },
            &detail::kTypeKey<V>};
}

template <class T>
Result<T> Deserialize(std::string_view json) {
    return detail::DeserializeWithCapacity<T>(json, json.size());
}

// A text with spare capacity (as ToDecrypt returns it) is read without a copy.
template <class T>
Result<T> Deserialize(const std::string& json) {
    return detail::DeserializeWithCapacity<T>(json, json.capacity());
}

template <class T>
Result<T> Deserialize(const std::string& json, const ValueReading& values) {
    return detail::DeserializeWithCapacity<T>(json, json.capacity(), values);
}

// A text handed over is kept by the JsonValues read from it, instead of copies of their parts.
template <class T>
Result<T> Deserialize(std::string&& json, const ValueReading& values = {}) {
    if (json.capacity() < json.size() + detail::kJsonPadding)
        json.reserve(json.size() + detail::kJsonPadding);
    const auto source = std::make_shared<const std::string>(std::move(json));
    return detail::DeserializeWithCapacity<T>(*source, source->capacity(), values, source);
}

template <class T>
Result<T> Deserialize(const char* json) {
    return Deserialize<T>(std::string_view(json));
}

template <class T>
Result<T> Deserialize(const JsonValue& value) {
    if (void* record = detail::TakeJsonValueRecord(value, &detail::kTypeKey<T>))
        return Result<T>(std::move(*static_cast<T*>(record)));
    T out{};
    std::string error;
    if (!detail::ReadJson(
            value, [&](JsonReader& r) { return Read(r, out); }, [&] { out = T{}; }, error))
        return Result<T>::Fail(std::move(error));
    return Result<T>(std::move(out));
}

}  // namespace wire
