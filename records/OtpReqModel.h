#pragma once
#include <optional>
#include <string>

#include "net/wire/Record.h"
#include "records/RegType.h"

// Part of the service's record set; nothing here builds, sends or reads it.
struct OtpReqModel {
    std::optional<std::string> MobNo;
    std::optional<std::string> UName;
    std::optional<std::string> PIN;
    std::optional<std::string> AgentCode;
    std::optional<std::string> ReferralCode;
    std::optional<std::string> Email;
    ::RegType RegType = ::RegType::MOBILE;

    bool operator==(const OtpReqModel&) const = default;
};
WIRE_RECORD(OtpReqModel, MobNo, UName, PIN, AgentCode, ReferralCode, Email, RegType)
