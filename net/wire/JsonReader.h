#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include "net/wire/JsonValue.h"

namespace wire {

// A non-owning reference to a callable, for the callbacks of JsonReader.
template <class Signature>
class FunctionRef;

template <class R, class... Args>
class FunctionRef<R(Args...)> {
public:
    template <class F>
    requires(!std::is_same_v<std::remove_cvref_t<F>, FunctionRef>)
        FunctionRef(F&& f)  // NOLINT: implicit by design
        : m_object(const_cast<void*>(static_cast<const void*>(&f))), m_call([](void* o, Args... args) -> R {
              return (*static_cast<std::remove_reference_t<F>*>(o))(std::forward<Args>(args)...);
          }) {}
    R operator()(Args... args) const { return m_call(m_object, std::forward<Args>(args)...); }

private:
    void* m_object;
    R (*m_call)(void*, Args...);
};

namespace detail {

// How a record's field is read: the common scalar kinds are filled directly by the reader, the
// rest (and any value of an unexpected type) through read.
enum class FieldKind { OptionalText, Text, Bool, Int32, Int64, Double, Float, Other };

struct FieldInfo {
    std::string_view name;
    FieldKind kind;
    size_t offset;  // of the field within the record
    bool (*read)(JsonReader& reader, void* field);
};

}  // namespace detail

// One value of a parsed JSON document. Every getter returns false on a mismatch and leaves the
// message in the shared Error; the document was checked whole when it was parsed. Only the parse
// functions below make readers.
class JsonReader {
public:
    enum class Type { Null, Bool, Number, String, Array, Object };

    struct Number {
        bool isInteger = false;
        int64_t integer = 0;
        double real = 0;  // also set for integers
    };

    bool GetType(Type& type);
    bool IsNull();
    bool GetBool(bool& value);
    bool GetNumber(Number& value);
    bool GetString(std::string& value);
    // Text or null in one step, for the most common field; false with other types.
    bool GetStringOrNull(std::string& value, bool& isNull, bool& otherType);
    // The number's text as written, for a text field that receives a number.
    bool GetNumberText(std::string& value);
    // How many elements an array has, to reserve room for them; 0 for other values.
    size_t ElementCount();
    bool ForEachMember(FunctionRef<bool(std::string_view name, JsonReader& value)> visit);
    bool ForEachElement(FunctionRef<bool(JsonReader& element)> visit);
    // The value itself, sharing the parsed document.
    bool GetValue(JsonValue& value);
    // An object into a record whose fields the table describes: members matched by exact name,
    // the others skipped. The record's name goes into the message for a null.
    bool ReadRecord(const detail::FieldInfo* fields, size_t count, void* record, std::string_view recordName);

    // Records the first failure (a later one is dropped) and returns false.
    bool Fail(std::string message);
    // Called while unwinding from a failure inside a member or element, to say where it was.
    bool FailedWithin(std::string_view member);
    bool FailedAt(size_t index);

    struct Error {
        std::string message;
        std::string path;  // "MaintenanceModel.StartDate", "[3].MarketId"
    };
    // Reads a JsonValue into whatever read wants, walking its parsed document when it has one.
    static bool ReadValue(const JsonValue& value, FunctionRef<bool(JsonReader&)> read, std::string& error);

    JsonReader(const void* element, const std::shared_ptr<const void>* document, Error* error)
        : m_element(element), m_document(document), m_error(error) {}

private:
    const void* m_element;
    const std::shared_ptr<const void>* m_document;
    Error* m_error;
};

namespace detail {

// Parses the text and hands its root to read; on failure error holds the message and where it
// was. Texts with kJsonPadding spare bytes of capacity are parsed in place; others are copied.
inline constexpr size_t kJsonPadding = 64;
bool ParseAndRead(std::string_view json, size_t capacity, FunctionRef<bool(JsonReader&)> read,
                  std::string& error);

}  // namespace detail
}  // namespace wire
