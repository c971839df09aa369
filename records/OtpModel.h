#pragma once
#include <optional>
#include <string>

#include "net/wire/Record.h"

// Part of the service's record set; nothing here builds, sends or reads it.
struct OtpModel {
    std::optional<std::string> Otp;

    bool operator==(const OtpModel&) const = default;
};
WIRE_RECORD(OtpModel, Otp)
