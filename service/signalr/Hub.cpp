/*
 * Stores a hub's methods under their lower-cased names and finds one by name and argument count.
 */
#include "service/signalr/Hub.h"

#include <algorithm>

namespace service::signalr {

// Only A to Z change; the bytes of UTF-8 sequences stay as they are, whatever the locale.
std::string ToLower(std::string_view text) {
    std::string lower(text);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c); });
    return lower;
}

Hub::Hub(std::string name) : m_name(std::move(name)) {}

void Hub::On(std::string_view name, std::size_t arity, HubMethod method) {
    m_methods[ToLower(name)].emplace_back(arity, std::move(method));
}

const HubMethod* Hub::FindMethod(std::string_view name, std::size_t arity) const {
    auto it = m_methods.find(ToLower(name));
    if (it == m_methods.end()) return nullptr;
    for (const auto& [count, method] : it->second) {
        // When a name was registered twice with the same count, the first one wins.
        if (count == arity) return &method;
    }
    return nullptr;
}

}  // namespace service::signalr
