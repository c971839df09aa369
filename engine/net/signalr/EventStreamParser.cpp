#include "engine/net/signalr/EventStreamParser.h"

namespace engine {

bool EventStreamParser::Feed(std::string_view chunk, const std::function<void(const std::string&)>& onEvent) {
    for (char c : chunk) {
        // A CR LF pair ends one line, even when the pair is split across chunks.
        if (c == '\n' && m_afterCr) {
            m_afterCr = false;
            continue;
        }
        m_afterCr = c == '\r';
        if (c == '\r' || c == '\n') {
            EndLine(onEvent);
            continue;
        }
        m_line.push_back(c);
        if (m_line.size() + m_data.size() > m_maxEvent) return false;
    }
    return true;
}

void EventStreamParser::EndLine(const std::function<void(const std::string&)>& onEvent) {
    if (m_line.empty()) {
        if (!m_hasData) return;
        std::string data = std::move(m_data);
        m_data.clear();
        m_hasData = false;
        onEvent(data);
        return;
    }
    std::string_view line = m_line;
    auto colon = line.find(':');
    // A line starting with a colon is a comment; only data fields are of use here.
    if (colon != 0 && line.substr(0, colon) == "data") {
        std::string_view value =
            colon == std::string_view::npos ? std::string_view() : line.substr(colon + 1);
        if (!value.empty() && value.front() == ' ') value.remove_prefix(1);
        if (m_hasData) m_data.push_back('\n');
        m_data.append(value);
        m_hasData = true;
    }
    m_line.clear();
}

}  // namespace engine
