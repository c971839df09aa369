/*
 * Pairs a label with the two month bounds it covers.
 */
#pragma once
#include <optional>
#include <string>
#include <utility>

#include "net/wire/Record.h"

// One entry of the monthly report's half-year list.
struct MonthModel {
    std::optional<std::string> MonthRange;
    int StartMonth = 0;
    int EndMonth = 0;

    // Spelled out because the constructor below would otherwise suppress it; a default entry has
    // no label and both months 0.
    MonthModel() = default;
    MonthModel(std::string monthRange, int startMonth, int endMonth)
        : MonthRange(std::move(monthRange)), StartMonth(startMonth), EndMonth(endMonth) {}

    bool operator==(const MonthModel&) const = default;
};
WIRE_RECORD(MonthModel, MonthRange, StartMonth, EndMonth)
