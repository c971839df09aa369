/*
 * Collects form fields and turns them into a request body, escaping names and values separately so
 * that only the separators stay literal.
 */
#include "engine/net/http/WWWForm.h"

#include "engine/net/http/CurlMulti.h"

#include <memory>

namespace engine {

namespace {
std::string Escape(const std::string& text) {
    // The handle argument has been ignored since libcurl 7.82.
    std::unique_ptr<char, decltype(&curl_free)> escaped(
        curl_easy_escape(nullptr, text.data(), static_cast<int>(text.size())), &curl_free);
    return escaped ? std::string(escaped.get()) : std::string();
}
}  // namespace

void WWWForm::AddField(std::string name, std::string value) {
    m_fields.emplace_back(std::move(name), std::move(value));
}

std::string WWWForm::Encode() const {
    std::string body;
    for (const auto& [name, value] : m_fields) {
        // Even an empty first name leaves "=" in the body, so each later field gets its "&": ("a",
        // "1"), ("b", "") gives "a=1&b=".
        if (!body.empty()) body += '&';
        body += Escape(name);
        body += '=';
        body += Escape(value);
    }
    return body;
}

}  // namespace engine
