/*
 * Keeps a hub's client-method handlers and caller state, both as small lists searched from the
 * front. Calls go out through the owning HubConnection, which in turn looks up handlers here for
 * the server's calls and writes state changes from its replies.
 */
#include "engine/net/signalr/Hub.h"

#include <algorithm>
#include <cctype>

#include "engine/net/signalr/HubConnection.h"

namespace engine {

namespace {
bool SameName(std::string_view a, std::string_view b) {
    return std::ranges::equal(a, b, [](char x, char y) {
        // tolower is undefined for negative values, which a plain char may hold for non-ASCII
        // bytes.
        return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
    });
}
}  // namespace

Hub::Hub(Key, HubConnection& connection, std::string name)
    : m_connection(connection), m_name(std::move(name)) {}

bool Hub::HasName(std::string_view name) const {
    return SameName(m_name, name);
}

void Hub::On(std::string_view method, ClientMethod handler) {
    // Keeps one entry per name, which lets Handler stop at the first match.
    Off(method);
    m_methods.emplace_back(std::string(method), std::move(handler));
}

void Hub::Off(std::string_view method) {
    std::erase_if(m_methods, [&](const auto& entry) { return SameName(entry.first, method); });
}

// The pointer holds until the next On or Off, so copy the handler before running it.
const Hub::ClientMethod* Hub::Handler(std::string_view method) const {
    for (const auto& [name, handler] : m_methods) {
        if (SameName(name, method)) return &handler;
    }
    return nullptr;
}

bool Hub::Call(std::string method, std::vector<HubValue> arguments, ResultCallback onResult,
               ErrorCallback onError, ProgressCallback onProgress) {
    return m_connection.Invoke(*this, std::move(method), std::move(arguments), std::move(onResult),
                               std::move(onError), std::move(onProgress));
}

HubValue Hub::GetState(std::string_view key) const {
    // State keys, unlike method names, are matched exactly.
    for (const auto& [name, value] : m_state) {
        if (name == key) return value;
    }
    return {};
}

void Hub::SetState(std::string key, HubValue value) {
    for (auto& [name, existing] : m_state) {
        if (name == key) {
            existing = std::move(value);
            return;
        }
    }
    m_state.emplace_back(std::move(key), std::move(value));
}

}  // namespace engine
