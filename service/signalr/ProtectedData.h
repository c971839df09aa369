#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace service::signalr {

// Tokens the server hands out and must recognise when they come back (connection tokens,
// groups tokens): the text with an HMAC-SHA256 under a key, in standard Base64. A token made
// under another key, or altered in any byte, does not unprotect. The purpose is part of the
// MAC, so a groups token never passes for a connection token.
class ProtectedData {
public:
    // Under a random key of its own: no other instance accepts its tokens.
    ProtectedData();
    // Under a key kept by the caller, so that instances sharing it (one server restarted, a
    // server farm) accept each other's tokens.
    explicit ProtectedData(std::string key);

    std::string Protect(std::string_view plain, std::string_view purpose) const;
    std::optional<std::string> Unprotect(std::string_view token, std::string_view purpose) const;

private:
    std::string Mac(std::string_view plain, std::string_view purpose) const;

    std::string m_key;
};

std::string Base64Encode(std::string_view bytes);
// A random (version 4) GUID in lower case with hyphens.
std::string NewGuid();
std::optional<std::string> Base64Decode(std::string_view text);

}  // namespace service::signalr
