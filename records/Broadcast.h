#pragma once
#include <string_view>

// The service's public broadcasts on the hub ("OnPublicBroadcast"); each is a broadcast's
// Method and says what its Data holds.
class Broadcast {
public:
    // A market's result was declared: Data is the market (a MarketModel) as "market-list" gives
    // it to the user the broadcast is sent to.
    static constexpr std::string_view MARKET_RESULT = "market-result";
};
