#pragma once
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace service::http {

// Fields of an application/x-www-form-urlencoded text: a query string or a form body.
// '+' decodes to a space and "%2B" to a plus, as browsers and .NET encode them; a field
// given twice keeps its first value.
class FormData {
public:
    // Nothing when the text holds a malformed escape.
    static std::optional<FormData> Parse(std::string_view text);

    const std::string* Find(std::string_view name) const;
    std::string Get(std::string_view name) const;  // empty when absent
    bool Contains(std::string_view name) const { return Find(name) != nullptr; }
    std::size_t size() const { return m_fields.size(); }
    const std::map<std::string, std::string, std::less<>>& Fields() const { return m_fields; }

private:
    std::map<std::string, std::string, std::less<>> m_fields;
};

}  // namespace service::http
