#pragma once
#include <optional>
#include <string>
#include <vector>

#include "net/wire/Record.h"
#include "records/MarketResultModel.h"

// The reply of "market-month-result": the market's name and the report grid, whose first row
// holds the column titles.
struct GamesModel {
    std::optional<std::string> Game;
    std::vector<MarketResultModel> MarketResult;

    bool operator==(const GamesModel&) const = default;
};
WIRE_RECORD(GamesModel, Game, MarketResult)
