#pragma once
#include <optional>
#include <string>

#include "net/wire/Record.h"

// Part of the service's record set; nothing here builds, sends or reads it.
struct OtpResModel {
    std::optional<std::string> Otp;
    std::optional<std::string> MobileNo;

    bool operator==(const OtpResModel&) const = default;
};
WIRE_RECORD(OtpResModel, Otp, MobileNo)
