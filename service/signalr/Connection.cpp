#include "service/signalr/Connection.h"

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

Connection::Connection(std::string id, const boost::asio::any_io_executor& executor, std::size_t bufferLimit)
    : m_id(std::move(id)),
      m_incarnation(NewIncarnation()),
      m_bufferLimit(bufferLimit == 0 ? 1 : bufferLimit),
      m_disconnectTimer(executor) {}

void Connection::Push(std::string payload) {
    m_buffer.push_back({m_nextId++, std::move(payload)});
    while (m_buffer.size() > m_bufferLimit) m_buffer.pop_front();
    if (m_transport) m_transport->Wake();
}

std::string Connection::Cursor(std::uint64_t id) const {
    return "d-" + m_incarnation + "-" + std::to_string(id);
}

std::uint64_t Connection::ParseCursor(std::string_view cursor) const {
    std::string prefix = "d-" + m_incarnation + "-";
    if (cursor.substr(0, prefix.size()) != prefix) return 0;
    std::string_view digits = cursor.substr(prefix.size());
    std::uint64_t id = 0;
    auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), id);
    if (ec != std::errc() || end != digits.data() + digits.size()) return 0;
    return std::min(id, LastId());
}

std::vector<std::string_view> Connection::After(std::uint64_t id) const {
    std::vector<std::string_view> payloads;
    if (m_buffer.empty() || id >= m_buffer.back().id) return payloads;
    // Ids in the buffer are consecutive, so the first one to send is found by arithmetic.
    std::size_t first = id < m_buffer.front().id ? 0 : static_cast<std::size_t>(id - m_buffer.front().id + 1);
    for (std::size_t i = first; i < m_buffer.size(); ++i) payloads.push_back(m_buffer[i].payload);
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
