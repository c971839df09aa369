/*
 * Keeps one client's messages in a bounded buffer ordered by id, and turns positions in it into
 * the cursor texts that clients send back. Push stores a message and wakes the attached transport,
 * which can read on with After from its own position. Whether ids are counted here or come from
 * the backplane is settled at construction and decides the cursor's prefix.
 */
#include "service/signalr/Connection.h"

#include <algorithm>
#include <charconv>
#include <random>

#include "service/signalr/Transport.h"

namespace service::signalr {

namespace {

// Digits come out lowest four bits first: 0x1234ABCD gives "DCBA4321".
std::string NewIncarnation() {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::random_device random;
    std::uint32_t bits = random();
    std::string text(8, '0');
    for (auto& c : text) {
        c = kDigits[bits & 15];
        bits >>= 4;
    }
    return text;
}

// The buffer is kept in order of id: where the messages after `id` begin.
template <class Buffer>
auto FirstAfter(Buffer& buffer, std::uint64_t id) {
    return std::upper_bound(buffer.begin(), buffer.end(), id,
                            [](std::uint64_t value, const auto& message) { return value < message.id; });
}

}  // namespace

Connection::Connection(std::string id, const boost::asio::any_io_executor& executor, std::size_t bufferLimit,
                       std::optional<std::uint64_t> backplanePosition)
    : m_id(std::move(id)),
      m_incarnation(NewIncarnation()),
      m_bufferLimit(bufferLimit == 0 ? 1 : bufferLimit),
      m_lastId(backplanePosition.value_or(0)),
      m_onBackplane(backplanePosition.has_value()),
      m_disconnectTimer(executor) {}

void Connection::Push(std::string payload) {
    Push(std::move(payload), m_lastId + 1);
}

void Connection::Push(std::string payload, std::uint64_t id) {
    auto at = FirstAfter(m_buffer, id);
    // An equal id can only sit just before the insertion point, so this one look is enough to
    // store a message once when it is heard both live and through a catch-up.
    if (at != m_buffer.begin() && std::prev(at)->id == id) return;
    m_buffer.insert(at, Message{id, std::move(payload)});
    // A late message with a lower id must not move the newest id back.
    m_lastId = std::max(m_lastId, id);
    while (m_buffer.size() > m_bufferLimit) m_buffer.pop_front();
    if (m_transport) m_transport->Wake();
}

std::string Connection::CursorPrefix() const {
    return m_onBackplane ? "b-" : "d-" + m_incarnation + "-";
}

std::string Connection::Cursor(std::uint64_t id) const {
    return CursorPrefix() + std::to_string(id);
}

std::uint64_t Connection::ParseCursor(std::string_view cursor) const {
    std::string prefix = CursorPrefix();
    if (cursor.substr(0, prefix.size()) != prefix) return 0;
    std::string_view digits = cursor.substr(prefix.size());
    std::uint64_t id = 0;
    auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), id);
    // The digits must fill the rest: "b-42" gives 42, while "b-42x", "b-" or an overflowing number
    // gives 0, which replays the whole buffer.
    if (ec != std::errc() || end != digits.data() + digits.size()) return 0;
    // A backplane number is good on any node, also one this node has not heard of yet.
    return m_onBackplane ? id : std::min(id, LastId());
}

// The views point into the buffer and hold only until the next Push.
std::vector<std::string_view> Connection::After(std::uint64_t id) const {
    std::vector<std::string_view> payloads;
    for (auto it = FirstAfter(m_buffer, id); it != m_buffer.end(); ++it) payloads.push_back(it->payload);
    return payloads;
}

bool Connection::AddGroup(const std::string& group) {
    if (!m_groups.insert(group).second) return false;
    ++m_groupsVersion;
    return true;
}

bool Connection::RemoveGroup(const std::string& group) {
    if (m_groups.erase(group) == 0) return false;
    ++m_groupsVersion;
    return true;
}

}  // namespace service::signalr
