#pragma once
#include <optional>
#include <string>
#include <utility>

namespace wire {

// A value or the message of what went wrong producing it. Reading text from the network and
// deciphering it fail often and expectedly, so they report here instead of throwing.
template <class T>
class Result {
public:
    Result(T value) : m_value(std::move(value)) {}
    static Result Fail(std::string message) {
        Result r;
        r.m_error = message.empty() ? std::string("unknown error") : std::move(message);
        return r;
    }

    bool Ok() const { return m_value.has_value(); }
    explicit operator bool() const { return Ok(); }
    T& Value() & { return *m_value; }
    const T& Value() const& { return *m_value; }
    T&& Value() && { return std::move(*m_value); }
    T& operator*() & { return *m_value; }
    const T& operator*() const& { return *m_value; }
    T* operator->() { return &*m_value; }
    const T* operator->() const { return &*m_value; }
    // Empty when Ok().
    const std::string& Error() const { return m_error; }

private:
    Result() = default;
    std::optional<T> m_value;
    std::string m_error;
};

}  // namespace wire
