#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

namespace wire {

class JsonValue;
class JsonReader;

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

// How a reading also reads every JsonValue it meets (an envelope's Data) as one record type, in
// the same pass (ReadValuesAs in Json.h). Empty: such values are kept as their text only.
struct ValueReading {
    bool (*read)(JsonReader& reader, std::shared_ptr<void>& record) = nullptr;
    const void* type = nullptr;  // which record type it reads (detail::kTypeKey)
};

// One value of a JSON text being read. Every getter returns false on a mismatch and leaves the
// message in the shared Error. There are two readers behind this interface, made only by the read
// functions below: one goes through the text once, filling the records as it goes; the other walks
// a document that was parsed and checked whole, and is the one that decides where the first fails.
class JsonReader {
public:
    enum class Type { Null, Bool, Number, String, Array, Object };

    struct Number {
        bool isInteger = false;
        int64_t integer = 0;
        double real = 0;  // also set for integers
    };

    struct Error {
        std::string message;
        std::string path;  // "MaintenanceModel.StartDate", "[3].MarketId"
    };

    virtual bool GetType(Type& type) = 0;
    virtual bool IsNull() = 0;
    virtual bool GetBool(bool& value) = 0;
    virtual bool GetNumber(Number& value) = 0;
    virtual bool GetString(std::string& value) = 0;
    // Text or null in one step, for the most common field; false with other types, which are
    // then still there to be read.
    virtual bool GetStringOrNull(std::string& value, bool& isNull, bool& otherType) = 0;
    // The number's text in its shortest form, for a text field that receives a number.
    virtual bool GetNumberText(std::string& value) = 0;
    virtual bool ForEachMember(FunctionRef<bool(std::string_view name, JsonReader& value)> visit) = 0;
    // `expected` is how many elements the array is thought to have, to reserve room for them:
    // 0 while that is not known yet.
    virtual bool ForEachElement(FunctionRef<bool(JsonReader& element, size_t expected)> visit) = 0;
    virtual bool GetValue(JsonValue& value) = 0;
    // An object into a record whose fields the table describes: members matched by exact name,
    // the others skipped. The record's name goes into the message for a null.
    virtual bool ReadRecord(const detail::FieldInfo* fields, size_t count, void* record,
                            std::string_view recordName) = 0;

    // Records the first failure (a later one is dropped) and returns false.
    bool Fail(std::string message);
    // Called while unwinding from a failure inside a member or element, to say where it was.
    bool FailedWithin(std::string_view member);
    bool FailedAt(size_t index);

protected:
    explicit JsonReader(Error& error) : m_error(error) {}
    ~JsonReader() = default;

    Error& m_error;
};

namespace detail {

// Texts with kJsonPadding spare bytes of capacity are read in place; others are copied first.
inline constexpr size_t kJsonPadding = 64;

// Reads the text into what `read` fills. The one-pass reader goes first; when it fails, for any
// reason, `reset` puts the target back as it was and the text is read again from a parsed
// document, whose result or failure (with its message and where it was) is the answer. So the
// one pass only ever has to be right when it succeeds.
// `source`, when given, holds the text (with its padding), and the JsonValues read keep it
// instead of copies of their parts.
bool ReadJson(std::string_view json, size_t capacity, FunctionRef<bool(JsonReader&)> read,
              FunctionRef<void()> reset, std::string& error, const ValueReading& values = {},
              const std::shared_ptr<const std::string>& source = nullptr);
bool ReadJson(const JsonValue& value, FunctionRef<bool(JsonReader&)> read, FunctionRef<void()> reset,
              std::string& error);

}  // namespace detail
}  // namespace wire
