/*
 * Carries an account's identity as optional strings, so an absent email or picture differs from an
 * empty one.
 */
#pragma once
#include <optional>
#include <string>

#include "net/wire/Record.h"

// The result of a Facebook sign-in.
struct FbUser {
    std::optional<std::string> UserId;
    std::optional<std::string> Name;
    std::optional<std::string> Email;
    std::optional<std::string> ProfilePic;

    bool operator==(const FbUser&) const = default;
};
WIRE_RECORD(FbUser, UserId, Name, Email, ProfilePic)
