#include "service/signalr/Connection.h"

#include <algorithm>
#include <charconv>
#include <random>

#include "service/signalr/Transport.h"

namespace service::signalr {

namespace {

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
    m_buffer.push_back({++m_lastId, std::move(payload)});
    while (m_buffer.size() > m_bufferLimit) m_buffer.pop_front();
    if (m_transport) m_transport->Wake();
}

void Connection::Push(std::string payload, std::uint64_t id) {
    auto at =
        std::upper_bound(m_buffer.begin(), m_buffer.end(), id,
                         [](std::uint64_t value, const Message& message) { return value < message.id; });
    if (at != m_buffer.begin() && std::prev(at)->id == id) return;
    m_buffer.insert(at, Message{id, std::move(payload)});
    m_lastId = std::max(m_lastId, id);
    while (m_buffer.size() > m_bufferLimit) m_buffer.pop_front();
    if (m_transport) m_transport->Wake();
}

std::string Connection::Cursor(std::uint64_t id) const {
    return (m_onBackplane ? "b-" : "d-" + m_incarnation + "-") + std::to_string(id);
}

std::uint64_t Connection::ParseCursor(std::string_view cursor) const {
    std::string prefix = m_onBackplane ? "b-" : "d-" + m_incarnation + "-";
    if (cursor.substr(0, prefix.size()) != prefix) return 0;
    std::string_view digits = cursor.substr(prefix.size());
    std::uint64_t id = 0;
    auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), id);
    if (ec != std::errc() || end != digits.data() + digits.size()) return 0;
    // A backplane number is good on any node, also one this node has not heard of yet.
    return m_onBackplane ? id : std::min(id, LastId());
}

std::vector<std::string_view> Connection::After(std::uint64_t id) const {
    std::vector<std::string_view> payloads;
    auto first =
        std::upper_bound(m_buffer.begin(), m_buffer.end(), id,
                         [](std::uint64_t value, const Message& message) { return value < message.id; });
    for (auto it = first; it != m_buffer.end(); ++it) payloads.push_back(it->payload);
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
