/*
 * Describes a market by its texts and two flags. The strings are optional and can be absent, while
 * the flags are plain bools that start as false and cannot tell "unset" from "no".
 */
#pragma once
#include <optional>
#include <string>

#include "net/wire/Record.h"

// One market; "market-list" and "market-name-list" reply with a list of them.
struct MarketModel {
    std::optional<std::string> MarketId;
    std::optional<std::string> UserId;
    std::optional<std::string> ResultTime;
    std::optional<std::string> MarketName;
    std::optional<std::string> ResultPre;
    std::optional<std::string> ResultToday;
    std::optional<std::string> HexColor;
    bool IsSubscribe = false;
    bool IsNew = false;

    bool operator==(const MarketModel&) const = default;
};
WIRE_RECORD(MarketModel, MarketId, UserId, ResultTime, MarketName, ResultPre, ResultToday, HexColor,
            IsSubscribe, IsNew)
