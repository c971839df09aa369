/*
 * Remembers a data version and the last change number seen, and reads the changes only when there
 * is cause. Changed declares due results first, then compares versions, so one call reports both.
 */
#include "service/ResultWatch.h"

namespace service {

ResultWatch::ResultWatch(std::unique_ptr<Store> store, const Clock& clock, int utcOffsetMinutes)
    : m_store(std::move(store)), m_clock(clock), m_book(*m_store, clock, utcOffsetMinutes) {
    // Read before the change number: a commit between the two costs one needless look, while the
    // other order would leave it unreported until the next.
    m_dataVersion = m_store->DataVersion();
    m_seq = m_store->LastResultChange();
    m_nextDue = m_book.NextDue();
}

std::vector<Market> ResultWatch::Changed() {
    // Writes over this connection do not change its data version, so declaring counts apart.
    bool changed = false;
    if (m_nextDue && m_clock.Now() >= *m_nextDue) {
        m_book.DeclareDue();
        m_nextDue = m_book.NextDue();
        changed = true;
    }
    if (std::int64_t version = m_store->DataVersion(); version != m_dataVersion) {
        m_dataVersion = version;
        changed = true;
    }
    if (!changed) return {};
    std::vector<Market> markets;
    for (const auto& change : m_store->ResultChangesAfter(m_seq)) {
        m_seq = change.Seq;
        if (auto market = m_store->FindMarketById(change.MarketId)) markets.push_back(std::move(*market));
    }
    return markets;
}

}  // namespace service
