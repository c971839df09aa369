#pragma once
#include <optional>
#include <string>

#include "net/wire/Record.h"
#include "records/RegType.h"

// Credentials and registration data assembled by the client. The stored login record has only LoginId and
// Password.
struct LoginRegModel {
    std::optional<std::string> MobileNo;
    std::optional<std::string> LoginId;
    std::optional<std::string> UName;
    std::optional<std::string> Otp;
    std::optional<std::string> Password;
    ::RegType RegType = ::RegType::MOBILE;
    std::optional<std::string> SocialId;
    std::optional<std::string> FbPPic;

    bool operator==(const LoginRegModel&) const = default;
};
WIRE_RECORD(LoginRegModel, MobileNo, LoginId, UName, Otp, Password, RegType, SocialId, FbPPic)
