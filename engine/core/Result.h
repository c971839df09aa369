#pragma once
#include <optional>
#include <string>
#include <utility>

namespace engine {

// How a failure is returned: `return Failure("cannot open " + path);` converts to a failed
// Result of any value type, so a function needs no spelled-out return type to fail.
struct Failure {
    explicit Failure(std::string text)
        : message(text.empty() ? std::string("unknown error") : std::move(text)) {}
    std::string message;
};

// A value or the text of what went wrong producing it. Everything that fails often and
// expectedly (reading files and network text, deciphering, resolving, opening a window)
// reports here instead of throwing, and the caller decides whether the text is worth showing.
//
//     engine::Result<std::string> text = engine::File::ReadAllText(path);
//     if (!text) return engine::Failure(text.Error());
//     Use(*text);
template <class T>
class Result {
public:
    Result(T value) : m_value(std::move(value)) {}
    Result(Failure failure) : m_error(std::move(failure.message)) {}
    static Result Fail(std::string message) { return Failure(std::move(message)); }

    bool Ok() const { return m_value.has_value(); }
    explicit operator bool() const { return Ok(); }
    T& Value() & { return *m_value; }
    const T& Value() const& { return *m_value; }
    T&& Value() && { return std::move(*m_value); }
    T& operator*() & { return *m_value; }
    const T& operator*() const& { return *m_value; }
    T&& operator*() && { return std::move(*m_value); }
    T* operator->() { return &*m_value; }
    const T* operator->() const { return &*m_value; }
    T ValueOr(T fallback) const& { return m_value ? *m_value : std::move(fallback); }
    // Empty when Ok().
    const std::string& Error() const { return m_error; }

    // A failed result equals no value.
    friend bool operator==(const Result& result, const T& value) { return result.Ok() && *result == value; }

private:
    std::optional<T> m_value;
    std::string m_error;
};

// Success or the text of what went wrong: `return {};` succeeds.
template <>
class Result<void> {
public:
    Result() = default;
    Result(Failure failure) : m_failed(true), m_error(std::move(failure.message)) {}
    static Result Fail(std::string message) { return Failure(std::move(message)); }

    bool Ok() const { return !m_failed; }
    explicit operator bool() const { return Ok(); }
    // Empty when Ok().
    const std::string& Error() const { return m_error; }

private:
    bool m_failed = false;
    std::string m_error;
};

}  // namespace engine
