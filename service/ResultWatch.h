#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "service/Clock.h"
#include "service/MarketBook.h"
#include "service/Store.h"

namespace service {

// Notices every result written to the data, by this service or by any other process that shares
// it (the admin command, the other nodes of a farm), and declares the demo results when their
// time comes.
//
// It reads over a connection of its own, so Store::DataVersion tells it whether anybody may have
// committed since its last look; only then does it read which markets' results changed (a
// trigger numbers every change). Checking costs so little that the service checks ten times a
// second. On PostgreSQL that poll of the change counter stands where LISTEN/NOTIFY could: it
// needs no connection held apart and waited on, and a node whose connection dropped catches up
// by the same numbers instead of losing what was notified meanwhile.
//
//     ResultWatch watch(std::move(ownConnection), clock, utcOffsetMinutes);
//     for (const Market& market : watch.Changed()) announce(market);
class ResultWatch {
public:
    // Changes made before it was created are not reported.
    ResultWatch(std::unique_ptr<Store> store, const Clock& clock, int utcOffsetMinutes);

    // The markets whose results changed since the last call, each once, oldest change first.
    std::vector<Market> Changed();

private:
    std::unique_ptr<Store> m_store;
    const Clock& m_clock;
    MarketBook m_book;
    std::int64_t m_dataVersion = 0;
    std::int64_t m_seq = 0;
    std::optional<Clock::TimePoint> m_nextDue;
};

}  // namespace service
