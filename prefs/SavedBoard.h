#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "net/wire/Record.h"
#include "records/MarketModel.h"

// The board as its user last saw it confirmed by the service, kept for the next start: the
// followed markets with their figures, whose they are, and when they were confirmed (UTC ticks
// of 100 ns, as DateTime counts them).
struct SavedBoard {
    std::optional<std::string> UserId;
    int64_t ConfirmedAt = 0;
    std::vector<MarketModel> Markets;

    bool operator==(const SavedBoard&) const = default;
};
WIRE_RECORD(SavedBoard, UserId, ConfirmedAt, Markets)
