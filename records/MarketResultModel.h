#pragma once
#include <optional>
#include <string>

#include "net/wire/Record.h"

// One day row of the monthly report: the day label and the result in each of six months.
struct MarketResultModel {
    std::optional<std::string> Date;
    std::optional<std::string> MOne;
    std::optional<std::string> MTwo;
    std::optional<std::string> MThree;
    std::optional<std::string> MFour;
    std::optional<std::string> MFive;
    std::optional<std::string> MSix;

    bool operator==(const MarketResultModel&) const = default;
};
WIRE_RECORD(MarketResultModel, Date, MOne, MTwo, MThree, MFour, MFive, MSix)
